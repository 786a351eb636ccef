// A further phase of the grain search read from a crystal file (.struct, or .cif in any case).
#pragma once

#include <optional>
#include <string>

#include "structfile/message.h"
#include "xelmor/core/params.h"
#include "xelmor/index/grains.h"

namespace xelmor {

struct PhaseFileResult {
    std::optional<Phase> phase; // named by the file's name, in the pattern's setting
    Message message;            // the reader's message when the file cannot be read
};

// The crystal of `path` as a phase of the pattern `p` (its spectrum, geometry and detector).
PhaseFileResult ReadPhaseFile(const CParameterSet& p, const std::string& path);

// The crystal a phase's pattern holds, as the crystal dialog hands one over.
CrystalData CrystalOf(const CParameterSet& p);

} // namespace xelmor
