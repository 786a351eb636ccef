#include "xelmor/files/bitshuffle_lz4.h"

#include <lz4.h>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include "xelmor/core/worker_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace xelmor {

namespace {

constexpr std::size_t kHeaderBytes = 12;
// The share of work one thread takes at a time: this many decoded bytes of whole blocks.
constexpr std::size_t kPieceBytes = std::size_t{256} << 10;

std::uint64_t BigEndian(const unsigned char* p, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i)
        v = v << 8 | p[i];
    return v;
}

// The 8 x 8 bit matrix in `x` (byte r is row r, bit c column c) transposed.
std::uint64_t TransposeBits(std::uint64_t x) {
    std::uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
    x ^= t ^ (t << 7);
    t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
    x ^= t ^ (t << 14);
    t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
    x ^= t ^ (t << 28);
    return x;
}

// Puts back the values of groups [from, to) (8 values a group) of a block of `rowBytes` groups:
// bit k of byte b of value i of the block is bit i % 8 of byte i / 8 of row b * 8 + k of `in`.
// `out` receives the block's values.
void UnshuffleGroups(const unsigned char* in, std::size_t rowBytes, int valueBytes,
                     std::size_t from, std::size_t to, unsigned char* out) {
    for (std::size_t g = from; g < to; ++g)
        for (int b = 0; b < valueBytes; ++b) {
            const unsigned char* row = in + static_cast<std::size_t>(b) * 8 * rowBytes + g;
            std::uint64_t x = 0;
            for (int k = 0; k < 8; ++k)
                x |= std::uint64_t{row[static_cast<std::size_t>(k) * rowBytes]} << (8 * k);
            x = TransposeBits(x);
            unsigned char* value =
                out + g * 8 * static_cast<std::size_t>(valueBytes) + static_cast<std::size_t>(b);
            for (int j = 0; j < 8; ++j)
                value[static_cast<std::size_t>(j * valueBytes)] =
                    static_cast<unsigned char>(x >> (8 * j));
        }
}

#if defined(__SSE2__)

// Swaps, in every byte, the bits of `lo` whose column has bit S set with the bits of `hi` whose
// column has it clear (one step of the 8 x 8 transpose across eight registers).
template <int S> inline void SwapBits(__m128i& lo, __m128i& hi, __m128i mask) {
    const __m128i t = _mm_and_si128(_mm_xor_si128(_mm_srli_epi16(lo, S), hi), mask);
    hi = _mm_xor_si128(hi, t);
    lo = _mm_xor_si128(lo, _mm_slli_epi16(t, S));
}

// The rows of byte b for 16 groups from `g` on, transposed: register j holds byte b of value
// 8 * (g + n) + j at byte n.
inline void TransposeRows(const unsigned char* in, std::size_t rowBytes, std::size_t g,
                          __m128i r[8]) {
    for (int k = 0; k < 8; ++k)
        r[k] = _mm_loadu_si128(
            reinterpret_cast<const __m128i*>(in + static_cast<std::size_t>(k) * rowBytes + g));
    const __m128i m4 = _mm_set1_epi8(0x0F), m2 = _mm_set1_epi8(0x33), m1 = _mm_set1_epi8(0x55);
    for (int k = 0; k < 4; ++k)
        SwapBits<4>(r[k], r[k + 4], m4);
    for (int k : {0, 1, 4, 5})
        SwapBits<2>(r[k], r[k + 2], m2);
    for (int k : {0, 2, 4, 6})
        SwapBits<1>(r[k], r[k + 1], m1);
}

inline void Store(unsigned char* out, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
}

