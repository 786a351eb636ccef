// The CIF reader on published structures and on broken files: atom counts after the symmetry
// expansion, densities, which symmetry wins, tag spellings, data blocks, elements and messages.
#include "structfile/cif_file.h"
#include "structfile/elements.h"
#include "tests/unit/test_support.h"

#include <gemmi/elem.hpp>
#include <gemmi/symmetry.hpp>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <vector>

namespace xelmor {
namespace {

// The tolerance is a fraction of the expected density, so it is 1% of each published value.
constexpr double kDensityTolerance = 0.01; // relative: published cells and densities differ
// Avogadro's constant times 1e-24 cm³ per Å³. Dividing a mass in g/mol by it and by a volume in Å³
// gives g/cm^3.
constexpr double kAvogadroPerAngstrom3 = 0.602214076; // g/mol per Angstrom^3 in g/cm^3

// The data folder comes from the XELMOR_TEST_DATA macro; the CIF files sit in its "cif" subfolder.
std::string CifPath(const std::string& name) {
    return std::string(XELMOR_TEST_DATA) + "/cif/" + name;
}

CifParseResult ParseFile(const std::string& name) {
    return ParseCif(test::FileBytes(CifPath(name)));
}

// General cell volume from the three lengths and angles. With all angles at 90° the cosines vanish
// and it reduces to a·b·c. For a = b, c and γ = 120° the root is √0.75, about 0.866.
double Volume(const StructureData& d) {
    const double r = std::numbers::pi / 180.0;
    const double ca = std::cos(d.alpha * r), cb = std::cos(d.beta * r), cg = std::cos(d.gamma * r);
    return d.a * d.b * d.c * std::sqrt(1 - ca * ca - cb * cb - cg * cg + 2 * ca * cb * cg);
}

// g/cm^3, each atom weighted by its occupancy; the masses are gemmi's, not the program's.
double Density(const StructureData& d) {
    // Sums the molar masses of all expanded atoms. A mixed site therefore adds each element at its
    // own fraction.
    double mass = 0.0;
    for (const AtomSite& atom : d.atoms)
        mass += atom.occupancy * gemmi::Element(atom.Z).weight();
    return mass / kAvogadroPerAngstrom3 / Volume(d);
}

// Occupancy-weighted number of atoms of each element symbol.
std::map<std::string, double> Composition(const StructureData& d) {
    std::map<std::string, double> out;
    for (const AtomSite& atom : d.atoms)
        out[ElementSymbol(atom.Z)] += atom.occupancy;
    return out;
}

// One published structure with the results the reader must reproduce from its file.
struct Published {
    const char* file;
    const char* name;
    std::size_t atoms;                         // rows of the expanded cell
    std::map<std::string, double> composition; // per cell
    double density;                            // g/cm^3, published
    const char* symmetry;                      // the note's account of the symmetry used
};

// GoogleTest prints a parameter through this overload, so failures name the file instead of
// dumping the struct's bytes.
void PrintTo(const Published& p, std::ostream* os) {
    *os << p.file;
}

class PublishedStructure : public ::testing::TestWithParam<Published> {};

// Checks one published file against its expected name, atom count, composition, density,
// coordinates, temperatures and symmetry note.
TEST_P(PublishedStructure, ExpandsToTheFullCell) {
    const Published& p = GetParam();
    const CifParseResult r = ParseFile(p.file);
    ASSERT_TRUE(r.data) << r.error;
    const StructureData& d = *r.data;
    EXPECT_EQ(d.name, p.name);
    EXPECT_EQ(d.atoms.size(), p.atoms);
    const std::map<std::string, double> composition = Composition(d);
    // Equal sizes mean the reader adds no element the table does not list. at() then fails the
    // test for any symbol that is missing.
    ASSERT_EQ(composition.size(), p.composition.size());
    for (const auto& [symbol, count] : p.composition)
        EXPECT_NEAR(composition.at(symbol), count, 1e-9) << symbol;
    EXPECT_NEAR(Density(d), p.density, kDensityTolerance * p.density);
    // Every expanded coordinate is reduced into [0, 1), so copies a whole cell apart never appear
    // twice.
    for (const AtomSite& atom : d.atoms) {
        for (double v : {atom.x, atom.y, atom.z}) {
            EXPECT_GE(v, 0.0);
            EXPECT_LT(v, 1.0);
        }
    }
    // A CIF carries no Debye temperatures, so the reader leaves the list empty.
    EXPECT_TRUE(d.temperatures.empty());
    // The note must name the symmetry source followed by a period, as in "Symmetry from the
    // Hermann-Mauguin symbol 'R -3 c' (R -3 c:H).".
    EXPECT_NE(r.note.find("Symmetry from " + std::string(p.symmetry) + "."), std::string::npos)
        << r.note;
}

// Counts follow from site multiplicities. Corundum's two sites give 12 Al and 18 O, 30 in all;
// NaCl gives 4 of each, 8 in all.
INSTANTIATE_TEST_SUITE_P(
    Cif, PublishedStructure,
    ::testing::Values(
        Published{"nacl.cif",
                  "Halite",
                  8,
                  {{"Na", 4}, {"Cl", 4}},
                  2.165,
                  "the Hermann-Mauguin symbol 'F m -3 m' (F m -3 m)"},
        Published{"silicon-origin1.cif",
                  "Silicon",
                  8,
                  {{"Si", 8}},
                  2.329,
                  "the Hermann-Mauguin symbol 'F d -3 m' (F d -3 m:1)"},
        // The list of operators fixes origin choice 2; the symbol would mean origin choice 1,
        // where 1/8,1/8,1/8 is a 32-fold position.
        Published{"silicon-origin2.cif",
                  "Silicon",
                  8,
                  {{"Si", 8}},
                  2.329,
                  "the file's 192 symmetry operators (F d -3 m:2)"},
        Published{"corundum.cif",
                  "Corundum",
                  30,
                  {{"Al", 12}, {"O", 18}},
                  3.987,
                  "the Hermann-Mauguin symbol 'R -3 c' (R -3 c:H)"},
        // The number alone; the rhombohedral angles choose the setting of R -3 c.
        Published{"calcite-rhombohedral.cif",
                  "Calcite",
                  10,
                  {{"Ca", 2}, {"C", 2}, {"O", 6}},
                  2.711,
                  "the space-group number 167 (R -3 c:R)"},
        Published{"zincite.cif",
                  "Zincite",
                  4,
                  {{"Zn", 2}, {"O", 2}},
                  5.675,
                  "the Hermann-Mauguin symbol 'P 63 m c' (P 63 m c)"},
        Published{"rutile.cif",
                  "Rutile",
                  6,
                  {{"Ti", 2}, {"O", 4}},
                  4.25,
                  "the space-group number 136 (P 42/m n m)"},
        // The list's origin lies c/3 from the symbol's: with the symbol, Si would be 6-fold.
        Published{"quartz.cif",
                  "Quartz",
                  9,
                  {{"Si", 3}, {"O", 6}},
                  2.648,
                  "the file's 6 symmetry operators"},
        Published{"baddeleyite.cif",
                  "Baddeleyite",
                  12,
                  {{"Zr", 4}, {"O", 8}},
                  5.83,
                  "the Hall symbol '-P 2ybc' (P 1 21/c 1)"},
        // Mixed sites: Mg and Al on both cation sites, each with its occupancy.
        Published{"spinel-mixed.cif",
                  "Spinel",
                  80,
                  {{"Mg", 8}, {"Al", 16}, {"O", 32}},
                  3.578,
                  "the Hall symbol '-F 4vw 2vw 3' (F d -3 m:2)"}));

// 0.125 is exact in binary, so exact comparison finds the atoms on the tetrahedral site.
TEST(Cif, MixedSiteKeepsBothElementsOnOnePosition) {
    const CifParseResult r = ParseFile("spinel-mixed.cif");
    ASSERT_TRUE(r.data) << r.error;
    std::vector<AtomSite> atOrigin; // the tetrahedral site at 1/8,1/8,1/8
    for (const AtomSite& atom : r.data->atoms)
        if (atom.x == 0.125 && atom.y == 0.125 && atom.z == 0.125)
            atOrigin.push_back(atom);
    // Both elements stay on the one position, Mg (Z 12) at 0.9 and Al (Z 13) at 0.1, and are not
    // merged into one atom.
    EXPECT_EQ(atOrigin, (std::vector<AtomSite>{{12, 0.125, 0.125, 0.125, 0.9},
                                               {13, 0.125, 0.125, 0.125, 0.1}}));
}

// The first four atoms are the copies of Zr1 in operator order. Negative results are wrapped by
// adding 1, so −x becomes 1 − x.
TEST(Cif, GeneralPositionsOfP21c) {
    const CifParseResult r = ParseFile("baddeleyite.cif");
    ASSERT_TRUE(r.data) << r.error;
    // Zr1 at x, y, z and its copies by -x,y+1/2,-z+1/2; -x,-y,-z; x,-y+1/2,z+1/2.
    const std::vector<AtomSite> zr(r.data->atoms.begin(), r.data->atoms.begin() + 4);
    // For example, the second copy lands at 1 − 0.2758 = 0.7242, 0.0411 + 0.5 = 0.5411 and 0.5 −
    // 0.2082 = 0.2918.
    const double x = 0.2758, y = 0.0411, z = 0.2082;
    const double expected[4][3] = {
        {x, y, z}, {1 - x, y + 0.5, 0.5 - z}, {1 - x, 1 - y, 1 - z}, {x, 0.5 - y, z + 0.5}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(zr[i].Z, 40);
        EXPECT_NEAR(zr[i].x, expected[i][0], 1e-12) << i;
        EXPECT_NEAR(zr[i].y, expected[i][1], 1e-12) << i;
        EXPECT_NEAR(zr[i].z, expected[i][2], 1e-12) << i;
    }
    EXPECT_DOUBLE_EQ(r.data->beta, 99.23); // "99.23(8)": the uncertainty is dropped
}

// Replaces the tag `from` (where it stands as a whole tag) by `to`.
std::string Renamed(std::string text, const std::string& from, const std::string& to) {
    // The search resumes after the inserted text, so a replacement is never scanned again. A match
    // that is only the start of a longer tag is stepped over.
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at)) {
        // The end of the text counts as a line end, so a tag at the very end is still replaced.
        const char next = at + from.size() < text.size() ? text[at + from.size()] : '\n';
        if (next == ' ' || next == '\n') {
            text.replace(at, from.size(), to);
            at += to.size();
        } else {
            at += from.size();
        }
    }
    return text;
}

