// Fuzz target of the TIFF path: libtiff over the reader's bytes, the page checks and the rows.
#include "fuzz/fuzz_frames.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    xelmor::FuzzFrameBytes(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
