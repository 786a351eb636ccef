/*
 * Draws a frame as an 8-bit indexed QImage: MapToIndices writes one colour-table index per pixel,
 * and the table comes from the levels' colour map and invert flag.
 */
#include "xelmor/ui/frame_image.h"

#include <QList>

namespace xelmor {

QImage DisplayImageOf(const FrameView& frame, const DisplayLevels& levels) {
    if (!frame.Valid())
        return QImage();
    QImage image(frame.width, frame.height, QImage::Format_Indexed8);
    if (image.isNull())
        return image;
    const std::array<std::uint32_t, 256> table = ColourTable(levels.map, levels.invert);
    QList<QRgb> colours;
    colours.reserve(256);
    // Setting the top byte makes every table entry opaque.
    for (std::uint32_t c : table)
        colours << (0xFF000000u | c);
    image.setColorTable(colours);
    MapToIndices(frame, levels, image.bits(), static_cast<std::size_t>(image.bytesPerLine()));
    return image;
}

} // namespace xelmor
