// The CIF reader. gemmi parses the file and knows the space-group tables; everything that needs
// its headers lives in this one file, which keeps their compile time out of the others. The file
// is C++17: clang's C++20 mode cannot take gemmi's CIF document headers.
#include "structfile/cif_reader.h"

#include "structfile/elements.h"
#include "structfile/number_format.h"

#include <gemmi/cif.hpp>
#include <gemmi/symmetry.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace xelmor {

namespace {

namespace cif = gemmi::cif;
namespace pegtl = tao::pegtl;
using gemmi::Op;

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr double kPi = 3.14159265358979323846;

// Longest symmetry operator text taken; "-x+y+1/3,-x+2/3,z+2/3" has 21 characters.
constexpr std::size_t kMaxOperatorLength = 100;
// A decimal translation is taken when it lies this close (in 24ths) to a multiple of 1/24:
// 0.3333 and 0.333 are 1/3, 0.33 is refused.
constexpr double kTranslationRounding = 0.01;
// Labels listed by name in the note before the rest is only counted.
constexpr std::size_t kListedLabels = 8;
constexpr double kRightAngle = 90.0;
// The cell lengths both programs' dialogs take (Angstrom); beyond them the cell's metric would
// overflow or vanish in the expansion.
constexpr double kMinLength = 0.001, kMaxLength = 5000.0;
// How far (relative) a symmetry operator may change a product of the cell's edge vectors: a
// cell's edges printed as 4.7602 and 4.7603 have one shape.
constexpr double kCellSymmetryTolerance = 0.005;

// ---------------------------------------------------------------------------------------------
// Parsing, with the line of every value of a loop, for messages that point into the file.

struct LinedDocument : cif::Document {
    std::vector<int> loopValueLines; // in the order the values stand in the file
};

template <typename Rule> struct LinedAction : cif::Action<Rule> {};

template <> struct LinedAction<cif::rules::loop_value> {
    template <typename Input> static void apply(const Input& in, LinedDocument& out) {
        cif::Action<cif::rules::loop_value>::apply(in, out);
        out.loopValueLines.push_back(static_cast<int>(in.iterator().line));
    }
};

// The line of any value of a parsed document.
class LineIndex {
public:
    explicit LineIndex(const LinedDocument& doc) : lines_(doc.loopValueLines) {
        std::size_t offset = 0;
        for (const cif::Block& block : doc.blocks)
            Visit(block.items, offset);
    }

    // 0 when unknown.
    int Line(const cif::Column& column, int row) const {
        const cif::Item* item = column.item();
        if (item == nullptr)
            return 0;
        if (item->type != cif::ItemType::Loop)
            return item->line_number;
        const auto start = start_.find(item);
        if (start == start_.end())
            return item->line_number;
        const std::size_t i =
            start->second + static_cast<std::size_t>(row) * item->loop.tags.size() + column.col();
        return i < lines_.size() ? lines_[i] : item->line_number;
    }

private:
    void Visit(const std::vector<cif::Item>& items, std::size_t& offset) {
        for (const cif::Item& item : items) {
            if (item.type == cif::ItemType::Loop) {
                start_[&item] = offset;
                offset += item.loop.values.size();
            } else if (item.type == cif::ItemType::Frame) {
                Visit(item.frame.items, offset);
            }
        }
    }

    const std::vector<int>& lines_;
    std::unordered_map<const cif::Item*, std::size_t> start_;
};

// ---------------------------------------------------------------------------------------------
// Values.

std::string InLine(int line) {
    return line > 0 ? " in line " + std::to_string(line) : std::string();
}

// The first of the tags (new names before old ones) that the block holds.
cif::Column FindColumn(cif::Block& block, std::initializer_list<const char*> tags) {
    for (const char* tag : tags) {
        cif::Column column = block.find_values(tag);
        if (column.item() != nullptr)
            return column;
    }
    return cif::Column();
}

// Whether the column holds a value in this row ("?", "." and an empty value are none).
bool HasValue(cif::Column& column, int row) {
    if (column.item() == nullptr || row >= column.length())
        return false;
    const std::string& raw = column[row];
    return !raw.empty() && !cif::is_null(raw);
}

std::string Text(cif::Column& column, int row) {
    return HasValue(column, row) ? cif::as_string(column[row]) : std::string();
}

std::string TagOf(const cif::Column& column) {
    const std::string* tag = column.get_tag();
    return tag ? *tag : std::string();
}

// Runs of white space (line ends of a text field included) become one blank; no blank at
// either end.
std::string OneLine(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            blank = !out.empty();
            continue;
        }
        if (blank)
            out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

enum class NumberState { Ok, Missing, Unreadable };

// A CIF number: "5.4309(2)" is 5.4309 (the standard uncertainty in parentheses is dropped), a
// leading "+" is allowed; "?", "." and an empty value are missing.
NumberState CifNumber(cif::Column& column, int row, double& out) {
    if (!HasValue(column, row))
        return NumberState::Missing;
    std::string text = cif::as_string(column[row]);
    if (!text.empty() && text.back() == ')') {
        const std::size_t open = text.rfind('(');
        if (open == std::string::npos || open + 2 > text.size() - 1)
            return NumberState::Unreadable;
        for (std::size_t i = open + 1; i + 1 < text.size(); ++i) {
            if (text[i] < '0' || text[i] > '9')
                return NumberState::Unreadable;
        }
        text.resize(open);
    }
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '+')
        digits.remove_prefix(1);
    if (digits.empty())
        return NumberState::Unreadable;
    double v = 0.0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), v);
    if (ec != std::errc() || end != digits.data() + digits.size() || !std::isfinite(v))
        return NumberState::Unreadable;
    out = v;
    return NumberState::Ok;
}

