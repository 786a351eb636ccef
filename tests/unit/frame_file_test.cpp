// The detector image reader: every format written here (EDF and TIFF byte by byte, HDF5 through
// the library and its installed filters) reads back pixel for pixel, a stack frame by frame; the
// default image of an HDF5 file; naming a frame; and every bad input ends in its message.
#include "xelmor/files/frame_file.h"

#include "bench/frame_writers.h"
#include "tests/unit/test_support.h"

#include <gtest/gtest.h>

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
    Frame f = Frame::Zero(width, height, type);
    std::mt19937 random(seed);
    std::visit(
        [&](auto& pixels) {
            using Value = typename std::decay_t<decltype(pixels)>::value_type;
            if constexpr (std::is_floating_point_v<Value>) {
                std::uniform_real_distribution<float> d(-1e6f, 1e6f);
                for (auto& v : pixels)
                    v = d(random);
                pixels[1] = 1.5e-30f;
            } else {
                std::uniform_int_distribution<std::uint64_t> d(0,
                                                               std::numeric_limits<Value>::max());
                for (auto& v : pixels)
                    v = static_cast<Value>(d(random));
                pixels[1] = std::numeric_limits<Value>::max();
            }
            pixels[0] = 0;
        },
        f.pixels);
    return f;
}

std::vector<Frame> TestStack(PixelType type, int count) {
    std::vector<Frame> frames;
    for (int i = 0; i < count; ++i)
        frames.push_back(TestFrame(type, 37, 23, 100 + static_cast<unsigned>(i)));
    return frames;
}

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

enum class Kind { Edf, Tiff, MarCcd, Hdf5 };

struct RoundTrip {
    std::string name;
    Kind kind;
    PixelType type;
    bool bigEndian = false;
    Hdf5Compression compression = Hdf5Compression::None;
    int frames = 3;
};

void PrintTo(const RoundTrip& c, std::ostream* os) {
    *os << c.name;
}

class FrameRoundTrip : public test::TempFolderTest,
                       public ::testing::WithParamInterface<RoundTrip> {};

// Writes the stack of the case and gives the name it is read by.
FrameName WriteStack(const RoundTrip& c, const std::vector<Frame>& frames,
                     const std::string& path) {
    FrameName name{path, {}, {}};
    std::string bytes;
    switch (c.kind) {
    case Kind::Edf:
        for (std::size_t i = 0; i < frames.size(); ++i)
            bytes += EdfOfFrame(frames[i], c.bigEndian, static_cast<int>(i) + 1);
        break;
    case Kind::Tiff:
    case Kind::MarCcd: {
        std::vector<TiffPage> pages;
        for (const Frame& f : frames)
            pages.push_back(TiffPageOf(f, c.bigEndian));
        bytes = TiffBytes(pages, c.bigEndian, c.kind == Kind::MarCcd ? 4096 : 8);
        break;
    }
    case Kind::Hdf5: {
        Hdf5Dataset set;
        set.compression = c.compression;
        if (frames.size() == 1)
            set.dims = {0, 0};
        const std::string why = WriteHdf5Frames(path, frames, set);
        EXPECT_EQ(why, "");
        name.dataset = set.path;
        return name;
    }
    }
    EXPECT_TRUE(WriteBytes(path, bytes));
    return name;
}

TEST_P(FrameRoundTrip, ReadsEveryFrameAsWritten) {
    const RoundTrip& c = GetParam();
    const std::vector<Frame> frames = TestStack(c.type, c.frames);
    const FrameName name = WriteStack(c, frames, Path("stack"));
    Message failure;
    const std::unique_ptr<FrameFile> file = FrameFile::Open(name, failure);
    ASSERT_TRUE(file) << failure.text;
    EXPECT_EQ(file->Count(), c.frames);
    EXPECT_EQ(file->Width(), 37);
    EXPECT_EQ(file->Height(), 23);
    EXPECT_EQ(file->Type(), c.type);
    // Read out of order: each frame is found by itself, also into the previous frame's pixels.
    Frame last;
    for (int i = c.frames - 1; i >= 0; --i) {
        FrameRead r = file->Read(i, std::move(last));
        ASSERT_TRUE(r.frame) << r.failure.text;
        ExpectSamePixels(*r.frame, frames[static_cast<std::size_t>(i)],
                         c.name + " frame " + std::to_string(i));
        last = std::move(*r.frame);
    }
    const std::string frameNames = c.frames == 1 ? "its only frame is 0" : "its frames are 0 to 2";
    const FrameRead past = file->Read(c.frames);
    EXPECT_FALSE(past.frame);
    EXPECT_EQ(past.failure.text, "Cannot read the image " + file->Name() + ": there is no frame " +
                                     std::to_string(c.frames) + "; " + frameNames + ".");
    EXPECT_EQ(past.failure.icon, MsgIcon::Stop);
    EXPECT_FALSE(file->Read(-1).frame);
}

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

