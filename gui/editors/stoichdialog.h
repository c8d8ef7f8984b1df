// The dialog in which the user edits one term of a reaction: a master
// species name (picked from the master file or typed) and its coefficient.
// The term goes in and out as a line of the stoichiometry list
// (stoich_line in editdata.h).
#ifndef VELDRIX_GUI_STOICHDIALOG_H
#define VELDRIX_GUI_STOICHDIALOG_H

#include <QDialog>
#include <QLineEdit>
#include <QString>

class SelectDialog;

// The coefficient field: only the characters of a number, editing keys and
// Ctrl combinations.
class FLineEdit : public QLineEdit
{
public:
    using QLineEdit::QLineEdit;
    ~FLineEdit() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

class StoichDialog : public QDialog
{
    Q_OBJECT

public:
    // Modal, 380 x 160, captioned "VELDRIX: Reaction Stoichiometry",
    // showing term (a list line, or empty for a new term).
    StoichDialog(const char* term, QWidget* parent, const char* object_name);
    ~StoichDialog() override;

    // Loads a list line into the two fields; an empty term gives an empty
    // name and the coefficient "+1".
    void SetData(const char* term);
    // The term as a list line. Raises TError when the name is no master
    // species of the open database (context the name, "No Master Species
    // name") or the coefficient text is no number; the result then stays
    // as it was. The text lives until the next call.
    const char* GetData();
    // The field's text read as a number (0 when it is none).
    double ReadReal(QLineEdit* field);

    QLineEdit* NameField() const { return name_field; }
    FLineEdit* CoefficientField() const { return coefficient_field; }

public Q_SLOTS:
    // OK: accepted only when the coefficient reads as a number; otherwise a
    // box says so and the dialog stays open. (An unknown name is reported
    // by GetData, after the dialog closed.)
    void accept() override;

protected Q_SLOTS:
    // Picks the name from the master species of the open database.
    void MstList();

private:
    SelectDialog* picker;
    QByteArray result;
    QLineEdit* name_field;
    FLineEdit* coefficient_field;
};

#endif
