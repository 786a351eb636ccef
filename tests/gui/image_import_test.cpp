// The recorded image behind the pattern: the import dialog with its default width, the real
// size, Remove, OK and Cancel, rescaling without reading again, an undecodable file, the 16-bit
// greyscale CCD frame and the view drawing the image.
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QtTest>

#include <variant>

#include "bench/frame_writers.h"
#include "xelmor/index/frame.h"

#include "tests/gui/test_doubles.h"
#include "tests/gui/test_files.h"
#include "xelmor/dialogs/dlg_merge_bitmap.h"
#include "xelmor/ui/recorded_image.h"
#include "xelmor/view/xelmor_view.h"

using namespace xelmor;

namespace {

// Looks a control up by the object name "id" plus the number, so Child<QLineEdit>(d, 1185) finds
// "id1185"; findChild returns null when there is no such control.
template <class W> W* Child(QDialog& d, int id) {
    return d.findChild<W*>(QStringLiteral("id%1").arg(id));
}

QString Text(QDialog& d, int id) {
    return Child<QLineEdit>(d, id)->text();
}

void Click(QDialog& d, int id) {
    Child<QPushButton>(d, id)->click();
}

// A 2000 x 1500 bitmap of one colour.
QString WriteRecorded(const QTemporaryDir& dir) {
    QImage image(2000, 1500, QImage::Format_RGB32);
    image.fill(QColor(40, 80, 120));
    const QString path = dir.filePath(QStringLiteral("laue.bmp"));
    // The .bmp suffix picks the format, and the 4:3 pixel size makes the dialog's real height
    // three quarters of the width.
    image.save(path);
    return path;
}

// Reads the stored default import width as text; "missing" comes back when nothing was stored,
// which is how the data rows say the width was not kept.
QString Stored(const MemorySettingsStore& store) {
    return QString::fromStdString(
        store.ReadString(kSettingsSection, setting::kDefaultImportBitmapWidth, "missing"));
}

// A stack of `count` frames of 60 x 40 16-bit counts; frame k is a ramp along x that starts at
// 100 * k, with one bright pixel at (k, 0), so each frame shows differently.
std::vector<Frame> RampStack(int count) {
    std::vector<Frame> frames;
    for (int k = 0; k < count; ++k) {
        Frame f = Frame::Zero(60, 40, PixelType::U16);
        auto& p = std::get<std::vector<std::uint16_t>>(f.pixels);
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x)
                p[static_cast<std::size_t>(y) * 60 + x] = static_cast<std::uint16_t>(100 * k + x);
        // Index k is pixel (k, 0). 5000 is above every ramp value (at most 100 * k + 59 while k is
        // under 50), so it is the frame's brightest pixel.
        p[static_cast<std::size_t>(k)] = 5000;
        frames.push_back(std::move(f));
    }
    return frames;
}

QString WriteStack(const QTemporaryDir& dir, int count) {
    const QString path = dir.filePath(QStringLiteral("scan.h5"));
    Hdf5Dataset set;
    set.compression = Hdf5Compression::BitshuffleLz4;
    set.nexusDefault = true;
    // WriteHdf5Frames returns an empty string on success and a reason otherwise; the reason is
    // only logged, and the path is returned either way.
    const std::string why = WriteHdf5Frames(path.toStdString(), RampStack(count), set);
    if (!why.empty())
        qWarning("%s", why.c_str());
    return path;
}

// The frame shown is frame `k` of RampStack: its bright pixel.
bool ShowsFrame(const QImage& image, int k) {
    // Stretched to 8 bits, the bright pixel is the maximum and becomes 255, while a pixel beside
    // it on row 0 stays below. For k = 0 the bright pixel is (0, 0) itself, so (1, 0) is checked
    // instead.
    return qGray(image.pixel(k, 0)) == 255 && qGray(image.pixel(k == 0 ? 1 : 0, 0)) < 255;
}

} // namespace

