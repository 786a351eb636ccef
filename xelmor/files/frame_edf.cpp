// EDF, the ESRF data format: a text header in braces ("{", lines "Key = Value ;", "}" and a
// line end, usually padded to a multiple of 512 bytes), then the raw pixels, Dim_1 to a row and
// Dim_2 rows (Dim_3 images when given), the first stored row at the top. A file may hold several
// such blocks one after another: each block's images are frames of the stack.
#include <algorithm>
#include <bit>
#include <cctype>
#include <charconv>
#include <cstring>
#include <map>
#include <vector>

#include "xelmor/files/frame_source.h"

namespace xelmor {

namespace {

// The longest header read: detector software writes a few kilobytes; a long history of a
// processed file stays well within.
constexpr std::size_t kMaxHeaderBytes = 1 << 20;
// Headers are read in pieces of this many bytes, so a header of a few kilobytes costs one or two
// reads; near the end of the file the last piece is shorter.
constexpr std::size_t kHeaderChunk = 4096;

// How values of a data type are stored, and the pixel type they are read into.
enum class Stored { U8, S8, U16, S16, U32, S32, U64, S64, F32, F64 };

// The stored encoding of a value, its width in bytes, and the pixel type of the frame it is read
// into; signed, 64-bit and double values are all read into F32 frames.
struct DataType {
    Stored stored;
    int bytes;
    PixelType type;
};

// Each byte is passed to tolower as unsigned char, since a negative char is no valid argument;
// used for header keys, type names, byte orders and compression names.
std::string Lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return s;
}

// Looks a name up case-blind by lowering it first: "UnsignedShort" becomes "unsignedshort" and
// gives 2-byte U16 values in a U16 frame, while "SignedShort" gives F32 pixels. A spelling not in
// the table, such as one with a space, gives nullopt, which ParseBlock reports.
std::optional<DataType> DataTypeNamed(const std::string& text) {
    static const std::map<std::string, DataType> kTypes = {
        {"unsignedbyte", {Stored::U8, 1, PixelType::U8}},
        {"unsignedchar", {Stored::U8, 1, PixelType::U8}},
        {"unsignedinteger8", {Stored::U8, 1, PixelType::U8}},
        {"signedbyte", {Stored::S8, 1, PixelType::F32}},
        {"signedchar", {Stored::S8, 1, PixelType::F32}},
        {"signedinteger8", {Stored::S8, 1, PixelType::F32}},
        {"unsignedshort", {Stored::U16, 2, PixelType::U16}},
        {"unsignedshortinteger", {Stored::U16, 2, PixelType::U16}},
        {"unsignedinteger16", {Stored::U16, 2, PixelType::U16}},
        {"signedshort", {Stored::S16, 2, PixelType::F32}},
        {"signedshortinteger", {Stored::S16, 2, PixelType::F32}},
        {"signedinteger16", {Stored::S16, 2, PixelType::F32}},
        {"unsignedinteger", {Stored::U32, 4, PixelType::U32}},
        {"unsignedlong", {Stored::U32, 4, PixelType::U32}},
        {"unsignedlonginteger", {Stored::U32, 4, PixelType::U32}},
        {"unsignedinteger32", {Stored::U32, 4, PixelType::U32}},
        {"signedinteger", {Stored::S32, 4, PixelType::F32}},
        {"signedlong", {Stored::S32, 4, PixelType::F32}},
        {"signedlonginteger", {Stored::S32, 4, PixelType::F32}},
        {"signedinteger32", {Stored::S32, 4, PixelType::F32}},
        {"unsignedlong64", {Stored::U64, 8, PixelType::F32}},
        {"unsignedinteger64", {Stored::U64, 8, PixelType::F32}},
        {"signedlong64", {Stored::S64, 8, PixelType::F32}},
        {"signedinteger64", {Stored::S64, 8, PixelType::F32}},
        {"floatvalue", {Stored::F32, 4, PixelType::F32}},
        {"float", {Stored::F32, 4, PixelType::F32}},
        {"floatieee32", {Stored::F32, 4, PixelType::F32}},
        {"real", {Stored::F32, 4, PixelType::F32}},
        {"doublevalue", {Stored::F64, 8, PixelType::F32}},
        {"double", {Stored::F64, 8, PixelType::F32}},
        {"doubleieee64", {Stored::F64, 8, PixelType::F32}},
    };
    const auto it = kTypes.find(Lower(text));
    if (it == kTypes.end())
        return std::nullopt;
    return it->second;
}

// One header block and where its pixels lie.
struct Block {
    // Offset of the first pixel byte: the byte after the closing brace and its line end.
    std::uint64_t dataStart = 0;
    // It can exceed the pixels' own bytes when the header's Size is larger, and it is what OpenEdf
    // steps over to reach the next block.
    std::uint64_t dataSize = 0; // the bytes the block's pixels take in the file
    int width = 0, height = 0;
    // Dim_3, or 1 when the header does not give it.
    std::int64_t images = 1;
    DataType type{};
    bool bigEndian = false;
};

// An empty or all-space text gives an empty string.
std::string Trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return std::string(s.substr(b, e - b));
}

