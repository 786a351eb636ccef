/*
 * Builds the batch simulator's JSON for a simulated pattern and for observed peaks, and renders
 * any JSON value as text. Every real goes through Real, so NaN or infinity is written as null.
 * JsonText starts Write at depth 0; Write decides at each level whether an object or list is
 * broken across lines, and hands everything else to Dump as one compact line.
 */
#include "cli/json_writer.h"

#include <cmath>

#include "xelmor/core/film.h"

namespace xelmor {

namespace {

// A real as JSON: not-finite values are null (nlohmann-json writes them so too; said here so
// that nothing depends on it).
Json Real(double v) {
    return std::isfinite(v) ? Json(v) : Json(nullptr);
}

std::string Dump(const Json& value) {
    // Indent -1 is the compact form with no line breaks; the replace handler writes U+FFFD for
    // invalid UTF-8 where the default handler would throw.
    return value.dump(-1, ' ', false, Json::error_handler_t::replace);
}

bool IsStructured(const Json& value) {
    return value.is_object() || value.is_array();
}

// Writes `value`, breaking the lines as JsonText describes; `depth` is 0 for the outer value.
void Write(std::string& out, const Json& value, int depth) {
    // For a pattern object, the members of the outer object go one a line. "spots" and "orient"
    // sit at depth 1 and hold objects or rows, so each element gets its own line. "lut" is a
    // one-line object, but its "pairs" at depth 2 break again.
    constexpr int kBrokenDepth = 2;
    if (value.is_object() && depth == 0) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            out += first ? "" : ",\n";
            first = false;
            out += Dump(Json(key)) + ':';
            Write(out, member, depth + 1);
        }
        out += '}';
    } else if (value.is_object() && depth < kBrokenDepth) {
        out += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            out += first ? "" : ",";
            first = false;
            out += Dump(Json(key)) + ':';
            Write(out, member, depth + 1);
        }
        out += '}';
    } else if (value.is_array() && depth <= kBrokenDepth && !value.empty() &&
               IsStructured(value.front())) {
        out += '[';
        for (std::size_t i = 0; i < value.size(); ++i) {
            // The break comes before each element, so "[" stays on the key's line and "]" follows
            // the last element directly; each element is dumped whole, so nothing inside it
            // breaks.
            out += '\n';
            out += Dump(value[i]);
            if (i + 1 < value.size())
                out += ',';
        }
        out += ']';
    } else {
        out += Dump(value);
    }
}

} // namespace

Json PatternJson(const CParameterSet& p, const SimulationResult& r, const CLookUpTable* lut) {
    Json spots = Json::array();
    for (const CDot& s : r.spots) {
        Json harmonics = Json::array();
        for (const Harmonic& h : s.harmonics)
            harmonics.push_back({{"n", h.n}, {"F2", Real(h.F2)}, {"intensity", Real(h.intensity)}});
        Json spot;
        spot["h"] = s.h;
        spot["k"] = s.k;
        spot["l"] = s.l;
        spot["x"] = Real(s.x);
        spot["y"] = Real(s.y);
        spot["lambda"] = Real(s.lambda);
        spot["d"] = Real(s.d);
        spot["intensity"] = Real(s.intensity);
        spot["harmonics"] = std::move(harmonics);
        spots.push_back(std::move(spot));
    }
    Json out;
    out["spots"] = std::move(spots);
    out["Imax"] = Real(p.m_Imax);
    out["Isat"] = Real(p.m_Isat);
    out["Itrunc"] = Real(p.m_Itrunc);
    out["saturate"] = Real(p.m_Saturate);
    out["truncate"] = Real(p.m_Truncate);
    // Null when Spot000OnFilm says spot 000 misses the film.
    out["spot000"] = Spot000OnFilm(r.spot000X, r.spot000Y)
                         ? Json::array({Real(r.spot000X), Real(r.spot000Y)})
                         : Json(nullptr);
    Json orient = Json::array();
    for (const auto& row : r.orient)
        orient.push_back({Real(row[0]), Real(row[1]), Real(row[2])});
    out["orient"] = std::move(orient);
    if (lut) {
        Json pairs = Json::array();
        for (int i = 0; i < lut->m_PairFirst.Count(); ++i) {
            const HklTriple& a = lut->m_PairFirst[i];
            const HklTriple& b = lut->m_PairSecond[i];
            pairs.push_back({a.h, a.k, a.l, b.h, b.k, b.l});
        }
        Json table;
        table["angle"] = Real(lut->m_AngleDeg);
        table["pairs"] = std::move(pairs);
        out["lut"] = std::move(table);
    }
    return out;
}

Json PeaksJson(const PeakList& peaks) {
    Json out = Json::array();
    for (const ObservedPeak& p : peaks)
        out.push_back({Real(p.x), Real(p.y), Real(p.intensity)});
    return out;
}

std::string JsonText(const Json& value) {
    std::string out;
    Write(out, value, 0);
    // The text always ends with exactly one line end.
    out += '\n';
    return out;
}

} // namespace xelmor
