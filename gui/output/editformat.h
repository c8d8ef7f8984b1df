// The format editor: one user format as a name and a format text, handed
// back as the one text the FORMAT command takes.
#ifndef VELDRIX_GUI_OUTPUT_EDITFORMAT_H
#define VELDRIX_GUI_OUTPUT_EDITFORMAT_H

#include <QDialog>

#include "gstring.h"

class QLineEdit;
class QPlainTextEdit;

class EditFormatData : public QDialog
{
    Q_OBJECT

public:
    EditFormatData(QWidget* parent = nullptr, const char* name = nullptr);
    ~EditFormatData() override;

protected:
    QLineEdit* LineEdit_1;
    QPlainTextEdit* MultiLineEdit_1;
};

class EditFormat : public EditFormatData
{
    Q_OBJECT

public:
    EditFormat(QWidget* parent = nullptr, const char* name = nullptr);
    ~EditFormat() override;

    // The name is cut to the 16 characters the field takes.
    void SetData(const char* name, const char* text);
    // The name, one blank, the format text; nothing trimmed.
    gstring GetData() const;
};

#endif