// Puts back the 128 values of groups g to g + 15, writing them at `out`.
template <int E>
void Unshuffle16(const unsigned char* in, std::size_t rowBytes, std::size_t g, unsigned char* out) {
    __m128i o[8 * E]; // o[b * 8 + j]: byte b of the values 8 * (g + n) + j
    for (int b = 0; b < E; ++b)
        TransposeRows(in + static_cast<std::size_t>(b) * 8 * rowBytes, rowBytes, g, o + b * 8);
    if constexpr (E == 1) {
        __m128i a[8], c[8];
        for (int i = 0; i < 4; ++i) {
            a[2 * i] = _mm_unpacklo_epi8(o[2 * i], o[2 * i + 1]);
            a[2 * i + 1] = _mm_unpackhi_epi8(o[2 * i], o[2 * i + 1]);
        }
        for (int h = 0; h < 2; ++h) { // values 0-3 and 4-7 of a group
            c[4 * h + 0] = _mm_unpacklo_epi16(a[4 * h + 0], a[4 * h + 2]);
            c[4 * h + 1] = _mm_unpackhi_epi16(a[4 * h + 0], a[4 * h + 2]);
            c[4 * h + 2] = _mm_unpacklo_epi16(a[4 * h + 1], a[4 * h + 3]);
            c[4 * h + 3] = _mm_unpackhi_epi16(a[4 * h + 1], a[4 * h + 3]);
        }
        for (int q = 0; q < 4; ++q) {
            Store(out + 32 * q, _mm_unpacklo_epi32(c[q], c[4 + q]));
            Store(out + 32 * q + 16, _mm_unpackhi_epi32(c[q], c[4 + q]));
        }
    } else if constexpr (E == 2) {
        for (int half = 0; half < 2; ++half) { // groups 0-7 and 8-15
            __m128i w[8], a[8], c[8];
            for (int j = 0; j < 8; ++j)
                w[j] = half == 0 ? _mm_unpacklo_epi8(o[j], o[8 + j])
                                 : _mm_unpackhi_epi8(o[j], o[8 + j]);
            for (int i = 0; i < 4; ++i) {
                a[2 * i] = _mm_unpacklo_epi16(w[2 * i], w[2 * i + 1]);
                a[2 * i + 1] = _mm_unpackhi_epi16(w[2 * i], w[2 * i + 1]);
            }
            for (int h = 0; h < 2; ++h) {
                c[4 * h + 0] = _mm_unpacklo_epi32(a[4 * h + 0], a[4 * h + 2]);
                c[4 * h + 1] = _mm_unpackhi_epi32(a[4 * h + 0], a[4 * h + 2]);
                c[4 * h + 2] = _mm_unpacklo_epi32(a[4 * h + 1], a[4 * h + 3]);
                c[4 * h + 3] = _mm_unpackhi_epi32(a[4 * h + 1], a[4 * h + 3]);
            }
            unsigned char* dst = out + 128 * half;
            for (int q = 0; q < 4; ++q) {
                Store(dst + 32 * q, _mm_unpacklo_epi64(c[q], c[4 + q]));
                Store(dst + 32 * q + 16, _mm_unpackhi_epi64(c[q], c[4 + q]));
            }
        }
    } else {
        static_assert(E == 4);
        for (int quarter = 0; quarter < 4; ++quarter) { // groups 4q to 4q + 3
            __m128i v[8];
            for (int j = 0; j < 8; ++j) {
                const __m128i b01 = quarter < 2 ? _mm_unpacklo_epi8(o[j], o[8 + j])
                                                : _mm_unpackhi_epi8(o[j], o[8 + j]);
                const __m128i b23 = quarter < 2 ? _mm_unpacklo_epi8(o[16 + j], o[24 + j])
                                                : _mm_unpackhi_epi8(o[16 + j], o[24 + j]);
                v[j] =
                    quarter % 2 == 0 ? _mm_unpacklo_epi16(b01, b23) : _mm_unpackhi_epi16(b01, b23);
            }
            unsigned char* dst = out + 128 * quarter;
            for (int h = 0; h < 2; ++h) { // values 0-3 and 4-7 of a group
                const __m128i lo01 = _mm_unpacklo_epi32(v[4 * h], v[4 * h + 1]);
                const __m128i hi01 = _mm_unpackhi_epi32(v[4 * h], v[4 * h + 1]);
                const __m128i lo23 = _mm_unpacklo_epi32(v[4 * h + 2], v[4 * h + 3]);
                const __m128i hi23 = _mm_unpackhi_epi32(v[4 * h + 2], v[4 * h + 3]);
                Store(dst + 16 * h, _mm_unpacklo_epi64(lo01, lo23));
                Store(dst + 32 + 16 * h, _mm_unpackhi_epi64(lo01, lo23));
                Store(dst + 64 + 16 * h, _mm_unpacklo_epi64(hi01, hi23));
                Store(dst + 96 + 16 * h, _mm_unpackhi_epi64(hi01, hi23));
            }
        }
    }
}