class ImageImportTest : public QObject {
    Q_OBJECT
private slots:
    // Only 100 is expected to become the stored default; 0.5 is taken for this image alone, and
    // 0.05 is refused with the range message.
    void firstImport_data() {
        QTest::addColumn<QString>("width");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("stored");
        QTest::newRow("100 mm becomes the default") << "100" << true << "100";
        QTest::newRow("0.5 mm accepted, not stored") << "0.5" << true << "missing";
        QTest::newRow("0.05 mm refused") << "0.05" << false << "missing";
    }
    void firstImport() {
        QFETCH(QString, width);
        QFETCH(bool, accepted);
        QFETCH(QString, stored);
        QTemporaryDir dir;
        const QString path = WriteRecorded(dir);
        test::StartedApp s;
        s.files.paths = {path};
        s.dialogs.fill = [&](QDialog& d) {
            QCOMPARE(d.windowTitle(), QStringLiteral("Import a Recorded Laue Pattern Image"));
            // Before an image is chosen, the width box shows 142 and is disabled, and the Remove
            // button (1166) is disabled too.
            QCOMPARE(Text(d, 1185), QStringLiteral("142"));
            QVERIFY(!Child<QLineEdit>(d, 1185)->isEnabled());
            QVERIFY(!Child<QPushButton>(d, 1166)->isEnabled());
            // Browsing (1184) gets the file from the test's file dialog double; the title of its
            // last request is checked.
            Click(d, 1184);
            QCOMPARE(s.files.requests.back().title, QStringLiteral("Import an image file"));
            QCOMPARE(Text(d, 1103), QStringLiteral("laue.bmp"));
            QCOMPARE(Text(d, 1186), QStringLiteral("2000"));
            QCOMPARE(Text(d, 1130), QStringLiteral("1500"));
            // The real height follows the width and the pixel aspect: 142 * 1500 / 2000 = 106.5,
            // and after typing 100 it becomes 75.
            QCOMPARE(Text(d, 1129), QStringLiteral("106.5"));
            QVERIFY(Child<QLineEdit>(d, 1185)->isEnabled());
            // Once an image is loaded, browsing stays disabled until Remove clears it.
            QVERIFY(!Child<QPushButton>(d, 1184)->isEnabled());
            Child<QLineEdit>(d, 1185)->setText(QStringLiteral("100"));
            QCOMPARE(Text(d, 1129), QStringLiteral("75"));
            Child<QLineEdit>(d, 1185)->setText(width);
            // Button 1 is OK. For a refused width the range message has been recorded and the
            // dialog is still open, so the test rejects it itself.
            Click(d, 1);
            if (!accepted) {
                QCOMPARE(s.messages.Texts(),
                         QStringList{QStringLiteral("Enter a number between 0.1 and 10000.")});
                d.reject();
            }
        };
        // The fill callback above answers the dialog while the import command shows it.
        s.frame->OnCommand(ID_IMPORT_IMAGE);
        QCOMPARE(Stored(s.store), stored);
        QCOMPARE(s.doc->m_pBackImage != nullptr, accepted);
        if (!accepted)
            return;
        // The document holds sizes at ten times the millimetres: width 100 gives m_BackWidth 1000
        // and m_BackHeight 0.75 * 1000 = 750, the aspect of 2000 x 1500.
        const double w = width.toDouble();
        QCOMPARE(s.doc->m_strBackFile, QStringLiteral("laue.bmp"));
        QCOMPARE(s.doc->m_BackPixelWidth, 2000);
        QCOMPARE(s.doc->m_BackPixelHeight, 1500);
        QCOMPARE(s.doc->m_BackWidth, w * 10);
        QCOMPARE(s.doc->m_BackHeight, 0.75 * w * 10);
    }

