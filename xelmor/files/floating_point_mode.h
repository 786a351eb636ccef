// Keeps the process's floating-point mode across calls into libraries that may change it.
#pragma once

#include <cfenv>

namespace xelmor {

// Some HDF5 filter plugins (Debian's bitshuffle and LZF builds among them) are linked with the
// start files of fast-math builds, which switch the whole process to flushing subnormal numbers
// to zero when the library loads them. The HDF5 library loads a plugin the first time a file
// needs it, inside an ordinary call; such calls keep the mode (and the rounding) as they found it.
class KeepFloatingPointMode {
public:
    KeepFloatingPointMode() { std::fegetenv(&env_); }
    ~KeepFloatingPointMode() { std::fesetenv(&env_); }
    KeepFloatingPointMode(const KeepFloatingPointMode&) = delete;
    KeepFloatingPointMode& operator=(const KeepFloatingPointMode&) = delete;

private:
    std::fenv_t env_;
};

} // namespace xelmor
