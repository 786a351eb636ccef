// Crystals from CIF files: the cell and atom sites of one data block, expanded by the block's
// space-group symmetry into every atom of the conventional cell.
#pragma once

#include "structfile/cif_reader.h"
#include "structfile/struct_file.h"

#include <optional>
#include <string>
#include <string_view>

namespace xelmor {

struct CifParseResult {
    // The crystal: name, cell, and every atom of the cell, site by site in file order, each
    // site's copies in the order of the symmetry operators; no Debye temperatures (a CIF file
    // has none).
    std::optional<StructureData> data;
    // Why the file was refused ("no cell", "unknown space group 'P 21/q'", ...) when there is
    // no crystal.
    std::string error;
    // How the file was read, for the user: the data block, the symmetry used, the counts, and
    // anything left out or assumed. Empty when the read failed.
    std::string note;
};

// Reads the text of a CIF file (a leading byte order mark is skipped). The first data block
// with a cell and atom sites is used. The symmetry comes from the block's list of operators
// when it has one, else from its Hall symbol, else its Hermann-Mauguin symbol, else its
// space-group number; a block with none of them is taken as P 1. Every operator is applied to
// every site; copies of a site that coincide are one atom, sites of different elements on one
// position (a mixed site) stay apart. Never throws.
CifParseResult ParseCif(std::string_view text);

// Whether the path names a CIF file: its extension is "cif" in any case.
bool IsCifPath(std::string_view path);

// Opens, decodes and reads the CIF file at `path`. On failure the result carries the dialect's
// open-failure message, or the read-failure message naming the path and what is wrong; on
// success the note says how the file was read.
StructReadResult ReadCifFile(const std::string& path, StructDialect dialect);

// The message of a CIF file that cannot be read: "Cannot read the CIF file " + path + ":\n" +
// reason + "." with the exclamation icon (in the editor with its read-failure caption).
Message CifReadFailure(const std::string& path, const std::string& reason, StructDialect dialect);

// Reads a crystal from a CIF file or a structure file, told apart by the extension of `path`.
StructReadResult ReadCrystalFile(const std::string& path, StructDialect dialect);

} // namespace xelmor