    // The file name, the pixel size and the real height are shown in coloured read-only
    // boxes (the values stand at the left; the right end shows the background).
    void shownValuesAreColouredEdits() {
        // Built directly from default values, without the import command.
        CDlgMergeBitmap d(RecordedImageValues{}, nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        for (int id : {1103, 1186, 1130, 1129}) {
            QLineEdit* box = Child<QLineEdit>(d, id);
            QVERIFY(box->isReadOnly());
            // Six pixels in from the right edge and halfway down, past the text at the left and
            // clear of the frame, the grab must show the read-only background colour.
            const QPoint right(box->width() - 6, box->height() / 2);
            QCOMPARE(box->grab().toImage().pixelColor(right), QColor(180, 255, 255));
        }
    }

    void viewDrawsTheImageAtItsRealSize() {
        QTemporaryDir dir;
        const QString path = WriteRecorded(dir);
        test::StartedApp s;
        s.files.paths = {path};
        s.dialogs.fill = [&](QDialog& d) {
            Click(d, 1184);
            Child<QLineEdit>(d, 1185)->setText(QStringLiteral("100"));
            Click(d, 1);
        };
        s.frame->OnCommand(ID_IMPORT_IMAGE);
        s.Params().m_bCrossline = 0;
        CXelmorView& view = *s.frame->View();
        view.resize(900, 700);
        const QImage shown = view.viewport()->grab().toImage();
        const DeviceMapping map = view.Mapping();
        // The film rect of a 1000 x 750 image, the values the document holds for 100 mm on this
        // bitmap; the mapping turns its corner into viewport pixels, and the samples lie 3 pixels
        // inside and outside it.
        const LogicalRect r = BackImageRect(view.Frame(), 1000, 750);
        // Inside the image near its top-left corner, and just outside it on the white film.
        QCOMPARE(shown.pixelColor(map.X(r.left) + 3, map.Y(r.top) + 3), QColor(40, 80, 120));
        QCOMPARE(shown.pixelColor(map.X(r.left) - 3, map.Y(r.top) + 3), QColor(Qt::white));
    }

    void removeWithOkDeletesCancelKeeps_data() {
        QTest::addColumn<int>("button");
        QTest::newRow("OK") << 1;
        QTest::newRow("Cancel") << 2;
    }
    void removeWithOkDeletesCancelKeeps() {
        QFETCH(int, button);
        test::StartedApp s;
        // The document is filled as if an image had been imported: the stored 800 and 400 appear
        // in the dialog as 80 and 40, the same tenfold scale.
        s.doc->m_pBackImage = std::make_unique<QImage>(20, 10, QImage::Format_RGB32);
        s.doc->m_strBackFile = QStringLiteral("old.tif");
        s.doc->m_BackPixelWidth = 20, s.doc->m_BackPixelHeight = 10;
        s.doc->m_BackWidth = 800, s.doc->m_BackHeight = 400;
        s.dialogs.fill = [&](QDialog& d) {
            QCOMPARE(Text(d, 1103), QStringLiteral("old.tif"));
            QCOMPARE(Text(d, 1185), QStringLiteral("80"));
            QCOMPARE(Text(d, 1129), QStringLiteral("40"));
            QVERIFY(!Child<QPushButton>(d, 1184)->isEnabled());
            // Remove clears the name and enables browsing at once, but the document changes only
            // when the dialog ends: OK (1) drops the image and the name, Cancel (2) keeps both.
            Click(d, 1166);
            QCOMPARE(Text(d, 1103), QString());
            QVERIFY(Child<QPushButton>(d, 1184)->isEnabled());
            Click(d, button);
        };
        s.frame->OnCommand(ID_IMPORT_IMAGE);
        QCOMPARE(s.doc->m_pBackImage != nullptr, button == 2);
        QCOMPARE(s.doc->m_strBackFile.isEmpty(), button == 1);
    }

    void rescalingDoesNotReadTheFileAgain() {
        QTemporaryDir dir;
        const QString path = WriteRecorded(dir);
        test::StartedApp s;
        s.files.paths = {path};
        s.dialogs.fill = [&](QDialog& d) {
            Click(d, 1184);
            Click(d, 1);
        };
        s.frame->OnCommand(ID_IMPORT_IMAGE);
        // The pointer is kept to prove that the second run reuses the same image object.
        const QImage* image = s.doc->m_pBackImage.get();
        QVERIFY(image);
        // With the file deleted, a second read would fail, so an unchanged image shows it was
        // rescaled in memory.
        QVERIFY(QFile::remove(path));
        s.dialogs.fill = [&](QDialog& d) {
            Child<QLineEdit>(d, 1185)->setText(QStringLiteral("50"));
            Click(d, 1);
        };
        s.frame->OnCommand(ID_IMPORT_IMAGE);
        QCOMPARE(s.doc->m_pBackImage.get(), image);
        // 50 mm on 2000 x 1500 gives 500 and 50 * 0.75 * 10 = 375.
        QCOMPARE(s.doc->m_BackWidth, 500.0);
        QCOMPARE(s.doc->m_BackHeight, 375.0);
        QCOMPARE(s.files.requests.size(), std::size_t{1});
    }

    void undecodableFileIsReported() {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("broken.bmp"));
        // The BMP signature followed by text, so the file starts like a bitmap but cannot be
        // decoded.
        test::WriteFile(path, "BM this is no bitmap");
        test::StartedApp s;
        s.files.paths = {path};
        s.dialogs.fill = [&](QDialog& d) {
            Click(d, 1184);
            // A failed load leaves the name empty and browsing enabled; the Stop message and the
            // absent image are checked after the command returns.
            QCOMPARE(Text(d, 1103), QString());
            QVERIFY(Child<QPushButton>(d, 1184)->isEnabled());
            Click(d, 1);
        };
        s.frame->OnCommand(ID_IMPORT_IMAGE);
        QCOMPARE(s.messages.Texts(),
                 QStringList{QStringLiteral("Cannot create the image or import the file ") + path +
                             QStringLiteral("!")});
        QCOMPARE(s.messages.messages[0].icon, MsgIcon::Stop);
        QVERIFY(!s.doc->m_pBackImage);
    }

