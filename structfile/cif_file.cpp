/*
 * Reads a crystal from CIF text and wraps it for the structure-file callers. ParseCif copies the
 * reader's cell, atoms and note into StructureData, or passes on only the error. ReadCifFile reads
 * the bytes, drops a leading byte order mark, decodes the text and parses it, turning a failure
 * into a message that names the path. ReadCrystalFile picks this path or the structure-file reader
 * by extension.
 */
#include "structfile/cif_file.h"

#include "structfile/text.h"
#include "structfile/text_file.h"

#include <utility>

namespace xelmor {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

} // namespace

CifParseResult ParseCif(std::string_view text) {
    CifCrystal crystal = ReadCifText(text);
    CifParseResult result;
    // On failure only `error` is set: `data` stays empty and `note` stays empty.
    if (!crystal.read) {
        result.error = std::move(crystal.error);
        return result;
    }
    StructureData d;
    d.name = std::move(crystal.name);
    d.a = crystal.lengths[0], d.b = crystal.lengths[1], d.c = crystal.lengths[2];
    d.alpha = crystal.angles[0], d.beta = crystal.angles[1], d.gamma = crystal.angles[2];
    d.atoms.reserve(crystal.atoms.size());
    for (const CifAtom& atom : crystal.atoms)
        d.atoms.push_back({atom.Z, atom.x, atom.y, atom.z, atom.occupancy});
    result.data = std::move(d);
    result.note = std::move(crystal.note);
    return result;
}

bool IsCifPath(std::string_view path) {
    // The last dot decides, so "a.cif.bak" has the extension "bak" and is refused.
    const std::size_t dot = path.find_last_of('.');
    if (dot == std::string_view::npos)
        return false;
    const std::string_view extension = path.substr(dot + 1);
    if (extension.size() != 3)
        return false;
    for (std::size_t i = 0; i < 3; ++i) {
        // OR with 0x20 lowercases ASCII letters: 'C' (0x43) becomes 'c' (0x63), so "x.CiF" passes.
        if ((extension[i] | 0x20) != "cif"[i])
            return false;
    }
    return true;
}

Message CifReadFailure(const std::string& path, const std::string& reason, StructDialect dialect) {
    return MakeMessage(
        "Cannot read the CIF file " + path + ":\n" + reason + ".", MsgIcon::Exclamation,
        dialect == StructDialect::Tessalune ? "Error in Reading Structure File" : "");
}

StructReadResult ReadCifFile(const std::string& path, StructDialect dialect) {
    StructReadResult result;
    std::string bytes;
    // An unreadable file gets the dialect's general open failure, not the CIF message.
    if (!ReadFileBytes(path, bytes)) {
        result.message = StructOpenFailure(path, dialect);
        return result;
    }
    // The byte order mark goes before the decoding: it would not survive as one if the rest
    // of the file were read as Windows-1252.
    std::string_view content = bytes;
    if (content.starts_with(kByteOrderMark))
        content.remove_prefix(kByteOrderMark.size());
    CifParseResult parsed = ParseCif(DecodeText(content));
    if (!parsed.data) {
        result.message = CifReadFailure(path, parsed.error, dialect);
        return result;
    }
    result.data = std::move(parsed.data);
    result.note = std::move(parsed.note);
    return result;
}

StructReadResult ReadCrystalFile(const std::string& path, StructDialect dialect) {
    // Any other extension, or none, goes to the structure-file reader.
    return IsCifPath(path) ? ReadCifFile(path, dialect) : ReadStructureFile(path, dialect);
}

} // namespace xelmor