template <int E>
std::size_t UnshuffleWide(const unsigned char* in, std::size_t rowBytes, unsigned char* out) {
    std::size_t g = 0;
    for (; g + 16 <= rowBytes; g += 16)
        Unshuffle16<E>(in, rowBytes, g, out + g * 8 * E);
    return g;
}

#endif

// Puts back the `n` values (a multiple of 8) of a decoded block `in` into `out`.
void Unshuffle(const unsigned char* in, std::size_t n, int valueBytes, unsigned char* out) {
    const std::size_t rowBytes = n / 8;
    std::size_t done = 0;
#if defined(__SSE2__)
    switch (valueBytes) {
    case 1:
        done = UnshuffleWide<1>(in, rowBytes, out);
        break;
    case 2:
        done = UnshuffleWide<2>(in, rowBytes, out);
        break;
    case 4:
        done = UnshuffleWide<4>(in, rowBytes, out);
        break;
    default:
        break;
    }
#endif
    UnshuffleGroups(in, rowBytes, valueBytes, done, rowBytes, out);
}

std::string BlockName(std::size_t block) {
    return "block " + std::to_string(block + 1);
}

} // namespace

std::string BitshuffleLz4SizeReason(std::size_t chunkBytes, int valueBytes, std::size_t outBytes) {
    // Blocks of n bytes take at most 4 + LZ4_compressBound(n) = n + n / 255 + 20 bytes each;
    // the smallest blocks (8 values) make the most of them.
    const std::size_t smallest = 8 * static_cast<std::size_t>(std::max(valueBytes, 1));
    const std::size_t blocks = outBytes / smallest + 1;
    const std::size_t most = kHeaderBytes + outBytes + outBytes / 255 + 20 * blocks;
    if (chunkBytes <= most)
        return {};
    return "the chunk of " + std::to_string(chunkBytes) + " bytes is larger than bitshuffle-LZ4 " +
           "data of " + std::to_string(outBytes) + " bytes can be";
}

