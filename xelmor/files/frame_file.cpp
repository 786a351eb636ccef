/*
 * Works out a detector image file's format from its first bytes and opens it. A file or an
 * in-memory string becomes a ByteSource; TIFF and EDF bytes go to their readers, while an HDF5
 * file is reopened by path through the library. The resulting FrameSource sits inside FrameFile,
 * which checks frame indices before passing reads on. Shared helpers size or reuse frame buffers,
 * swap byte order, word failure messages and split "FILE::PATH#N" names.
 */
#include "xelmor/files/frame_file.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "xelmor/files/frame_source.h"

namespace xelmor {

namespace {

// Random reads over a stream whose size is fixed when the file is opened; every read is bounded by
// that size, not by the file's current length.
class FileBytes : public ByteSource {
public:
    FileBytes(std::ifstream in, std::uint64_t size) : in_(std::move(in)), size_(size) {}
    std::uint64_t Size() const override { return size_; }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t n) override {
        // Written as n > size_ - offset so offset + n cannot overflow: with size 10, offset 8 and
        // n 4, 4 > 2 refuses the read.
        if (offset > size_ || n > size_ - offset)
            return false;
        // Resets the eof or fail state a previous short read left, without which seekg and read
        // would do nothing.
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(offset));
        in_.read(static_cast<char*>(out), static_cast<std::streamsize>(n));
        // A file that shrank after opening gives fewer bytes than asked and so false.
        return static_cast<std::size_t>(in_.gcount()) == n;
    }

private:
    std::ifstream in_;
    std::uint64_t size_;
};

class StringBytes : public ByteSource {
public:
    explicit StringBytes(std::string bytes) : bytes_(std::move(bytes)) {}
    std::uint64_t Size() const override { return bytes_.size(); }
    bool ReadAt(std::uint64_t offset, void* out, std::size_t n) override {
        if (offset > bytes_.size() || n > bytes_.size() - offset)
            return false;
        // An empty read at offset == size passes the bounds check and succeeds without touching
        // `out`.
        if (n > 0)
            std::memcpy(out, bytes_.data() + offset, n);
        return true;
    }

private:
    std::string bytes_;
};

constexpr std::array<unsigned char, 8> kHdf5Signature = {0x89, 'H',  'D',  'F',
                                                         '\r', '\n', 0x1a, '\n'};

FrameFormat FormatOfBytes(ByteSource& bytes) {
    unsigned char head[8] = {};
    // Files shorter than 8 bytes are still examined on the bytes they have; an empty file reads 0
    // bytes and ends Unknown.
    const std::size_t n = static_cast<std::size_t>(std::min<std::uint64_t>(bytes.Size(), 8));
    if (!bytes.ReadAt(0, head, n))
        return FrameFormat::Unknown;
    // TIFF: "II" little-endian or "MM" big-endian, then 42 (classic) or 43 (BigTIFF) in that byte
    // order.
    if (n >= 4 &&
        ((head[0] == 'I' && head[1] == 'I' && (head[2] == 42 || head[2] == 43) && head[3] == 0) ||
         (head[0] == 'M' && head[1] == 'M' && head[2] == 0 && (head[3] == 42 || head[3] == 43))))
        return FrameFormat::Tiff;
    // An HDF5 file may begin with a user block of 512, 1024, 2048 ... bytes.
    for (std::uint64_t at = 0; at + 8 <= bytes.Size(); at = at ? at * 2 : 512) {
        unsigned char sig[8];
        if (!bytes.ReadAt(at, sig, 8))
            break;
        if (std::equal(sig, sig + 8, kHdf5Signature.begin()))
            return FrameFormat::Hdf5;
    }
    // An EDF header opens with a brace, perhaps after blanks.
    for (std::size_t i = 0; i < n; ++i) {
        if (head[i] == '{')
            return FrameFormat::Edf;
        if (head[i] != ' ' && head[i] != '\t' && head[i] != '\r' && head[i] != '\n')
            break;
    }
    return FrameFormat::Unknown;
}

const char* const kUnknownFormatReason = "it is neither a TIFF, an EDF nor an HDF5 file";
const char* const kCannotOpenReason = "the file cannot be opened";

std::unique_ptr<FrameSource> OpenBytesAs(std::unique_ptr<ByteSource> bytes,
                                         const std::string& label, Message& failure) {
    switch (FormatOfBytes(*bytes)) {
    case FrameFormat::Tiff:
        return OpenTiff(std::move(bytes), label, failure);
    case FrameFormat::Edf:
        return OpenEdf(std::move(bytes), label, failure);
    // HDF5 needs the library to open a path, so over raw bytes it is refused as an unknown format;
    // FrameFile::Open catches HDF5 before calling here.
    case FrameFormat::Hdf5:
    case FrameFormat::Unknown:
        break;
    }
    failure = FrameFileFailure(label, kUnknownFormatReason);
    return nullptr;
}

} // namespace

