/*
 * Turns recorded image files into 8-bit display images. Files in detector formats (EDF, HDF5, and
 * TIFF classed as detector grey by UsesDetectorReader) are read through the frame-file layer, and
 * StretchFrame maps them from their own minimum and maximum onto 0..255. Other files are read by
 * QImageReader, and only 16-bit grey ones are stretched. RecordedImageCache keeps one scaled copy
 * of a source image for drawing at a given size.
 */
#include "xelmor/ui/recorded_image.h"

#include <QFileInfo>
#include <QImageReader>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <memory>

#include "xelmor/files/frame_file.h"
#include "xelmor/index/frame.h"

namespace xelmor {

QImage StretchGray16(const QImage& gray16) {
    const int w = gray16.width(), h = gray16.height();
    // lo starts at the largest value and hi at the smallest, so the first row's minimum and
    // maximum replace them.
    std::uint16_t lo = 0xffff, hi = 0;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(gray16.constScanLine(y));
        const auto [mn, mx] = std::minmax_element(row, row + w);
        lo = std::min(lo, *mn);
        hi = std::max(hi, *mx);
    }
    QImage out(w, h, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    // A flat image (hi equal to lo) has range 0 and is drawn black.
    const int range = hi > lo ? hi - lo : 0;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const std::uint16_t*>(gray16.constScanLine(y));
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            dst[x] = range ? static_cast<uchar>((row[x] - lo) * 255 / range) : 0;
    }
    return out;
}