std::string Unreadable(cif::Column& column, int row, const LineIndex& lines) {
    return "unreadable number '" + cif::as_string(column[row]) + "' for " + TagOf(column) +
           InLine(lines.Line(column, row));
}

// Labels for the note: the first few by name, then how many more.
std::string LabelList(const std::vector<std::string>& labels) {
    std::string out;
    for (std::size_t i = 0; i < labels.size() && i < kListedLabels; ++i)
        out += (i ? ", " : "") + labels[i];
    if (labels.size() > kListedLabels)
        out += " and " + std::to_string(labels.size() - kListedLabels) + " more";
    return out;
}

// ---------------------------------------------------------------------------------------------
// The cell.

struct Cell {
    double length[3] = {};
    double angle[3] = {kRightAngle, kRightAngle, kRightAngle};
    double metric[3][3] = {}; // G: the squared length of a fractional vector d is d'Gd
    // The merge distance times the length of each reciprocal axis: no two positions closer
    // than the merge distance differ by more in that fractional coordinate.
    double fractionLimit[3] = {};
};

const std::initializer_list<const char*> kLengthTags[3] = {
    {"_cell_length_a", "_cell.length_a"},
    {"_cell_length_b", "_cell.length_b"},
    {"_cell_length_c", "_cell.length_c"},
};
const std::initializer_list<const char*> kAngleTags[3] = {
    {"_cell_angle_alpha", "_cell.angle_alpha"},
    {"_cell_angle_beta", "_cell.angle_beta"},
    {"_cell_angle_gamma", "_cell.angle_gamma"},
};
const char* const kAngleNames[3] = {"alpha", "beta", "gamma"};

bool HasCell(cif::Block& block) {
    return FindColumn(block, kLengthTags[0]).item() != nullptr;
}

bool ReadCell(cif::Block& block, const LineIndex& lines, Cell& cell, std::string& error,
              std::vector<std::string>& notes) {
    for (int i = 0; i < 3; ++i) {
        cif::Column column = FindColumn(block, kLengthTags[i]);
        if (column.item() == nullptr) {
            error = "no cell: the data block has no " + std::string(*kLengthTags[i].begin());
            return false;
        }
        switch (CifNumber(column, 0, cell.length[i])) {
        case NumberState::Missing:
            error = "no cell: " + TagOf(column) + " has no value" + InLine(lines.Line(column, 0));
            return false;
        case NumberState::Unreadable:
            error = Unreadable(column, 0, lines);
            return false;
        case NumberState::Ok:
            break;
        }
        if (!(cell.length[i] >= kMinLength && cell.length[i] <= kMaxLength)) {
            error = "the cell length " + TagOf(column) + " = " + Text(column, 0) +
                    " is not from 0.001 to 5000 Angstrom" + InLine(lines.Line(column, 0));
            return false;
        }
    }
    std::vector<std::string> assumed;
    for (int i = 0; i < 3; ++i) {
        cif::Column column = FindColumn(block, kAngleTags[i]);
        switch (CifNumber(column, 0, cell.angle[i])) {
        case NumberState::Missing:
            cell.angle[i] = kRightAngle;
            assumed.push_back(kAngleNames[i]);
            continue;
        case NumberState::Unreadable:
            error = Unreadable(column, 0, lines);
            return false;
        case NumberState::Ok:
            break;
        }
        if (!(cell.angle[i] > 0.0 && cell.angle[i] < 180.0)) {
            error = "the cell angle " + TagOf(column) + " = " + Text(column, 0) +
                    " is not between 0 and 180 degrees" + InLine(lines.Line(column, 0));
            return false;
        }
    }
    if (!assumed.empty())
        notes.push_back("Cell angles not given were taken as 90 degrees: " + LabelList(assumed) +
                        ".");

    double cosine[3];
    for (int i = 0; i < 3; ++i)
        cosine[i] = std::cos(cell.angle[i] * kPi / 180.0);
    const double volumeFactor = 1.0 - cosine[0] * cosine[0] - cosine[1] * cosine[1] -
                                cosine[2] * cosine[2] + 2.0 * cosine[0] * cosine[1] * cosine[2];
    if (!(volumeFactor > 1e-9)) {
        error = "the cell angles " + FormatNumber(cell.angle[0], 8) + ", " +
                FormatNumber(cell.angle[1], 8) + " and " + FormatNumber(cell.angle[2], 8) +
                " (alpha, beta, gamma) do not form a cell";
        return false;
    }
    const double* l = cell.length;
    // cos(alpha) joins b and c, cos(beta) a and c, cos(gamma) a and b.
    const double g[3][3] = {
        {l[0] * l[0], l[0] * l[1] * cosine[2], l[0] * l[2] * cosine[1]},
        {l[0] * l[1] * cosine[2], l[1] * l[1], l[1] * l[2] * cosine[0]},
        {l[0] * l[2] * cosine[1], l[1] * l[2] * cosine[0], l[2] * l[2]},
    };
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            cell.metric[i][j] = g[i][j];
    // |a*|^2 is the diagonal of G's inverse: a cofactor over the determinant.
    const double det = g[0][0] * (g[1][1] * g[2][2] - g[1][2] * g[2][1]) -
                       g[0][1] * (g[1][0] * g[2][2] - g[1][2] * g[2][0]) +
                       g[0][2] * (g[1][0] * g[2][1] - g[1][1] * g[2][0]);
    const double cofactor[3] = {g[1][1] * g[2][2] - g[1][2] * g[2][1],
                                g[0][0] * g[2][2] - g[0][2] * g[2][0],
                                g[0][0] * g[1][1] - g[0][1] * g[1][0]};
    for (int i = 0; i < 3; ++i)
        cell.fractionLimit[i] = kCifMergeDistance * std::sqrt(cofactor[i] / det);
    return true;
}

