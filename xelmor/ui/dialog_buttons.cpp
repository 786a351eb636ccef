/*
 * Builds the push buttons of the program's dialogs, each named "id" plus its control id so it can
 * be found by name, with only the default one taking Enter. MakeOkCancel wires OK and Cancel to
 * the dialog's accept and reject. EditWithUnitSteps lays out an edit followed by a minus and a
 * plus CUnitStepButton that share the edit, the limits and the integer flag.
 */
#include "xelmor/ui/dialog_buttons.h"

#include "xelmor/ui/input_controls.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

namespace xelmor {

QPushButton* DialogButton(QDialog* dialog, int id, const QString& text, bool isDefault) {
    auto* b = new QPushButton(text, dialog);
    // With id 1 the name is "id1", the name that MakeOkCancel's OK button carries.
    b->setObjectName(QStringLiteral("id%1").arg(id));
    if (isDefault)
        b->setDefault(true);
    else
        b->setAutoDefault(false);
    return b;
}

OkCancelButtons MakeOkCancel(QDialog* dialog) {
    OkCancelButtons b{DialogButton(dialog, 1, QStringLiteral("OK"), true),
                      DialogButton(dialog, 2, QStringLiteral("Cancel"))};
    QObject::connect(b.ok, &QPushButton::clicked, dialog, &QDialog::accept);
    QObject::connect(b.cancel, &QPushButton::clicked, dialog, &QDialog::reject);
    return b;
}

QHBoxLayout* EditWithUnitSteps(QWidget* parent, QLineEdit* edit, const QString& minusText,
                               const QString& plusText, double lo, double hi, bool integer) {
    auto* row = new QHBoxLayout;
    row->setSpacing(1);
    row->addWidget(edit);
    // Direction 0 is built first, so the minus button sits left of the plus button. The plus
    // button gets direction 1, which CUnitStepButton steps upward.
    for (int direction : {0, 1}) {
        auto* b = new CUnitStepButton(direction == 1 ? plusText : minusText, parent);
        b->SetEdit(edit);
        b->SetDirection(direction);
        b->SetLimits(lo, hi);
        b->SetInteger(integer);
        b->setAutoDefault(false);
        b->setFixedWidth(22);
        // An edit named "ang" gives buttons "angminus" and "angplus"; an unnamed edit gives just
        // "minus" and "plus".
        b->setObjectName(edit->objectName() +
                         (direction == 1 ? QStringLiteral("plus") : QStringLiteral("minus")));
        row->addWidget(b);
    }
    return row;
}

} // namespace xelmor
