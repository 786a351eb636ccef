// "Choose a Frame": which frame of a detector file's stack the recorded image shows.
#pragma once

#include <QDialog>
#include <QString>

class QSpinBox;

namespace xelmor {

class CDlgStackFrame : public QDialog {
    Q_OBJECT
public:
    // `fileName` holds `count` frames (at least 2); `frame` is offered first.
    CDlgStackFrame(const QString& fileName, qint64 count, qint64 frame, QWidget* parent = nullptr);

    // The chosen frame, from 0.
    qint64 Frame() const;

private:
    QSpinBox* m_pFrame;
};

} // namespace xelmor