// ---------------------------------------------------------------------------------------------
// The symmetry.

struct Symmetry {
    std::vector<Op> ops; // distinct, translations in [0, 1)
    std::string source;  // for the note
};

const std::initializer_list<const char*> kOperatorTags = {
    "_space_group_symop_operation_xyz", "_space_group_symop.operation_xyz",
    "_symmetry_equiv_pos_as_xyz", "_symmetry_equiv.pos_as_xyz"};
const std::initializer_list<const char*> kHallTags = {
    "_space_group_name_Hall", "_space_group.name_Hall", "_symmetry_space_group_name_Hall",
    "_symmetry.space_group_name_Hall"};
const std::initializer_list<const char*> kHermannMauguinTags = {
    "_space_group_name_H-M_alt", "_space_group.name_H-M_alt", "_symmetry_space_group_name_H-M",
    "_symmetry.space_group_name_H-M"};
const std::initializer_list<const char*> kNumberTags = {
    "_space_group_IT_number", "_space_group.IT_number", "_symmetry_Int_Tables_number",
    "_symmetry.Int_Tables_number"};

// The operator text in the form gemmi reads: x, y and z (any case), signs, integers of at most
// three digits and fractions; a decimal ("x+0.5", "-y+.3333") becomes a number of 24ths. Nothing
// when the text holds anything else, so that no number can overflow in the parser.
std::optional<std::string> OperatorText(std::string_view text) {
    if (text.size() > kMaxOperatorLength)
        return std::nullopt;
    std::string out;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if ((c >= '0' && c <= '9') || c == '.') {
            std::size_t j = i;
            while (j < text.size() && ((text[j] >= '0' && text[j] <= '9') || text[j] == '.'))
                ++j;
            const std::string_view run = text.substr(i, j - i);
            if (run.find('.') == std::string_view::npos) {
                if (run.size() > 3)
                    return std::nullopt;
                out += run;
            } else {
                double v = 0.0;
                const auto [end, ec] = std::from_chars(run.data(), run.data() + run.size(), v);
                if (ec != std::errc() || end != run.data() + run.size() || !(v <= 999.0))
                    return std::nullopt;
                const double twentyFourths = v * Op::DEN;
                const double rounded = std::round(twentyFourths);
                if (std::fabs(twentyFourths - rounded) > kTranslationRounding)
                    return std::nullopt;
                out += std::to_string(static_cast<int>(rounded)) + "/24";
            }
            i = j;
            continue;
        }
        switch (c) {
        case 'x':
        case 'y':
        case 'z':
            out += c;
            break;
        case 'X':
        case 'Y':
        case 'Z':
            out += static_cast<char>(c - 'A' + 'a');
            break;
        case '+':
        case '-':
        case '/':
        case '*':
        case ',':
            out += c;
            break;
        case ' ':
        case '\t':
            break;
        default:
            return std::nullopt;
        }
        ++i;
    }
    return out;
}

// A symmetry operation maps the lattice onto itself: an integer matrix of entries -1, 0 and 1
// with determinant +-1.
bool IsSymmetryOperation(const Op& op) {
    for (const auto& row : op.rot)
        for (int v : row)
            if (v != 0 && v != Op::DEN && v != -Op::DEN)
                return false;
    const int det = op.det_rot();
    return det == Op::DEN * Op::DEN * Op::DEN || det == -Op::DEN * Op::DEN * Op::DEN;
}

