// The detector image reader: every format written here (EDF and TIFF byte by byte, HDF5 through
// the library and its installed filters) reads back pixel for pixel, a stack frame by frame; the
// reader's own bitshuffle-LZ4 decoder against the filter's data, whole and damaged; the default
// image of an HDF5 file; naming a frame; and every bad input ends in its message.
#include "xelmor/files/frame_file.h"

#include "bench/frame_writers.h"
#include "tests/unit/test_support.h"
#include "xelmor/files/bitshuffle_lz4.h"

#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <ostream>
#include <random>
#include <string>
#include <variant>
#include <vector>

namespace xelmor {
namespace {

// Frames of odd sizes whose values reach both ends of the type's range, so a swapped byte, a
// lost row or a clipped value shows.
Frame TestFrame(PixelType type, int width, int height, unsigned seed) {
    // Every pixel type starts as a zeroed frame of the requested size, and the visitor below then
    // fills whichever pixel vector the variant holds.
    Frame f = Frame::Zero(width, height, type);
    // The generator is seeded, so one seed always gives the same frame; TestStack's seeds 100,
    // 101, ... give each frame of a stack its own values, and a frame can be rebuilt later for
    // comparison.
    std::mt19937 random(seed);
    // The lambda is instantiated once for each vector type in the variant, and Value is that
    // vector's element type, so one body serves the integer and the real cases.
    std::visit(
        [&](auto& pixels) {
            using Value = typename std::decay_t<decltype(pixels)>::value_type;
            if constexpr (std::is_floating_point_v<Value>) {
                // Reals span -1e6 to 1e6 with fractions, so a reader that rounds or narrows them
                // produces a visible difference.
                std::uniform_real_distribution<float> d(-1e6f, 1e6f);
                for (auto& v : pixels)
                    v = d(random);
                // Pixel 1 gets a tiny magnitude and pixel 0 (below) gets zero, so every real frame
                // holds both; every frame therefore needs at least two pixels.
                pixels[1] = 1.5e-30f;
            } else {
                // The value is drawn as 64-bit and cast down, so the full range from 0 to the
                // type's maximum is reachable for 8, 16 and 32-bit integers alike, for example 0
                // to 65535 for U16.
                std::uniform_int_distribution<std::uint64_t> d(0,
                                                               std::numeric_limits<Value>::max());
                for (auto& v : pixels)
                    v = static_cast<Value>(d(random));
                // Pixel 1 is pinned to the maximum and pixel 0 to zero, so both ends of the range
                // are present whatever the draw.
                pixels[1] = std::numeric_limits<Value>::max();
            }
            pixels[0] = 0;
        },
        f.pixels);
    return f;
}

// Stack frames are 37 x 23, an odd width and height, and each is seeded with 100 plus its index.
std::vector<Frame> TestStack(PixelType type, int count) {
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(TestFrame(type, 37, 23, 100 + static_cast<unsigned>(i)));
    return frames;
}

// Sizes and type are asserted first, and a mismatch stops the test, because the pixel loop needs
// equal shapes; then at most the first three wrong pixels are reported with their coordinates, and
// the total at the end, so a wholesale mismatch does not flood the log.
void ExpectSamePixels(const Frame& got, const Frame& want, const std::string& what) {
    ASSERT_EQ(got.width, want.width) << what;
    ASSERT_EQ(got.height, want.height) << what;
    ASSERT_EQ(got.Type(), want.Type()) << what;
    const FrameView g = got.View(), w = want.View();
    int wrong = 0;
    for (int y = 0; y < want.height; ++y)
        for (int x = 0; x < want.width; ++x)
            if (g.At(x, y) != w.At(x, y) && ++wrong <= 3)
                ADD_FAILURE() << what << ": pixel " << x << ", " << y << " is " << g.At(x, y)
                              << ", written " << w.At(x, y);
    EXPECT_EQ(wrong, 0) << what;
}

// MarCcd is written as a TIFF and differs from Kind::Tiff only in the third argument passed to
// TiffBytes.
enum class Kind { Edf, Tiff, MarCcd, Hdf5 };

// One format case. The defaults are little-endian, uncompressed and three frames, and the name is
// both the test's name and its printed form.
struct RoundTrip {
    std::string name;
    Kind kind;
    PixelType type;
    bool bigEndian = false;
    Hdf5Compression compression = Hdf5Compression::None;
    int frames = 3;
};

// GoogleTest prints a parameter through this overload, so failure messages show the case name
// instead of the struct's raw bytes.
void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

// The fixture gives each test a temporary folder (Path, Put, dir_), and the parameter supplies the
// case.
class FrameRoundTrip : public test::TempFolderTest,
                       public ::testing::WithParamInterface<RoundTrip> {};

// Writes the stack of the case and gives the name it is read by.
FrameName WriteStack(const RoundTrip& c, const std::vector<Frame>& frames,
                     const std::string& path) {
    // The dataset stays empty for EDF and TIFF; only the HDF5 branch fills it, with the path the
    // writer used.
    FrameName name{path, {}, {}};
    std::string bytes;
    switch (c.kind) {
    case Kind::Edf:
        // EDF frames are blocks concatenated in one file, and the last argument numbers the blocks
        // from 1.
        for (std::size_t i = 0; i < frames.size(); ++i)
            bytes += EdfOfFrame(frames[i], c.bigEndian, static_cast<int>(i) + 1);
        break;
    case Kind::Tiff:
    case Kind::MarCcd: {
        std::vector<TiffPage> pages;
        for (const Frame& f : frames)
            pages.push_back(TiffPageOf(f, c.bigEndian));
        // All pages go into one TIFF, so a multi-page file stands for a stack.
        bytes = TiffBytes(pages, c.bigEndian, c.kind == Kind::MarCcd ? 4096 : 8);
        break;
    }
    case Kind::Hdf5: {
        Hdf5Dataset set;
        set.compression = c.compression;
        // dims {0, 0} asks for a 2-D dataset, so a single frame is stored as an image rather than
        // as a stack of one.
        if (frames.size() == 1)
            set.dims = {0, 0};
        // The HDF5 library writes the file itself, so this branch returns early and never reaches
        // WriteBytes; an empty string means success.
        const std::string why = WriteHdf5Frames(path, frames, set);
        EXPECT_EQ(why, "");
        name.dataset = set.path;
        return name;
    }
    }
    // Only the EDF and TIFF kinds get here; the switch covers every Kind, so bytes is always set
    // by this point.
    EXPECT_TRUE(WriteBytes(path, bytes));
    return name;
}

TEST_P(FrameRoundTrip, ReadsEveryFrameAsWritten) {
    const RoundTrip& c = GetParam();
    const std::vector<Frame> frames = TestStack(c.type, c.frames);
    // Every format is written under the same extensionless name "stack", so the reader has to tell
    // the formats apart by their content.
    const FrameName name = WriteStack(c, frames, Path("stack"));
    Message failure;
    // When Open returns null it fills failure with the reason, and the assertion prints it.
    const std::unique_ptr<FrameFile> file = FrameFile::Open(name, failure);
    ASSERT_TRUE(file) << failure.text;
    EXPECT_EQ(file->Count(), c.frames);
    EXPECT_EQ(file->Width(), 37);
    EXPECT_EQ(file->Height(), 23);
    EXPECT_EQ(file->Type(), c.type);
    // Read out of order: each frame is found by itself, also into the previous frame's pixels.
    Frame last;
    // Frames are read from the last one down, so a reader that only moves forward or keeps a
    // position would fail. The previous frame is moved in as the buffer to read into; after the
    // first read it already has the right size and type.
    for (int i = c.frames - 1; i >= 0; --i) {
        FrameRead r = file->Read(i, std::move(last));
        ASSERT_TRUE(r.frame) << r.failure.text;
        ExpectSamePixels(*r.frame, frames[static_cast<std::size_t>(i)],
                         c.name + " frame " + std::to_string(i));
        // The returned frame becomes the buffer for the next read, leaving r.frame moved-from.
        last = std::move(*r.frame);
    }
    // Every multi-frame case keeps the default of three frames, so the range text can be fixed at
    // 0 to 2.
    const std::string frameNames = c.frames == 1 ? "its only frame is 0" : "its frames are 0 to 2";
    // Index Count() is one past the end. It must fail with a Stop message naming the file and the
    // valid range.
    const FrameRead past = file->Read(c.frames);
    EXPECT_FALSE(past.frame);
    EXPECT_EQ(past.failure.text, "Cannot read the image " + file->Name() + ": there is no frame " +
                                     std::to_string(c.frames) + "; " + frameNames + ".");
    EXPECT_EQ(past.failure.icon, MsgIcon::Stop);
    // A negative index must fail as well.
    EXPECT_FALSE(file->Read(-1).frame);
}

// The name lambda turns each case's name into the test name, so the names must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Formats, FrameRoundTrip,
    ::testing::Values(
        RoundTrip{"edf_u8", Kind::Edf, PixelType::U8},
        RoundTrip{"edf_u16_little", Kind::Edf, PixelType::U16},
        RoundTrip{"edf_u16_big", Kind::Edf, PixelType::U16, true},
        RoundTrip{"edf_u32_big", Kind::Edf, PixelType::U32, true},
        RoundTrip{"edf_float_big", Kind::Edf, PixelType::F32, true},
        RoundTrip{"tiff_u8", Kind::Tiff, PixelType::U8},
        RoundTrip{"tiff_u16_big", Kind::Tiff, PixelType::U16, true},
        RoundTrip{"tiff_u32_little", Kind::Tiff, PixelType::U32},
        RoundTrip{"tiff_u32_big", Kind::Tiff, PixelType::U32, true},
        RoundTrip{"tiff_float_little", Kind::Tiff, PixelType::F32},
        RoundTrip{"tiff_float_big", Kind::Tiff, PixelType::F32, true},
        RoundTrip{"marccd", Kind::MarCcd, PixelType::U16, false, Hdf5Compression::None, 1},
        RoundTrip{"hdf5_u16", Kind::Hdf5, PixelType::U16},
        RoundTrip{"hdf5_u16_2d", Kind::Hdf5, PixelType::U16, false, Hdf5Compression::None, 1},
        RoundTrip{"hdf5_u16_gzip", Kind::Hdf5, PixelType::U16, false, Hdf5Compression::Gzip},
        RoundTrip{"hdf5_u16_lz4", Kind::Hdf5, PixelType::U16, false, Hdf5Compression::Lz4},
        RoundTrip{"hdf5_u16_bslz4", Kind::Hdf5, PixelType::U16, false,
                  Hdf5Compression::BitshuffleLz4},
        RoundTrip{"hdf5_u32_bslz4", Kind::Hdf5, PixelType::U32, false,
                  Hdf5Compression::BitshuffleLz4},
        RoundTrip{"hdf5_u8_lz4", Kind::Hdf5, PixelType::U8, false, Hdf5Compression::Lz4},
        RoundTrip{"hdf5_float_gzip", Kind::Hdf5, PixelType::F32, false, Hdf5Compression::Gzip}),
    [](const ::testing::TestParamInfo<RoundTrip>& info) { return info.param.name; });

// Bitshuffle-LZ4 frames stored one to a chunk, as detector software writes them, are decoded by
// the reader itself: every value as the HDF5 filter wrote it, for frames whose values fill no
// whole number of blocks nor of groups of 8, read alike through the filter's plugin. Chunks of
// several frames go through the library.
struct ChunkCase {
    std::string name;
    PixelType type;
    // Each frame comes from TestFrame, seeded with 7 plus its index.
    int width, height, frames;
    unsigned block = 0; // values per block; 0: the filter's choice (8192 bytes)
    // Only a value of 1 reaches the reader's own decoder; larger values send the chunk to the
    // library.
    int framesPerChunk = 1;
    bool image = false; // a 2-D dataset of one frame
};

// As with RoundTrip, the case is printed by its name.
void PrintTo(const ChunkCase& c, std::ostream* os) {
    *os << c.name;
}

class Hdf5BitshuffleChunks : public test::TempFolderTest,
                             public ::testing::WithParamInterface<ChunkCase> {};

// This is the dataset path WriteHdf5Frames uses when Hdf5Dataset::path is left unset, and the path
// the chunk helpers read and patch.
constexpr const char* kStackPath = "/entry/data/data";

// Reads every frame of `name` (last first, each into the pixels of the one before) and compares
// it with what was written.
void ExpectFrames(const FrameName& name, const std::vector<Frame>& frames,
                  const FrameReadOptions& options, const std::string& what) {
    // The options choose how the file is read; with the plugin flag, bitshuffle-LZ4 chunks go
    // through the installed HDF5 filter instead of the reader's decoder.
    Message failure;
    const std::unique_ptr<FrameFile> file = FrameFile::Open(name, failure, options);
    ASSERT_TRUE(file) << failure.text;
    // The count must match exactly before any read, because the loop indexes frames by it.
    ASSERT_EQ(file->Count(), static_cast<std::int64_t>(frames.size()));
    Frame last;
    // The test i-- > 0 runs before the decrement, so the unsigned index goes from size-1 down to 0
    // without wrapping; an empty vector reads nothing.
    for (std::size_t i = frames.size(); i-- > 0;) {
        FrameRead r = file->Read(static_cast<std::int64_t>(i), std::move(last));
        ASSERT_TRUE(r.frame) << r.failure.text;
        ExpectSamePixels(*r.frame, frames[i], what + " frame " + std::to_string(i));
        last = std::move(*r.frame);
    }
}

// Writes the low n bytes of value at offset at, most significant byte first, which is the order of
// the sizes in a bitshuffle-LZ4 chunk header. For example, n = 4 and value 8190 writes 00 00 1F
// FE.
void SetBigEndian(std::string& bytes, std::size_t at, std::uint64_t value, int n) {
    for (int i = 0; i < n; ++i)
        bytes[at + static_cast<std::size_t>(i)] =
            static_cast<char>((value >> (8 * (n - 1 - i))) & 0xff);
}

TEST_P(Hdf5BitshuffleChunks, ReadsEveryValueAsTheFilterWroteIt) {
    const ChunkCase& c = GetParam();
    std::vector<Frame> frames;
    for (int i = 0; i < c.frames; ++i)
        frames.push_back(TestFrame(c.type, c.width, c.height, 7 + static_cast<unsigned>(i)));
    // A block of 0 leaves the block size to the filter; framesPerChunk and dims come straight from
    // the case.
    Hdf5Dataset set;
    set.compression = Hdf5Compression::BitshuffleLz4;
    set.bitshuffleBlock = c.block;
    set.framesPerChunk = c.framesPerChunk;
    if (c.image)
        set.dims = {0, 0};
    const std::string path = Path("frames.h5");
    ASSERT_EQ(WriteHdf5Frames(path, frames, set), "");
    const FrameName name{path, kStackPath, {}};
    // The same written frames are read twice: once by the reader's own decoder (default options)
    // and once by the installed filter.
    ExpectFrames(name, frames, {}, c.name);
    ExpectFrames(name, frames, {.hdf5FilterPlugins = true}, c.name + " through the plugin");

    // The reader's own decoder read them: a header that lies about the chunk's size is its
    // finding. (Chunks of several frames are left to the library, which finds them right.)
    if (c.framesPerChunk > 1)
        return;
    std::string chunk;
    // This fetches the raw stored bytes of chunk 0 (frame 0), still compressed and with their
    // header.
    ASSERT_EQ(ReadHdf5Chunk(path, kStackPath, 0, chunk), "");
    // The decoded size of one frame; for u16 at 131 x 67 this is 8777 x 2 = 17554 bytes.
    const std::size_t bytes = static_cast<std::size_t>(c.width * c.height * PixelTypeBytes(c.type));
    // The first 8 header bytes hold the decoded size. Claiming 8 bytes more than the frame holds
    // must be caught before any block is decoded.
    SetBigEndian(chunk, 0, bytes + 8, 8);
    ASSERT_EQ(WriteHdf5Chunk(path, kStackPath, 0, chunk), "");
    // ReadFrame without the plugin option uses the reader's decoder, so the bitshuffle-LZ4 wording
    // of the message shows that this decoder handled the chunk.
    const FrameRead r = ReadFrame(name);
    EXPECT_FALSE(r.frame);
    EXPECT_EQ(r.failure.text, "Cannot read the image " + path + "::" + kStackPath +
                                  ": its frame 0 is damaged (the bitshuffle-LZ4 header gives " +
                                  std::to_string(bytes + 8) + " bytes, but the frame has " +
                                  std::to_string(bytes) + ").");
}

// 131 x 67 = 8777 values: blocks of 8192, 4096 or 2048 values, a last block of 584 (73 groups of
// 8) and one value left.
INSTANTIATE_TEST_SUITE_P(
    Frames, Hdf5BitshuffleChunks,
    ::testing::Values(ChunkCase{"u8", PixelType::U8, 131, 67, 3},
                      ChunkCase{"u16", PixelType::U16, 131, 67, 3},
                      ChunkCase{"u32", PixelType::U32, 131, 67, 2},
                      ChunkCase{"f32", PixelType::F32, 131, 67, 2},
                      ChunkCase{"u16_image", PixelType::U16, 131, 67, 1, 0, 1, true},
                      ChunkCase{"u16_blocks_of_24", PixelType::U16, 37, 23, 2, 24},
                      ChunkCase{"u32_fewer_than_8", PixelType::U32, 3, 2, 2},
                      // Large enough to be shared out over threads.
                      ChunkCase{"u16_threads", PixelType::U16, 1031, 523, 2},
                      ChunkCase{"u16_two_frames_a_chunk", PixelType::U16, 131, 67, 3, 0, 2}),
    [](const ::testing::TestParamInfo<ChunkCase>& info) { return info.param.name; });

// A fixture with just the temporary folder, for the chunk tests that take no parameter.
class Hdf5BitshuffleChunk : public test::TempFolderTest {};

TEST_F(Hdf5BitshuffleChunk, ChunkStoredWithoutItsFilterIsReadByTheLibrary) {
    const std::vector<Frame> frames = TestStack(PixelType::U16, 3);
    Hdf5Dataset set;
    set.compression = Hdf5Compression::BitshuffleLz4;
    const std::string path = Path("frames.h5");
    ASSERT_EQ(WriteHdf5Frames(path, frames, set), "");
    // The file never held this frame, so reading it back proves the rewritten chunk was used.
    const Frame other = TestFrame(PixelType::U16, 37, 23, 99);
    // Chunk 1 is overwritten with the plain stored pixels of other, plus the extra argument 1.
    // Frames 0 and 2 keep their compressed chunks, so one stack mixes both kinds of chunk.
    ASSERT_EQ(WriteHdf5Chunk(path, kStackPath, 1, StoredPixels(other, false), 1), "");
    ExpectFrames({path, kStackPath, {}}, {frames[0], other, frames[2]}, {}, "filter skipped");
}

// The installed bitshuffle plugin is built with fast-math start files that switch the process to
// flushing subnormal numbers to zero when it is loaded: writing and reading through it leaves the
// floating-point mode as it was, so every later computation (and a JSON real written exactly)
// keeps its subnormals.
TEST_F(Hdf5BitshuffleChunk, LoadingTheFilterPluginKeepsSubnormalNumbers) {
    const std::vector<Frame> frames = TestStack(PixelType::U16, 2);
    Hdf5Dataset set;
    set.compression = Hdf5Compression::BitshuffleLz4;
    set.framesPerChunk = 2; // read by the library through the plugin
    const std::string path = Path("frames.h5");
    ASSERT_EQ(WriteHdf5Frames(path, frames, set), "");
    ExpectFrames({path, kStackPath, {}}, frames, {.hdf5FilterPlugins = true}, "plugin");
    // volatile keeps the compiler from folding this arithmetic at build time, so it runs under the
    // process's current floating-point mode. With flush-to-zero on, twice would become 0 and the
    // check below would fail.
    volatile double smallest = std::numeric_limits<double>::denorm_min();
    volatile double twice = smallest * 2;
    EXPECT_GT(twice / 2, 0.0);
    // After the plugin has run, the rounding mode must still be the default round-to-nearest.
    EXPECT_EQ(std::fegetround(), FE_TONEAREST);
}

// A damaged chunk of frame 1 (of two) gives its message; frame 0 is still read.
struct DamagedChunk {
    // The case name, which also becomes the test name.
    std::string name;
    // Damages the chunk; `blocks` are the offsets of its blocks' sizes.
    std::function<void(std::string& chunk, const std::vector<std::size_t>& blocks)> damage;
    std::string reason; // in "its frame 1 is damaged (...)"; a trailing "*" matches any rest
    bool large = false; // 1031 x 523 values (132 blocks, shared out over threads), else 131 x 67
};

void PrintTo(const DamagedChunk& c, std::ostream* os) {
    *os << c.name;
}

class Hdf5DamagedChunk : public test::TempFolderTest,
                         public ::testing::WithParamInterface<DamagedChunk> {};

TEST_P(Hdf5DamagedChunk, SaysWhatIsWrong) {
    const DamagedChunk& c = GetParam();
    // Both frames are U16. A large frame has 1031 x 523 = 539213 values: 131 full blocks of 4096,
    // a last block of 2632 (329 groups of 8) and 5 values left over.
    const int w = c.large ? 1031 : 131, h = c.large ? 523 : 67;
    const std::vector<Frame> frames = {TestFrame(PixelType::U16, w, h, 1),
                                       TestFrame(PixelType::U16, w, h, 2)};
    Hdf5Dataset set;
    set.compression = Hdf5Compression::BitshuffleLz4;
    const std::string path = Path("frames.h5");
    ASSERT_EQ(WriteHdf5Frames(path, frames, set), "");
    std::string chunk;
    // Chunk 1 is frame 1, so only the second frame is damaged; frame 0 stays intact to show the
    // file remains usable.
    ASSERT_EQ(ReadHdf5Chunk(path, kStackPath, 1, chunk), "");
    std::vector<std::size_t> blocks;
    // The walk starts at byte 12, past the 8-byte decoded size and the 4-byte block size. Each
    // block begins with its compressed size as 4 big-endian bytes, and the walk skips that size
    // and the data. It stops when fewer than 4 bytes remain, so the 2 trailing bytes of a 131 x 67
    // frame are not taken for a block, and blocks[k] is the offset of block k+1's size.
    for (std::size_t at = 12; at + 4 <= chunk.size();) {
        blocks.push_back(at);
        std::uint32_t size = 0;
        for (int i = 0; i < 4; ++i)
            size = size << 8 | static_cast<unsigned char>(chunk[at + static_cast<std::size_t>(i)]);
        at += 4 + size;
    }
    // The offsets are found on the undamaged chunk before the damage is applied, so a case can aim
    // at a particular block.
    c.damage(chunk, blocks);
    ASSERT_EQ(WriteHdf5Chunk(path, kStackPath, 1, chunk), "");

    Message failure;
    // The file must open, because damage inside a chunk only shows when its frame is read.
    const std::unique_ptr<FrameFile> file = FrameFile::Open({path, kStackPath, {}}, failure);
    ASSERT_TRUE(file) << failure.text;
    const FrameRead r = file->Read(1);
    EXPECT_FALSE(r.frame);
    EXPECT_EQ(r.failure.icon, MsgIcon::Stop);
    const std::string head =
        "Cannot read the image " + path + "::" + kStackPath + ": its frame 1 is damaged (";
    // For a reason ending in "*", only the part before the star is compared, since the rest, such
    // as how much of the chunk is left, is not fixed by the case.
    if (c.reason.back() == '*')
        EXPECT_EQ(r.failure.text.substr(0, head.size() + c.reason.size() - 1),
                  head + c.reason.substr(0, c.reason.size() - 1));
    else
        EXPECT_EQ(r.failure.text, head + c.reason + ").");
    // This read uses the same file object after the failure: a damaged frame must not spoil the
    // file for its other frames.
    const FrameRead first = file->Read(0);
    ASSERT_TRUE(first.frame) << first.failure.text;
    ExpectSamePixels(*first.frame, frames[0], "frame 0");
}

// 131 x 67 values of 2 bytes: 17554 bytes in blocks of 4096, 4096 and 584 values and 2 bytes
// after them.
INSTANTIATE_TEST_SUITE_P(
    Chunks, Hdf5DamagedChunk,
    ::testing::Values(
        DamagedChunk{"header_cut", [](std::string& c, auto&) { c.resize(5); },
                     "the chunk of 5 bytes is shorter than the 12-byte header of bitshuffle-LZ4 "
                     "data"},
        DamagedChunk{"decoded_size", [](std::string& c, auto&) { SetBigEndian(c, 0, 17552, 8); },
                     "the bitshuffle-LZ4 header gives 17552 bytes, but the frame has 17554"},
        DamagedChunk{"block_size_zero", [](std::string& c, auto&) { SetBigEndian(c, 8, 0, 4); },
                     "the bitshuffle-LZ4 header gives blocks of 0 bytes, which is no block size "
                     "of values of 2 bytes"},
        DamagedChunk{"block_size_odd", [](std::string& c, auto&) { SetBigEndian(c, 8, 8190, 4); },
                     "the bitshuffle-LZ4 header gives blocks of 8190 bytes, which is no block "
                     "size of values of 2 bytes"},
        DamagedChunk{"block_size_absurd",
                     [](std::string& c, auto&) { SetBigEndian(c, 8, 0xFFFFFFF0u, 4); },
                     "the bitshuffle-LZ4 header gives blocks of 4294967280 bytes, which is no "
                     "block size of values of 2 bytes"},
        DamagedChunk{"block_past_end",
                     [](std::string& c, const auto& b) { SetBigEndian(c, b[1], 0x7FFFFFFF, 4); },
                     "bitshuffle-LZ4 block 2 of 3 runs past the end of the chunk (2147483647 "
                     "compressed bytes, *"},
        DamagedChunk{"block_not_lz4",
                     [](std::string& c, const auto& b) {
                         // Fills block 2's data with 0xFF bytes, from just after its size (b[1] +
                         // 4) up to block 3's size at b[2]. The size field is kept, so the block
                         // stays in bounds but is not valid LZ4.
                         std::fill(c.begin() + static_cast<std::ptrdiff_t>(b[1] + 4),
                                   c.begin() + static_cast<std::ptrdiff_t>(b[2]), '\xff');
                     },
                     "bitshuffle-LZ4 block 2 of 3 is no valid LZ4 data"},
        DamagedChunk{"block_decodes_short",
                     [](std::string& c, const auto& b) {
                         // An LZ4 block of 8 literal bytes, then the 2 bytes after the blocks.
                         const std::string tail = c.substr(c.size() - 2);
                         // Keeps blocks 1 and 2 and drops block 3 together with the two trailing
                         // bytes, which were saved in tail beforehand.
                         c.resize(b[2]);
                         // The new block 3 is a 4-byte size, one more byte and eight literals,
                         // followed by the saved tail. Only the decoded length is wrong: 8 bytes,
                         // where the last block of 584 values of 2 bytes needs 1168.
                         c += std::string("\0\0\0\x09\x80", 5) + "12345678" + tail;
                     },
                     "bitshuffle-LZ4 block 3 of 3 decompresses to 8 bytes, not 1168"},
        DamagedChunk{"ends_in_a_size", [](std::string& c, const auto& b) { c.resize(b[2] + 2); },
                     "the chunk ends before the size of block 3 of 3"},
        DamagedChunk{"chunk_too_large", [](std::string& c, auto&) { c.resize(80000, '\0'); },
                     "the chunk of 80000 bytes is larger than bitshuffle-LZ4 data of 17554 bytes "
                     "can be"},
        DamagedChunk{"last_values_missing", [](std::string& c, auto&) { c.pop_back(); },
                     "the chunk lacks the last 2 bytes of the frame, which follow the blocks "
                     "uncompressed"},
        // A block far into the frame, decoded by another thread than the first blocks.
        DamagedChunk{"large_block_not_lz4",
                     [](std::string& c, const auto& b) {
                         // b[99] is the size of block 100, deep enough into a 132-block frame to
                         // fall to a different thread than the first blocks; that thread's error
                         // must still reach the message.
                         std::fill(c.begin() + static_cast<std::ptrdiff_t>(b[99] + 4),
                                   c.begin() + static_cast<std::ptrdiff_t>(b[100]), '\xff');
                     },
                     "bitshuffle-LZ4 block 100 of 132 is no valid LZ4 data", true}),
    [](const ::testing::TestParamInfo<DamagedChunk>& info) { return info.param.name; });

// Chunks damaged at random, byte by byte or cut short, decode or give a reason; nothing is read
// or written out of place (the sanitizer build checks every access).
class BitshuffleLz4Decoder : public test::TempFolderTest {};

TEST_F(BitshuffleLz4Decoder, RandomDamageEndsInValuesOrAReason) {
    const std::string path = Path("frame.h5");
    // 61 x 29 = 1769 U32 values, 7076 bytes, in blocks of 256 values: six full blocks, one of 232
    // and one value left, so there are several small blocks to damage.
    const Frame frame = TestFrame(PixelType::U32, 61, 29, 5);
    Hdf5Dataset set;
    set.compression = Hdf5Compression::BitshuffleLz4;
    set.bitshuffleBlock = 256;
    ASSERT_EQ(WriteHdf5Frames(path, {frame}, set), "");
    std::string good;
    ASSERT_EQ(ReadHdf5Chunk(path, kStackPath, 0, good), "");

    const std::size_t outBytes = 61 * 29 * 4;
    std::vector<unsigned char> out(outBytes);
    // The undamaged chunk must decode first, or a failure below would not show damage. The
    // arguments are the chunk, its size, the value size of 4 bytes, and the output buffer with its
    // size.
    ASSERT_EQ(DecodeBitshuffleLz4(reinterpret_cast<const unsigned char*>(good.data()), good.size(),
                                  4, out.data(), outBytes),
              "");
    std::mt19937 random(11);
    int failed = 0;
    // Of the 3000 rounds, every fourth cuts the chunk to a random shorter length, possibly to
    // nothing. The others overwrite 1, 2 or 3 random bytes with random values, which may still
    // decode.
    for (int round = 0; round < 3000; ++round) {
        std::string chunk = good;
        if (round % 4 == 0) {
            // The length is at most good.size() - 1, so every cut loses at least one byte.
            chunk.resize(std::uniform_int_distribution<std::size_t>(0, good.size() - 1)(random));
        } else {
            for (int i = 0, n = 1 + round % 3; i < n; ++i)
                chunk[std::uniform_int_distribution<std::size_t>(0, chunk.size() - 1)(random)] =
                    static_cast<char>(random());
        }
        // An exact fit, so that the sanitizers see any read past the chunk.
        std::vector<unsigned char> bytes(chunk.begin(), chunk.end());
        // Only success or failure is counted. Values decoded from a damaged chunk are not checked,
        // and out is reused every round.
        const std::string why =
            DecodeBitshuffleLz4(bytes.data(), bytes.size(), 4, out.data(), outBytes);
        failed += why.empty() ? 0 : 1;
    }
    // Rounds 0, 4, ..., 2996 are the 750 cuts, and each of them must fail; byte damage can only
    // add further failures.
    EXPECT_GE(failed, 750); // every chunk cut short, at least
}

// Signed, 64-bit and big-endian stored values are read as the values they are.
class FrameConversion : public test::TempFolderTest {};

// A frame of small whole numbers, negative ones among them, as reals.
Frame SignedFrame() {
    // 5 x 3 = 15 reals, i x 1000 - 7000 for i = 0 to 14, so -7000 to 7000: whole numbers that fit
    // every signed type stored below, 16-bit included.
    Frame f = Frame::Zero(5, 3, PixelType::F32);
    auto& p = std::get<std::vector<float>>(f.pixels);
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<float>(static_cast<int>(i) * 1000 - 7000);
    // This replaces the -4000 the formula gives.
    p[3] = -1; // a detector gap
    return f;
}

// Stores each real as Stored: the cast gives the whole number, memcpy takes its native bytes, and
// reversing them gives the other byte order, which is big-endian on a little-endian host.
template <class Stored> std::string StoredAs(const Frame& f, bool bigEndian) {
    std::string out;
    for (const float v : std::get<std::vector<float>>(f.pixels)) {
        const Stored s = static_cast<Stored>(v);
        char b[sizeof s];
        std::memcpy(b, &s, sizeof s);
        if (bigEndian)
            std::reverse(b, b + sizeof s);
        out.append(b, sizeof s);
    }
    return out;
}

TEST_F(FrameConversion, SignedAndWideValuesAreReadAsReals) {
    const Frame want = SignedFrame();
    // Builds a one-image 5 x 3 EDF with the given data type and byte order, and a Size equal to
    // the data's length.
    const auto edf = [&](const char* type, const char* order, const std::string& data) {
        return EdfBlock({{"ByteOrder", order},
                         {"DataType", type},
                         {"Dim_1", "5"},
                         {"Dim_2", "3"},
                         {"Size", std::to_string(data.size())}},
                        data);
    };
    // A 32-bit big-endian page whose fourth field is 2, where SmallTiff uses 1 (which the 12-bit
    // case's message calls unsigned); its bytes are stored as int32.
    TiffPage signedPage{5, 3, 32, 2, StoredAs<std::int32_t>(want, true)};
    // Each entry pairs a label for failure messages with a name written through Put: signed 32-bit
    // little-endian and 16-bit big-endian EDF, a double EDF, and a signed TIFF.
    const std::vector<std::pair<std::string, FrameName>> files = {
        {"SignedInteger",
         {Put("a.edf", edf("SignedInteger", "LowByteFirst", StoredAs<std::int32_t>(want, false))),
          {},
          {}}},
        {"SignedShort big",
         {Put("b.edf", edf("SignedShort", "HighByteFirst", StoredAs<std::int16_t>(want, true))),
          {},
          {}}},
        {"DoubleValue",
         {Put("c.edf", edf("DoubleValue", "LowByteFirst", StoredAs<double>(want, false))), {}, {}}},
        {"tiff int32 big", {Put("d.tif", TiffBytes({signedPage}, true)), {}, {}}},
    };
    // Each must read back as the same reals; the type check in ExpectSamePixels makes the frame
    // F32.
    for (const auto& [what, name] : files) {
        const FrameRead r = ReadFrame(name);
        ASSERT_TRUE(r.frame) << what << ": " << r.failure.text;
        ExpectSamePixels(*r.frame, want, what);
    }
    // HDF5 stores them as the library converts them.
    for (const char* stored : {"i32", "f64"}) {
        Hdf5Dataset set;
        set.storedType = stored;
        ASSERT_EQ(WriteHdf5Frames(Path(std::string(stored) + ".h5"), {want}, set), "");
        // set.path was left unset, so it holds the writer's default path.
        const FrameRead r = ReadFrame({Path(std::string(stored) + ".h5"), set.path, {}});
        ASSERT_TRUE(r.frame) << r.failure.text;
        ExpectSamePixels(*r.frame, want, stored);
    }
    // Unsigned counts stored big-endian must read back as the same U16 frame, not as converted
    // reals.
    const Frame counts = TestFrame(PixelType::U16, 9, 4, 3);
    Hdf5Dataset big;
    big.storedType = "u16be";
    ASSERT_EQ(WriteHdf5Frames(Path("be.h5"), {counts}, big), "");
    const FrameRead r = ReadFrame({Path("be.h5"), big.path, {}});
    ASSERT_TRUE(r.frame) << r.failure.text;
    ExpectSamePixels(*r.frame, counts, "u16 big endian");
}

// Without a path the file's own image is read: the NeXus default plot when the file names one,
// else the first 3-D integer dataset (a 2-D mask before it is no stack), else the first 2-D one.
class Hdf5DefaultImage : public test::TempFolderTest {};

TEST_F(Hdf5DefaultImage, NexusChainThenFirstStackThenFirstImage) {
    // The two U16 frames are what each file should yield. The four U32 frames are the decoy, and a
    // count of 4 would reveal a wrong choice.
    const std::vector<Frame> stack = TestStack(PixelType::U16, 2);
    const std::vector<Frame> other = TestStack(PixelType::U32, 4);
    const Frame mask = TestFrame(PixelType::U8, 37, 23, 9);
    Hdf5Dataset set;

    // The U32 stack is written first, and the NeXus default must win over it.
    const std::string nexus = Path("nexus.h5");
    set.path = "/a/earlier";
    ASSERT_EQ(WriteHdf5Frames(nexus, other, set), "");
    set.path = "/entry/data/data";
    // nexusDefault marks this dataset as the file's default plot.
    set.nexusDefault = true;
    ASSERT_EQ(WriteHdf5Frames(nexus, stack, set), "");

    const std::string plain = Path("plain.h5");
    // set = {} resets every field, so no path, dims or flag carries over to the next dataset.
    set = {};
    set.path = "/a_mask";
    // A 2-D U8 mask comes first in this file and must not be chosen while a stack follows.
    set.dims = {0, 0};
    ASSERT_EQ(WriteHdf5Frames(plain, {mask}, set), "");
    set = {};
    set.path = "/b/c/frames";
    // The f64 stack comes before the U16 one, so it is skipped for being real, not because of its
    // position.
    set.storedType = "f64"; // a real stack is no detector's counts
    ASSERT_EQ(WriteHdf5Frames(plain, other, set), "");
    set = {};
    set.path = "/b/d/frames";
    ASSERT_EQ(WriteHdf5Frames(plain, stack, set), "");

    // A file holding only a 2-D dataset: the last fallback, read as a single frame.
    const std::string maskOnly = Path("mask.h5");
    set = {};
    set.path = "/detector/mask";
    set.dims = {0, 0};
    ASSERT_EQ(WriteHdf5Frames(maskOnly, {mask}, set), "");

    struct Case {
        std::string file, chosen;
        std::int64_t count;
    };
    for (const Case& c : {Case{nexus, "/entry/data/data", 2}, Case{plain, "/b/d/frames", 2},
                          Case{maskOnly, "/detector/mask", 1}}) {
        Message failure;
        const std::unique_ptr<FrameFile> file = FrameFile::Open({c.file, {}, {}}, failure);
        ASSERT_TRUE(file) << failure.text;
        // Name() gives the chosen dataset after the file and "::".
        EXPECT_EQ(file->Name(), c.file + "::" + c.chosen);
        EXPECT_EQ(file->Count(), c.count);
        // The last frame is checked in each case: stack[1] for the stacks and the mask for the
        // single image.
        const FrameRead r = file->Read(c.count - 1);
        ASSERT_TRUE(r.frame) << r.failure.text;
        ExpectSamePixels(*r.frame, c.count == 1 ? mask : stack[1], c.chosen);
    }
}

// The text to parse, the files that exist, and the expected split.
struct NameCase {
    std::string text;
    std::vector<std::string> existing;
    FrameName want;
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.text;
}

class FrameNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(FrameNames, SplitsFilePathAndIndex) {
    const NameCase& c = GetParam();
    // The callback answers existence from the case's list, so no real files are needed; this is
    // how a name like run#3.tif stays whole when that file exists.
    const FrameName n = ParseFrameName(c.text, [&](const std::string& f) {
        return std::find(c.existing.begin(), c.existing.end(), f) != c.existing.end();
    });
    EXPECT_EQ(n.file, c.want.file);
    EXPECT_EQ(n.dataset, c.want.dataset);
    EXPECT_EQ(n.frame, c.want.frame);
    // Text() must give back the input, except when the whole text is the first existing file.
    if (c.existing.empty() || c.existing[0] != c.text) {
        EXPECT_EQ(n.Text(), c.text);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, FrameNames,
    ::testing::Values(
        NameCase{"scan.h5", {"scan.h5"}, {"scan.h5", "", std::nullopt}},
        NameCase{"scan.h5::/entry/data/data", {"scan.h5"}, {"scan.h5", "/entry/data/data", {}}},
        NameCase{"scan.h5::/entry/data/data#17", {"scan.h5"}, {"scan.h5", "/entry/data/data", 17}},
        NameCase{"frames.edf#0", {"frames.edf"}, {"frames.edf", "", 0}},
        // A file whose name has "#" or "::" in it is that file.
        NameCase{"run#3.tif", {"run#3.tif"}, {"run#3.tif", "", {}}},
        NameCase{"a::b.tif", {"a::b.tif"}, {"a::b.tif", "", {}}},
        NameCase{"run#3.tif#2", {"run#3.tif"}, {"run#3.tif", "", 2}},
        // Not a number: part of the name.
        NameCase{"x.h5::/d#x", {"x.h5"}, {"x.h5", "/d#x", {}}},
        NameCase{"missing.h5#4", {}, {"missing.h5", "", 4}}),
    [](const ::testing::TestParamInfo<NameCase>& info) {
        // Tests are named by index rather than text, because the texts contain ".", "#" and ":",
        // which test names may not hold.
        return "case" + std::to_string(info.index);
    });

// Every bad input gives the message that names the file and what is wrong, at open or at the
// frame's read; nothing crashes and nothing is allocated by a header alone.
// The test's folder, for the cases' writers.
struct Folder {
    // Holds only the folder, copied from the fixture's dir_, so the case writers, which are plain
    // functions in a static list, can write files without the fixture.
    std::filesystem::path dir;
    std::string Path(const std::string& name) const { return (dir / name).string(); }
    // Writes the bytes as the named file and returns its full path, so a case can name its file in
    // one expression; a failed write fails the test.
    std::string Put(const std::string& name, const std::string& bytes) const {
        EXPECT_TRUE(WriteBytes(Path(name), bytes));
        return Path(name);
    }
};

struct BadCase {
    std::string name;
    // Writes the file into the folder; gives its frame name.
    std::function<FrameName(const Folder&)> write;
    std::string reason;  // after "Cannot read the image NAME: "; a trailing "*" matches any rest
    bool atRead = false; // the file opens; its frame fails
};

void PrintTo(const BadCase& c, std::ostream* os) {
    *os << c.name;
}

class FrameBadInput : public test::TempFolderTest, public ::testing::WithParamInterface<BadCase> {};

// Builds one EDF block of w x h UnsignedShort values, little-endian, with dataBytes of 0x01 as
// data whatever the dimensions say, so header and data can disagree. extra is one "Key=Value"
// entry, split at its first "=". For 64 x 64 with 8000 bytes, the 512-byte header puts the frame's
// end at 512 + 8192 = 8704, while the file ends at 8512.
std::string Edf16(int w, int h, const std::string& extra, std::size_t dataBytes) {
    std::vector<std::pair<std::string, std::string>> e = {{"ByteOrder", "LowByteFirst"},
                                                          {"DataType", "UnsignedShort"},
                                                          {"Dim_1", std::to_string(w)},
                                                          {"Dim_2", std::to_string(h)}};
    if (!extra.empty())
        e.push_back({extra.substr(0, extra.find('=')), extra.substr(extra.find('=') + 1)});
    return EdfBlock(e, std::string(dataBytes, '\x01'));
}

TEST_P(FrameBadInput, SaysWhatIsWrong) {
    const BadCase& c = GetParam();
    // Folder{dir_} hands the test's folder to the case's writer.
    const FrameName name = c.write(Folder{dir_});
    Message failure;
    const std::unique_ptr<FrameFile> file = FrameFile::Open(name, failure);
    FrameRead r;
    // Cases that fail at read must open first; the failure then comes from Read at the named
    // frame, or frame 0.
    if (c.atRead) {
        ASSERT_TRUE(file) << failure.text;
        r = file->Read(name.frame.value_or(0));
        EXPECT_FALSE(r.frame);
        failure = r.failure;
    } else {
        // Otherwise Open itself must refuse, and failure holds its message.
        EXPECT_FALSE(file);
    }
    // The message names file::dataset, except when there is no dataset or the reason concerns the
    // HDF5 path itself; then it names the file alone. rfind(..., 0) == 0 tests whether the reason
    // starts with "the HDF5 path".
    const std::string shown = name.dataset.empty() || c.reason.rfind("the HDF5 path", 0) == 0
                                  ? name.file
                                  : name.file + "::" + name.dataset;
    const std::string head = "Cannot read the image " + shown + ": ";
    // A reason ending in "*" fixes only its start, so for example "libtiff: *" accepts any text
    // that libtiff gives.
    if (!c.reason.empty() && c.reason.back() == '*') {
        const std::string prefix = head + c.reason.substr(0, c.reason.size() - 1);
        EXPECT_EQ(failure.text.substr(0, prefix.size()), prefix) << failure.text;
    } else {
        EXPECT_EQ(failure.text, head + c.reason + ".");
    }
    EXPECT_EQ(failure.icon, MsgIcon::Stop);
    // The convenience read says the same.
    EXPECT_EQ(ReadFrame(name).failure.text, failure.text);
    EXPECT_FALSE(ReadFrame(name).frame);
}

// A name of the file alone, with no dataset and no frame; the test reads frame 0 of it.
FrameName Plain(const std::string& path) {
    return {path, {}, {}};
}

// Writes value as 4 little-endian bytes at offset at, matching the little-endian TIFFs that
// SmallTiff writes.
void PatchLong(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// A little-endian TIFF of one page; its IFD follows the pixels. Entry 5 of the IFD is
// StripOffsets, entry 6 SamplesPerPixel.
std::string SmallTiff(int w, int h, int bits = 16) {
    // The pixel data is 0x02 bytes, w x h x bits / 8 of them, and the fourth field is 1.
    TiffPage p{w, h, bits, 1, std::string(static_cast<std::size_t>(w * h * bits / 8), '\x02')};
    return TiffBytes({p}, false);
}
// Gives the offset of an entry's 4-byte value field: the 8-byte TIFF header, the pixels padded to
// an even length, the 2-byte entry count, 12 bytes per earlier entry, then 8 bytes of tag, type
// and count. For 64 x 64 at 16 bits, entry 5 is at 8 + 8192 + 0 + 2 + 60 + 8 = 8270.
std::size_t IfdValue(int w, int h, int bits, int entry) {
    const std::size_t data = static_cast<std::size_t>(w * h * bits / 8);
    return 8 + data + data % 2 + 2 + static_cast<std::size_t>(entry) * 12 + 8;
}

// Header-only faults fail at open; plausible headers whose data falls short fail at read. For
// example, 100000 x 100000 = 1e10 pixels is refused from the header, while 16000 x 16000 =
// 256000000 passes the 268435456 limit and fails only when the 512 + 512000000 bytes of pixels are
// not there.
INSTANTIATE_TEST_SUITE_P(
    Inputs, FrameBadInput,
    ::testing::Values(
        BadCase{"missing", [](const Folder& t) { return Plain(t.Path("none.edf")); },
                "the file cannot be opened"},
        BadCase{"unknown_format",
                [](const Folder& t) { return Plain(t.Put("a.edf", "P5 16 16 255\n")); },
                "it is neither a TIFF, an EDF nor an HDF5 file"},
        BadCase{"edf_cut_short",
                [](const Folder& t) { return Plain(t.Put("a.edf", Edf16(64, 64, "", 8000))); },
                "the file ends after 8512 bytes, but its header puts the pixels of this frame up "
                "to byte 8704 (the file is cut short)",
                true},
        BadCase{
            "edf_size_lies",
            [](const Folder& t) { return Plain(t.Put("a.edf", Edf16(64, 64, "Size=4096", 4096))); },
            "its EDF header gives Size = 4096 bytes, but 64 x 64 values of UnsignedShort "
            "take 8192 bytes"},
        BadCase{
            "edf_huge_header",
            [](const Folder& t) { return Plain(t.Put("a.edf", Edf16(100000, 100000, "", 16))); },
            "its images of 100000 x 100000 pixels are larger than the reader takes "
            "(268435456 pixels)"},
        BadCase{"edf_large_header_small_file",
                [](const Folder& t) { return Plain(t.Put("a.edf", Edf16(16000, 16000, "", 16))); },
                "the file ends after 528 bytes, but its header puts the pixels of this frame up "
                "to byte 512000512 (the file is cut short)",
                true},
        BadCase{"edf_no_width",
                [](const Folder& t) {
                    // Dim_2 and the type are given, so only the width is missing.
                    return Plain(
                        t.Put("a.edf", EdfBlock({{"DataType", "UnsignedShort"}, {"Dim_2", "4"}},
                                                std::string(8, '\0'))));
                },
                "its EDF header lacks Dim_1"},
        BadCase{"edf_third_dimension",
                [](const Folder& t) {
                    // Dim_3 stacks images in one block: two of 2 x 2, the second missing.
                    return FrameName{t.Put("a.edf", Edf16(2, 2, "Dim_3=2", 8)), {}, 1};
                },
                "the file ends after 520 bytes, but its header puts the pixels of this frame up "
                "to byte 528 (the file is cut short)",
                true},
        BadCase{"edf_wrong_rank",
                [](const Folder& t) { return Plain(t.Put("a.edf", Edf16(2, 2, "Dim_4=3", 8))); },
                "its EDF header gives Dim_4 = 3: an image has 2 dimensions and a stack 3"},
        BadCase{"edf_type",
                [](const Folder& t) {
                    // A DataType the reader has no conversion for; the dimensions and data are
                    // otherwise valid.
                    return Plain(t.Put(
                        "a.edf", EdfBlock({{"DataType", "Complex"}, {"Dim_1", "2"}, {"Dim_2", "2"}},
                                          std::string(8, '\0'))));
                },
                "its EDF data type \"Complex\" is not read"},
        BadCase{
            "edf_unclosed",
            [](const Folder& t) { return Plain(t.Put("a.edf", "{\nDim_1 = 2 ;\nDim_2 = 2 ;\n")); },
            "its EDF header does not end with \"}\" (the file is cut short)"},
        BadCase{"edf_compressed",
                [](const Folder& t) {
                    // Only the header's Compression entry is wrong; the 8 data bytes fit 2 x 2
                    // values.
                    return Plain(t.Put("a.edf", Edf16(2, 2, "Compression=gzip", 8)));
                },
                "its EDF pixels are compressed (Compression = gzip), which is not read"},
        BadCase{"tiff_cut_short",
                [](const Folder& t) {
                    // The strip begins 100 bytes before the end of the file.
                    std::string tiff = SmallTiff(64, 64);
                    // Entry 5 is StripOffsets. Pointing it 100 bytes before the end leaves far
                    // less than the 8192 bytes of a 64 x 64 16-bit strip, and libtiff reports this
                    // at read.
                    PatchLong(tiff, IfdValue(64, 64, 16, 5),
                              static_cast<std::uint32_t>(tiff.size() - 100));
                    return Plain(t.Put("a.tif", tiff));
                },
                "libtiff: *", true},
        BadCase{"tiff_header_lies",
                [](const Folder& t) {
                    // 60000 x 60000 = 3.6e9 pixels exceeds the 268435456 limit, so Open refuses
                    // from the header alone, with just 64 data bytes present.
                    TiffPage p{60000, 60000, 16, 1, std::string(64, '\0')};
                    return Plain(t.Put("a.tif", TiffBytes({p}, true)));
                },
                "its images of 60000 x 60000 pixels are larger than the reader takes (268435456 "
                "pixels)"},
        BadCase{"tiff_size_beyond_file",
                [](const Folder& t) {
                    // 16000 x 16000 = 256000000 pixels is under the limit, so the file opens; only
                    // the read finds its 198 bytes too few for 512000000 bytes of pixels.
                    TiffPage p{16000, 16000, 16, 1, std::string(64, '\0')};
                    return Plain(t.Put("a.tif", TiffBytes({p}, false)));
                },
                "its header gives an image of 16000 x 16000 pixels, more than its 198 bytes can "
                "hold",
                true},
        BadCase{"tiff_colour",
                [](const Folder& t) {
                    std::string tiff = SmallTiff(4, 4, 8);
                    // Sets SamplesPerPixel to 3 through its low byte, which comes first in
                    // little-endian order; for 4 x 4 at 8 bits the offset is 8 + 16 + 0 + 2 + 72 +
                    // 8 = 106.
                    tiff[IfdValue(4, 4, 8, 6)] = 3;
                    return Plain(t.Put("a.tif", tiff));
                },
                "it is a colour image, not the grey values of a detector"},
        BadCase{"tiff_12_bits",
                [](const Folder& t) {
                    // 12 bits over 4 x 4 pixels takes 24 bytes, so the data size is consistent and
                    // only the bit depth is refused.
                    TiffPage p{4, 4, 12, 1, std::string(24, '\0')};
                    return Plain(t.Put("a.tif", TiffBytes({p}, false)));
                },
                "its pixels of 12 bits (unsigned) are not read; detector frames hold 8, 16 or "
                "32-bit integers or 32 or 64-bit reals"},
        BadCase{"hdf5_wrong_rank",
                [](const Folder& t) {
                    // A 1-D dataset of 10 values, which is neither an image nor a stack.
                    EXPECT_EQ(WriteHdf5Line(t.Path("a.h5"), "/entry/line", 10), "");
                    return FrameName{t.Path("a.h5"), "/entry/line", {}};
                },
                "the dataset has 1 dimension; an image has 2 (rows, columns) and a stack of "
                "images 3 (frames, rows, columns)"},
        BadCase{"hdf5_frame_past_end",
                [](const Folder& t) {
                    // Four frames, 0 to 3, and frame 4 is requested, so the file opens and the
                    // read fails.
                    EXPECT_EQ(WriteHdf5Frames(t.Path("a.h5"), TestStack(PixelType::U16, 4), {}),
                              "");
                    return FrameName{t.Path("a.h5"), "/entry/data/data", 4};
                },
                "there is no frame 4; its frames are 0 to 3", true},
        BadCase{"hdf5_no_such_path",
                [](const Folder& t) {
                    EXPECT_EQ(WriteHdf5Frames(t.Path("a.h5"), TestStack(PixelType::U16, 1), {}),
                              "");
                    // The file has a dataset, but not at this path.
                    return FrameName{t.Path("a.h5"), "/entry/nothing/data", {}};
                },
                "the HDF5 path /entry/nothing/data does not exist"},
        BadCase{"hdf5_group",
                [](const Folder& t) {
                    EXPECT_EQ(WriteHdf5Frames(t.Path("a.h5"), TestStack(PixelType::U16, 1), {}),
                              "");
                    // /entry/data is the group that holds the default dataset.
                    return FrameName{t.Path("a.h5"), "/entry/data", {}};
                },
                "the HDF5 path /entry/data is no dataset"},
        BadCase{"hdf5_nothing_to_show",
                [](const Folder& t) {
                    EXPECT_EQ(WriteHdf5Line(t.Path("a.h5"), "/entry/line", 10), "");
                    // No dataset is named and the file holds only the 1-D line, so no default
                    // image can be found.
                    return Plain(t.Path("a.h5"));
                },
                "it holds no image: no NeXus default plot and no 2 or 3-dimensional integer "
                "dataset"},
        BadCase{"hdf5_filter_missing",
                [](const Folder& t) {
                    // The dataset is compressed with filter 32600, for which no plugin is
                    // installed.
                    EXPECT_EQ(WriteHdf5WithForeignFilter(t.Path("a.h5"),
                                                         TestFrame(PixelType::U16, 8, 8, 1)),
                              "");
                    return FrameName{t.Path("a.h5"), "/frames", {}};
                },
                "it is compressed with the HDF5 filter 32600 (a filter of this test alone), "
                "which is not installed (its plugin belongs in the HDF5 plugin folder, or in a "
                "folder named by HDF5_PLUGIN_PATH)"},
        BadCase{"hdf5_cut_short",
                [](const Folder& t) {
                    EXPECT_EQ(WriteHdf5Frames(t.Path("a.h5"), TestStack(PixelType::U16, 3), {}),
                              "");
                    // A valid three-frame file is written and then cut to its first half, so the
                    // library fails at open. The library's own text follows the reason, hence the
                    // "*".
                    const std::string bytes = test::FileBytes(t.Path("a.h5"));
                    return Plain(t.Put("a.h5", bytes.substr(0, bytes.size() / 2)));
                },
                "the HDF5 library cannot open it*"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

} // namespace
} // namespace xelmor
