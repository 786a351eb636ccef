// TIFF frames through libtiff: one grey sample a pixel, 8, 16 or 32-bit unsigned, signed or
// real, in either byte order, any compression libtiff reads; each page of a multi-page file is a
// frame. MarCCD files are such TIFFs (their own header lies in the space before the pixels).
#include <tiffio.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "xelmor/files/frame_source.h"

namespace xelmor {

namespace {

// The largest block libtiff may allocate at once: a whole 16384 x 16384 frame of 32 bits in one
// strip still fits.
constexpr tmsize_t kMaxLibtiffAlloc = tmsize_t{1} << 30;

// libtiff reads through the byte source and reports its errors here rather than on stderr.
struct TiffIo {
    // Not owned: the byte source must outlive the libtiff handle that reads through this struct.
    ByteSource* bytes = nullptr;
    // The offset of the next read, moved by ReadProc and SeekProc. A seek may leave it past the
    // end, and ReadProc then returns 0 as at end of file.
    std::uint64_t pos = 0;
    std::string error; // libtiff's first error
};

// Reads as much of the `n` bytes as lies before the end, so a read near the end comes back short.
// For example, with a size of 100, pos 90 and n 20, it reads 10 bytes. It returns 0 at or past the
// end and -1 when the byte source fails.
tmsize_t ReadProc(thandle_t h, void* buf, tmsize_t n) {
    auto* io = static_cast<TiffIo*>(h);
    if (n <= 0 || io->pos >= io->bytes->Size())
        return 0;
    const std::uint64_t got =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(n), io->bytes->Size() - io->pos);
    if (!io->bytes->ReadAt(io->pos, buf, static_cast<std::size_t>(got)))
        return -1;
    io->pos += got;
    return static_cast<tmsize_t>(got);
}

// The file is opened with mode "rm" (read-only), so any write libtiff tries fails.
tmsize_t WriteProc(thandle_t, void*, tmsize_t) {
    return -1;
}

// No bounds check: any position is accepted, and reads beyond the size find nothing. With SEEK_SET
// the base stays 0.
toff_t SeekProc(thandle_t h, toff_t off, int whence) {
    auto* io = static_cast<TiffIo*>(h);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = io->pos;
    else if (whence == SEEK_END)
        base = io->bytes->Size();
    io->pos = base + off;
    return io->pos;
}

// Does nothing, because the byte source is closed by whoever owns it, not by libtiff.
int CloseProc(thandle_t) {
    return 0;
}

toff_t SizeProc(thandle_t h) {
    return static_cast<TiffIo*>(h)->bytes->Size();
}

// Reports that no mapping exists, so libtiff reads everything through ReadProc. The "m" in the
// open mode also asks libtiff not to map.
int MapProc(thandle_t, void**, toff_t*) {
    return 0;
}

void UnmapProc(thandle_t, void*, toff_t) {}

// Keeps only the first error since the last Reason(), prefixed with libtiff's module name when it
// gives one. The text is cut to 511 characters. Returning 1 keeps libtiff from also passing the
// error to its global handler.
int KeepError(TIFF*, void* user, const char* module, const char* fmt, va_list ap) {
    auto* io = static_cast<TiffIo*>(user);
    if (io->error.empty()) {
        char text[512];
        std::vsnprintf(text, sizeof text, fmt, ap);
        io->error = text;
        if (module && *module)
            io->error = std::string(module) + ": " + io->error;
    }
    return 1;
}

// Warnings are dropped, so a file libtiff can still read raises no message.
int IgnoreWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

// An open TIFF over a byte source; closes it when it goes.
class Tiff {
public:
    // The address of io_ is libtiff's handle and the handlers' user data, so a Tiff must stay
    // where it is built: copies are deleted, and it lives behind a unique_ptr or on the stack.
    // tif_ stays null when the open fails, and libtiff refuses any single allocation over 1 GiB.
    Tiff(ByteSource* bytes, const std::string& name) {
        io_.bytes = bytes;
        TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
        TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxLibtiffAlloc);
        TIFFOpenOptionsSetErrorHandlerExtR(options, KeepError, &io_);
        TIFFOpenOptionsSetWarningHandlerExtR(options, IgnoreWarning, &io_);
        tif_ = TIFFClientOpenExt(name.c_str(), "rm", &io_, ReadProc, WriteProc, SeekProc, CloseProc,
                                 SizeProc, MapProc, UnmapProc, options);
        TIFFOpenOptionsFree(options);
    }
    ~Tiff() {
        if (tif_)
            TIFFClose(tif_);
    }
    Tiff(const Tiff&) = delete;
    Tiff& operator=(const Tiff&) = delete;