    // A CCD frame: 4096 x 4096 pixels of 16-bit grey, shown from its darkest to its brightest
    // pixel.
    void sixteenBitCcdFrameIsStretched() {
        QTemporaryDir dir;
        const int n = 4096;
        QImage frame(n, n, QImage::Format_Grayscale16);
        for (int y = 0; y < n; ++y) {
            auto* row = reinterpret_cast<quint16*>(frame.scanLine(y));
            for (int x = 0; x < n; ++x)
                row[x] = static_cast<quint16>(1000 + x / 2); // 1000 .. 3047
        }
        const QString path = dir.filePath(QStringLiteral("ccd.tif"));
        QImageWriter writer(path, "tiff");
        QVERIFY2(writer.write(frame), qPrintable(writer.errorString()));
        QImageReader probe(path);
        // Reading the format back confirms that the TIFF writer kept 16 bits, so the load really
        // takes the 16-bit path.
        QCOMPARE(probe.imageFormat(), QImage::Format_Grayscale16);

        const std::optional<RecordedImage> read = LoadRecordedImage(path);
        QVERIFY(read);
        QCOMPARE(read->pixelWidth, n);
        QCOMPARE(read->pixelHeight, n);
        // 1000 maps to 0 and 3047 to 255. The middle column holds 2024, which gives (2024 - 1000)
        // * 255 / 2047 = 127 with integer division.
        QCOMPARE(read->image.format(), QImage::Format_Grayscale8);
        QCOMPARE(qGray(read->image.pixel(0, 7)), 0);
        QCOMPARE(qGray(read->image.pixel(n - 1, 7)), 255);
        QCOMPARE(qGray(read->image.pixel(n / 2, 7)), (1024 * 255) / 2047);
    }

