// "Line Edit Window": one line of text typed in a modal dialog (the field
// list of Export Data).
#ifndef VELDRIX_GUI_OUTPUT_LINEEDITDIALOG_H
#define VELDRIX_GUI_OUTPUT_LINEEDITDIALOG_H

#include <QDialog>

#include "gstring.h"

class QLineEdit;

class LineEditDialog : public QDialog
{
    Q_OBJECT

public:
    explicit LineEditDialog(QWidget* parent = nullptr);
    ~LineEditDialog() override;

    void SetData(const char* text);
    gstring GetData() const;

private:
    QLineEdit* LineEdit_1;
};

#endif