    // Null when the open failed; callers check this before any other use.
    TIFF* get() const { return tif_; }
    // libtiff's error as a reason, or `otherwise` when it said nothing.
    std::string Reason(const std::string& otherwise) {
        std::string r = io_.error.empty() ? otherwise : "libtiff: " + io_.error;
        // Clearing lets the next failing call report its own error instead of this one.
        io_.error.clear();
        return r;
    }

private:
    TiffIo io_;
    TIFF* tif_ = nullptr;
};

// How the pixels of a page are stored, from its tags.
struct PageLayout {
    // TIFFGetField leaves these at 0 when the tag is missing, and FrameSizeReason then rejects the
    // page.
    std::uint32_t width = 0, height = 0;
    // These take libtiff's defaults when the tag is absent; the sample format defaults to
    // unsigned.
    std::uint16_t bits = 0, samples = 1, format = SAMPLEFORMAT_UINT, photometric = 0;
    bool tiled = false;
};

// Reads the tags of libtiff's current directory: the first one right after opening, or the one
// TIFFSetDirectory last chose.
PageLayout LayoutOf(TIFF* tif) {
    PageLayout p;
    TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &p.width);
    TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &p.height);
    TIFFGetFieldDefaulted(tif, TIFFTAG_BITSPERSAMPLE, &p.bits);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLESPERPIXEL, &p.samples);
    TIFFGetFieldDefaulted(tif, TIFFTAG_SAMPLEFORMAT, &p.format);
    TIFFGetFieldDefaulted(tif, TIFFTAG_PHOTOMETRIC, &p.photometric);
    p.tiled = TIFFIsTiled(tif) != 0;
    return p;
}

// The pixel type a page is read into; the reason when it is read into none.
std::string PixelTypeOf(const PageLayout& p, PixelType& type) {
    // The checks run in order: colour first, then tiles, then the kind and width of the samples.
    // Only the last step sets `type`, and only when nothing else has been returned.
    if (p.samples != 1 || p.photometric == PHOTOMETRIC_PALETTE || p.photometric == PHOTOMETRIC_RGB)
        return "it is a colour image, not the grey values of a detector";
    if (p.tiled)
        return "its pixels are stored in tiles, which this reader does not read";
    // A format that is none of these three, or an unsigned width such as 12 bits, falls through to
    // the message. For example, 12-bit unsigned gives "its pixels of 12 bits (unsigned) are not
    // read; …".
    const bool uint = p.format == SAMPLEFORMAT_UINT;
    const bool sint = p.format == SAMPLEFORMAT_INT;
    const bool real = p.format == SAMPLEFORMAT_IEEEFP;
    if (uint && p.bits == 8)
        type = PixelType::U8;
    else if (uint && p.bits == 16)
        type = PixelType::U16;
    else if (uint && p.bits == 32)
        type = PixelType::U32;
    else if ((sint && (p.bits == 8 || p.bits == 16 || p.bits == 32)) ||
             (real && (p.bits == 32 || p.bits == 64)))
        type = PixelType::F32;
    else
        return "its pixels of " + std::to_string(p.bits) + " bits (" +
               (real   ? "real"
                : sint ? "signed"
                : uint ? "unsigned"
                       : "of an unknown kind") +
               ") are not read; detector frames hold 8, 16 or 32-bit integers or 32 or 64-bit "
               "reals";
    // An empty reason means `type` now holds the page's pixel type.
    return {};
}

