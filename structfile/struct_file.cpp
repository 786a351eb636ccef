/*
 * Reads and writes crystal structure text files in two dialects that share one layout: a name
 * line, three cell lengths, three angles, an atom count, then one line per atom. The dialect
 * chooses the accepted ranges and the wording of messages. ParseStructure drops a byte order mark,
 * then walks the text through a LineCursor and fills a StructureData, refusing the whole file on
 * the first bad line. For Tessalune it also reads one temperature line per distinct element, in
 * the order AtomKinds gives. The formatters rebuild the same layout from AtomLines and CellLines,
 * and the Tessalune writer uses AtomKinds again for its temperature lines.
 */
#include "structfile/struct_file.h"

#include "structfile/elements.h"
#include "structfile/number_format.h"
#include "structfile/text.h"
#include "structfile/text_file.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace xelmor {

namespace {

// Accepted intervals of the two readers.
constexpr double kTessaluneLengthMin = 0.001;
constexpr double kTessaluneLengthMax = 5000.0;
constexpr double kTessaluneAngleMin = 0.001;
constexpr double kTessaluneAngleMax = 179.999;
constexpr int kTessaluneCountMax = 9999;
// A positive floor, so zero and negative occupancies fail the check; at the caller a failed
// occupancy becomes 1.0 rather than refusing the file.
constexpr double kTessaluneOccupancyMin = 1e-30;
// Used as an exclusive bound, so a 180 degree angle is refused; NaN also fails every comparison
// here and is refused.
constexpr double kXelmorAngleMax = 180.0;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// Hands out the lines of a text one at a time, without copying the text.
class LineCursor {
public:
    explicit LineCursor(std::string_view text) : rest_(text) {}

    // The next line, cleaned; false when the text is exhausted.
    bool Next(std::string& cleaned) {
        // A text ending in a newline yields no extra empty line: "a\nb\n" gives "a", then "b",
        // then false.
        if (rest_.empty())
            return false;
        std::size_t end = rest_.find('\n');
        std::string_view line;
        if (end == std::string_view::npos) {
            line = rest_;
            rest_ = std::string_view();
        } else {
            line = rest_.substr(0, end);
            rest_ = rest_.substr(end + 1);
        }
        cleaned = CleanLine(line);
        return true;
    }

