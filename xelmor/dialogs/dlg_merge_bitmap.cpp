/*
 * Imports one recorded Laue image and sets its real size. It shows the file name and pixel
 * dimensions read-only, takes a real width in mm, and derives the real height from the image's
 * aspect ratio. Plain images go through LoadRecordedImage. Files that UsesDetectorReader accepts
 * go through DetectorFrameCount and ReadDetectorImage; a stack of frames asks for a frame first
 * and then shows a spin box to change it. m_Values holds the name, path, pixel sizes, frame index
 * and count, and real width; m_pImage holds the image read and m_Aspect its height over width.
 * TakeRead is where a successful read updates all of these and the controls together. Import and
 * Remove switch the dialog between holding a file and holding none. On OK the width is
 * range-checked and, when a file is held, stored as the default for the next first import.
 */
#include "xelmor/dialogs/dlg_merge_bitmap.h"

#include <QApplication>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "structfile/number_format.h"
#include "xelmor/core/prompts.h"
#include "xelmor/dialogs/dlg_stack_frame.h"
#include "xelmor/files/settings_values.h"
#include "xelmor/ui/dialog_buttons.h"
#include "xelmor/ui/input_controls.h"
#include "xelmor/ui/recorded_image.h"
#include "xelmor/ui/seams.h"