std::string DecodeBitshuffleLz4(const unsigned char* chunk, std::size_t chunkBytes, int valueBytes,
                                unsigned char* out, std::size_t outBytes, WorkerPool* pool) {
    const std::size_t e = static_cast<std::size_t>(valueBytes);
    if ((e != 1 && e != 2 && e != 4) || outBytes % e != 0)
        return "values of " + std::to_string(valueBytes) + " bytes are not decoded";
    if (std::string why = BitshuffleLz4SizeReason(chunkBytes, valueBytes, outBytes); !why.empty())
        return why;
    if (chunkBytes < kHeaderBytes)
        return "the chunk of " + std::to_string(chunkBytes) + " bytes is shorter than the " +
               std::to_string(kHeaderBytes) + "-byte header of bitshuffle-LZ4 data";
    const std::uint64_t total = BigEndian(chunk, 8);
    const std::uint64_t blockBytes = BigEndian(chunk + 8, 4);
    if (total != outBytes)
        return "the bitshuffle-LZ4 header gives " + std::to_string(total) +
               " bytes, but the frame has " + std::to_string(outBytes);
    if (blockBytes == 0 || blockBytes % (8 * e) != 0 ||
        blockBytes > static_cast<std::uint64_t>(LZ4_MAX_INPUT_SIZE))
        return "the bitshuffle-LZ4 header gives blocks of " + std::to_string(blockBytes) +
               " bytes, which is no block size of values of " + std::to_string(valueBytes) +
               (valueBytes == 1 ? " byte" : " bytes");

    // Where each block's size stands, checked against the end of the chunk before any is decoded.
    const std::size_t values = outBytes / e;
    const std::size_t blockValues = static_cast<std::size_t>(blockBytes) / e;
    const std::size_t packed = values - values % 8; // the values of the blocks
    const std::size_t blockCount = packed / blockValues + (packed % blockValues != 0 ? 1 : 0);
    std::vector<std::size_t> starts;
    starts.reserve(std::min(blockCount, (chunkBytes - kHeaderBytes) / 4));
    std::size_t at = kHeaderBytes;
    for (std::size_t i = 0; i < blockCount; ++i) {
        if (chunkBytes - at < 4)
            return "the chunk ends before the size of " + BlockName(i) + " of " +
                   std::to_string(blockCount);
        const std::uint64_t size = BigEndian(chunk + at, 4);
        if (size > chunkBytes - at - 4)
            return "bitshuffle-LZ4 " + BlockName(i) + " of " + std::to_string(blockCount) +
                   " runs past the end of the chunk (" + std::to_string(size) +
                   " compressed bytes, " + std::to_string(chunkBytes - at - 4) + " left)";
        starts.push_back(at);
        at += 4 + static_cast<std::size_t>(size);
    }
    const std::size_t tail = (values - packed) * e;
    if (chunkBytes - at < tail)
        return "the chunk lacks the last " + std::to_string(tail) +
               " bytes of the frame, which follow the blocks uncompressed";
    if (tail > 0)
        std::memcpy(out + packed * e, chunk + at, tail);

    // The blocks, a piece of several at a time per thread, each decoded in a buffer of its own
    // and put back in place in `out`.
    const std::size_t blocksPerPiece =
        std::max<std::size_t>(1, kPieceBytes / static_cast<std::size_t>(blockBytes));
    const std::size_t pieces = (blockCount + blocksPerPiece - 1) / blocksPerPiece;
    std::atomic<std::size_t> next{0};
    std::atomic<bool> failed{false};
    std::mutex failureMutex;
    std::size_t failedBlock = blockCount;
    std::string failure;
    const auto work = [&] {
        std::vector<unsigned char> decoded(
            std::min(static_cast<std::size_t>(blockBytes), packed * e));
        for (;;) {
            const std::size_t piece = next.fetch_add(1);
            if (piece >= pieces || failed.load(std::memory_order_relaxed))
                return;
            const std::size_t last = std::min(blockCount, (piece + 1) * blocksPerPiece);
            for (std::size_t i = piece * blocksPerPiece; i < last; ++i) {
                const std::size_t first = i * blockValues;
                const std::size_t n = std::min(blockValues, packed - first);
                const int want = static_cast<int>(n * e);
                const unsigned char* src = chunk + starts[i] + 4;
                // The size was checked against the end of the chunk; LZ4 reads no more.
                const int size =
                    static_cast<int>(std::min<std::uint64_t>(BigEndian(src - 4, 4), INT_MAX));
                const int got =
                    LZ4_decompress_safe(reinterpret_cast<const char*>(src),
                                        reinterpret_cast<char*>(decoded.data()), size, want);
                if (got != want) {
                    std::string why =
                        "bitshuffle-LZ4 " + BlockName(i) + " of " + std::to_string(blockCount);
                    why += got < 0 ? " is no valid LZ4 data"
                                   : " decompresses to " + std::to_string(got) + " bytes, not " +
                                         std::to_string(want);
                    const std::lock_guard<std::mutex> lock(failureMutex);
                    if (i < failedBlock) {
                        failedBlock = i;
                        failure = std::move(why);
                    }
                    failed = true;
                    return;
                }
                Unshuffle(decoded.data(), n, valueBytes, out + first * e);
            }
        }
    };
    if (pool != nullptr && pool->Threads() > 1 && pieces > 1)
        pool->Run(work);
    else
        work();
    return failure;
}

} // namespace xelmor