// Every Read moves the one libtiff handle to the requested page, so all reads of a source share
// that handle's current directory.
class TiffSource : public FrameSource {
public:
    TiffSource(std::unique_ptr<ByteSource> bytes, std::unique_ptr<Tiff> tiff)
        : bytes_(std::move(bytes)), tiff_(std::move(tiff)) {}

    FrameRead Read(std::int64_t index, Frame&& recycled) override;

private:
    // Converts one row of raw samples of the page into floats.
    static void RowToFloat(const PageLayout& p, const unsigned char* in, float* out, int n);

    // Declared before tiff_ so it is destroyed after it: TIFFClose still runs while the bytes its
    // handle points to exist.
    std::unique_ptr<ByteSource> bytes_;
    std::unique_ptr<Tiff> tiff_;
};

// Used for signed 8, 16 and 32-bit samples and 64-bit reals. libtiff has already put each row in
// the host's byte order, and memcpy reads each sample without needing aligned addresses.
void TiffSource::RowToFloat(const PageLayout& p, const unsigned char* in, float* out, int n) {
    const auto convert = [&](auto sample) {
        for (int i = 0; i < n; ++i) {
            std::memcpy(&sample, in + static_cast<std::size_t>(i) * sizeof sample, sizeof sample);
            out[i] = static_cast<float>(sample);
        }
    };
    if (p.format == SAMPLEFORMAT_IEEEFP)
        p.bits == 64 ? convert(double{}) : convert(float{});
    else if (p.bits == 8)
        convert(std::int8_t{});
    else if (p.bits == 16)
        convert(std::int16_t{});
    else
        convert(std::int32_t{});
}

// Each page is checked by itself, because the pages of one file may differ in size or type from
// the first page that OpenTiff checked. The frame takes the page's own size.
FrameRead TiffSource::Read(std::int64_t index, Frame&& recycled) {
    FrameRead r;
    TIFF* tif = tiff_->get();
    // Fails for an index past the last page, or a negative index turned into a large tdir_t.
    // libtiff's error becomes the reason when it gave one.
    if (!TIFFSetDirectory(tif, static_cast<tdir_t>(index))) {
        r.failure = FrameFileFailure(
            name, tiff_->Reason("its page " + std::to_string(index) + " cannot be read"));
        return r;
    }
    const PageLayout page = LayoutOf(tif);
    PixelType pixelType = PixelType::U16;
    std::string why = FrameSizeReason(page.width, page.height);
    if (why.empty())
        why = PixelTypeOf(page, pixelType);
    if (!why.empty()) {
        r.failure = FrameFileFailure(name, why);
        return r;
    }
    const int w = static_cast<int>(page.width), h = static_cast<int>(page.height);
    // Refuses pixels larger than the file's size times kMaxExpansion. For example, a 10 KiB file
    // allows 40 MiB of pixels, so a header claiming 4096 x 4096 at 32 bits (64 MiB) fails here
    // before anything is allocated.
    std::optional<Frame> frame =
        AllocateFrame(w, h, pixelType, bytes_->Size(), std::move(recycled));
    if (!frame) {
        r.failure = FrameFileFailure(name, "its header gives an image of " + std::to_string(w) +
                                               " x " + std::to_string(h) +
                                               " pixels, more than "
                                               "its " +
                                               std::to_string(bytes_->Size()) + " bytes can hold");
        return r;
    }
    const tmsize_t line = TIFFScanlineSize(tif);
    const std::size_t sampleBytes = page.bits / 8u;
    // Guarantees that the copy or conversion of `w` samples stays inside `row`. For example, a
    // width of 1000 at 16 bits needs at least 2000 bytes. A size of 0, which libtiff returns on
    // error, fails here.
    if (line < static_cast<tmsize_t>(sampleBytes * w)) {
        r.failure = FrameFileFailure(name, tiff_->Reason("its rows cannot be read"));
        return r;
    }
    // When the frame's pixel layout equals the page's samples (unsigned integers, or 32-bit reals
    // into F32), rows are copied byte for byte. outRow is then w times the sample size, which
    // never exceeds `line`.
    const bool direct =
        pixelType != PixelType::F32 || (page.format == SAMPLEFORMAT_IEEEFP && page.bits == 32);
    std::vector<unsigned char> row(static_cast<std::size_t>(line));
    unsigned char* out = FrameBytes(*frame);
    const std::size_t outRow = static_cast<std::size_t>(w) * PixelTypeBytes(pixelType);
    for (int y = 0; y < h; ++y) {
        unsigned char* dest = out + static_cast<std::size_t>(y) * outRow;
        // Rows are read in increasing order, as libtiff's scanline interface needs for compressed
        // strips.
        if (TIFFReadScanline(tif, row.data(), static_cast<std::uint32_t>(y), 0) < 0) {
            r.failure = FrameFileFailure(
                name, tiff_->Reason("its row " + std::to_string(y) + " cannot be read"));
            return r;
        }
        if (direct)
            std::memcpy(dest, row.data(), outRow);
        else
            RowToFloat(page, row.data(), reinterpret_cast<float*>(dest), w);
    }
    // Reached only after every row was read; on any earlier failure r.frame stays empty.
    r.frame = std::move(frame);
    return r;
}

} // namespace

