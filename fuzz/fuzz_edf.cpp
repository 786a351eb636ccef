// Fuzz target of the EDF reader: header blocks in braces, their keys and the pixels after them.
#include "fuzz/fuzz_frames.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    xelmor::FuzzFrameBytes(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