// The header's "Key = Value ;" entries, keys in lower case.
std::map<std::string, std::string> HeaderEntries(std::string_view text) {
    // Entries end at each ';', and the text after the last ';' is still tried as one. A piece
    // without '=' is skipped, the first entry of a key wins over later ones, and values keep their
    // case. For example "\nDim_1 = 2048 " gives key "dim_1" and value "2048".
    std::map<std::string, std::string> entries;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(';', at);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view entry = text.substr(at, end - at);
        const std::size_t eq = entry.find('=');
        if (eq != std::string_view::npos) {
            const std::string key = Lower(Trim(entry.substr(0, eq)));
            if (!key.empty() && !entries.count(key))
                entries[key] = Trim(entry.substr(eq + 1));
        }
        // When no ';' was found, end is the text's size and this ends the loop.
        at = end + 1;
    }
    return entries;
}

// Only a whole decimal number is accepted, with an optional leading '+': "12x" or a value too
// large for 64 bits gives nullopt. "-5" parses, so callers reject values that are not positive.
std::optional<std::int64_t> Integer(const std::string& text) {
    std::int64_t v = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    const auto [end, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || end != last)
        return std::nullopt;
    return v;
}

// Serves frames from the blocks that OpenEdf found, counting frame indices across the blocks in
// file order.
class EdfSource : public FrameSource {
public:
    EdfSource(std::unique_ptr<ByteSource> bytes, std::vector<Block> blocks)
        : bytes_(std::move(bytes)), blocks_(std::move(blocks)) {}

    FrameRead Read(std::int64_t index, Frame&& recycled) override;

private:
    std::unique_ptr<ByteSource> bytes_;
    std::vector<Block> blocks_;
};

// The value is copied out with memcpy because `p` need not be aligned for T. With `swap` its bytes
// are reversed: the big-endian bytes 01 02 read as uint16_t on a little-endian host give 258.
template <class T> T Load(const unsigned char* p, bool swap) {
    T v;
    std::memcpy(&v, p, sizeof v);
    if (swap && sizeof(T) > 1) {
        unsigned char b[sizeof(T)];
        std::memcpy(b, &v, sizeof v);
        std::reverse(b, b + sizeof(T));
        std::memcpy(&v, b, sizeof v);
    }
    return v;
}

// Stores `n` raw values of `block` from `in`, of a type read as reals, as the frame's pixels.
void ConvertToFloat(const Block& block, const unsigned char* in, std::size_t n, Frame& frame) {
    // Swap when the block's byte order differs from the host's.
    const bool swap = block.bigEndian != (std::endian::native == std::endian::big);
    // AllocateFrame gave these types F32 frames, so the frame holds floats with room for `n`
    // pixels.
    float* out = std::get<std::vector<float>>(frame.pixels).data();
    const auto convert = [&](auto load) {
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<float>(load(in + i * static_cast<std::size_t>(block.type.bytes)));
    };
    switch (block.type.stored) {
    case Stored::S8:
        convert([&](const unsigned char* p) { return Load<std::int8_t>(p, swap); });
        break;
    case Stored::S16:
        convert([&](const unsigned char* p) { return Load<std::int16_t>(p, swap); });
        break;
    case Stored::S32:
        convert([&](const unsigned char* p) { return Load<std::int32_t>(p, swap); });
        break;
    case Stored::U64:
        convert([&](const unsigned char* p) { return Load<std::uint64_t>(p, swap); });
        break;
    case Stored::S64:
        convert([&](const unsigned char* p) { return Load<std::int64_t>(p, swap); });
        break;
    case Stored::F64:
        convert([&](const unsigned char* p) { return Load<double>(p, swap); });
        break;
    // These types are read in place by Read and never come here; they are listed so the switch
    // names every type.
    case Stored::U8:
    case Stored::U16:
    case Stored::U32:
    case Stored::F32:
        break; // read as stored
    }
}

