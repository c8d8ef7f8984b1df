/*
 * Builds a modal dialog with a one-line name field and a multi-line format text, and joins the two
 * back into one string for the caller. EditFormatData lays out the widgets; EditFormat sets the
 * title and moves text in through SetData and out through GetData.
 */
#include "editformat.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "dialogs.h"
#include "formwidgets.h"

EditFormatData::EditFormatData(QWidget* parent, const char* name) : QDialog(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(true);
    resize(400, 280);

    form_label(this, "Label_1", "Name", 20, 40, 50, 10);
    LineEdit_1 = new QLineEdit(this);
    LineEdit_1->setObjectName(QStringLiteral("LineEdit_1"));
    LineEdit_1->setGeometry(80, 30, 130, 30);
    // The field holds at most 16 characters, both when set from code and when typed.
    LineEdit_1->setMaxLength(16);

    form_label(this, "Label_2", "Format", 20, 80, 100, 10);
    MultiLineEdit_1 = new QPlainTextEdit(this);
    MultiLineEdit_1->setObjectName(QStringLiteral("MultiLineEdit_1"));
    MultiLineEdit_1->setGeometry(20, 100, 350, 90);
    MultiLineEdit_1->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);

    QPushButton* ok = form_button(this, "PushButton_1", "&OK", 20, 210, 100, 30);
    // OK and Cancel act when the button is pressed, not when it is released.
    connect(ok, &QPushButton::pressed, this, &QDialog::accept);
    QPushButton* cancel = form_button(this, "PushButton_2", "&Cancel", 270, 220, 100, 30);
    connect(cancel, &QPushButton::pressed, this, &QDialog::reject);
}

EditFormatData::~EditFormatData() = default;

EditFormat::EditFormat(QWidget* parent, const char* name) : EditFormatData(parent, name)
{
    setWindowTitle(QStringLiteral("Edit Format Window"));
}

EditFormat::~EditFormat() = default;

void EditFormat::SetData(const char* name, const char* text)
{
    LineEdit_1->setText(to_qstring(name));
    MultiLineEdit_1->setPlainText(to_qstring(text));
}

gstring EditFormat::GetData() const
{
    // Example: the name "f1" with the text "%s %d" gives "f1 %s %d"; an empty name gives a leading
    // blank.
    gstring text = from_qstring(LineEdit_1->text());
    text += " ";
    text += from_qstring(MultiLineEdit_1->toPlainText());
    return text;
}
