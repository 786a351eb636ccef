/*
 * Rebuilds a scan folder's CSV summary from its result files. The folder's pattern document
 * supplies the crystal, its symmetry rotations, the starting orientation and the unrotated one.
 * Every *.json file goes through ReadRow, which drops the spots and solutions while parsing and
 * turns a result into a Row holding one GrainRow per grain. Rows are sorted by index, then by
 * image, and become lines ending in CRLF: a failure gives one line, and an indexed result gives
 * one line per grain. The text is counted and saved under an flock on a lock file in the folder.
 */
#include "cli/scan_summary.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "cli/json_writer.h"
#include "cli/scan_image.h"
#include "structfile/text_file.h"
#include "xelmor/core/lattice.h"
#include "xelmor/files/pattern_doc.h"
#include "xelmor/index/crystal_rotations.h"
#include "xelmor/index/refine.h"

namespace xelmor {

namespace {

namespace fs = std::filesystem;

// The six independent components of a symmetric tensor, in the order of the table's columns.
constexpr std::array<std::pair<int, int>, 6> kStrainComponents = {
    {{0, 0}, {1, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}}};
// Header suffixes in the same order as kStrainComponents, so each name sits above its component's
// column.
constexpr std::array<const char*, 6> kStrainNames = {"xx", "yy", "zz", "yz", "xz", "xy"};

// One grain of a result (the result itself when it lists none).
struct GrainRow {
    // A grain number taken from the result when present; a result without grains is grain 1.
    int grain = 1;
    std::string phase;
    std::string foundBy;
    std::optional<Mat3> orient;
    std::optional<double> matched, rms;
    std::optional<Mat3> strain, strainSigma; // lab frame, 1e-3
};

struct Row {
    int index = 0;
    std::string image;
    std::optional<std::string> failure;
    std::optional<double> peaks;
    std::vector<GrainRow> grains; // one, or the result's "grains" in order
    // True when the result lists grains or has a lab strain; any such row adds the grain and
    // strain columns to the whole table.
    bool grainList = false;       // the result lists its grains or its strain
};

// Appends a comma and the field. Appended piece by piece: `"," + field` trips GCC 12's false
// -Wrestrict in the optimised build.
void AppendField(std::string& table, const std::string& field) {
    table += ',';
    table += field;
}

// Non-finite values give an empty field. Otherwise to_chars writes the shortest text that reads
// back as the same double, with no locale involved.
std::string Number(double v) {
    if (!std::isfinite(v))
        return "";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string Number(const std::optional<double>& v) {
    return v ? Number(*v) : "";
}

// A CSV field: quoted when it holds a comma, a quote or a line end.
std::string Field(const std::string& s) {
    // Quotes are doubled inside a quoted field: a"b becomes "a""b", and a,b becomes "a,b".
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string q = "\"";
    for (char c : s)
        q += c == '"' ? std::string("\"\"") : std::string(1, c);
    return q + "\"";
}

std::optional<double> NumberAt(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end() || !it->is_number())
        return std::nullopt;
    return it->get<double>();
}

std::optional<Mat3> MatrixAt(const Json& j, const char* key) {
    const auto it = j.find(key);
    if (it == j.end())
        return std::nullopt;
    // Wraps the value under "orient" so the strain matrices are read and checked exactly as an
    // orientation would be; a value that fails that check is left absent.
    return OrientationOfResult(Json{{"orient", *it}});
}

// The refinement's figures and the lab-frame strain of a result or of one of its grains.
void ReadRefined(const Json& j, GrainRow& row) {
    if (const auto refined = j.find("refined"); refined != j.end() && refined->is_object()) {
        row.matched = NumberAt(*refined, "matched");
        row.rms = NumberAt(*refined, "rms_after_mm");
    }
    if (const auto strain = j.find("strain"); strain != j.end() && strain->is_object()) {
        row.strain = MatrixAt(*strain, "lab");
        row.strainSigma = MatrixAt(*strain, "lab_sigma");
    }
}

// The summary needs neither the spots nor the solutions: they are dropped while parsing.
std::optional<Row> ReadRow(const fs::path& file) {
    std::string bytes;
    if (!ReadFileBytes(file.string(), bytes))
        return std::nullopt;
    // Returning false for a top-level key drops that key and its value from the parsed object, so
    // large arrays are never built.
    const Json::parser_callback_t skip = [](int depth, Json::parse_event_t event, Json& parsed) {
        return !(depth == 1 && event == Json::parse_event_t::key &&
                 (parsed == "spots" || parsed == "solutions"));
    };
    const Json j = Json::parse(bytes, skip, false);
    if (j.is_discarded() || !j.is_object())
        return std::nullopt;
    const auto image = j.find("image"), index = j.find("index");
    // Files without a string "image" and an integer "index" are not results and are left out of
    // the table.
    if (image == j.end() || !image->is_string() || index == j.end() || !index->is_number_integer())
        return std::nullopt;
    Row row;
    row.image = image->get<std::string>();
    row.index = index->get<int>();
    // A failure result carries no orientation or figures, only its reason.
    if (const auto failure = j.find("failure"); failure != j.end()) {
        row.failure = failure->is_string() ? failure->get<std::string>() : "failed";
        return row;
    }
    GrainRow top;
    top.orient = OrientationOfResult(j);
    // An indexed result whose orientation cannot be read is left out entirely.
    if (!top.orient)
        return std::nullopt;
    if (const auto by = j.find("found_by"); by != j.end() && by->is_string())
        top.foundBy = by->get<std::string>();
    if (const auto peaks = j.find("peaks"); peaks != j.end() && peaks->is_array())
        row.peaks = static_cast<double>(peaks->size());
    ReadRefined(j, top);
    const auto grains = j.find("grains");
    // A result without a usable grain list gives a single row; it adds grain columns only if it
    // has a lab strain.
    if (grains == j.end() || !grains->is_array() || grains->empty()) {
        row.grainList = top.strain.has_value();
        row.grains.push_back(std::move(top));
        return row;
    }
    row.grainList = true;
    for (const Json& g : *grains) {
        GrainRow gr;
        if (!g.is_object())
            continue;
        // By default a grain's number is its 1-based position among the grains kept so far; an
        // integer "grain" overrides it.
        gr.grain = static_cast<int>(row.grains.size()) + 1;
        if (const auto n = g.find("grain"); n != g.end() && n->is_number_integer())
            gr.grain = n->get<int>();
        if (const auto phase = g.find("phase"); phase != g.end() && phase->is_string())
            gr.phase = phase->get<std::string>();
        if (const auto by = g.find("found_by"); by != g.end() && by->is_string())
            gr.foundBy = by->get<std::string>();
        if (const auto orient = g.find("orient"); orient != g.end())
            gr.orient = OrientationOfResult(Json{{"orient", *orient}});
        // Grains without a readable orientation are skipped and take no number.
        if (!gr.orient)
            continue;
        ReadRefined(g, gr);
        // An unrefined grain keeps its own match figures, stored under "matched" and "rms_mm"
        // rather than inside "refined".
        if (!gr.matched) // a grain left unrefined
            gr.matched = NumberAt(g, "matched"), gr.rms = NumberAt(g, "rms_mm");
        row.grains.push_back(std::move(gr));
    }
    // If every listed grain was skipped, the result still gives one row from its top-level
    // orientation.
    if (row.grains.empty())
        row.grains.push_back(std::move(top));
    return row;
}

// Lines of a table file less its heading: the rows it lists.
int RowsOf(const fs::path& table) {
    std::string bytes;
    if (!ReadFileBytes(table.string(), bytes))
        return -1;
    // Counts line ends minus the heading: a heading and 3 rows, each ending in a line end, give 4
    // − 1 = 3. An unreadable or missing table gives −1, so any new table counts as larger.
    const auto lines = std::count(bytes.begin(), bytes.end(), '\n');
    return static_cast<int>(std::max<long>(0, lines - 1));
}

// An exclusive lock on a file of the folder while it lives (none where the file system has no
// locks: the table is then still written whole).
class FolderLock {
public:
    explicit FolderLock(const fs::path& file) {
        // O_CREAT makes the lock file on first use. flock waits until no other process holds the
        // lock, and closing the descriptor releases it. If the open fails, the object holds no
        // lock.
        fd_ = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd_ >= 0)
            ::flock(fd_, LOCK_EX);
    }
    ~FolderLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

} // namespace

ScanSummaryWrite WriteScanSummary(const std::string& dir, bool onlyIfNotFewer) {
    ScanSummaryWrite out;
    const fs::path folder(dir);
    std::string bytes;
    const std::string patternFile = (folder / kScanPatternFile).string();
    // A folder without the pattern document was never prepared by a scan, so no table is made.
    if (!ReadFileBytes(patternFile, bytes)) {
        out.failure = "No scan results in " + dir + ": " + patternFile + " is missing.";
        return out;
    }
    PatternParseResult parsed = ParsePatternDocument(bytes);
    if (!parsed.document) {
        out.failure = "The pattern document " + patternFile + " cannot be read.";
        return out;
    }
    CParameterSet p;
    // Defaults come first, so values the document leaves out have defined values before it is
    // taken over.
    ResetParameters(p, DocumentDefaults{});
    TakeOverPatternDocument(p, std::move(*parsed.document));
    const std::vector<Mat3> rotations = CrystalRotations(p);
    const Mat3 start = OrientationMatrix(p.m_Recip, p.m_H, p.m_K, p.m_L, p.m_h, p.m_k, p.m_l,
                                         p.m_RotCrystSeq, p.m_Rot1, p.m_Rot2, p.m_Rot3);
    // The same orientation with all three rotation angles at zero is the M0 of the rotation
    // formula below.
    const Mat3 unrotated = OrientationMatrix(p.m_Recip, p.m_H, p.m_K, p.m_L, p.m_h, p.m_k, p.m_l,
                                             p.m_RotCrystSeq, 0, 0, 0);
    // The rotation of an orientation from the unrotated one: R = orient M0^-1.
    Mat3 unrotatedInverse{};
    // Inverts M0 column by column: column c of the inverse solves M0 x = e_c, with e_c the unit
    // vector c.
    for (int c = 0; c < 3; ++c) {
        Vec3 e{};
        e[static_cast<std::size_t>(c)] = 1;
        const Vec3 col = SolveCramer3(unrotated, e);
        for (int r = 0; r < 3; ++r)
            unrotatedInverse[r][c] = col[static_cast<std::size_t>(r)];
    }

    std::vector<Row> rows;
    std::error_code ec;
    // Other files, such as scan.ptn and scan.settings, fail the extension test. JSON files that
    // ReadRow rejects are skipped silently. A directory error ends the loop and is reported below.
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() != ".json" || !it->is_regular_file())
            continue;
        if (std::optional<Row> row = ReadRow(it->path()))
            rows.push_back(std::move(*row));
    }
    if (ec) {
        out.failure = "Cannot read the folder " + dir + ".";
        return out;
    }
    // Ties in index, as in results from differently ordered lists, are broken by image name so the
    // order stays fixed.
    std::sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        return a.index != b.index ? a.index < b.index : a.image < b.image;
    });

    // Results with grains or strain add a row a grain and the strain's columns.
    const bool grainColumns =
        std::any_of(rows.begin(), rows.end(), [](const Row& r) { return r.grainList; });
    // Twenty base columns: five figures, nine matrix entries, three angles, misorientation,
    // found_by and failure.
    std::string table = "index,image,matched,peaks,rms_mm";
    for (int r = 1; r <= 3; ++r)
        for (int c = 1; c <= 3; ++c)
            table += ",orient_" + std::to_string(r) + std::to_string(c);
    table += ",rot1,rot2,rot3,misorientation_deg,found_by,failure";
    if (grainColumns) {
        table += ",grain,phase";
        for (const char* n : kStrainNames)
            table += std::string(",strain_") + n;
        for (const char* n : kStrainNames)
            table += std::string(",strain_") + n + "_sigma";
    }
    table += "\r\n";
    // The fourteen grain columns (grain, phase, six strain components and six uncertainties) left
    // empty on failure lines.
    const std::string emptyGrain = grainColumns ? std::string(14, ',') : std::string();
    std::optional<Mat3> first;
    for (const Row& row : rows) {
        if (row.failure) {
            // After the image, seventeen empty fields cover matched through found_by, so the
            // failure lands in the failure column.
            table += std::to_string(row.index) + "," + Field(row.image) + "," +
                     std::string(17, ',') + Field(*row.failure) + emptyGrain + "\r\n";
            continue;
        }
        // Counts results with an orientation, not lines; a result with three grains adds one to
        // this count.
        ++out.indexed;
        for (const GrainRow& g : row.grains) {
            // The angles and the misorientation are of the pattern's crystal: a grain of
            // another phase leaves them empty.
            const bool own = g.phase.empty() || g.phase == p.m_strCrystalName;
            // The first orientation of the pattern's crystal in sorted order is the misorientation
            // reference, so that line reads 0.
            if (own && !first)
                first = g.orient;
            const Mat3& m = *g.orient;
            table += std::to_string(row.index) + "," + Field(row.image) + ",";
            table += Number(g.matched) + "," + Number(row.peaks) + "," + Number(g.rms);
            for (const auto& line : m)
                for (double v : line)
                    AppendField(table, Number(v));
            if (own) {
                // The equivalent nearest the pattern's start is taken first, so neighbouring
                // points of one grain give alike angles rather than jumping between symmetric
                // equivalents.
                const Mat3 rotation =
                    Multiply(NearestEquivalent(m, start, rotations), unrotatedInverse);
                const Vec3 angles =
                    SequenceAngles(p.m_RotCrystSeq, rotation, {p.m_Rot1, p.m_Rot2, p.m_Rot3});
                for (double a : angles)
                    AppendField(table, Number(a));
                AppendField(table, Number(MisorientationDeg(m, *first, rotations)));
            } else {
                // Four empty fields: the three angles and the misorientation.
                table += ",,,,";
            }
            // The trailing comma leaves the failure column empty for indexed lines.
            AppendField(table, Field(g.foundBy) + ",");
            if (grainColumns) {
                AppendField(table, std::to_string(g.grain));
                AppendField(table, Field(g.phase.empty() ? p.m_strCrystalName : g.phase));
                // Twelve fields: the six strain components, then their six uncertainties, each
                // empty when that tensor is absent.
                for (const std::optional<Mat3>* t : {&g.strain, &g.strainSigma})
                    for (const auto& [r, c] : kStrainComponents)
                        AppendField(table, *t ? Number((**t)[r][c]) : std::string());
            }
            table += "\r\n";
        }
    }
    // `rows` counts results, while the table may hold more lines because of grains.
    out.rows = static_cast<int>(rows.size());

    const fs::path target = folder / kScanSummaryFile;
    // The lock is held from the line count through the save, so two runs finishing together cannot
    // interleave their comparison and write.
    FolderLock lock(folder / ".orientations.lock");
    // Data lines of the new table: its line ends minus the heading. This counts grain lines, the
    // same unit RowsOf counts in the old table.
    const int lines = static_cast<int>(std::count(table.begin(), table.end(), '\n')) - 1;
    // A table with more lines is left as it is, and `written` stays false. An equal count is
    // rewritten.
    if (onlyIfNotFewer && RowsOf(target) > lines)
        return out;
    // SaveFile returns a message only when the save fails.
    if (auto message = SaveFile(target.string(), table)) {
        out.failure = message->text;
        return out;
    }
    out.written = true;
    return out;
}

} // namespace xelmor