// The same structures under the older names, the current names and the dotted names of the
// newest dictionaries read alike.
TEST(Cif, TagSpellingsReadAlike) {
    // Corundum parsed as stored is the reference that both respellings must reproduce exactly.
    const std::string current = test::FileBytes(CifPath("corundum.cif"));
    const CifParseResult expected = ParseCif(current);
    ASSERT_TRUE(expected.data) << expected.error;
    // The older spellings of the symbol and number tags. Only the tags present in the file change
    // anything.
    const std::string old =
        Renamed(Renamed(current, "_space_group_name_H-M_alt", "_symmetry_space_group_name_H-M"),
                "_space_group_IT_number", "_symmetry_Int_Tables_number");
    std::string dotted = current;
    const std::pair<const char*, const char*> ddlm[] = {
        {"_cell_length_a", "_cell.length_a"},
        {"_cell_length_b", "_cell.length_b"},
        {"_cell_length_c", "_cell.length_c"},
        {"_cell_angle_alpha", "_cell.angle_alpha"},
        {"_cell_angle_beta", "_cell.angle_beta"},
        {"_cell_angle_gamma", "_cell.angle_gamma"},
        {"_atom_site_label", "_atom_site.label"},
        {"_atom_site_type_symbol", "_atom_site.type_symbol"},
        {"_atom_site_fract_x", "_atom_site.fract_x"},
        {"_atom_site_fract_y", "_atom_site.fract_y"},
        {"_atom_site_fract_z", "_atom_site.fract_z"},
        {"_atom_site_occupancy", "_atom_site.occupancy"},
        {"_space_group_name_H-M_alt", "_space_group.name_H-M_alt"},
        {"_chemical_name_mineral", "_chemical.name_mineral"}};
    for (const auto& [from, to] : ddlm)
        dotted = Renamed(dotted, from, to);
    // Shows that the renaming really reached the cell tags, so the comparison below reads the
    // dotted text and not the unchanged one.
    ASSERT_EQ(dotted.find("_cell_length"), std::string::npos);
    for (const std::string& text : {old, dotted}) {
        const CifParseResult r = ParseCif(text);
        ASSERT_TRUE(r.data) << r.error << "\n" << text;
        // The whole StructureData must be equal: name, cell, atoms in order, and temperatures.
        EXPECT_EQ(*r.data, *expected.data) << text;
    }
    // The current operator tag in place of the older one.
    const CifParseResult quartz = ParseFile("quartz.cif");
    ASSERT_TRUE(quartz.data) << quartz.error;
    const CifParseResult quartzCurrent =
        ParseCif(Renamed(test::FileBytes(CifPath("quartz.cif")), "_symmetry_equiv_pos_as_xyz",
                         "_space_group_symop_operation_xyz"));
    EXPECT_EQ(quartzCurrent.data, quartz.data);
}