namespace {

// Stretches integer values from `lo` to `hi` onto 0 .. 255 as StretchGray16 does.
template <class Value> QImage StretchWhole(const Value* pixels, int w, int h) {
    Value lo = std::numeric_limits<Value>::max(), hi = 0;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // With no pixels, lo stays at the type's maximum and hi at 0, so the range below is 0.
    if (n > 0) {
        const auto [mn, mx] = std::minmax_element(pixels, pixels + n);
        lo = *mn;
        hi = *mx;
    }
    QImage out(w, h, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    // The range and the product are 64-bit because a 32-bit difference times 255 can overflow 32
    // bits: about 4e9*255, roughly 1e12.
    const std::uint64_t range = hi > lo ? static_cast<std::uint64_t>(hi - lo) : 0;
    for (int y = 0; y < h; ++y) {
        const Value* row = pixels + static_cast<std::size_t>(y) * w;
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < w; ++x)
            dst[x] = range
                         ? static_cast<uchar>(static_cast<std::uint64_t>(row[x] - lo) * 255 / range)
                         : 0;
    }
    return out;
}

QImage StretchReal(const float* pixels, int w, int h) {
    float lo = std::numeric_limits<float>::infinity(), hi = -lo;
    const std::size_t n = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // NaN and infinite pixels are left out of the range, and they are drawn as 0 below.
    for (std::size_t i = 0; i < n; ++i)
        if (std::isfinite(pixels[i])) {
            lo = std::min(lo, pixels[i]);
            hi = std::max(hi, pixels[i]);
        }
    QImage out(w, h, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    const double range = hi > lo ? static_cast<double>(hi) - lo : 0;
    for (int y = 0; y < h; ++y) {
        const float* row = pixels + static_cast<std::size_t>(y) * w;
        uchar* dst = out.scanLine(y);
        for (int x = 0; x < w; ++x) {
            const double v = row[x];
            dst[x] = range > 0 && std::isfinite(v)
                         ? static_cast<uchar>(std::min(255.0, std::floor((v - lo) * 255 / range)))
                         : 0;
        }
    }
    return out;
}

} // namespace

QImage StretchFrame(const FrameView& f) {
    if (!f.Valid())
        return QImage();
    switch (f.type) {
    case PixelType::U8: {
        // 8-bit frames are copied without stretching and keep their own values.
        QImage out(f.width, f.height, QImage::Format_Grayscale8);
        if (out.isNull())
            return out;
        for (int y = 0; y < f.height; ++y)
            std::copy_n(static_cast<const std::uint8_t*>(f.pixels) +
                            static_cast<std::size_t>(y) * f.width,
                        f.width, out.scanLine(y));
        return out;
    }
    case PixelType::U16:
        return StretchWhole(static_cast<const std::uint16_t*>(f.pixels), f.width, f.height);
    case PixelType::U32:
        return StretchWhole(static_cast<const std::uint32_t*>(f.pixels), f.width, f.height);
    case PixelType::F32:
        // F32 leaves the switch for StretchReal below, and so would any type value outside the
        // enum.
        break;
    }
    return StretchReal(static_cast<const float*>(f.pixels), f.width, f.height);
}

bool UsesDetectorReader(const QString& path) {
    const std::string file = path.toStdString();
    switch (DetectFrameFormat(file)) {
    case FrameFormat::Edf:
    case FrameFormat::Hdf5:
        return true;
    case FrameFormat::Tiff:
        // A TIFF goes to the detector reader only when ClassifyTiff sees detector grey data. Other
        // TIFFs are left to QImageReader.
        return ClassifyTiff(file) == TiffKind::DetectorGrey;
    case FrameFormat::Unknown:
        break;
    }
    return false;
}

std::optional<RecordedImage> RecordedImageOfFrame(const Frame& frame) {
    RecordedImage out;
    out.image = StretchFrame(frame.View());
    // A frame that cannot be drawn, such as when the image cannot be allocated, yields nothing.
    if (out.image.isNull())
        return std::nullopt;
    out.pixelWidth = frame.width;
    out.pixelHeight = frame.height;
    return out;
}

qint64 DetectorFrameCount(const QString& path, Message& failure) {
    // The file is opened with only its path set and is closed when the unique_ptr leaves scope. An
    // open failure fills `failure` and counts as 0 frames.
    const std::unique_ptr<FrameFile> file = FrameFile::Open({path.toStdString(), {}, {}}, failure);
    return file ? file->Count() : 0;
}

DetectorImageRead ReadDetectorImage(const QString& path, qint64 frame) {
    DetectorImageRead r;
    // Reads frame number `frame`. A read failure passes the reader's own message through
    // unchanged.
    FrameRead read = ReadFrame({path.toStdString(), {}, frame});
    if (!read.frame) {
        r.failure = std::move(read.failure);
        return r;
    }
    r.image = RecordedImageOfFrame(*read.frame);
    // A frame that was read but cannot be drawn gets the general import message instead.
    if (!r.image)
        r.failure = RecordedImageFailure(path);
    return r;
}

QImage ReadRecordedFile(const QString& path) {
    // The limit is only ever raised, so a larger process-wide limit set elsewhere is kept.
    if (QImageReader::allocationLimit() < kRecordedImageAllocationLimitMb)
        QImageReader::setAllocationLimit(kRecordedImageAllocationLimitMb);
    QImageReader reader(path);
    // With auto-transform off, an orientation tag in the file does not rotate or flip the pixels.
    reader.setAutoTransform(false);
    return reader.read();
}

std::optional<RecordedImage> LoadRecordedImage(const QString& path) {
    QImage image = ReadRecordedFile(path);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    RecordedImage out;
    // The pixel size is taken before any conversion, and every branch below keeps the same size.
    out.pixelWidth = image.width();
    out.pixelHeight = image.height();
    switch (image.format()) {
    case QImage::Format_Grayscale16:
        out.image = StretchGray16(image);
        break;
    case QImage::Format_Grayscale8:
    case QImage::Format_RGB32:
        // These formats are drawn as they are, moved without a copy or a stretch.
        out.image = std::move(image);
        break;
    default:
        // Drawn as a plain copy, as the old stretched copy did: any alpha is dropped.
        out.image = image.convertToFormat(QImage::Format_RGB32);
        break;
    }
    if (out.image.isNull())
        return std::nullopt;
    return out;
}

Message RecordedImageFailure(const QString& file) {
    return MakeMessage("Cannot create the image or import the file " + file.toStdString() + "!",
                       MsgIcon::Stop);
}

const QImage* RecordedImageCache::For(const QImage& source, QSize size) {
    // Empty targets, and targets over kMaxPixels, are drawn from the unscaled source.
    if (size.isEmpty() || static_cast<std::int64_t>(size.width()) * size.height() > kMaxPixels)
        return &source;
    if (size == source.size())
        return &source;
    // cacheKey changes when the source is modified or replaced, so a new image or a new size
    // rebuilds the copy; otherwise the stored copy is reused.
    if (key_ != source.cacheKey() || size_ != size || scaled_.isNull()) {
        scaled_ = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        key_ = source.cacheKey();
        size_ = size;
        // If scaling fails, the source is returned, and the null copy forces another try on the
        // next call.
        if (scaled_.isNull())
            return &source;
    }
    return &scaled_;
}

} // namespace xelmor
