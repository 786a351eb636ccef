// The CIF reader's work in plain values: one data block's crystal expanded to the full cell,
// with the reason of a refusal or the note of how it was read, and the element of a CIF symbol.
// Kept to C++17 with its source, which clang can only compile in that mode (gemmi's headers);
// the program takes the result through structfile/cif_file.h.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace xelmor {

// The most atoms a cell read from a CIF file may hold after the expansion (the editor's limit
// for a structure): a file asking for more is refused rather than filling the memory.
inline constexpr int kMaxCifAtoms = 9999;

// The most distinct symmetry operators a conventional cell of a space group has (F m -3 m).
inline constexpr int kMaxSymmetryOperators = 192;

// Copies of one atom site closer than this (Angstrom) are one atom on a special position.
// Coordinates printed with three or four decimals (0.3333 for 1/3) put the copies of a special
// position up to a few hundredths of an Angstrom apart in large cells; distinct atoms are
// never this close.
inline constexpr double kCifMergeDistance = 0.05;

struct CifAtom {
    int Z = 0;
    double x = 0.0, y = 0.0, z = 0.0; // fractional, in [0, 1)
    double occupancy = 1.0;
};

struct CifCrystal {
    bool read = false; // false: `error` says why
    std::string name;
    double lengths[3] = {};     // a, b, c (Angstrom)
    double angles[3] = {};      // alpha, beta, gamma (degrees)
    std::vector<CifAtom> atoms; // site by site, each site's copies in operator order
    std::string error;
    std::string note; // how the file was read, when it was
};

// Reads the text of a CIF file; never throws. See ParseCif.
CifCrystal ReadCifText(std::string_view text);

// The element of a CIF type symbol or atom label: oxidation states and numbering are dropped
// ("O2-" and "O12" are O, "Ti4+" is Ti, "Fe1a" is Fe, "D" is H). 0 when the text names no
// element of the table H to U ("Pu1", "X", "Q5").
int CifElement(std::string_view symbolOrLabel);

} // namespace xelmor
