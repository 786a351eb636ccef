/*
 * Converts a decoded QImage into a Frame of grey values for the spot search. Grey images are
 * copied row by row at their own depth. Any other format is first converted by Qt to 16-bit or
 * 8-bit grey, chosen by the bit size of its red channel.
 */
#include "xelmor/ui/recorded_frame.h"

#include <QPixelFormat>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "xelmor/ui/recorded_image.h"

namespace xelmor {

namespace {

template <class Value> std::optional<Frame> CopyRows(const QImage& grey) {
    const int w = grey.width(), h = grey.height();
    // The frame is packed with rows w values apart, while QImage scan lines may be padded, so the
    // copy is made one row at a time.
    std::vector<Value> pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    for (int y = 0; y < h; ++y)
        std::memcpy(pixels.data() + static_cast<std::size_t>(y) * w, grey.constScanLine(y),
                    static_cast<std::size_t>(w) * sizeof(Value));
    Frame f;
    f.width = w;
    f.height = h;
    f.pixels = std::move(pixels);
    return f;
}

} // namespace

std::optional<Frame> FrameFromImage(const QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return std::nullopt;
    if (image.format() == QImage::Format_Grayscale16)
        return CopyRows<std::uint16_t>(image);
    if (image.format() == QImage::Format_Grayscale8)
        return CopyRows<std::uint8_t>(image);
    // The red channel's size stands for the image's depth: a 16-bit-per-channel image goes to
    // 16-bit grey, and an ordinary 8-bit colour image goes to 8-bit grey.
    if (image.pixelFormat().redSize() > 8) {
        const QImage grey = image.convertToFormat(QImage::Format_Grayscale16);
        // A failed conversion gives nothing rather than an empty frame.
        if (grey.isNull())
            return std::nullopt;
        return CopyRows<std::uint16_t>(grey);
    }
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    if (grey.isNull())
        return std::nullopt;
    return CopyRows<std::uint8_t>(grey);
}

std::optional<Frame> LoadRecordedFrame(const QString& path) {
    return FrameFromImage(ReadRecordedFile(path));
}

} // namespace xelmor