// Symbols written without blanks, with the subscript marks of some programs, with the setting
// after a blank, or in the older cubic notation without bars name the same group.
TEST(Cif, SymbolSpellings) {
    // Each file's quoted Hermann-Mauguin symbol is replaced by every spelling listed beside it.
    const std::pair<const char*, std::vector<const char*>> files[] = {
        {"nacl.cif", {"Fm-3m", "F m 3 m", "Fm3m", "F_m_-3_m"}},
        {"corundum.cif", {"R-3c", "R -3 c H", "R -3 c:H", "r -3 c"}},
        {"zincite.cif", {"P6_3mc", "P 63mc"}}};
    for (const auto& [file, spellings] : files) {
        const std::string text = test::FileBytes(CifPath(file));
        const CifParseResult expected = ParseCif(text);
        ASSERT_TRUE(expected.data) << expected.error;
        // Takes the first single-quoted value after "_H-M". open is the index just past the
        // opening quote, and length reaches the closing quote. Each file therefore has to give its
        // symbol in single quotes.
        const std::size_t open = text.find('\'', text.find("_H-M")) + 1;
        const std::size_t length = text.find('\'', open) - open;
        for (const char* spelling : spellings) {
            std::string changed = text;
            changed.replace(open, length, spelling);
            const CifParseResult r = ParseCif(changed);
            ASSERT_TRUE(r.data) << spelling << ": " << r.error;
            EXPECT_EQ(*r.data, *expected.data) << spelling;
        }
    }
}