std::optional<Op> ParseOperator(const std::string& text) {
    const std::optional<std::string> canonical = OperatorText(text);
    if (!canonical)
        return std::nullopt;
    try {
        Op op = gemmi::parse_triplet(*canonical);
        if (!IsSymmetryOperation(op))
            return std::nullopt;
        op.wrap();
        return op;
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

std::string SpaceGroupName(const std::vector<Op>& ops) {
    try {
        if (const gemmi::SpaceGroup* sg =
                gemmi::find_spacegroup_by_ops(gemmi::split_centering_vectors(ops)))
            return sg->xhm();
    } catch (const std::exception&) {
    }
    return std::string();
}

// One number for an operator of entries -1, 0, 1 and translations in [0, 1): a cheap key for
// looking products up among the operators.
std::int64_t OperatorKey(const Op& op) {
    std::int64_t key = 0;
    for (const auto& row : op.rot)
        for (int v : row)
            key = key * 3 + (v / Op::DEN + 1);
    for (int t : op.tran)
        key = key * Op::DEN + t;
    return key;
}

bool OperatorsFromList(cif::Column& column, const LineIndex& lines, Symmetry& symmetry,
                       std::string& error) {
    std::vector<std::int64_t> keys; // sorted
    std::vector<Op> inFileOrder;
    for (int row = 0; row < column.length(); ++row) {
        const std::string text = Text(column, row);
        const std::optional<Op> op = ParseOperator(text);
        if (!op) {
            error = "unreadable symmetry operator '" + text + "' for " + TagOf(column) +
                    InLine(lines.Line(column, row));
            return false;
        }
        const std::int64_t key = OperatorKey(*op);
        const auto at = std::lower_bound(keys.begin(), keys.end(), key);
        if (at != keys.end() && *at == key)
            continue;
        keys.insert(at, key);
        inFileOrder.push_back(*op);
        if (keys.size() > static_cast<std::size_t>(kMaxSymmetryOperators)) {
            error = "more than " + std::to_string(kMaxSymmetryOperators) +
                    " different symmetry operators" + InLine(lines.Line(column, row));
            return false;
        }
    }
    const auto listed = [&keys](const Op& op) {
        return std::binary_search(keys.begin(), keys.end(), OperatorKey(op));
    };
    // A list that misses an operator would give a cell with atoms missing, and a wrong pattern
    // without a warning: the list must hold the identity and every product of two operators.
    if (!listed(Op::identity())) {
        error = "the symmetry operators lack the identity x,y,z";
        return false;
    }
    for (const Op& a : inFileOrder) {
        for (const Op& b : inFileOrder) {
            const Op product = a * b;
            if (!listed(product)) {
                error = "the symmetry operators are incomplete: '" + a.triplet() +
                        "' applied after '" + b.triplet() + "' gives '" + product.triplet() +
                        "', which is not listed";
                return false;
            }
        }
    }
    symmetry.ops = std::move(inFileOrder);
    const std::string name = SpaceGroupName(symmetry.ops);
    symmetry.source = "the file's " + std::to_string(symmetry.ops.size()) + " symmetry operators" +
                      (name.empty() ? "" : " (" + name + ")");
    return true;
}

// The operators of a group; false when one of them is no symmetry operation of the lattice
// (a Hall symbol's change of basis may make such).
bool TakeGroup(const gemmi::GroupOps& group, Symmetry& symmetry) {
    symmetry.ops.clear();
    for (Op op : group) {
        if (!IsSymmetryOperation(op))
            return false;
        symmetry.ops.push_back(op.wrap());
    }
    return true;
}

// Whether gemmi's Hall symbol parser may be given the symbol: it writes outside an array for a
// numeric subscript whose axis it cannot tell (the symbol "-F 4vw 2vw4\""), and overflows on
// large numbers in a change of basis. A symbol refused here is an unknown space group; every
// tabulated symbol passes.
bool SafeHallSymbol(const std::string& hall) {
    constexpr std::size_t kMaxHallLength = 80;
    if (hall.size() > kMaxHallLength)
        return false;
    const std::size_t open = hall.find('(');
    if (open != std::string::npos) {
        const std::size_t close = hall.find(')', open);
        if (close == std::string::npos)
            return false;
        const std::string basis = hall.substr(open + 1, close - open - 1);
        if (basis.find(',') != std::string::npos) {
            if (!ParseOperator(basis))
                return false;
        } else if (basis.find_first_not_of("0123456789+- \t") != std::string::npos) {
            return false;
        }
    }
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '_'; };
    const std::string head = hall.substr(0, open);
    std::size_t i = 0;
    while (i < head.size() && blank(head[i]))
        ++i;
    if (i < head.size() && head[i] == '-')
        ++i;
    ++i; // the lattice symbol
    int pos = 0;
    while (i < head.size()) {
        while (i < head.size() && blank(head[i]))
            ++i;
        std::size_t end = i;
        while (end < head.size() && !blank(head[end]))
            ++end;
        if (end == i)
            break;
        const std::string token = head.substr(i, end - i);
        ++pos;
        const std::size_t n = token[0] == '-' ? 1 : 0; // the n-fold order
        bool subscript = false, axis = false, diagonal = false;
        for (std::size_t k = n + 1; k < token.size(); ++k) {
            const char c = token[k];
            subscript = subscript || (c >= '1' && c <= '5');
            axis = axis || c == 'x' || c == 'y' || c == 'z';
            diagonal = diagonal || c == '\'' || c == '"' || c == '*';
        }
        // A screw needs its axis: given, or z for the first symbol without a diagonal mark.
        if (subscript && !axis && (pos != 1 || diagonal))
            return false;
        i = end;
    }
    return true;
}

std::string UnknownSpaceGroup(const std::string& symbol) {
    return "unknown space group '" + symbol + "'";
}

// The cubic symbols of the older tables leave out the bars: "F m 3 m" and "Fd3m" for
// F m -3 m and F d -3 m, "P 4 3 n" for P -4 3 n. Nothing when the symbol is none of those.
std::optional<std::string> WithCubicBars(const std::string& symbol) {
    std::string compact; // without blanks: "Fm3m"
    for (char c : symbol)
        if (c != ' ' && c != '\t' && c != '_')
            compact += c;
    const auto glide = [](char c) { return c >= 'a' && c <= 'z'; };
    if (compact.size() < 3 || compact.size() > 4 || !(compact[0] >= 'A' && compact[0] <= 'Z'))
        return std::nullopt;
    const std::string lattice(1, compact[0]);
    // m3, m3m, a3d, ...: a mirror or glide, 3, and perhaps another.
    if (glide(compact[1]) && compact[2] == '3' && (compact.size() == 3 || glide(compact[3])))
        return lattice + " " + compact[1] + " -3" +
               (compact.size() == 4 ? " " + compact.substr(3) : std::string());
    // 43m, 43n, 43d.
    if (compact.size() == 4 && compact[1] == '4' && compact[2] == '3' && glide(compact[3]))
        return lattice + " -4 3 " + compact[3];
    return std::nullopt;
}

// The space group of a Hermann-Mauguin symbol; an R group takes the rhombohedral or the
// hexagonal setting as the cell angles suggest unless the symbol says (":R", ":H", or a
// trailing " R" or " H").
const gemmi::SpaceGroup* FindByName(std::string symbol, const Cell& cell) {
    const double alpha = cell.angle[0], gamma = cell.angle[2];
    if (const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_name(symbol, alpha, gamma))
        return sg;
    if (const std::optional<std::string> barred = WithCubicBars(symbol))
        return gemmi::find_spacegroup_by_name(*barred, alpha, gamma);
    if (symbol.size() > 2 && symbol[symbol.size() - 2] == ' ') {
        const char setting = static_cast<char>(symbol.back() & ~0x20);
        if (setting == 'H' || setting == 'R') {
            symbol[symbol.size() - 2] = ':';
            return gemmi::find_spacegroup_by_name(symbol, alpha, gamma);
        }
    }
    return nullptr;
}

bool ReadSymmetry(cif::Block& block, const LineIndex& lines, const Cell& cell, Symmetry& symmetry,
                  std::string& error) {
    cif::Column list = FindColumn(block, kOperatorTags);
    if (list.item() != nullptr && list.length() > 0)
        return OperatorsFromList(list, lines, symmetry, error);

    cif::Column hallColumn = FindColumn(block, kHallTags);
    if (HasValue(hallColumn, 0)) {
        const std::string hall = OneLine(Text(hallColumn, 0));
        if (!SafeHallSymbol(hall)) {
            error = UnknownSpaceGroup(hall);
            return false;
        }
        try {
            const gemmi::GroupOps group = gemmi::symops_from_hall(hall.c_str());
            if (!TakeGroup(group, symmetry)) {
                error = UnknownSpaceGroup(hall);
                return false;
            }
            const gemmi::SpaceGroup* sg = gemmi::find_spacegroup_by_ops(group);
            symmetry.source = "the Hall symbol '" + hall + "'" + (sg ? " (" + sg->xhm() + ")" : "");
            return true;
        } catch (const std::exception&) {
            error = UnknownSpaceGroup(hall);
            return false;
        }
    }

    cif::Column hmColumn = FindColumn(block, kHermannMauguinTags);
    if (HasValue(hmColumn, 0)) {
        const std::string hm = OneLine(Text(hmColumn, 0));
        const gemmi::SpaceGroup* sg = FindByName(hm, cell);
        if (sg == nullptr) {
            error = UnknownSpaceGroup(hm);
            return false;
        }
        try {
            if (!TakeGroup(sg->operations(), symmetry)) {
                error = UnknownSpaceGroup(hm);
                return false;
            }
        } catch (const std::exception&) {
            error = UnknownSpaceGroup(hm);
            return false;
        }
        symmetry.source = "the Hermann-Mauguin symbol '" + hm + "' (" + sg->xhm() + ")";
        return true;
    }

    cif::Column numberColumn = FindColumn(block, kNumberTags);
    if (HasValue(numberColumn, 0)) {
        const std::string text = OneLine(Text(numberColumn, 0));
        int number = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
        const gemmi::SpaceGroup* sg = nullptr;
        if (ec == std::errc() && end == text.data() + text.size() && number >= 1 && number <= 230) {
            for (const gemmi::SpaceGroup& candidate : gemmi::spacegroup_tables::main) {
                if (candidate.number == number && candidate.is_reference_setting()) {
                    sg = FindByName(candidate.hm, cell);
                    break;
                }
            }
        }
        if (sg == nullptr) {
            error = UnknownSpaceGroup(text);
            return false;
        }
        try {
            if (!TakeGroup(sg->operations(), symmetry)) {
                error = UnknownSpaceGroup(text);
                return false;
            }
        } catch (const std::exception&) {
            error = UnknownSpaceGroup(text);
            return false;
        }
        symmetry.source = "the space-group number " + text + " (" + sg->xhm() + ")";
        return true;
    }

    symmetry.ops = {Op::identity()};
    symmetry.source.clear();
    return true;
}

// Whether every operator maps the cell onto itself: R'GR = G for its matrix R, within a
// tolerance for cells printed with few digits. A symbol of the hexagonal setting on a
// rhombohedral cell, or a cubic group on a cell of unequal edges, would otherwise expand into
// a wrong crystal.
bool FitsCell(const Symmetry& symmetry, const Cell& cell, std::string& error) {
    for (const Op& op : symmetry.ops) {
        for (int i = 0; i < 3; ++i) {
            for (int j = 0; j < 3; ++j) {
                double moved = 0.0;
                for (int k = 0; k < 3; ++k)
                    for (int l = 0; l < 3; ++l)
                        moved += op.rot[k][i] * cell.metric[k][l] * op.rot[l][j];
                moved /= Op::DEN * Op::DEN;
                const double scale = std::sqrt(cell.metric[i][i] * cell.metric[j][j]);
                if (std::fabs(moved - cell.metric[i][j]) > kCellSymmetryTolerance * scale) {
                    error = "the cell does not have the symmetry of " + symmetry.source +
                            ": the operator '" + op.triplet() + "' changes its shape";
                    return false;
                }
            }
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The atom sites.

struct Site {
    int Z = 0;
    double xyz[3] = {};
    double occupancy = 1.0;
};

const std::initializer_list<const char*> kFractTags[3] = {
    {"_atom_site_fract_x", "_atom_site.fract_x"},
    {"_atom_site_fract_y", "_atom_site.fract_y"},
    {"_atom_site_fract_z", "_atom_site.fract_z"},
};

bool HasSites(cif::Block& block) {
    const cif::Column x = FindColumn(block, kFractTags[0]);
    return x.item() != nullptr && x.length() > 0;
}

// A column of the same table as `x` (the same loop, or single values beside single values);
// an empty column otherwise.
cif::Column SameTable(cif::Block& block, std::initializer_list<const char*> tags,
                      const cif::Column& x) {
    cif::Column column = FindColumn(block, tags);
    if (column.item() == nullptr)
        return column;
    const bool xLoop = x.item()->type == cif::ItemType::Loop;
    const bool loop = column.item()->type == cif::ItemType::Loop;
    if (xLoop != loop || (loop && column.item() != x.item()))
        return cif::Column();
    return column;
}

bool ReadSites(cif::Block& block, const LineIndex& lines, std::vector<Site>& sites,
               std::string& error, std::vector<std::string>& notes) {
    cif::Column fract[3];
    fract[0] = FindColumn(block, kFractTags[0]);
    for (int i = 1; i < 3; ++i) {
        fract[i] = SameTable(block, kFractTags[i], fract[0]);
        if (fract[i].item() == nullptr) {
            error = "no atom sites: " + TagOf(fract[0]) + " stands without " +
                    std::string(*kFractTags[i].begin());
            return false;
        }
    }
    cif::Column label = SameTable(block, {"_atom_site_label", "_atom_site.label"}, fract[0]);
    cif::Column type =
        SameTable(block, {"_atom_site_type_symbol", "_atom_site.type_symbol"}, fract[0]);
    cif::Column occupancy =
        SameTable(block, {"_atom_site_occupancy", "_atom_site.occupancy"}, fract[0]);
    cif::Column flag = SameTable(block, {"_atom_site_calc_flag", "_atom_site.calc_flag"}, fract[0]);

    const int rows = fract[0].length();
    if (rows > kMaxCifAtoms) {
        error = "more than " + std::to_string(kMaxCifAtoms) + " atom sites";
        return false;
    }
    std::vector<std::string> noCoordinates, dummies, empty;
    for (int row = 0; row < rows; ++row) {
        const std::string name =
            HasValue(label, row) ? Text(label, row) : "site " + std::to_string(row + 1);
        if (gemmi::iequal(Text(flag, row), "dum")) {
            dummies.push_back(name);
            continue;
        }
        Site site;
        bool missing = false;
        for (int i = 0; i < 3 && !missing; ++i) {
            switch (CifNumber(fract[i], row, site.xyz[i])) {
            case NumberState::Missing:
                missing = true;
                break;
            case NumberState::Unreadable:
                error = Unreadable(fract[i], row, lines);
                return false;
            case NumberState::Ok:
                break;
            }
        }
        if (missing) {
            noCoordinates.push_back(name);
            continue;
        }
        const std::string symbol = HasValue(type, row) ? Text(type, row) : Text(label, row);
        if (symbol.empty()) {
            error = "the atom site" + InLine(lines.Line(fract[0], row)) +
                    " has neither _atom_site_type_symbol nor _atom_site_label";
            return false;
        }
        site.Z = CifElement(symbol);
        if (site.Z == 0) {
            error = "unknown element '" + symbol + "' of the atom site '" + name + "'" +
                    InLine(lines.Line(fract[0], row)) + " (the elements known are H to U)";
            return false;
        }
        switch (CifNumber(occupancy, row, site.occupancy)) {
        case NumberState::Missing:
            site.occupancy = 1.0;
            break;
        case NumberState::Unreadable:
            error = Unreadable(occupancy, row, lines);
            return false;
        case NumberState::Ok:
            break;
        }
        if (!(site.occupancy > 0.0)) {
            empty.push_back(name);
            continue;
        }
        site.occupancy = std::min(site.occupancy, 1.0);
        sites.push_back(site);
    }
    if (!noCoordinates.empty())
        notes.push_back(
            "Atom sites without coordinates were left out: " + LabelList(noCoordinates) + ".");
    if (!dummies.empty())
        notes.push_back("Dummy atoms were left out: " + LabelList(dummies) + ".");
    if (!empty.empty())
        notes.push_back("Atom sites of occupancy 0 were left out: " + LabelList(empty) + ".");
    if (sites.empty()) {
        error = "no atom sites: none has coordinates and an occupancy above 0";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The expansion.

double IntoCell(double v) {
    const double f = v - std::floor(v);
    return f < 1.0 ? f : 0.0; // -1e-18 would give 1.0 after rounding
}

// Whether two positions in the cell lie closer than the merge distance, the nearest copy in
// the neighbouring cells counting.
bool Coincide(const double p[3], const double q[3], const Cell& cell) {
    double d[3];
    for (int i = 0; i < 3; ++i) {
        d[i] = p[i] - q[i]; // in (-1, 1)
        d[i] = d[i] > 0.5 ? d[i] - 1.0 : (d[i] < -0.5 ? d[i] + 1.0 : d[i]);
        // A fractional difference d is the projection of the distance r onto a reciprocal
        // axis: |d| <= |r| |a*|, so a large one rules the pair out before the metric is asked.
        if (std::fabs(d[i]) > cell.fractionLimit[i])
            return false;
    }
    double sum = 0.0;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            sum += d[i] * cell.metric[i][j] * d[j];
    return sum < kCifMergeDistance * kCifMergeDistance;
}

// Every operator applied to every site, coordinates in [0, 1). Copies of one site that
// coincide (a site on a special position) are one atom; sites of different elements sharing a
// position (a mixed site) stay apart with their occupancies.
bool Expand(const std::vector<Site>& sites, const std::vector<Op>& ops, const Cell& cell,
            std::vector<CifAtom>& atoms, std::string& error) {
    for (const Site& site : sites) {
        const std::size_t first = atoms.size();
        for (const Op& op : ops) {
            double p[3];
            for (int i = 0; i < 3; ++i) {
                // The matrix holds -1, 0 and 1 only: the identity and the sign changes keep the
                // file's numbers exactly.
                double v = static_cast<double>(op.tran[i]) / Op::DEN;
                for (int j = 0; j < 3; ++j) {
                    if (op.rot[i][j] > 0)
                        v += site.xyz[j];
                    else if (op.rot[i][j] < 0)
                        v -= site.xyz[j];
                }
                p[i] = IntoCell(v);
            }
            bool known = false;
            for (std::size_t k = first; k < atoms.size() && !known; ++k) {
                const double q[3] = {atoms[k].x, atoms[k].y, atoms[k].z};
                known = Coincide(p, q, cell);
            }
            if (known)
                continue;
            if (atoms.size() >= static_cast<std::size_t>(kMaxCifAtoms)) {
                error = "the cell would hold more than " + std::to_string(kMaxCifAtoms) + " atoms";
                return false;
            }
            atoms.push_back({site.Z, p[0], p[1], p[2], site.occupancy});
        }
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// The name and the block.

std::string CrystalName(cif::Block& block) {
    const std::initializer_list<const char*> sources[] = {
        {"_chemical_name_mineral", "_chemical.name_mineral"},
        {"_chemical_name_common", "_chemical.name_common"},
        {"_chemical_formula_sum", "_chemical_formula.sum"},
    };
    for (const auto& tags : sources) {
        cif::Column column = FindColumn(block, tags);
        const std::string name = OneLine(Text(column, 0));
        if (!name.empty())
            return name;
    }
    return OneLine(block.name);
}

CifCrystal Fail(std::string error) {
    CifCrystal result;
    result.error = std::move(error);
    return result;
}

std::string Plural(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

CifCrystal ReadBlock(cif::Block& block, const LineIndex& lines, std::size_t index,
                     std::size_t blockCount) {
    std::vector<std::string> notes;
    std::string error;
    Cell cell;
    if (!ReadCell(block, lines, cell, error, notes))
        return Fail(error);
    Symmetry symmetry;
    if (!ReadSymmetry(block, lines, cell, symmetry, error) || !FitsCell(symmetry, cell, error))
        return Fail(error);
    std::vector<Site> sites;
    if (!ReadSites(block, lines, sites, error, notes))
        return Fail(error);
    CifCrystal crystal;
    if (!Expand(sites, symmetry.ops, cell, crystal.atoms, error))
        return Fail(error);
    crystal.read = true;
    crystal.name = CrystalName(block);
    for (int i = 0; i < 3; ++i) {
        crystal.lengths[i] = cell.length[i];
        crystal.angles[i] = cell.angle[i];
    }

    std::string& note = crystal.note;
    note = "Data block '" + block.name + "'";
    if (blockCount > 1)
        note += " (block " + std::to_string(index + 1) + " of " + std::to_string(blockCount) +
                " in the file, the first with a cell and atom sites)";
    note += ": " + Plural(sites.size(), "atom site gives", "atom sites give") + " " +
            Plural(crystal.atoms.size(), "atom", "atoms") + " in the cell.\n";
    if (symmetry.source.empty())
        note += "No symmetry is given: the atom sites are taken as the whole cell (P 1).";
    else
        note += "Symmetry from " + symmetry.source + ".";
    for (const std::string& line : notes)
        note += "\n" + line;
    return crystal;
}

} // namespace

int CifElement(std::string_view text) {
    std::size_t letters = 0;
    while (letters < text.size() && ((text[letters] >= 'A' && text[letters] <= 'Z') ||
                                     (text[letters] >= 'a' && text[letters] <= 'z')))
        ++letters;
    if (letters >= 2) {
        const std::string_view two = text.substr(0, 2);
        if (const int Z = FindElement(two))
            return Z;
        // Two letters that name an element beyond uranium are that element, not the one of
        // their first letter ("Pu1" is no phosphorus).
        static constexpr std::string_view kBeyondUranium[] = {
            "Np", "Pu", "Am", "Cm", "Bk", "Cf", "Es", "Fm", "Md", "No", "Lr", "Rf", "Db",
            "Sg", "Bh", "Hs", "Mt", "Ds", "Rg", "Cn", "Nh", "Fl", "Mc", "Lv", "Ts", "Og"};
        for (std::string_view symbol : kBeyondUranium)
            if (two == symbol)
                return 0;
    }
    if (letters >= 1) {
        const std::string_view one = text.substr(0, 1);
        if (one == "D" || one == "d") // deuterium
            return 1;
        return FindElement(one);
    }
    return 0;
}

CifCrystal ReadCifText(std::string_view text) {
    if (text.substr(0, kByteOrderMark.size()) == kByteOrderMark)
        text.remove_prefix(kByteOrderMark.size());
    try {
        LinedDocument doc;
        try {
            pegtl::memory_input<> in(text.data(), text.size(), "cif");
            // A file of nothing but blanks and comments is no error to the grammar.
            if (!pegtl::parse<cif::rules::file, LinedAction, cif::Errors>(in, doc))
                return Fail("no data block (data_)");
        } catch (const pegtl::parse_error& e) {
            const auto& positions = e.positions();
            const std::string where =
                positions.empty() ? std::string() : InLine(static_cast<int>(positions[0].line));
            return Fail("CIF syntax error" + where + ": " + std::string(e.message()));
        }
        const LineIndex lines(doc);
        bool anyCell = false, anySites = false;
        for (std::size_t i = 0; i < doc.blocks.size(); ++i) {
            cif::Block& block = doc.blocks[i];
            const bool cell = HasCell(block), sites = HasSites(block);
            anyCell = anyCell || cell;
            anySites = anySites || sites;
            if (cell && sites)
                return ReadBlock(block, lines, i, doc.blocks.size());
        }
        if (!anyCell)
            return Fail("no cell: no data block has _cell_length_a");
        if (!anySites)
            return Fail("no atom sites: no data block has _atom_site_fract_x");
        return Fail("no data block has both a cell and atom sites");
    } catch (const std::bad_alloc&) {
        return Fail("out of memory");
    } catch (const std::exception& e) {
        return Fail(e.what());
    }
}

} // namespace xelmor