// Signed, 64-bit and big-endian stored values are read as the values they are.
class FrameConversion : public test::TempFolderTest {};

// A frame of small whole numbers, negative ones among them, as reals.
Frame SignedFrame() {
    Frame f = Frame::Zero(5, 3, PixelType::F32);
    auto& p = std::get<std::vector<float>>(f.pixels);
    for (std::size_t i = 0; i < p.size(); ++i)
        p[i] = static_cast<float>(static_cast<int>(i) * 1000 - 7000);
    p[3] = -1; // a detector gap
    return f;
}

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
    const auto edf = [&](const char* type, const char* order, const std::string& data) {
        return EdfBlock({{"ByteOrder", order},
                         {"DataType", type},
                         {"Dim_1", "5"},
                         {"Dim_2", "3"},
                         {"Size", std::to_string(data.size())}},
                        data);
    };
    TiffPage signedPage{5, 3, 32, 2, StoredAs<std::int32_t>(want, true)};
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
        const FrameRead r = ReadFrame({Path(std::string(stored) + ".h5"), set.path, {}});
        ASSERT_TRUE(r.frame) << r.failure.text;
        ExpectSamePixels(*r.frame, want, stored);
    }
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
    const std::vector<Frame> stack = TestStack(PixelType::U16, 2);
    const std::vector<Frame> other = TestStack(PixelType::U32, 4);
    const Frame mask = TestFrame(PixelType::U8, 37, 23, 9);
    Hdf5Dataset set;

    const std::string nexus = Path("nexus.h5");
    set.path = "/a/earlier";
    ASSERT_EQ(WriteHdf5Frames(nexus, other, set), "");
    set.path = "/entry/data/data";
    set.nexusDefault = true;
    ASSERT_EQ(WriteHdf5Frames(nexus, stack, set), "");

    const std::string plain = Path("plain.h5");
    set = {};
    set.path = "/a_mask";
    set.dims = {0, 0};
    ASSERT_EQ(WriteHdf5Frames(plain, {mask}, set), "");
    set = {};
    set.path = "/b/c/frames";
    set.storedType = "f64"; // a real stack is no detector's counts
    ASSERT_EQ(WriteHdf5Frames(plain, other, set), "");
    set = {};
    set.path = "/b/d/frames";
    ASSERT_EQ(WriteHdf5Frames(plain, stack, set), "");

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
        EXPECT_EQ(file->Name(), c.file + "::" + c.chosen);
        EXPECT_EQ(file->Count(), c.count);
        const FrameRead r = file->Read(c.count - 1);
        ASSERT_TRUE(r.frame) << r.failure.text;
        ExpectSamePixels(*r.frame, c.count == 1 ? mask : stack[1], c.chosen);
    }
}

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
    const FrameName n = ParseFrameName(c.text, [&](const std::string& f) {
        return std::find(c.existing.begin(), c.existing.end(), f) != c.existing.end();
    });
    EXPECT_EQ(n.file, c.want.file);
    EXPECT_EQ(n.dataset, c.want.dataset);
    EXPECT_EQ(n.frame, c.want.frame);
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
        return "case" + std::to_string(info.index);
    });

