// Chunks of the HDF5 bitshuffle filter with LZ4 compression (filter 32008), as detector software
// writes its frames, decoded straight into a frame's pixels with every size checked.
#pragma once

#include <cstddef>
#include <string>

namespace xelmor {

class WorkerPool;

// The HDF5 filter id of bitshuffle, and its compression setting for LZ4 (the fifth of the
// filter's values: 0 none, 2 LZ4, 3 zstd).
inline constexpr int kBitshuffleFilter = 32008;
inline constexpr unsigned kBitshuffleLz4 = 2;

// The reason when a chunk of `chunkBytes` bytes is larger than any chunk of `outBytes` decoded
// bytes (values of `valueBytes` bytes) can be: blocks of 8 values that LZ4 does not shrink, the
// most a chunk takes. Empty when it may be one; a chunk is sized by it before it is read.
std::string BitshuffleLz4SizeReason(std::size_t chunkBytes, int valueBytes, std::size_t outBytes);

// Decodes the stored `chunk` of `chunkBytes` bytes into `out`, which receives `outBytes` bytes:
// values of `valueBytes` bytes (1, 2 or 4) in the order stored. The chunk is a 12-byte header (the
// decoded size, 64-bit big endian, and the block size in bytes, 32-bit big endian), then for each
// block of values its LZ4-compressed size (32-bit big endian) and its LZ4 block, whose bytes hold
// the bits of its values transposed (for byte b of a value and bit k, one row of a bit per value);
// the last block holds the remaining values rounded down to a multiple of 8, and the bytes of the
// 0 to 7 values left after it follow uncompressed. With a pool of several threads the blocks are
// shared out over them. Empty on success, else what is wrong with the chunk (as the reason of a
// failure message); `out` is then partly written.
std::string DecodeBitshuffleLz4(const unsigned char* chunk, std::size_t chunkBytes, int valueBytes,
                                unsigned char* out, std::size_t outBytes,
                                WorkerPool* pool = nullptr);

} // namespace xelmor
