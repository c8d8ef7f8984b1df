// Typing into and reading the value fields of a record editor.
#ifndef VELDRIX_TESTS_GUI_EDITOR_FIELDS_H
#define VELDRIX_TESTS_GUI_EDITOR_FIELDS_H

#include <QString>
#include <QtTest>

#include "editwindow.h"
#include "fieldedit.h"
#include "recordeditor.h"

// Types text into the value field of a data id (the field must be shown).
inline void type_value(RecordEditor* e, int id, const char* text)
{
    RecLineEdit* field = e->Window()->ValueEdit(id);
    QVERIFY2(field, qPrintable(QString::number(id)));
    field->setText(QString::fromLatin1(text));
}

inline QString value_text(RecordEditor* e, int id)
{
    RecLineEdit* field = e->Window()->ValueEdit(id);
    return field ? field->text() : QStringLiteral("(hidden)");
}

#endif