// True when the stored values are the frame's pixels as they stand (but for the byte order).
bool StoredAsPixels(Stored s) {
    return s == Stored::U8 || s == Stored::U16 || s == Stored::U32 || s == Stored::F32;
}

// Walks the blocks, subtracting each block's image count: with blocks of 10 and 5 images, index 12
// becomes image 2 of block 1. It expects an index below the count set by OpenEdf.
FrameRead EdfSource::Read(std::int64_t index, Frame&& recycled) {
    FrameRead r;
    std::size_t b = 0;
    while (b < blocks_.size() && index >= blocks_[b].images) {
        index -= blocks_[b].images;
        ++b;
    }
    const Block& block = blocks_[b];
    // Computed in 64 bits, so width × height × bytes cannot wrap.
    const std::uint64_t imageBytes = static_cast<std::uint64_t>(block.width) *
                                     static_cast<std::uint64_t>(block.height) *
                                     static_cast<std::uint64_t>(block.type.bytes);
    // A block's images lie back to back from dataStart.
    const std::uint64_t start = block.dataStart + static_cast<std::uint64_t>(index) * imageBytes;
    // A file that is cut short fails here, frame by frame, rather than at open.
    if (start + imageBytes > bytes_->Size()) {
        r.failure = FrameFileFailure(
            name, "the file ends after " + std::to_string(bytes_->Size()) +
                      " bytes, but its header puts the pixels of this frame up to byte " +
                      std::to_string(start + imageBytes) + " (the file is cut short)");
        return r;
    }
    // The file holds the pixels (checked above): the size is no header's claim alone.
    Frame frame = *AllocateFrame(block.width, block.height, block.type.type, bytes_->Size(),
                                 std::move(recycled));
    // Pixel count of one image; the product fits, as ParseBlock passed the sides through
    // FrameSizeReason.
    const std::size_t n = static_cast<std::size_t>(block.width) * block.height;
    // U8, U16, U32 and F32 values are read straight into the frame's buffer; other types go
    // through a raw buffer and are converted to float.
    if (StoredAsPixels(block.type.stored)) {
        // Read straight into the frame and put the bytes in order there.
        unsigned char* out = FrameBytes(frame);
        if (!bytes_->ReadAt(start, out, imageBytes)) {
            r.failure = FrameFileFailure(name, "its pixels cannot be read");
            return r;
        }
        // For example HighByteFirst on a little-endian host.
        const bool swap = block.bigEndian != (std::endian::native == std::endian::big);
        if (swap)
            SwapBytes(out, n, block.type.bytes);
    } else {
        // Sized by the stored width, so for 8-byte types it is twice the float frame.
        std::vector<unsigned char> raw(imageBytes);
        if (!bytes_->ReadAt(start, raw.data(), raw.size())) {
            r.failure = FrameFileFailure(name, "its pixels cannot be read");
            return r;
        }
        ConvertToFloat(block, raw.data(), n, frame);
    }
    r.frame = std::move(frame);
    return r;
}