    // A stack: Import asks which frame (0 to count - 1), the dialog shows it with its frame box,
    // and the document keeps the file and the frame; the frame box changes the frame later.
    void stackFrameIsAskedForAndRemembered() {
        QTemporaryDir dir;
        const QString path = WriteStack(dir, 3);
        test::StartedApp s;
        s.files.paths = {path};
        s.dialogs.fill = [&](QDialog& d) {
            // The same callback answers both dialogs, told apart by title: first the frame
            // question, then the import dialog.
            if (d.windowTitle() == QStringLiteral("Choose a Frame")) {
                QCOMPARE(d.findChild<QLabel*>()->text(),
                         QStringLiteral("scan.h5 holds 3 frames, numbered from 0 to 2."));
                auto* frame = d.findChild<QSpinBox*>(QStringLiteral("idStackFrame"));
                QCOMPARE(frame->minimum(), 0);
                QCOMPARE(frame->maximum(), 2);
                QCOMPARE(frame->value(), 0);
                // Frame 2 is chosen; ShowsFrame later finds it by its bright pixel at (2, 0).
                frame->setValue(2);
                d.accept();
                return;
            }
            auto* frame = d.findChild<QSpinBox*>(QStringLiteral("idBackFrame"));
            // The frame box stays hidden until a stack is loaded.
            QVERIFY(frame->isHidden());
            Click(d, 1184);
            QCOMPARE(s.files.requests.back().filter,
                     QStringLiteral("*.tif; *.tiff; *.bmp; *.jpg; *.jpeg;|"
                                    "*.tif;*.tiff;*.bmp;*.jpg;*.jpeg;|Detector images|"
                                    "*.tif;*.tiff;*.mccd;*.edf;*.h5;*.hdf5;*.nxs;*.hdf|"));
            QCOMPARE(Text(d, 1103), QStringLiteral("scan.h5"));
            QCOMPARE(Text(d, 1186), QStringLiteral("60"));
            QCOMPARE(Text(d, 1130), QStringLiteral("40"));
            QVERIFY(!frame->isHidden());
            QCOMPARE(frame->value(), 2);
            QCOMPARE(frame->maximum(), 2);
            // 60 mm over 60 x 40 pixels gives 600 and 400 in the document's tenfold units.
            Child<QLineEdit>(d, 1185)->setText(QStringLiteral("60"));
            Click(d, 1);
        };
        s.frame->OnCommand(ID_IMPORT_IMAGE);
        QCOMPARE(s.messages.Texts(), QStringList());
        QVERIFY(s.doc->m_pBackImage);
        QVERIFY(ShowsFrame(*s.doc->m_pBackImage, 2));
        QCOMPARE(s.doc->m_strBackFile, QStringLiteral("scan.h5"));
        QCOMPARE(s.doc->m_strBackPath, path);
        QCOMPARE(s.doc->m_nBackFrame, 2);
        QCOMPARE(s.doc->m_nBackFrames, 3);
        QCOMPARE(s.doc->m_BackWidth, 600.0);
        QCOMPARE(s.doc->m_BackHeight, 400.0);

        // Another frame, chosen in the dialog's frame box: Cancel keeps the shown one, OK takes
        // the new one at the same real size.
        for (const int button : {2, 1}) {
            // Cancel runs first and must leave frame 2; OK then takes frame 1, and the width stays
            // 600.
            s.dialogs.fill = [&](QDialog& d) {
                auto* frame = d.findChild<QSpinBox*>(QStringLiteral("idBackFrame"));
                QVERIFY(!frame->isHidden());
                QCOMPARE(frame->value(), 2);
                frame->setValue(1);
                QCOMPARE(Text(d, 1103), QStringLiteral("scan.h5"));
                Click(d, button);
            };
            s.frame->OnCommand(ID_IMPORT_IMAGE);
            QCOMPARE(s.doc->m_nBackFrame, button == 1 ? 1 : 2);
            QVERIFY(ShowsFrame(*s.doc->m_pBackImage, button == 1 ? 1 : 2));
            QCOMPARE(s.doc->m_BackWidth, 600.0);
        }
        // Changing the frame asked the file dialog double for nothing more.
        QCOMPARE(s.files.requests.size(), std::size_t{1});
    }

