// The recorded image as the spot search reads it: grey values kept exactly and row 0 at the
// top for 8- and 16-bit grey images, colour made grey, and a written 16-bit TIFF read back.
#include <QImage>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <cstdint>
#include <variant>
#include <vector>

#include "xelmor/ui/recorded_frame.h"

using namespace xelmor;

namespace {

// A width that leaves padding at the end of each scan line (lines are 4-byte aligned).
constexpr int kWidth = 7, kHeight = 3;

std::uint16_t Value16(int x, int y) {
    return static_cast<std::uint16_t>(1000 * y + 17 * x + 40000 * (x == 6 && y == 2));
}

QImage Gray16() {
    QImage image(kWidth, kHeight, QImage::Format_Grayscale16);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<std::uint16_t*>(image.scanLine(y));
        for (int x = 0; x < kWidth; ++x)
            row[x] = Value16(x, y);
    }
    return image;
}

} // namespace

class RecordedFrameTest : public QObject {
    Q_OBJECT

private slots:
    void Gray16KeepsEveryValue() {
        const std::optional<Frame> f = FrameFromImage(Gray16());
        QVERIFY(f);
        QCOMPARE(f->width, kWidth);
        QCOMPARE(f->height, kHeight);
        QVERIFY(f->Type() == PixelType::U16);
        const FrameView v = f->View();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                QCOMPARE(v.At(x, y), static_cast<double>(Value16(x, y)));
    }

    void Gray8KeepsEveryValue() {
        QImage image(kWidth, kHeight, QImage::Format_Grayscale8);
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                image.scanLine(y)[x] = static_cast<uchar>(10 * y + x);
        const std::optional<Frame> f = FrameFromImage(image);
        QVERIFY(f);
        QVERIFY(f->Type() == PixelType::U8);
        QCOMPARE(f->View().At(5, 2), 25.0);
        QCOMPARE(f->View().At(0, 1), 10.0);
    }

    void ColourBecomesGrey() {
        QImage rgb(kWidth, kHeight, QImage::Format_RGB32);
        rgb.fill(QColor(200, 200, 200));
        rgb.setPixelColor(3, 1, QColor(20, 20, 20));
        const std::optional<Frame> f = FrameFromImage(rgb);
        QVERIFY(f);
        QVERIFY(f->Type() == PixelType::U8);
        QCOMPARE(f->View().At(0, 0), 200.0);
        QCOMPARE(f->View().At(3, 1), 20.0);

        // 16 bits a channel stay 16 bits (Qt's luminance rounds to a few counts).
        QImage deep(kWidth, kHeight, QImage::Format_RGBX64);
        deep.fill(QColor::fromRgba64(30000, 30000, 30000));
        const std::optional<Frame> g = FrameFromImage(deep);
        QVERIFY(g);
        QVERIFY(g->Type() == PixelType::U16);
        QVERIFY(std::abs(g->View().At(6, 2) - 30000.0) <= 10);
    }

    void WrittenTiffReadsBack() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("frame.tif"));
        QVERIFY(Gray16().save(path));
        const std::optional<Frame> f = LoadRecordedFrame(path);
        QVERIFY(f);
        QVERIFY(f->Type() == PixelType::U16);
        QCOMPARE(f->View().At(6, 2), static_cast<double>(Value16(6, 2)));
        QVERIFY(!LoadRecordedFrame(dir.filePath(QStringLiteral("missing.tif"))));
        QVERIFY(!FrameFromImage(QImage()));
    }
};

QTEST_MAIN(RecordedFrameTest)
#include "recorded_frame_test.moc"