// Gives null without a message; callers word the failure themselves.
std::unique_ptr<ByteSource> OpenFileBytes(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return nullptr;
    // The size is taken once here and bounds every later FileBytes read.
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return nullptr;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return nullptr;
    return std::make_unique<FileBytes>(std::move(in), static_cast<std::uint64_t>(size));
}

std::unique_ptr<ByteSource> MemoryBytes(std::string bytes) {
    return std::make_unique<StringBytes>(std::move(bytes));
}

// Index 5 of 3 frames gives "there is no frame 5; its frames are 0 to 2".
std::string NoSuchFrameReason(std::int64_t index, std::int64_t count) {
    const std::string frames =
        count == 1 ? "its only frame is 0" : "its frames are 0 to " + std::to_string(count - 1);
    return "there is no frame " + std::to_string(index) + "; " + frames;
}

std::string FrameSizeReason(std::int64_t width, std::int64_t height) {
    // Sides are bounded first so width * height below cannot overflow: at most 2^20 * 2^20 = 2^40.
    if (width <= 0 || height <= 0 || width > kMaxFrameSide || height > kMaxFrameSide)
        return "its header gives an image of " + std::to_string(width) + " x " +
               std::to_string(height) + " pixels, which is no image size";
    // 20000 x 20000 = 400000000 pixels exceeds 2^28 = 268435456 and is refused.
    if (width * height > kMaxFramePixels)
        return "its images of " + std::to_string(width) + " x " + std::to_string(height) +
               " pixels are larger than the reader takes (" + std::to_string(kMaxFramePixels) +
               " pixels)";
    return {};
}

std::optional<Frame> AllocateFrame(int width, int height, PixelType type, std::uint64_t fileSize,
                                   Frame&& recycled) {
    // A recycled frame is reused only when its size and type match and it already holds pixels;
    // its overload count is cleared for the new read.
    if (recycled.width == width && recycled.height == height && recycled.Type() == type &&
        std::visit([](const auto& p) { return !p.empty(); }, recycled.pixels)) {
        recycled.overload = 0;
        return std::move(recycled);
    }
    const std::uint64_t bytes = static_cast<std::uint64_t>(width) *
                                static_cast<std::uint64_t>(height) *
                                static_cast<std::uint64_t>(PixelTypeBytes(type));
    // Refuses a frame whose pixel bytes, divided by kMaxExpansion, exceed the file's size, so a
    // header claiming a huge image in a small file allocates nothing.
    if (bytes / kMaxExpansion > fileSize)
        return std::nullopt;
    return Frame::Zero(width, height, type);
}

unsigned char* FrameBytes(Frame& frame) {
    // The start of whichever pixel vector the variant holds, as bytes for raw reads and swapping.
    return std::visit([](auto& p) { return reinterpret_cast<unsigned char*>(p.data()); },
                      frame.pixels);
}

// `n` counts values, not bytes; `size` is each value's width in bytes.
void SwapBytes(unsigned char* values, std::size_t n, int size) {
    // `word` only carries the type; memcpy in and out avoids unaligned access to the buffer.
    const auto swap = [&](auto word, auto flip) {
        for (std::size_t i = 0; i < n; ++i) {
            unsigned char* p = values + i * sizeof word;
            std::memcpy(&word, p, sizeof word);
            word = flip(word);
            std::memcpy(p, &word, sizeof word);
        }
    };
    switch (size) {
    case 2:
        swap(std::uint16_t{}, [](std::uint16_t v) { return __builtin_bswap16(v); });
        break;
    case 4:
        swap(std::uint32_t{}, [](std::uint32_t v) { return __builtin_bswap32(v); });
        break;
    case 8:
        swap(std::uint64_t{}, [](std::uint64_t v) { return __builtin_bswap64(v); });
        break;
    // Other widths, such as 1, are left as they are.
    default:
        break;
    }
}

std::string FrameName::Text() const {
    // Appended piece by piece: GCC 12's optimiser warns falsely (-Wrestrict) about the inlined
    // copy in "#" + std::to_string(...).
    std::string t = file;
    if (!dataset.empty())
        t.append("::").append(dataset);
    if (frame)
        t.append(1, '#').append(std::to_string(*frame));
    return t;
}

