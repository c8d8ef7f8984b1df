/*
 * Builds a modal dialog with one text field, which SetData fills and GetData returns as a gstring;
 * OK or Return accepts it and Cancel rejects it.
 */
#include "lineeditdialog.h"

#include <QLineEdit>
#include <QPushButton>

#include "dialogs.h"
#include "formwidgets.h"

LineEditDialog::LineEditDialog(QWidget* parent) : QDialog(parent)
{
    setModal(true);
    setWindowTitle(QStringLiteral("Line Edit Window"));
    resize(420, 150);
    form_label(this, "Label_1", "List of Field Names", 20, 15, 200, 20);
    LineEdit_1 = new QLineEdit(this);
    LineEdit_1->setObjectName(QStringLiteral("LineEdit_1"));
    LineEdit_1->setGeometry(20, 45, 380, 30);
    // Text longer than 300 characters is cut to 300, whether it is typed or set by SetData.
    LineEdit_1->setMaxLength(300);
    QPushButton* ok = form_button(this, "PushButton_1", "&OK", 20, 100, 100, 30);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    QPushButton* cancel = form_button(this, "PushButton_2", "&Cancel", 300, 100, 100, 30);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Return in the field accepts the list.
    connect(LineEdit_1, &QLineEdit::returnPressed, this, &QDialog::accept);
}

LineEditDialog::~LineEditDialog() = default;

void LineEditDialog::SetData(const char* text)
{
    LineEdit_1->setText(to_qstring(text));
    // Focus goes to the field so typing and Return reach it at once.
    LineEdit_1->setFocus();
}

gstring LineEditDialog::GetData() const
{
    return from_qstring(LineEdit_1->text());
}
