// Fuzz target of the bitshuffle-LZ4 chunk decoder of HDF5 frames: the first byte chooses the
// value size (1, 2 or 4 bytes), the rest is the chunk. The frame is as large as the chunk's header
// says, up to 1 MiB (else 64 bytes), so that whole chunks decode; every chunk decodes or gives a
// reason, and nothing is read or written outside the chunk and the frame.
#include "xelmor/files/bitshuffle_lz4.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1)
        return 0;
    const int valueBytes = 1 << (data[0] % 3);
    const unsigned char* chunk = data + 1;
    const std::size_t chunkBytes = size - 1;
    std::size_t outBytes = 64;
    if (chunkBytes >= 8) {
        std::uint64_t total = 0;
        for (int i = 0; i < 8; ++i)
            total = total << 8 | chunk[i];
        if (total <= (std::uint64_t{1} << 20))
            outBytes = static_cast<std::size_t>(total - total % static_cast<unsigned>(valueBytes));
    }
    std::vector<unsigned char> out(outBytes);
    const std::string why =
        xelmor::DecodeBitshuffleLz4(chunk, chunkBytes, valueBytes, out.data(), outBytes);
    // A chunk too short for its header can never decode.
    if (chunkBytes < 12 && why.empty())
        std::abort();
    return 0;
}