// A cell with the shape every setting of the group's crystal system keeps.
std::string CellFor(const gemmi::SpaceGroup& sg) {
    // alpha and beta share one value; gamma is given on its own.
    const auto cell = [](const char* a, const char* b, const char* c, const char* angles,
                         const char* gamma) {
        return std::string("_cell_length_a ") + a + "\n_cell_length_b " + b + "\n_cell_length_c " +
               c + "\n_cell_angle_alpha " + angles + "\n_cell_angle_beta " + angles +
               "\n_cell_angle_gamma " + gamma + "\n";
    };
    // A rhombohedral-axes setting needs three equal lengths and three equal angles, whatever its
    // crystal system.
    if (sg.ext == 'R')
        return cell("5", "5", "5", "70", "70");
    // Monoclinic and triclinic settings accept any lengths with right angles, whichever axis is
    // unique. Trigonal groups in hexagonal axes share the hexagonal shape with γ = 120°.
    switch (sg.crystal_system()) {
    case gemmi::CrystalSystem::Triclinic:
    case gemmi::CrystalSystem::Monoclinic:
    case gemmi::CrystalSystem::Orthorhombic:
        return cell("5", "6", "7", "90", "90");
    case gemmi::CrystalSystem::Tetragonal:
        return cell("5", "5", "7", "90", "90");
    case gemmi::CrystalSystem::Trigonal:
    case gemmi::CrystalSystem::Hexagonal:
        return cell("5", "5", "7", "90", "120");
    case gemmi::CrystalSystem::Cubic:
        // A cubic group leaves the switch and takes the equal cell with right angles below.
        break;
    }
    return cell("5", "5", "5", "90", "90");
}

// Every tabulated setting, by its Hall symbol and by its Hermann-Mauguin symbol: a site on a
// general position gives as many atoms as the group has operations.
TEST(Cif, EveryTabulatedSettingBySymbol) {
    // Every setting in gemmi's main table is built twice, once by its Hall symbol and once by its
    // extended Hermann-Mauguin symbol.
    for (const gemmi::SpaceGroup& sg : gemmi::spacegroup_tables::main) {
        // order() counts all operations, centring translations included. A site on a general
        // position expands to exactly that many atoms.
        const std::size_t order = sg.operations().order();
        const std::string sites = "loop_\n_atom_site_label\n_atom_site_fract_x\n"
                                  "_atom_site_fract_y\n_atom_site_fract_z\nC1 0.1234 0.2345 "
                                  "0.3456\n";
        const std::string hall =
            "data_x\n" + CellFor(sg) + "_space_group_name_Hall '" + sg.hall + "'\n" + sites;
        const CifParseResult byHall = ParseCif(hall);
        ASSERT_TRUE(byHall.data) << sg.hall << ": " << byHall.error;
        EXPECT_EQ(byHall.data->atoms.size(), order) << sg.hall;
        const std::string hm =
            "data_x\n" + CellFor(sg) + "_space_group_name_H-M_alt '" + sg.xhm() + "'\n" + sites;
        const CifParseResult byName = ParseCif(hm);
        ASSERT_TRUE(byName.data) << sg.xhm() << ": " << byName.error;
        // The Hermann-Mauguin route must give the same atoms, in the same order, as the Hall
        // route.
        EXPECT_EQ(byName.data->atoms, byHall.data->atoms) << sg.xhm();
    }
}

// two-blocks.cif holds two blocks, and the second is used. The note names it by its block name and
// tells its place in the file.
TEST(Cif, FirstBlockWithCellAndAtomsIsUsedAndNamed) {
    const CifParseResult r = ParseFile("two-blocks.cif");
    ASSERT_TRUE(r.data) << r.error;
    EXPECT_EQ(r.data->name, "Rutile");
    EXPECT_EQ(r.data->a, 4.5937);
    EXPECT_EQ(r.data->atoms.size(), 6u);
    EXPECT_EQ(r.note, "Data block 'rutile_structure' (block 2 of 2 in the file, the first with a "
                      "cell and atom sites): 2 atom sites give 6 atoms in the cell.\n"
                      "Symmetry from the Hermann-Mauguin symbol 'P 42/m n m' (P 42/m n m).");
}