namespace xelmor {

namespace {

// The accepted real width, mm.
constexpr double kRealWidthMin = 0.1, kRealWidthMax = 10000.0;
// Decimal places used when a number is written into an edit.
constexpr int kDecimals = 8;

// A read-only coloured box that shows a value.
QLineEdit* ShownValue(const char* id, QWidget* parent) {
    auto* edit = new CEdit_Color(parent);
    edit->setObjectName(QLatin1String(id));
    return edit;
}

QString Num(double v) {
    return QString::fromStdString(FormatNumber(v, kDecimals));
}

} // namespace

CDlgMergeBitmap::CDlgMergeBitmap(const RecordedImageValues& values, SettingsStore* settings,
                                 QWidget* parent)
    : QDialog(parent), m_Values(values), m_pSettings(settings) {
    setWindowTitle(QStringLiteral("Import a Recorded Laue Pattern Image"));
    m_pFile = ShownValue("id1103", this);
    m_pPixelWidth = ShownValue("id1186", this);
    m_pPixelHeight = ShownValue("id1130", this);
    m_pRealHeight = ShownValue("id1129", this);
    m_pRealWidth = new QLineEdit(this);
    m_pRealWidth->setObjectName(QStringLiteral("id1185"));
    m_pImport = new QPushButton(QStringLiteral("Import..."), this);
    m_pImport->setObjectName(QStringLiteral("id1184"));
    m_pImport->setAutoDefault(false);
    m_pRemove = new QPushButton(QStringLiteral("Remove"), this);
    m_pRemove->setObjectName(QStringLiteral("id1166"));
    m_pRemove->setAutoDefault(false);

    auto* grid = new QGridLayout;
    // Label with buddy in column 0, edit in column 1, and the unit in column 2 unless it is empty.
    const auto row = [&](int r, const QString& text, QLineEdit* edit, const QString& unit) {
        auto* label = new QLabel(text, this);
        label->setBuddy(edit);
        grid->addWidget(label, r, 0);
        grid->addWidget(edit, r, 1);
        if (!unit.isEmpty())
            grid->addWidget(new QLabel(unit, this), r, 2);
    };
    row(0, QStringLiteral("File:"), m_pFile, QString());
    row(1, QStringLiteral("Pixel Width:"), m_pPixelWidth, QStringLiteral("pixels"));
    row(2, QStringLiteral("Pixel Height:"), m_pPixelHeight, QStringLiteral("pixels"));
    row(3, QStringLiteral("Real Width:"), m_pRealWidth, QStringLiteral("mm"));
    row(4, QStringLiteral("Real Height:"), m_pRealHeight, QStringLiteral("mm"));
    // Import and Remove sit in column 3, beside the file and pixel width rows.
    grid->addWidget(m_pImport, 0, 3);
    grid->addWidget(m_pRemove, 1, 3);
    // The frame of a detector file's stack; shown for a stack only.
    m_pFrame = new QSpinBox(this);
    m_pFrame->setObjectName(QStringLiteral("idBackFrame"));
    m_pFrameLabel = new QLabel(QStringLiteral("Frame:"), this);
    m_pFrameLabel->setBuddy(m_pFrame);
    m_pFrameCount = new QLabel(this);
    grid->addWidget(m_pFrameLabel, 5, 0);
    grid->addWidget(m_pFrame, 5, 1);
    grid->addWidget(m_pFrameCount, 5, 2);

    auto* formats = new QLabel(
        QStringLiteral("Supports bitmap, jpeg formats, and also some tiff (8-bit) formats."), this);
    auto* detectors = new QLabel(
        QStringLiteral("Detector images too: TIFF of 32-bit or real values, MarCCD, EDF, and "
                       "HDF5/NeXus frames and stacks."),
        this);
    auto* realSize = new QLabel(
        QStringLiteral("The Real Size is required so as to plot the image in correct size."), this);
    const auto [ok, cancel] = MakeOkCancel(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addLayout(grid);
    top->addWidget(formats);
    top->addWidget(detectors);
    top->addWidget(realSize);
    top->addLayout(buttons);

    connect(m_pImport, &QPushButton::clicked, this, &CDlgMergeBitmap::OnImport);
    connect(m_pRemove, &QPushButton::clicked, this, &CDlgMergeBitmap::OnRemove);
    // The height follows the width on every keystroke.
    connect(m_pRealWidth, &QLineEdit::textChanged, this, &CDlgMergeBitmap::ShowRealHeight);
    // Changing the frame rereads the image. ShowFrameRow blocks this signal while it sets the box
    // itself.
    connect(m_pFrame, &QSpinBox::valueChanged, this, &CDlgMergeBitmap::OnFrameChanged);

    m_pFile->setText(m_Values.fileName);
    m_pPixelWidth->setText(QString::number(m_Values.pixelWidth));
    m_pPixelHeight->setText(QString::number(m_Values.pixelHeight));
    // For example, 2048 by 1024 pixels gives an aspect of 0.5. With no file or a zero pixel width,
    // m_Aspect keeps the value it had.
    if (!m_Values.fileName.isEmpty() && m_Values.pixelWidth > 0)
        m_Aspect = static_cast<double>(m_Values.pixelHeight) / m_Values.pixelWidth;
    if (!m_Values.fileName.isEmpty()) {
        m_pRealWidth->setText(Num(m_Values.realWidth));
        m_pImport->setEnabled(false);
    } else {
        // With no file the width shows the stored default, or the built-in text when there is no
        // store. The width edit stays disabled until an import.
        const std::string fallback = m_pSettings ? ReadDefaultImportBitmapWidth(*m_pSettings)
                                                 : std::string(kDefaultImportBitmapWidthText);
        m_pRealWidth->setText(QString::fromStdString(fallback));
        m_pRemove->setEnabled(false);
        m_pRealWidth->setEnabled(false);
    }
    // A frame count passed in without a file is dropped, so the frame row starts hidden.
    if (m_Values.fileName.isEmpty())
        m_Values.frameCount = 0;
    ShowFrameRow();
    ShowRealHeight();
}

void CDlgMergeBitmap::ShowFrameRow() {
    // One frame, or no file, hides the row and leaves the spin box's range and value as they were.
    const bool stack = m_Values.frameCount > 1 && !m_Values.fileName.isEmpty();
    m_pFrameLabel->setVisible(stack);
    m_pFrame->setVisible(stack);
    m_pFrameCount->setVisible(stack);
    if (!stack)
        return;
    // Without the blocker, setRange and setValue would reach OnFrameChanged and read a frame
    // again.
    const QSignalBlocker quiet(m_pFrame);
    // frameCount is qint64, so the top is clamped to int. For example, 10 frames give the range
    // 0..9.
    m_pFrame->setRange(0, static_cast<int>(std::min<qint64>(m_Values.frameCount - 1,
                                                            std::numeric_limits<int>::max())));
    m_pFrame->setValue(static_cast<int>(m_Values.frameIndex));
    m_pFrameCount->setText(QStringLiteral("of %1 (from 0)").arg(m_Values.frameCount));
}

// Every successful read ends here. It moves the image in, records name, path, pixel sizes and
// frame, recomputes the aspect, and switches the controls to holding a file.
void CDlgMergeBitmap::TakeRead(QImage image, int pixelWidth, int pixelHeight, const QString& path,
                               qint64 index, qint64 count) {
    m_pImage = std::make_unique<QImage>(std::move(image));
    m_Values.fileName = QFileInfo(path).fileName();
    m_Values.pixelWidth = pixelWidth;
    m_Values.pixelHeight = pixelHeight;
    m_Values.path = path;
    m_Values.frameIndex = index;
    m_Values.frameCount = count;
    // For example, 1000 by 750 pixels gives 0.75, so a real width of 100 shows a height of 75.
    m_Aspect = static_cast<double>(pixelHeight) / pixelWidth;
    m_pFile->setText(m_Values.fileName);
    m_pPixelWidth->setText(QString::number(m_Values.pixelWidth));
    m_pPixelHeight->setText(QString::number(m_Values.pixelHeight));
    m_pRemove->setEnabled(true);
    m_pImport->setEnabled(false);
    m_pRealWidth->setEnabled(true);
    ShowFrameRow();
    ShowRealHeight();
}

// The path, the image and the button states are left as they were; only the name, the frame count
// and the frame row are cleared.
void CDlgMergeBitmap::ImportFailed(const Message& message) {
    m_Values.fileName.clear();
    m_Values.frameCount = 0;
    m_pFile->clear();
    ShowFrameRow();
    ShowMessage(this, message);
}

void CDlgMergeBitmap::ImportDetectorFile(const QString& path) {
    Message failure;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // A count of 0 means the file could not be read, and failure then holds the message.
    const qint64 count = DetectorFrameCount(path, failure);
    QApplication::restoreOverrideCursor();
    if (count == 0) {
        ImportFailed(failure);
        return;
    }
    qint64 index = 0;
    if (count > 1) {
        // The frame shown last of this file is offered again.
        CDlgStackFrame ask(QFileInfo(path).fileName(), count,
                           path == m_Values.path ? m_Values.frameIndex : 0, this);
        // Cancelling the frame choice leaves the dialog exactly as it was.
        if (RunModal(ask) != QDialog::Accepted)
            return; // nothing changes
        index = ask.Frame();
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The chosen frame is read on its own after counting, so the wait cursor is shown twice.
    DetectorImageRead read = ReadDetectorImage(path, index);
    QApplication::restoreOverrideCursor();
    if (!read.image) {
        ImportFailed(read.failure);
        return;
    }
    TakeRead(std::move(read.image->image), read.image->pixelWidth, read.image->pixelHeight, path,
             index, count);
}

void CDlgMergeBitmap::OnFrameChanged(int frame) {
    // Nothing to do without a detector path, or when the box already shows the loaded frame.
    if (m_Values.path.isEmpty() || frame == m_Values.frameIndex)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    DetectorImageRead read = ReadDetectorImage(m_Values.path, frame);
    QApplication::restoreOverrideCursor();
    if (!read.image) {
        // The frame shown stays; the box goes back to it.
        ShowFrameRow();
        ShowMessage(this, read.failure);
        return;
    }
    TakeRead(std::move(read.image->image), read.image->pixelWidth, read.image->pixelHeight,
             m_Values.path, frame, m_Values.frameCount);
}

void CDlgMergeBitmap::ShowRealHeight() {
    // For example, a typed width of 100 with an aspect of 0.75 shows 75. The height is never
    // typed; it is only derived.
    m_pRealHeight->setText(Num(ParseDouble(m_pRealWidth->text().toStdString()) * m_Aspect));
}

void CDlgMergeBitmap::OnImport() {
    const QString path = Files().Open(
        this, QStringLiteral("Import an image file"),
        QStringLiteral("*.tif; *.tiff; *.bmp; *.jpg; *.jpeg;|*.tif;*.tiff;*.bmp;*.jpg;*.jpeg;|"
                       "Detector images|*.tif;*.tiff;*.mccd;*.edf;*.h5;*.hdf5;*.nxs;*.hdf|"),
        QStringLiteral("bmp"), QString());
    if (path.isEmpty())
        return;
    if (UsesDetectorReader(path)) {
        ImportDetectorFile(path);
        return;
    }
    // The old image is dropped before a plain read, so a failed read here leaves no image.
    m_pImage.reset();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    std::optional<RecordedImage> read = LoadRecordedImage(path);
    QApplication::restoreOverrideCursor();
    if (!read) {
        m_Values.fileName.clear();
        m_pFile->clear();
        ShowMessage(this, RecordedImageFailure(path));
        return;
    }
    // Index 0 and count 0 mark a plain image, and ShowFrameRow then hides the frame row.
    TakeRead(std::move(read->image), read->pixelWidth, read->pixelHeight, path, 0, 0);
}

void CDlgMergeBitmap::OnRemove() {
    m_pImage.reset();
    m_Values.fileName.clear();
    // Clearing the path makes OnFrameChanged ignore the hidden spin box from now on.
    m_Values.path.clear();
    m_Values.frameCount = 0;
    ShowFrameRow();
    m_pFile->clear();
    m_pRemove->setEnabled(false);
    m_pImport->setEnabled(true);
    m_pRealWidth->setEnabled(false);
}

void CDlgMergeBitmap::accept() {
    // The width edit is disabled without a file, so OK must not fail on it.
    if (m_Values.fileName.isEmpty())
        m_pRealWidth->setText(QStringLiteral("1")); // passes the range check
    const double width = ParseDouble(m_pRealWidth->text().toStdString());
    // A negated in-range test also rejects a NaN from ParseDouble.
    if (!(width >= kRealWidthMin && width <= kRealWidthMax)) {
        ShowMessage(this,
                    MakeMessage(NumberRangePrompt(kRealWidthMin, kRealWidthMax), MsgIcon::None));
        m_pRealWidth->setFocus();
        m_pRealWidth->selectAll();
        return;
    }
    // Only a width that is taken becomes the default of the next first import.
    if (!m_Values.fileName.isEmpty() && m_pSettings)
        StoreDefaultImportBitmapWidth(*m_pSettings, width);
    // Without a file the stored real width is the 1 set above.
    m_Values.realWidth = width;
    QDialog::accept();
}

} // namespace xelmor