// Reads the header block at `at`: its text between the braces and where its pixels begin.
// The reason when there is none.
std::string ReadHeader(ByteSource& bytes, std::uint64_t at, std::string& text,
                       std::uint64_t& dataStart) {
    // `text` is cleared, so the caller can reuse one string for every block.
    text.clear();
    std::string chunk;
    std::uint64_t pos = at;
    bool open = false;
    // The limit counts only header text; whitespace before '{' is not counted, and the loop also
    // stops at the end of the file.
    while (text.size() < kMaxHeaderBytes && pos < bytes.Size()) {
        const std::size_t n =
            static_cast<std::size_t>(std::min<std::uint64_t>(kHeaderChunk, bytes.Size() - pos));
        chunk.resize(n);
        if (!bytes.ReadAt(pos, chunk.data(), n))
            return "its header cannot be read";
        for (std::size_t i = 0; i < n; ++i) {
            const char c = chunk[i];
            // Before the brace only whitespace may appear, such as padding left after the previous
            // block; any other byte means there is no header here.
            if (!open) {
                if (c == '{') {
                    open = true;
                    continue;
                }
                if (!std::isspace(static_cast<unsigned char>(c)))
                    return "its EDF header does not open with \"{\"";
                continue;
            }
            // The first '}' ends the header, so a brace inside a value would end it early.
            if (c == '}') {
                // The pixels follow the line end after the brace.
                std::uint64_t end = pos + i + 1;
                char next[2] = {};
                const std::size_t left =
                    static_cast<std::size_t>(std::min<std::uint64_t>(2, bytes.Size() - end));
                // One LF or one CRLF after the brace is skipped. Any other byte, or a failed read,
                // leaves dataStart just after the brace.
                if (left > 0 && bytes.ReadAt(end, next, left)) {
                    if (next[0] == '\n')
                        end += 1;
                    else if (next[0] == '\r' && left > 1 && next[1] == '\n')
                        end += 2;
                }
                dataStart = end;
                return {};
            }
            // The braces themselves are left out of `text`.
            text.push_back(c);
        }
        pos += n;
    }
    // The end of the file was reached with no '{', for example for an empty file or one holding
    // only whitespace.
    if (!open)
        return "its EDF header is missing";
    if (text.size() >= kMaxHeaderBytes)
        return "its EDF header does not end with \"}\" within its first " +
               std::to_string(kMaxHeaderBytes) + " bytes";
    return "its EDF header does not end with \"}\" (the file is cut short)";
}

// The block whose header `text` was read; the reason when its keys cannot be read.
std::string ParseBlock(const std::string& text, std::uint64_t dataStart, Block& block) {
    const std::map<std::string, std::string> e = HeaderEntries(text);
    const auto value = [&](const char* key) -> const std::string* {
        const auto it = e.find(key);
        return it == e.end() ? nullptr : &it->second;
    };
    // Dim_3 defaults to one image.
    std::int64_t dims[3] = {0, 0, 1};
    const char* const dimKeys[3] = {"dim_1", "dim_2", "dim_3"};
    const char* const dimNames[3] = {"Dim_1", "Dim_2", "Dim_3"};
    // Dim_1 and Dim_2 are required and Dim_3 is optional, but each one given must be a positive
    // integer: "Dim_1 = 0" is rejected.
    for (int d = 0; d < 3; ++d) {
        const std::string* v = value(dimKeys[d]);
        if (!v) {
            if (d < 2)
                return std::string("its EDF header lacks ") + dimNames[d];
            continue;
        }
        const std::optional<std::int64_t> n = Integer(*v);
        if (!n || *n <= 0)
            return std::string("its EDF header gives ") + dimNames[d] + " = " + *v +
                   ", which is no size";
        dims[d] = *n;
    }
    // A Dim_4 of 0 or 1, or one that is not a number, is let through; only a value above 1 is
    // rejected.
    if (const std::string* dim4 = value("dim_4"); dim4 && Integer(*dim4).value_or(0) > 1)
        return "its EDF header gives Dim_4 = " + *dim4 +
               ": an image has 2 dimensions and a "
               "stack 3";
    if (std::string why = FrameSizeReason(dims[0], dims[1]); !why.empty())
        return why;
    const std::string* typeName = value("datatype");
    if (!typeName)
        return "its EDF header lacks DataType";
    const std::optional<DataType> type = DataTypeNamed(*typeName);
    if (!type)
        return "its EDF data type \"" + *typeName + "\" is not read";
    // Without ByteOrder the pixels are read as LowByteFirst.
    bool big = false;
    if (const std::string* order = value("byteorder")) {
        const std::string o = Lower(*order);
        if (o == "highbytefirst")
            big = true;
        else if (o != "lowbytefirst")
            return "its EDF byte order \"" + *order + "\" is not known";
    }
    // An empty Compression, "none" or "no" means raw pixels.
    if (const std::string* c = value("compression")) {
        const std::string lc = Lower(*c);
        if (!lc.empty() && lc != "none" && lc != "no")
            return "its EDF pixels are compressed (Compression = " + *c + "), which is not read";
    }
    // Every product stays far below 2^63: each side is at most 2^20 and a type 8 bytes.
    const std::uint64_t imageBytes = static_cast<std::uint64_t>(dims[0]) *
                                     static_cast<std::uint64_t>(dims[1]) *
                                     static_cast<std::uint64_t>(type->bytes);
    // Caps a block at 2^40 bytes: a 2048 × 2048 image of 2-byte values takes 2^23 bytes, allowing
    // at most 2^17 = 131072 images.
    if (static_cast<std::uint64_t>(dims[2]) > (std::uint64_t{1} << 40) / imageBytes)
        return "its EDF header gives Dim_3 = " + std::to_string(dims[2]) + ", which is no size";
    const std::uint64_t needed = imageBytes * static_cast<std::uint64_t>(dims[2]);
    std::uint64_t size = needed;
    // Size may be larger than the pixels need, and the next block then starts after Size bytes; a
    // smaller Size is rejected.
    if (const std::string* s = value("size")) {
        const std::optional<std::int64_t> n = Integer(*s);
        if (!n || *n < 0)
            return "its EDF header gives Size = " + *s + ", which is no size";
        if (static_cast<std::uint64_t>(*n) < needed)
            return "its EDF header gives Size = " + *s + " bytes, but " + std::to_string(dims[0]) +
                   " x " + std::to_string(dims[1]) +
                   (dims[2] > 1 ? " x " + std::to_string(dims[2]) : std::string()) + " values of " +
                   *typeName + " take " + std::to_string(needed) + " bytes";
        size = static_cast<std::uint64_t>(*n);
    }
    block.dataStart = dataStart;
    block.dataSize = size;
    block.width = static_cast<int>(dims[0]);
    block.height = static_cast<int>(dims[1]);
    block.images = dims[2];
    block.type = *type;
    block.bigEndian = big;
    return {};
}

} // namespace