    // Cancelling the frame question imports nothing; a file the detector reader cannot read
    // gives the reader's message, which names the file and what is wrong.
    void stackQuestionCancelledAndBadDetectorFile() {
        QTemporaryDir dir;
        const QString stack = WriteStack(dir, 2);
        const QString bad = dir.filePath(QStringLiteral("bad.edf"));
        // An EDF header with Dim_1 and a data type but no Dim_2, so the detector reader rejects it
        // and its message names what is missing.
        test::WriteFile(bad, "{\nDim_1 = 4 ;\nDataType = UnsignedShort ;\n}\n");
        test::StartedApp s;
        // The first browse is answered with the stack, the second with bad.edf.
        s.files.paths = {stack, bad};
        s.dialogs.fill = [&](QDialog& d) {
            if (d.windowTitle() == QStringLiteral("Choose a Frame")) {
                // Rejecting the frame question leaves the import dialog empty, with browsing
                // enabled and no message.
                d.reject();
                return;
            }
            Click(d, 1184);
            QCOMPARE(Text(d, 1103), QString());
            QVERIFY(Child<QPushButton>(d, 1184)->isEnabled());
            QCOMPARE(s.messages.Texts(), QStringList());
            Click(d, 1184);
            QCOMPARE(Text(d, 1103), QString());
            // Cancel closes the dialog; the reader's message is checked once the command returns.
            Click(d, 2);
        };
        s.frame->OnCommand(ID_IMPORT_IMAGE);
        QCOMPARE(s.messages.Texts(), QStringList{QStringLiteral("Cannot read the image ") + bad +
                                                 QStringLiteral(": its EDF header lacks Dim_2.")});
        QCOMPARE(s.messages.messages[0].icon, MsgIcon::Stop);
        QVERIFY(!s.doc->m_pBackImage);
    }

    // Detector frames of 32-bit counts or reals are shown as a 16-bit frame of the same values
    // is; a real pixel that is no number shows black.
    void wideAndRealFramesAreStretchedAsSixteenBit() {
        const int w = 300, h = 2;
        QImage gray16(w, h, QImage::Format_Grayscale16);
        Frame u32 = Frame::Zero(w, h, PixelType::U32), f32 = Frame::Zero(w, h, PixelType::F32);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                // v runs from 1000 to 1000 + 7 * 299 + 1 = 3094, which fits 16 bits, so all three
                // pixel types hold the same values.
                const int v = 1000 + 7 * x + y;
                reinterpret_cast<quint16*>(gray16.scanLine(y))[x] = static_cast<quint16>(v);
                std::get<std::vector<std::uint32_t>>(
                    u32.pixels)[static_cast<std::size_t>(y * w + x)] =
                    static_cast<std::uint32_t>(v);
                std::get<std::vector<float>>(f32.pixels)[static_cast<std::size_t>(y * w + x)] =
                    static_cast<float>(v);
            }
        // The 16-bit stretch is the reference that both wider frames must match pixel for pixel.
        const QImage want = StretchGray16(gray16);
        QCOMPARE(StretchFrame(u32.View()), want);
        QCOMPARE(StretchFrame(f32.View()), want);
        // Index 5 is pixel (5, 0).
        std::get<std::vector<float>>(f32.pixels)[5] = std::numeric_limits<float>::quiet_NaN();
        const QImage withGap = StretchFrame(f32.View());
        QCOMPARE(qGray(withGap.pixel(5, 0)), 0);
        QCOMPARE(qGray(withGap.pixel(w - 1, 1)), 255);
        // The NaN shows black, the largest value at (299, 1) still maps to 255, and an ordinary
        // pixel is unchanged, so the NaN leaves the stretch as it was.
        QCOMPARE(withGap.pixel(100, 1), want.pixel(100, 1));
    }

    void displayCopyIsMadeOncePerSize() {
        QImage source(400, 300, QImage::Format_RGB32);
        source.fill(Qt::gray);
        RecordedImageCache cache;
        // For returns a scaled copy held by the cache; asking again for the same size returns that
        // copy, seen by its cacheKey.
        const QImage* first = cache.For(source, QSize(200, 150));
        QCOMPARE(first->size(), QSize(200, 150));
        const qint64 key = first->cacheKey();
        QCOMPARE(cache.For(source, QSize(200, 150))->cacheKey(), key);
        QCOMPARE(cache.For(source, QSize(100, 75))->size(), QSize(100, 75));
        // At the source's own size no copy is made, and the source's own address comes back.
        QCOMPARE(cache.For(source, QSize(400, 300)), &source);
    }
};

QTEST_MAIN(ImageImportTest)
#include "image_import_test.moc"