// Every bad input gives the message that names the file and what is wrong, at open or at the
// frame's read; nothing crashes and nothing is allocated by a header alone.
// The test's folder, for the cases' writers.
struct Folder {
    std::filesystem::path dir;
    std::string Path(const std::string& name) const { return (dir / name).string(); }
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
    const FrameName name = c.write(Folder{dir_});
    Message failure;
    const std::unique_ptr<FrameFile> file = FrameFile::Open(name, failure);
    FrameRead r;
    if (c.atRead) {
        ASSERT_TRUE(file) << failure.text;
        r = file->Read(name.frame.value_or(0));
        EXPECT_FALSE(r.frame);
        failure = r.failure;
    } else {
        EXPECT_FALSE(file);
    }
    const std::string shown = name.dataset.empty() || c.reason.rfind("the HDF5 path", 0) == 0
                                  ? name.file
                                  : name.file + "::" + name.dataset;
    const std::string head = "Cannot read the image " + shown + ": ";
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

FrameName Plain(const std::string& path) {
    return {path, {}, {}};
}

void PatchLong(std::string& bytes, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
}

// A little-endian TIFF of one page; its IFD follows the pixels. Entry 5 of the IFD is
// StripOffsets, entry 6 SamplesPerPixel.
std::string SmallTiff(int w, int h, int bits = 16) {
    TiffPage p{w, h, bits, 1, std::string(static_cast<std::size_t>(w * h * bits / 8), '\x02')};
    return TiffBytes({p}, false);
}
std::size_t IfdValue(int w, int h, int bits, int entry) {
    const std::size_t data = static_cast<std::size_t>(w * h * bits / 8);
    return 8 + data + data % 2 + 2 + static_cast<std::size_t>(entry) * 12 + 8;
}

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
                    return Plain(t.Put("a.edf", Edf16(2, 2, "Compression=gzip", 8)));
                },
                "its EDF pixels are compressed (Compression = gzip), which is not read"},
        BadCase{"tiff_cut_short",
                [](const Folder& t) {
                    // The strip begins 100 bytes before the end of the file.
                    std::string tiff = SmallTiff(64, 64);
                    PatchLong(tiff, IfdValue(64, 64, 16, 5),
                              static_cast<std::uint32_t>(tiff.size() - 100));
                    return Plain(t.Put("a.tif", tiff));
                },
                "libtiff: *", true},
        BadCase{"tiff_header_lies",
                [](const Folder& t) {
                    TiffPage p{60000, 60000, 16, 1, std::string(64, '\0')};
                    return Plain(t.Put("a.tif", TiffBytes({p}, true)));
                },
                "its images of 60000 x 60000 pixels are larger than the reader takes (268435456 "
                "pixels)"},
        BadCase{"tiff_size_beyond_file",
                [](const Folder& t) {
                    TiffPage p{16000, 16000, 16, 1, std::string(64, '\0')};
                    return Plain(t.Put("a.tif", TiffBytes({p}, false)));
                },
                "its header gives an image of 16000 x 16000 pixels, more than its 198 bytes can "
                "hold",
                true},
        BadCase{"tiff_colour",
                [](const Folder& t) {
                    std::string tiff = SmallTiff(4, 4, 8);
                    tiff[IfdValue(4, 4, 8, 6)] = 3;
                    return Plain(t.Put("a.tif", tiff));
                },
                "it is a colour image, not the grey values of a detector"},
        BadCase{"tiff_12_bits",
                [](const Folder& t) {
                    TiffPage p{4, 4, 12, 1, std::string(24, '\0')};
                    return Plain(t.Put("a.tif", TiffBytes({p}, false)));
                },
                "its pixels of 12 bits (unsigned) are not read; detector frames hold 8, 16 or "
                "32-bit integers or 32 or 64-bit reals"},
        BadCase{"hdf5_wrong_rank",
                [](const Folder& t) {
                    EXPECT_EQ(WriteHdf5Line(t.Path("a.h5"), "/entry/line", 10), "");
                    return FrameName{t.Path("a.h5"), "/entry/line", {}};
                },
                "the dataset has 1 dimension; an image has 2 (rows, columns) and a stack of "
                "images 3 (frames, rows, columns)"},
        BadCase{"hdf5_frame_past_end",
                [](const Folder& t) {
                    EXPECT_EQ(WriteHdf5Frames(t.Path("a.h5"), TestStack(PixelType::U16, 4), {}),
                              "");
                    return FrameName{t.Path("a.h5"), "/entry/data/data", 4};
                },
                "there is no frame 4; its frames are 0 to 3", true},
        BadCase{"hdf5_no_such_path",
                [](const Folder& t) {
                    EXPECT_EQ(WriteHdf5Frames(t.Path("a.h5"), TestStack(PixelType::U16, 1), {}),
                              "");
                    return FrameName{t.Path("a.h5"), "/entry/nothing/data", {}};
                },
                "the HDF5 path /entry/nothing/data does not exist"},
        BadCase{"hdf5_group",
                [](const Folder& t) {
                    EXPECT_EQ(WriteHdf5Frames(t.Path("a.h5"), TestStack(PixelType::U16, 1), {}),
                              "");
                    return FrameName{t.Path("a.h5"), "/entry/data", {}};
                },
                "the HDF5 path /entry/data is no dataset"},
        BadCase{"hdf5_nothing_to_show",
                [](const Folder& t) {
                    EXPECT_EQ(WriteHdf5Line(t.Path("a.h5"), "/entry/line", 10), "");
                    return Plain(t.Path("a.h5"));
                },
                "it holds no image: no NeXus default plot and no 2 or 3-dimensional integer "
                "dataset"},
        BadCase{"hdf5_filter_missing",
                [](const Folder& t) {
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
                    const std::string bytes = test::FileBytes(t.Path("a.h5"));
                    return Plain(t.Put("a.h5", bytes.substr(0, bytes.size() / 2)));
                },
                "the HDF5 library cannot open it*"}),
    [](const ::testing::TestParamInfo<BadCase>& info) { return info.param.name; });

} // namespace
} // namespace xelmor