// Only the first page is checked here, and the source's width, height and type are that page's.
// Later pages are checked when they are read. A count of 0 pages is reported as 1.
std::unique_ptr<FrameSource> OpenTiff(std::unique_ptr<ByteSource> bytes, const std::string& name,
                                      Message& failure) {
    // The Tiff keeps the raw pointer, which stays valid after `bytes` is moved into the source
    // because the object it points to does not move.
    auto tiff = std::make_unique<Tiff>(bytes.get(), name);
    if (!tiff->get()) {
        failure = FrameFileFailure(name, tiff->Reason("it is no TIFF file libtiff can open"));
        return nullptr;
    }
    const PageLayout first = LayoutOf(tiff->get());
    PixelType type = PixelType::U16;
    std::string why = FrameSizeReason(first.width, first.height);
    if (why.empty())
        why = PixelTypeOf(first, type);
    if (!why.empty()) {
        failure = FrameFileFailure(name, why);
        return nullptr;
    }
    const std::int64_t pages = TIFFNumberOfDirectories(tiff->get());
    auto source = std::make_unique<TiffSource>(std::move(bytes), std::move(tiff));
    source->format = FrameFormat::Tiff;
    source->name = name;
    source->count = pages > 0 ? pages : 1;
    source->width = static_cast<int>(first.width);
    source->height = static_cast<int>(first.height);
    source->type = type;
    return source;
}

// Colour is decided first. PlainGrey means a single page of unsigned samples of at most 16 bits.
// Every other grey file, including tiled, signed, real, 32-bit and multi-page ones, is
// DetectorGrey, whether or not OpenTiff would accept it.
TiffKind ClassifyTiff(const std::string& path) {
    std::unique_ptr<ByteSource> bytes = OpenFileBytes(path);
    if (!bytes)
        return TiffKind::NotTiff;
    Tiff tiff(bytes.get(), path);
    if (!tiff.get())
        return TiffKind::NotTiff;
    const PageLayout p = LayoutOf(tiff.get());
    if (p.samples != 1 || p.photometric == PHOTOMETRIC_PALETTE || p.photometric == PHOTOMETRIC_RGB)
        return TiffKind::Colour;
    const bool plainGrey = p.format == SAMPLEFORMAT_UINT && p.bits <= 16;
    return plainGrey && TIFFNumberOfDirectories(tiff.get()) == 1 ? TiffKind::PlainGrey
                                                                 : TiffKind::DetectorGrey;
}

} // namespace xelmor
