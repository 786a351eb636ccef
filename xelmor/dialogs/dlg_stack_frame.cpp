/*
 * Asks which frame of a detector file's stack to show. A spin box offers frames 0 to count - 1 and
 * starts at the given frame, and Frame() reads the choice back after the dialog closes.
 */
#include "xelmor/dialogs/dlg_stack_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

#include "xelmor/ui/dialog_buttons.h"

namespace xelmor {

CDlgStackFrame::CDlgStackFrame(const QString& fileName, qint64 count, qint64 frame, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Choose a Frame"));
    // A spin box counts in int: a stack of more frames offers the first 2^31 of them.
    const int last = static_cast<int>(std::min<qint64>(count - 1, std::numeric_limits<int>::max()));
    // The text gives the full count, even where the spin box range is capped.
    auto* text = new QLabel(QStringLiteral("%1 holds %2 frames, numbered from 0 to %3.")
                                .arg(fileName)
                                .arg(count)
                                .arg(count - 1),
                            this);
    m_pFrame = new QSpinBox(this);
    m_pFrame->setObjectName(QStringLiteral("idStackFrame"));
    m_pFrame->setRange(0, last);
    // An out-of-range frame is clamped first: frame 9 of 5 is offered as 4, and -1 as 0.
    m_pFrame->setValue(static_cast<int>(std::clamp<qint64>(frame, 0, last)));
    auto* label = new QLabel(QStringLiteral("Show &frame:"), this);
    label->setBuddy(m_pFrame);
    auto* row = new QHBoxLayout;
    row->addWidget(label);
    row->addWidget(m_pFrame, 1);
    const auto [ok, cancel] = MakeOkCancel(this);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto* top = new QVBoxLayout(this);
    top->addWidget(text);
    top->addLayout(row);
    top->addLayout(buttons);
    // The number is selected so that typing replaces it at once.
    m_pFrame->setFocus();
    m_pFrame->selectAll();
}

qint64 CDlgStackFrame::Frame() const {
    return m_pFrame->value();
}

} // namespace xelmor