// Coordinates of special positions printed with few decimals still meet their copies.
TEST(Cif, SpecialPositionsWithRoundedCoordinates) {
    // Zn and O on 1/3, 2/3 sites of P 63 m c give 2 atoms each, 4 in all. With "0.333 0.667", −y,
    // x−y, z maps the site to 0.333, 0.666. That copy is a thousandth away, yet it must count as
    // the same position.
    for (const char* third : {"0.3333 0.6667", "0.333 0.667", "0.33333333 0.66666667"}) {
        const std::string text = "data_w\n_cell_length_a 3.25\n_cell_length_b 3.25\n"
                                 "_cell_length_c 5.21\n_cell_angle_gamma 120\n"
                                 "_symmetry_space_group_name_H-M 'P 63 m c'\n"
                                 "loop_ _atom_site_type_symbol _atom_site_fract_x "
                                 "_atom_site_fract_y _atom_site_fract_z\n"
                                 "Zn " +
                                 std::string(third) + " 0\nO " + third + " 0.3819\n";
        const CifParseResult r = ParseCif(text);
        ASSERT_TRUE(r.data) << r.error;
        EXPECT_EQ(r.data->atoms.size(), 4u) << third;
    }
}

// Four of the six sites are refused for different reasons, and the note lists each reason with the
// sites it hit.
TEST(Cif, NoteSaysWhatWasAssumedAndLeftOut) {
    const CifParseResult r = ParseCif("data_x\n_cell_length_a 4\n_cell_length_b 5\n"
                                      "_cell_length_c 6\n_cell_angle_beta 100\n"
                                      "loop_\n_atom_site_label\n_atom_site_fract_x\n"
                                      "_atom_site_fract_y\n_atom_site_fract_z\n"
                                      "_atom_site_occupancy\n_atom_site_calc_flag\n"
                                      "Fe1 0.1 0.2 0.3 ? d\nH1 ? ? ? 1 c\nQ1 0.5 0.5 0.5 1 dum\n"
                                      "O1 0.2 0.2 0.2 0 d\nO2 0.3 0.3 0.3 1.02 d\n");
    ASSERT_TRUE(r.data) << r.error;
    // The "?" occupancy of Fe1 is taken as 1, and 1.02 for O2 is read as 1. The block name "x"
    // serves as the name when none is given.
    EXPECT_EQ(r.data->atoms,
              (std::vector<AtomSite>{{26, 0.1, 0.2, 0.3, 1.0}, {8, 0.3, 0.3, 0.3, 1.0}}));
    EXPECT_EQ(r.data->name, "x");
    EXPECT_EQ(r.data->alpha, 90.0);
    EXPECT_EQ(r.data->beta, 100.0);
    EXPECT_EQ(r.note, "Data block 'x': 2 atom sites give 2 atoms in the cell.\n"
                      "No symmetry is given: the atom sites are taken as the whole cell (P 1).\n"
                      "Cell angles not given were taken as 90 degrees: alpha, gamma.\n"
                      "Atom sites without coordinates were left out: H1.\n"
                      "Dummy atoms were left out: Q1.\n"
                      "Atom sites of occupancy 0 were left out: O1.");
}

// Charges and trailing digits or letters are ignored, and case does not matter. D counts as
// hydrogen, and two letters win when they name an element ("Dy3+", "Sc2"). Elements beyond U, a
// leading digit, or empty text give 0.
TEST(Cif, ElementOfTypeSymbolOrLabel) {
    const std::pair<const char*, int> cases[] = {
        {"O2-", 8},  {"Ti4+", 22}, {"Fe1a", 26}, {"FE3+", 26}, {"Fe", 26}, {"CL1", 17},
        {"Cl-", 17}, {"D", 1},     {"D12", 1},   {"Dy3+", 66}, {"OH1", 8}, {"Ow", 8},
        {"S1", 16},  {"Sc2", 21},  {"U", 92},    {"Pu1", 0},   {"Np", 0},  {"X", 0},
        {"Q5", 0},   {"1Fe", 0},   {"", 0},      {"Xx", 0}};
    for (const auto& [text, Z] : cases)
        EXPECT_EQ(CifElement(text), Z) << text;
}

// One refused file: a label for the test name, its text, and the exact error expected.
struct BadFile {
    const char* what;
    std::string text;
    std::string error;
};

void PrintTo(const BadFile& b, std::ostream* os) {
    *os << b.what;
}

// A valid head of a file: cell and P 1 with room for the lines that follow.
const std::string kCell = "data_bad\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                          "_cell_angle_alpha 90\n_cell_angle_beta 90\n_cell_angle_gamma 90\n";
const std::string kSites = "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                           "_atom_site_fract_z\nSi1 0 0 0\n";

// Builds n carbon sites. x runs from 0 up to 0.996 in steps of 0.001 and repeats every 997 sites;
// y and z stay fixed.
std::string ManySites(int n) {
    std::string out = "loop_\n_atom_site_type_symbol\n_atom_site_fract_x\n_atom_site_fract_y\n"
                      "_atom_site_fract_z\n";
    for (int i = 0; i < n; ++i)
        out += "C " + std::to_string(0.001 * (i % 997)) + " 0.11 0.13\n";
    return out;
}