    // The next line that is not blank after cleaning; false when the text ends before one.
    bool NextMeaningful(std::string& cleaned) {
        // Blank lines are skipped anywhere before a header value, so spacing between the header
        // lines does not matter.
        while (Next(cleaned)) {
            if (!cleaned.empty())
                return true;
        }
        return false;
    }

private:
    std::string_view rest_;
};

bool LengthAccepted(double v, StructDialect dialect) {
    if (dialect == StructDialect::Tessalune)
        return v >= kTessaluneLengthMin && v <= kTessaluneLengthMax;
    // Greater than 0 alone would let an overflowing "1e999" through as infinity.
    return v > 0.0 && std::isfinite(v);
}

bool AngleAccepted(double v, StructDialect dialect) {
    if (dialect == StructDialect::Tessalune)
        return v >= kTessaluneAngleMin && v <= kTessaluneAngleMax;
    return v > 0.0 && v < kXelmorAngleMax;
}

bool CountAccepted(int n, StructDialect dialect) {
    if (dialect == StructDialect::Tessalune)
        return n >= 1 && n <= kTessaluneCountMax;
    return n >= 1;
}

bool OccupancyKept(double v, StructDialect dialect) {
    if (dialect == StructDialect::Tessalune)
        return v >= kTessaluneOccupancyMin && v <= 1.0;
    return v > 0.0 && v <= 1.0;
}

// Reads the next meaningful line as three numbers checked by `accepted`.
template <typename Check>
bool ReadTriple(LineCursor& lines, double& p, double& q, double& r, Check accepted) {
    std::string cleaned;
    if (!lines.NextMeaningful(cleaned))
        return false;
    const std::vector<std::string> tokens = SplitTokens(cleaned, 3);
    p = ParseDouble(tokens[0]);
    q = ParseDouble(tokens[1]);
    r = ParseDouble(tokens[2]);
    // All three values are written even when one fails, but the caller then refuses the whole
    // file, so they are never used.
    return accepted(p) && accepted(q) && accepted(r);
}

std::string_view FileNameOf(std::string_view path) {
#ifdef _WIN32
    // On Windows a backslash, a slash or a drive colon each end the folder part:
    // "C:\data\Si.struct" gives "Si.struct".
    const std::size_t slash = path.find_last_of("\\/:");
#else
    const std::size_t slash = path.find_last_of('/');
#endif
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// A line break inside the name would split the name line and break the file's structure.
std::string NameForLine(const std::string& name) {
    std::string out = name;
    std::replace(out.begin(), out.end(), '\r', ' ');
    std::replace(out.begin(), out.end(), '\n', ' ');
    return out;
}

std::string Num(double v) {
    return FormatNumber(v, 8);
}

// The atom lines and their number: atoms without an element symbol are left out.
std::string AtomLines(const std::vector<AtomSite>& atoms, int& count) {
    std::string out;
    count = 0;
    for (const AtomSite& atom : atoms) {
        const char* symbol = ElementSymbol(atom.Z);
        if (symbol == nullptr)
            continue;
        ++count;
        AppendLine(out, std::string(symbol) + "\t" + Num(atom.x) + "\t" + Num(atom.y) + "\t" +
                            Num(atom.z) + "\t" + Num(atom.occupancy));
    }
    return out;
}

std::string CellLines(const StructureData& d, std::string_view lengthUnit) {
    std::string out;
    AppendLine(out, NameForLine(d.name) + "\t\t\t! Crystal Name");
    AppendLine(out, Num(d.a) + "\t" + Num(d.b) + "\t" + Num(d.c) +
                        "\t! Lattice constants a, b, c (" + std::string(lengthUnit) + ")");
    AppendLine(out, Num(d.alpha) + "\t" + Num(d.beta) + "\t" + Num(d.gamma) +
                        "\t! alpha, beta, gamma (degrees)");
    // The blank line separates the cell block from the count line in both written dialects.
    out += kLineEnd;
    return out;
}

Message ReadFailure(const std::string& path, StructDialect dialect) {
    if (dialect == StructDialect::Tessalune)
        return MakeMessage(
            "Failed to read the file.\n\nPlease use Notepad to correct this file.   \n"
            "See \"Silicon.struct\" for correct format.",
            MsgIcon::Exclamation, "Error in Reading Structure File");
    return MakeMessage("Cannot read " + path +
                           ".\nRefer to \"\\Silicon.struct\" for correct text format.",
                       MsgIcon::Exclamation);
}

} // namespace

Message StructOpenFailure(const std::string& path, StructDialect dialect) {
    if (dialect == StructDialect::Tessalune)
        return MakeMessage("Failed to open file '" + path + "' !    ", MsgIcon::Stop);
    return MakeMessage("Cannot open the file  " + std::string(FileNameOf(path)) + "! ",
                       MsgIcon::None);
}

// Each element appears once, in ascending Z order, and Z values outside 1 to kElementCount are
// ignored. For example, sites Si, O, Si give {8, 14}, and that order pairs elements with
// temperature lines.
std::vector<int> AtomKinds(const std::vector<AtomSite>& atoms) {
    bool present[kElementCount + 1] = {};
    for (const AtomSite& atom : atoms) {
        if (atom.Z >= 1 && atom.Z <= kElementCount)
            present[atom.Z] = true;
    }
    std::vector<int> kinds;
    for (int Z = 1; Z <= kElementCount; ++Z) {
        if (present[Z])
            kinds.push_back(Z);
    }
    return kinds;
}

std::optional<StructureData> ParseStructure(std::string_view text, StructDialect dialect) {
    // Without this, the BOM would become the first characters of the crystal name.
    if (text.starts_with(kByteOrderMark))
        text.remove_prefix(kByteOrderMark.size());
    LineCursor lines(text);
    StructureData d;
    std::string cleaned;

    if (!lines.NextMeaningful(cleaned))
        return std::nullopt;
    // The whole cleaned line becomes the name, spaces included.
    d.name = cleaned;

    if (!ReadTriple(lines, d.a, d.b, d.c, [&](double v) { return LengthAccepted(v, dialect); }))
        return std::nullopt;
    if (!ReadTriple(lines, d.alpha, d.beta, d.gamma,
                    [&](double v) { return AngleAccepted(v, dialect); }))
        return std::nullopt;

    if (!lines.NextMeaningful(cleaned))
        return std::nullopt;
    const int count = ParseInt(cleaned);
    // Zero or a negative count refuses the file in both dialects; only Tessalune also has an upper
    // limit.
    if (!CountAccepted(count, dialect))
        return std::nullopt;

    // Atoms are appended as they are read: the count is only an upper bound, never a size to
    // allocate, so a huge count in a small file costs nothing.
    const auto wanted = static_cast<std::size_t>(count);
    // Blank lines and lines whose first token names no element are skipped and do not count toward
    // the total. The loop stops once count atoms are kept or the text runs out, so a short file is
    // still accepted if it holds at least one atom.
    while (d.atoms.size() < wanted && lines.Next(cleaned)) {
        if (cleaned.empty())
            continue;
        const std::vector<std::string> tokens = SplitTokens(cleaned, 5);
        const int Z = FindElement(tokens[0]);
        if (Z == 0)
            continue;
        AtomSite atom;
        atom.Z = Z;
        atom.x = ParseDouble(tokens[1]);
        atom.y = ParseDouble(tokens[2]);
        atom.z = ParseDouble(tokens[3]);
        // A non-finite coordinate refuses the whole file, whereas a bad occupancy only falls back
        // to 1.0.
        if (!std::isfinite(atom.x) || !std::isfinite(atom.y) || !std::isfinite(atom.z))
            return std::nullopt;
        const double occupancy = ParseDouble(tokens[4]);
        // An occupancy outside the accepted range, such as 1.5 or 0, is replaced with 1.0.
        atom.occupancy = OccupancyKept(occupancy, dialect) ? occupancy : 1.0;
        d.atoms.push_back(atom);
    }
    if (d.atoms.empty())
        return std::nullopt;

    // Every distinct element needs its temperature line or the file is refused. Lines after the
    // first kMaxTemperatureKinds are still required, but their values are dropped.
    if (dialect == StructDialect::Tessalune) {
        const std::size_t kinds = AtomKinds(d.atoms).size();
        for (std::size_t i = 0; i < kinds; ++i) {
            if (!lines.NextMeaningful(cleaned))
                return std::nullopt;
            if (i < static_cast<std::size_t>(kMaxTemperatureKinds))
                d.temperatures.push_back(ParseDouble(cleaned));
        }
    }
    return d;
}

StructReadResult ReadStructureFile(const std::string& path, StructDialect dialect) {
    StructReadResult result;
    std::string bytes;
    // A file that cannot be read gets the open-failure message; one that is read but does not
    // parse gets the format message instead.
    if (!ReadFileBytes(path, bytes)) {
        result.message = StructOpenFailure(path, dialect);
        return result;
    }
    result.data = ParseStructure(DecodeText(bytes), dialect);
    if (!result.data)
        result.message = ReadFailure(path, dialect);
    return result;
}

// Lengths are written in Angstrom with eight-digit numbers, and atoms without a symbol are left
// out of both the lines and the count.
std::string FormatStructureXelmor(const StructureData& data) {
    int count = 0;
    const std::string atoms = AtomLines(data.atoms, count);
    std::string out;
    AppendLine(out, "! Crystal Structure File");
    out += kLineEnd;
    out += CellLines(data, "Angstrom");
    AppendLine(out, std::to_string(count) + "\t! Totoal number of atoms in Unit cell");
    out += kLineEnd;
    AppendLine(out, "! Atoms\tX\tY\tZ\tOccupancy");
    out += atoms;
    return out;
}

std::string FormatStructureTessalune(const StructureData& data) {
    int count = 0;
    const std::string atoms = AtomLines(data.atoms, count);
    std::string out;
    AppendLine(out, "! Crystal Structure File");
    AppendLine(out, "! Version 3.1");
    out += kLineEnd;
    out += CellLines(data, "A");
    AppendLine(out, std::to_string(count) + "\t! Total number of atoms in unit cell");
    out += kLineEnd;
    AppendLine(out, "! Atom\tX\tY\tZ\tOccupancy");
    out += atoms;
    // The blank line ends the atom block so that temperature lines are not taken as atoms by a
    // reader that skips unknown symbols.
    out += kLineEnd;
    // Temperature lines only for the kinds the editor has fields for; a kind whose temperature
    // is not given gets 0, the value that stands for "not known".
    const std::vector<int> kinds = AtomKinds(data.atoms);
    // Only the first kMaxTemperatureKinds elements get a temperature line. For example, with 12
    // kinds and a limit of 10, two kinds get none.
    const std::size_t held = std::min(kinds.size(), static_cast<std::size_t>(kMaxTemperatureKinds));
    for (std::size_t i = 0; i < held; ++i) {
        const double t = i < data.temperatures.size() ? data.temperatures[i] : 0.0;
        AppendLine(out,
                   Num(t) + "\t! " + ElementSymbol(kinds[i]) + ", Debye-Waller temperature(K)");
    }
    out += kLineEnd;
    AppendLine(out, "! You can add any references below.");
    return out;
}

std::optional<Message> SaveStructureXelmor(const std::string& path, const StructureData& data) {
    return SaveFile(path, FormatStructureXelmor(data));
}

std::optional<Message> SaveStructureTessalune(const std::string& path, const StructureData& data) {
    // Only Ok yields no message. CannotCreate gets its own text, and WriteError falls through to
    // the general saving message below.
    switch (WriteFileReplacing(path, FormatStructureTessalune(data))) {
    case WriteResult::Ok:
        return std::nullopt;
    case WriteResult::CannotCreate:
        return MakeMessage("Pellucidor cannot create the file \"" + path + "\" !", MsgIcon::Stop);
    case WriteResult::WriteError:
        break;
    }
    return MakeMessage("Error occurred in saving the structure into file\n\n " + path + " !   ",
                       MsgIcon::Stop);
}

} // namespace xelmor
