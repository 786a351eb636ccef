// The batch simulator's JSON: every real reads back as exactly the number written, strings
// are escaped, and the line layout keeps the text valid JSON at every depth.
#include "cli/json_writer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace xelmor {
namespace {

// The same double, bit for bit (so -0 differs from 0).
bool SameBits(double a, double b) {
    // Compares the bytes of the two doubles, so the sign of zero counts. A plain == treats -0.0
    // and 0.0 as equal and would let a writer that drops the minus sign pass.
    return std::memcmp(&a, &b, sizeof a) == 0;
}

TEST(JsonWriter, RealsReadBackExactly) {
    // The values include the smallest subnormal, the smallest normal, the largest finite double,
    // negative zero, an integral 3.0 and decimals needing 17 significant digits. Each must survive
    // the text round trip bit for bit.
    const double values[] = {0.1,
                             1.0 / 3,
                             5e-324,
                             2.2250738585072014e-308,
                             std::numeric_limits<double>::max(),
                             -1e-300,
                             123456789.12345679,
                             6.02214076e23,
                             -0.0,
                             3.0,
                             0.98745454545454545};
    SimulationResult r;
    for (double v : values) {
        CDot s;
        s.h = -3;
        s.x = v;
        s.y = -v;
        s.lambda = v * 0.7;
        // Each spot also carries one harmonic built from v. That way the reals inside nested
        // arrays of objects are checked, not only the spot's own fields.
        s.harmonics.push_back({2, v / 3, v / 7});
        r.spots.push_back(s);
    }
    // NaN and infinity have no JSON literal, and the checks below expect both to come out as null.
    r.orient[0][0] = std::nan("");
    r.orient[1][1] = std::numeric_limits<double>::infinity();
    r.orient[2][2] = 1 / 5.431;
    // The check further down expects spot000 to read back as null when spot000X holds this value.
    r.spot000X = 1e9; // off the film
    CParameterSet p;
    p.m_Imax = 5952.4312345678901;
    // The text is parsed by nlohmann's parser, not the writer's own Json type. A layout the writer
    // accepts but standard JSON does not would fail here.
    const nlohmann::json j = nlohmann::json::parse(JsonText(PatternJson(p, r)));
    ASSERT_EQ(j["spots"].size(), std::size(values));
    for (std::size_t i = 0; i < std::size(values); ++i) {
        const double v = values[i];
        const auto& s = j["spots"][i];
        EXPECT_EQ(s["h"], -3);
        EXPECT_TRUE(SameBits(s["x"].get<double>(), v)) << v;
        EXPECT_TRUE(SameBits(s["y"].get<double>(), -v)) << v;
        EXPECT_TRUE(SameBits(s["lambda"].get<double>(), v * 0.7)) << v;
        EXPECT_TRUE(SameBits(s["harmonics"][0]["F2"].get<double>(), v / 3)) << v;
        EXPECT_TRUE(SameBits(s["harmonics"][0]["intensity"].get<double>(), v / 7)) << v;
    }
    EXPECT_TRUE(j["orient"][0][0].is_null());
    EXPECT_TRUE(j["orient"][1][1].is_null());
    EXPECT_TRUE(SameBits(j["orient"][2][2].get<double>(), 1 / 5.431));
    EXPECT_TRUE(SameBits(j["Imax"].get<double>(), 5952.4312345678901));
    EXPECT_TRUE(j["spot000"].is_null());
    // Neither a lut nor peaks were set in r or p. The writer must leave those keys out entirely.
    EXPECT_FALSE(j.contains("lut"));
    EXPECT_FALSE(j.contains("peaks"));
}

TEST(JsonWriter, StringsAreEscaped) {
    Json v;
    // This string holds backslashes, quotes, a newline, a tab and byte 0x01, all of which must be
    // escaped. The loop below allows no raw byte under 0x20 except the writer's own line breaks.
    v["file"] = "C:\\scans\\\"Ge\" 1\n\t\x01.tif";
    v["name"] = "Ge \xC3\xBC 5\xC2\xB0";
    // The literal is split so the hex escape stops at FF and does not swallow the b. A lone 0xFF
    // is not valid UTF-8.
    v["bytes"] = std::string("a\xFF"
                             "b");
    const std::string text = JsonText(v);
    for (char c : text)
        EXPECT_TRUE(static_cast<unsigned char>(c) >= 0x20 || c == '\n') << int(c);
    const nlohmann::json j = nlohmann::json::parse(text);
    EXPECT_EQ(j["file"], "C:\\scans\\\"Ge\" 1\n\t\x01.tif");
    EXPECT_EQ(j["name"], "Ge \xC3\xBC 5\xC2\xB0");
    EXPECT_EQ(j["bytes"], "a\xEF\xBF\xBD"
                          "b"); // an invalid byte becomes U+FFFD
}

TEST(JsonWriter, EveryNestingStaysValid) {
    const Json v = Json::parse(R"({
        "empty": [], "none": {}, "list": [[1, 2], [3]], "objects": [{"a": [1, {"b": []}]}, {}],
        "table": {"pairs": [[1, 2, 3, 4, 5, 6], [6, 5, 4, 3, 2, 1]], "deep": {"x": [[[]]]},
                  "rows": [{"r": 1}]},
        "text": "x", "flag": true, "nothing": null, "n": -4, "r": 0.25})");
    const std::string text = JsonText(v);
    // Parsing the output back must give the same value at every depth. The two checks below then
    // pin the layout: one outer member per line, in the order given.
    EXPECT_EQ(Json::parse(text), v);
    EXPECT_EQ(text.back(), '\n');
    // The members of the outer object keep their order, one a line.
    EXPECT_EQ(text.substr(0, 12), "{\"empty\":[],");
    EXPECT_NE(text.find("\n\"none\":{},\n"), std::string::npos);
}

TEST(JsonWriter, PeaksAsTriples) {
    const PeakList peaks = {{-12.5, 3.25, 1500, true, false}, {0.1, -0.2, 0, false, true}};
    // Each peak becomes [x, y, intensity], and its two booleans are dropped. Integer intensities
    // come back as reals, 1500 as 1500.0.
    EXPECT_EQ(PeaksJson(peaks), Json::parse("[[-12.5, 3.25, 1500.0], [0.1, -0.2, 0.0]]"));
    EXPECT_EQ(PeaksJson({}), Json::array());
}

} // namespace
} // namespace xelmor