FrameName ParseFrameName(std::string_view text,
                         const std::function<bool(const std::string&)>& exists) {
    // The caller's test when given, else whether a regular file exists at the path.
    const auto there = [&](const std::string& path) {
        if (exists)
            return exists(path);
        std::error_code ec;
        return std::filesystem::is_regular_file(path, ec);
    };
    FrameName name;
    // A text naming an existing file is taken whole, even with "#" or "::" in it.
    if (there(std::string(text))) {
        name.file = std::string(text);
        return name;
    }
    std::string_view rest = text;
    const std::size_t hash = rest.rfind('#');
    // Needs at least one character after '#'; "a.tif#" keeps its '#' in the file name.
    if (hash != std::string_view::npos && hash + 1 < rest.size()) {
        const std::string_view digits = rest.substr(hash + 1);
        std::int64_t n = 0;
        const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // from_chars accepts a leading '-', so all_of also demands digits only: "scan.h5#-3" stays
        // unsplit.
        if (ec == std::errc() && end == digits.data() + digits.size() &&
            std::all_of(digits.begin(), digits.end(),
                        [](char c) { return c >= '0' && c <= '9'; })) {
            name.frame = n;
            rest = rest.substr(0, hash);
        }
    }
    const std::size_t sep = rest.find("::");
    // If the text without "#N" exists as a file it is not split: "data.h5::/entry/data#7" gives
    // file data.h5, dataset /entry/data and frame 7 unless "data.h5::/entry/data" is itself a
    // file.
    if (sep != std::string_view::npos && !there(std::string(rest))) {
        name.file = std::string(rest.substr(0, sep));
        name.dataset = std::string(rest.substr(sep + 2));
    } else {
        name.file = std::string(rest);
    }
    return name;
}

FrameFormat DetectFrameFormat(const std::string& path) {
    std::unique_ptr<ByteSource> bytes = OpenFileBytes(path);
    return bytes ? FormatOfBytes(*bytes) : FrameFormat::Unknown;
}

bool ForDetectorReader(const FrameName& name) {
    if (!name.dataset.empty() || name.frame)
        return true;
    switch (DetectFrameFormat(name.file)) {
    case FrameFormat::Edf:
    case FrameFormat::Hdf5:
        return true;
    case FrameFormat::Tiff:
        // Every TIFF but a colour one goes to the detector reader, grey images of 8 or 16 bits
        // included.
        return ClassifyTiff(name.file) != TiffKind::Colour;
    case FrameFormat::Unknown:
        break;
    }
    return false;
}

FrameFile::FrameFile(std::unique_ptr<FrameSource> source) : source_(std::move(source)) {}
FrameFile::~FrameFile() = default;

std::unique_ptr<FrameFile> FrameFile::Open(const FrameName& name, Message& failure,
                                           const FrameReadOptions& options) {
    std::unique_ptr<ByteSource> bytes = OpenFileBytes(name.file);
    if (!bytes) {
        failure = FrameFileFailure(name.file, kCannotOpenReason);
        return nullptr;
    }
    std::unique_ptr<FrameSource> source;
    // HDF5 is caught here because OpenBytesAs would refuse it.
    if (FormatOfBytes(*bytes) == FrameFormat::Hdf5) {
        // The stream is closed before the library opens the same path itself.
        bytes.reset();
        source = OpenHdf5(name.file, name.dataset, options, failure);
    } else {
        source = OpenBytesAs(std::move(bytes), name.file, failure);
    }
    if (!source)
        return nullptr;
    return std::unique_ptr<FrameFile>(new FrameFile(std::move(source)));
}

std::unique_ptr<FrameFile> FrameFile::OpenBytes(std::string bytes, const std::string& label,
                                                Message& failure) {
    std::unique_ptr<FrameSource> source =
        OpenBytesAs(MemoryBytes(std::move(bytes)), label, failure);
    if (!source)
        return nullptr;
    return std::unique_ptr<FrameFile>(new FrameFile(std::move(source)));
}

FrameFormat FrameFile::Format() const {
    return source_->format;
}
const std::string& FrameFile::Name() const {
    return source_->name;
}
std::int64_t FrameFile::Count() const {
    return source_->count;
}
int FrameFile::Width() const {
    return source_->width;
}
int FrameFile::Height() const {
    return source_->height;
}
PixelType FrameFile::Type() const {
    return source_->type;
}

FrameRead FrameFile::Read(std::int64_t index, Frame recycled) {
    // Sources receive only indices from 0 to count - 1.
    if (index < 0 || index >= source_->count) {
        FrameRead r;
        r.failure = FrameFileFailure(source_->name, NoSuchFrameReason(index, source_->count));
        return r;
    }
    return source_->Read(index, std::move(recycled));
}

FrameRead ReadFrame(const FrameName& name) {
    FrameRead r;
    std::unique_ptr<FrameFile> file = FrameFile::Open(name, r.failure);
    if (!file)
        return r;
    // A frame named by the name is read, else frame 0; a stack gets no notice of further frames
    // here.
    return file->Read(name.frame.value_or(0));
}

Message FrameFileFailure(const std::string& file, const std::string& reason) {
    return MakeMessage("Cannot read the image " + file + ": " + reason + ".", MsgIcon::Stop);
}

Message FirstFrameOfStackMessage(const std::string& file, std::int64_t count) {
    return MakeMessage(file + " holds " + std::to_string(count) +
                           " frames; frame 0 is read (name another as FILE#N).",
                       MsgIcon::Information);
}

} // namespace xelmor