// Distinct operators: the eight sign changes, shifted along z by 1/24 steps, then along x.
std::string ManyOperators(int n) {
    // Operator i: bits 1, 2 and 4 of i negate x, y and z. shift = i / 8 adds (shift mod 24)/24 to
    // z, and from shift 24 on adds shift/24 24ths to x. For example, i = 13 gives "-x,y,-z+1/24".
    std::string out = "loop_\n_space_group_symop_operation_xyz\n";
    for (int i = 0; i < n; ++i) {
        const int shift = i / 8;
        // Built by appending: GCC 12's optimiser warns falsely (-Wrestrict) about "+" + string.
        std::string x = i & 1 ? "-x" : "x";
        // For i below 192 only z moves, which gives 8 × 24 = 192 different operators. The operator
        // for i = 192 is "x+1/24,y,z+0/24", the first to move along x.
        if (shift >= 24)
            x.append(1, '+').append(std::to_string(shift / 24)).append("/24");
        const std::string y = i & 2 ? "-y" : "y";
        std::string z = i & 4 ? "-z+" : "z+";
        z.append(std::to_string(shift % 24)).append("/24");
        out += x + "," + y + "," + z + "\n";
    }
    return out;
}

class BadCif : public ::testing::TestWithParam<BadFile> {};

// Every refused file gives no data and an empty note, and its error text must match exactly.
TEST_P(BadCif, RefusedWithWhatIsWrong) {
    const CifParseResult r = ParseCif(GetParam().text);
    EXPECT_FALSE(r.data);
    EXPECT_EQ(r.error, GetParam().error);
    EXPECT_EQ(r.note, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cif, BadCif,
    ::testing::Values(
        BadFile{"empty", "", "no data block (data_)"},
        BadFile{"comments only", "# nothing\n\n", "no data block (data_)"},
        BadFile{"not a CIF", "Silicon\n5.43 5.43 5.43\n",
                "CIF syntax error in line 1: expected block header (data_)"},
        BadFile{"unterminated quote", "data_x\n_cell_length_a 5\n_chemical_name_common 'Si\n",
                "CIF syntax error in line 3: unterminated 'string'"},
        BadFile{"loop cut short", kCell + "loop_\n_atom_site_label\n_atom_site_fract_x\nSi\n",
                "CIF syntax error in line 8: Wrong number of values in the loop"},
        BadFile{"no cell", "data_x\n" + kSites, "no cell: no data block has _cell_length_a"},
        BadFile{"no atom sites", kCell, "no atom sites: no data block has _atom_site_fract_x"},
        BadFile{"cell and sites apart", kCell + "data_y\n" + kSites,
                "no data block has both a cell and atom sites"},
        BadFile{"length missing", "data_x\n_cell_length_a 5\n_cell_length_b 5\n" + kSites,
                "no cell: the data block has no _cell_length_c"},
        BadFile{"length unknown",
                "data_x\n_cell_length_a 5\n_cell_length_b ?\n"
                "_cell_length_c 5\n" +
                    kSites,
                "no cell: _cell_length_b has no value in line 3"},
        BadFile{"unreadable length",
                "data_x\n_cell_length_a 5.4x(2)\n_cell_length_b 5\n"
                "_cell_length_c 5\n" +
                    kSites,
                "unreadable number '5.4x(2)' for _cell_length_a in line 2"},
        BadFile{"unreadable uncertainty",
                "data_x\n_cell_length_a 5.4(a)\n_cell_length_b 5\n"
                "_cell_length_c 5\n" +
                    kSites,
                "unreadable number '5.4(a)' for _cell_length_a in line 2"},
        BadFile{"negative length",
                "data_x\n_cell_length_a -5\n_cell_length_b 5\n"
                "_cell_length_c 5\n" +
                    kSites,
                "the cell length _cell_length_a = -5 is not from 0.001 to 5000 Angstrom in line 2"},
        BadFile{"huge length",
                "data_x\n_cell_length_a 5\n_cell_length_b 1e300\n_cell_length_c 5\n" + kSites,
                "the cell length _cell_length_b = 1e300 is not from 0.001 to 5000 Angstrom in "
                "line 3"},
        BadFile{"flat angle",
                "data_x\n_cell_length_a 5\n_cell_length_b 5\n_cell_length_c 5\n"
                "_cell_angle_beta 180\n" +
                    kSites,
                "the cell angle _cell_angle_beta = 180 is not between 0 and 180 degrees in "
                "line 5"},
        BadFile{"angles without a cell",
                "data_x\n_cell_length_a 5\n_cell_length_b 5\n"
                "_cell_length_c 5\n_cell_angle_alpha 120\n"
                "_cell_angle_beta 120\n_cell_angle_gamma 120\n" +
                    kSites,
                "the cell angles 120, 120 and 120 (alpha, beta, gamma) do not form a cell"},
        BadFile{"unknown symbol", kCell + "_space_group_name_H-M_alt 'P 21/q'\n" + kSites,
                "unknown space group 'P 21/q'"},
        BadFile{"unknown Hall symbol", kCell + "_space_group_name_Hall 'Q 9'\n" + kSites,
                "unknown space group 'Q 9'"},
        BadFile{"unknown number", kCell + "_space_group_IT_number 231\n" + kSites,
                "unknown space group '231'"},
        // Hall symbols that would make gemmi's parser write outside an array or overflow.
        BadFile{"screw without its axis",
                kCell + "_space_group_name_Hall '-F 4vw 2vw4\"'\n" + kSites,
                "unknown space group '-F 4vw 2vw4\"'"},
        BadFile{"huge change of basis",
                kCell + "_space_group_name_Hall 'P 1 (x+99999999999999999999,y,z)'\n" + kSites,
                "unknown space group 'P 1 (x+99999999999999999999,y,z)'"},
        BadFile{"change of basis to a larger cell",
                kCell + "_space_group_name_Hall 'P 2y (2*x,y,z)'\n" + kSites,
                "unknown space group 'P 2y (2*x,y,z)'"},
        // The symbol that comes first decides; a wrong one is not passed over for the next.
        BadFile{"wrong symbol beside a number",
                kCell + "_space_group_name_H-M_alt 'P 2/q'\n_space_group_IT_number 1\n" + kSites,
                "unknown space group 'P 2/q'"},
        // The symbol of the hexagonal setting on a rhombohedral cell, a hexagonal group on a
        // cell without its 120 degrees.
        BadFile{"hexagonal setting on rhombohedral axes",
                "data_x\n_cell_length_a 6.375\n_cell_length_b 6.375\n_cell_length_c 6.375\n"
                "_cell_angle_alpha 46.08\n_cell_angle_beta 46.08\n_cell_angle_gamma 46.08\n"
                "_space_group_name_Hall '-R 3 2\"c'\n" +
                    kSites,
                "the cell does not have the symmetry of the Hall symbol '-R 3 2\"c' (R -3 c:H): "
                "the operator '-y,x-y,z' changes its shape"},
        BadFile{"hexagonal group on a square cell",
                kCell + "_symmetry_space_group_name_H-M 'P 63 m c'\n" + kSites,
                "the cell does not have the symmetry of the Hermann-Mauguin symbol 'P 63 m c' "
                "(P 63 m c): the operator 'x-y,x,z+1/2' changes its shape"},
        BadFile{"unreadable operator",
                kCell + "loop_\n_space_group_symop_operation_xyz\nx,y,z\n'x, y'\n" + kSites,
                "unreadable symmetry operator 'x, y' for _space_group_symop_operation_xyz in "
                "line 11"},
        BadFile{"operator that is no symmetry",
                kCell + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n2x,y,z\n" + kSites,
                "unreadable symmetry operator '2x,y,z' for _symmetry_equiv_pos_as_xyz in "
                "line 11"},
        BadFile{"huge number in an operator",
                kCell + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z+99999999999999999999\n" + kSites,
                "unreadable symmetry operator 'x,y,z+99999999999999999999' for "
                "_symmetry_equiv_pos_as_xyz in line 10"},
        BadFile{"operators without the identity",
                kCell + "loop_\n_symmetry_equiv_pos_as_xyz\n-x,-y,-z\n" + kSites,
                "the symmetry operators lack the identity x,y,z"},
        BadFile{"incomplete operators",
                kCell + "loop_\n_symmetry_equiv_pos_as_xyz\nx,y,z\n-x,-y,z+1/4\n" + kSites,
                "the symmetry operators are incomplete: '-x,-y,z+1/4' applied after "
                "'-x,-y,z+1/4' gives 'x,y,z+1/2', which is not listed"},
        BadFile{"too many operators", kCell + ManyOperators(200) + kSites,
                "more than 192 different symmetry operators in line 202"},
        BadFile{"unreadable coordinate",
                kCell + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                        "_atom_site_fract_z\nSi1 0 0 0\nSi2 0.25 0.2.5 0.25\n",
                "unreadable number '0.2.5' for _atom_site_fract_y in line 14"},
        BadFile{"unreadable occupancy",
                kCell + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                        "_atom_site_fract_z\n_atom_site_occupancy\nSi1 0 0 0 full\n",
                "unreadable number 'full' for _atom_site_occupancy in line 14"},
        BadFile{"infinite coordinate",
                kCell + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                        "_atom_site_fract_z\nSi1 0 inf 0\n",
                "unreadable number 'inf' for _atom_site_fract_y in line 13"},
        BadFile{"element beyond uranium",
                kCell + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                        "_atom_site_fract_z\nSi1 0 0 0\nPu1 0.5 0.5 0.5\n",
                "unknown element 'Pu1' of the atom site 'Pu1' in line 14 (the elements known are "
                "H to U)"},
        BadFile{"no element at all",
                kCell + "loop_\n_atom_site_fract_x\n_atom_site_fract_y\n_atom_site_fract_z\n"
                        "0 0 0\n",
                "the atom site in line 12 has neither _atom_site_type_symbol nor "
                "_atom_site_label"},
        BadFile{"coordinates apart",
                kCell + "loop_\n_atom_site_label\n_atom_site_fract_x\nSi1 0\n"
                        "loop_\n_atom_site_fract_y\n_atom_site_fract_z\n0 0\n",
                "no atom sites: _atom_site_fract_x stands without _atom_site_fract_y"},
        BadFile{"no site with coordinates",
                kCell + "loop_\n_atom_site_label\n_atom_site_fract_x\n_atom_site_fract_y\n"
                        "_atom_site_fract_z\nH1 ? ? ?\n",
                "no atom sites: none has coordinates and an occupancy above 0"},
        BadFile{"too many sites", kCell + ManySites(kMaxCifAtoms + 1), "more than 9999 atom sites"},
        BadFile{"too many atoms after the expansion",
                kCell + "_space_group_name_H-M_alt 'F m -3 m'\n" + ManySites(60),
                "the cell would hold more than 9999 atoms"}));

// Only the last extension counts, in any case, and ".cif" alone is enough. A ".cif" on a folder
// does not make its files CIF.
TEST(Cif, PathsByExtension) {
    for (const char* path : {"a.cif", "A.CIF", "/x/y/quartz.Cif", ".cif", "dir.x/b.cif"})
        EXPECT_TRUE(IsCifPath(path)) << path;
    for (const char* path : {"a.struct", "a.cif.struct", "dir.cif/file", "cif", "a.cifx", "a."})
        EXPECT_FALSE(IsCifPath(path)) << path;
}

// The fixture's Put writes bytes to a file in a temporary folder and returns its path; Path only
// builds a path there.
class CifFiles : public test::TempFolderTest {};

// The same rutile text under a ".struct" name goes to the structure reader and fails, so the
// extension alone chooses the reader. Messages then differ by dialect.
TEST_F(CifFiles, ReadByExtensionWithTheProgramsMessages) {
    // The same bytes under two names: a CIF file by its extension in any case.
    const std::string text = test::FileBytes(CifPath("rutile.cif"));
    const std::string upper = Put("RUTILE.CIF", text);
    const StructReadResult cif = ReadCrystalFile(upper, StructDialect::Xelmor);
    ASSERT_TRUE(cif.data) << cif.message.text;
    EXPECT_EQ(cif.data->atoms.size(), 6u);
    // The first 20 characters are exactly "Data block 'rutile':".
    EXPECT_EQ(cif.note.substr(0, 20), "Data block 'rutile':");
    const StructReadResult asStruct =
        ReadCrystalFile(Put("rutile.struct", text), StructDialect::Xelmor);
    EXPECT_FALSE(asStruct.data);
    EXPECT_EQ(asStruct.note, "");

    const std::string bad = Put("bad.cif", "data_x\n_cell_length_a 5\n");
    const StructReadResult xelmor = ReadCrystalFile(bad, StructDialect::Xelmor);
    EXPECT_FALSE(xelmor.data);
    EXPECT_EQ(xelmor.message,
              MakeMessage("Cannot read the CIF file " + bad +
                              ":\nno atom sites: no data block has _atom_site_fract_x.",
                          MsgIcon::Exclamation));
    const StructReadResult tessalune = ReadCrystalFile(bad, StructDialect::Tessalune);
    // Both dialects give the same text for a bad CIF; only the caption differs.
    EXPECT_EQ(tessalune.message.text, xelmor.message.text);
    EXPECT_EQ(tessalune.message.caption, "Error in Reading Structure File");

    const std::string missing = Path("missing.cif");
    // A missing file gives the bare file name and no icon in one dialect, and the full path with
    // the Stop icon in the other.
    EXPECT_EQ(ReadCrystalFile(missing, StructDialect::Xelmor).message,
              MakeMessage("Cannot open the file  missing.cif! ", MsgIcon::None));
    EXPECT_EQ(ReadCrystalFile(missing, StructDialect::Tessalune).message,
              MakeMessage("Failed to open file '" + missing + "' !    ", MsgIcon::Stop));
}

TEST_F(CifFiles, ByteOrderMarkAndWindowsTextAreRead) {
    std::string crlf;
    for (char c : test::FileBytes(CifPath("nacl.cif")))
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    // A name in Windows-1252 ("Halit\xE9") arrives as UTF-8, with or without a byte order mark.
    crlf.replace(crlf.find("Halite\r"), 6, "'Halit\xE9'");
    // The second text begins with the three bytes of the UTF-8 byte order mark. Both texts must
    // give the same name and eight atoms.
    for (const std::string& bytes : {crlf, "\xEF\xBB\xBF" + crlf}) {
        const StructReadResult r = ReadCrystalFile(Put("nacl.cif", bytes), StructDialect::Xelmor);
        ASSERT_TRUE(r.data) << r.message.text;
        EXPECT_EQ(r.data->name, "Halit\xC3\xA9");
        EXPECT_EQ(r.data->atoms.size(), 8u);
    }
}

} // namespace
} // namespace xelmor
