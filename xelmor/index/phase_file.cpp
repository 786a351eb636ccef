/*
 * Reads a crystal file into a phase of the given pattern, and copies a parameter set's crystal
 * fields into a CrystalData.
 */
#include "xelmor/index/phase_file.h"

#include <filesystem>

#include "structfile/cif_file.h"

namespace xelmor {

PhaseFileResult ReadPhaseFile(const CParameterSet& p, const std::string& path) {
    PhaseFileResult out;
    const StructReadResult read = ReadCrystalFile(path, StructDialect::Xelmor);
    // On a failed read only the reader's message is returned, and the phase stays empty.
    if (!read.data) {
        out.message = read.message;
        return out;
    }
    const StructureData& d = *read.data;
    out.phase = MakePhase(p, {d.name, d.a, d.b, d.c, d.alpha, d.beta, d.gamma, d.atoms},
                          std::filesystem::path(path).filename().string());
    return out;
}

CrystalData CrystalOf(const CParameterSet& p) {
    return {p.m_strCrystalName, p.m_a, p.m_b, p.m_c, p.m_alpha, p.m_beta, p.m_gamma, p.m_Atoms};
}

} // namespace xelmor