// Reads headers back to back: each block's pixels, `dataSize` bytes, are followed by the next
// block's header. The frame count adds up all blocks, and the source's size and type are the first
// block's, while Read allocates each frame with its own block's size and type.
std::unique_ptr<FrameSource> OpenEdf(std::unique_ptr<ByteSource> bytes, const std::string& name,
                                     Message& failure) {
    std::vector<Block> blocks;
    std::string text;
    std::uint64_t at = 0;
    std::int64_t count = 0;
    for (;;) {
        std::uint64_t dataStart = 0;
        std::string why = ReadHeader(*bytes, at, text, dataStart);
        if (!why.empty()) {
            // Only a failure of the first header fails the open; after that it marks the end of
            // the blocks.
            if (blocks.empty()) {
                failure = FrameFileFailure(name, why);
                return nullptr;
            }
            break; // what follows the last block is no further block
        }
        Block block;
        why = ParseBlock(text, dataStart, block);
        // A later header that was read but whose keys are bad fails the whole open. The prefix
        // counts from 0, so the third block reports "its block 2: ".
        if (!why.empty()) {
            if (blocks.size() > 0)
                why = "its block " + std::to_string(blocks.size()) + ": " + why;
            failure = FrameFileFailure(name, why);
            return nullptr;
        }
        blocks.push_back(block);
        // Counted before the size check below, so a cut-short block still contributes all its
        // images.
        count += block.images;
        // Stops when the block claims more bytes than remain after its start; std::min gives 0
        // remaining when dataStart lies past the end. Frames that are wholly present stay
        // readable, and the rest fail in Read.
        if (block.dataSize > bytes->Size() - std::min(bytes->Size(), block.dataStart))
            break; // cut short: the frames that are there stay readable
        at = block.dataStart + block.dataSize;
        // No bytes are left for another header.
        if (at >= bytes->Size())
            break;
    }
    auto source = std::make_unique<EdfSource>(std::move(bytes), blocks);
    source->format = FrameFormat::Edf;
    source->name = name;
    source->count = count;
    // The size and type given for the whole source are those of the first block.
    source->width = blocks.front().width;
    source->height = blocks.front().height;
    source->type = blocks.front().type.type;
    return source;
}

} // namespace xelmor
