// The script editor: a script file as plain text, written back on Save or
// Run; the path it keeps tells the output window whether to run it.
#ifndef VELDRIX_GUI_OUTPUT_SCRIPTEDIT_H
#define VELDRIX_GUI_OUTPUT_SCRIPTEDIT_H

#include <QDialog>
#include <QString>

class QLabel;
class QPlainTextEdit;

class ScriptEditData : public QDialog
{
    Q_OBJECT

public:
    ScriptEditData(QWidget* parent = nullptr, const char* name = nullptr);
    ~ScriptEditData() override;

protected:
    QLabel* Label_3;
    QPlainTextEdit* MultiLineEdit_1;

protected Q_SLOTS:
    virtual void RunScript() = 0;
    virtual void SaveScript() = 0;
};

class ScriptEdit : public ScriptEditData
{
    Q_OBJECT

public:
    // The path while a script has no file yet.
    static const char* const NEW_FILE;

    ScriptEdit(QWidget* parent = nullptr, const char* name = nullptr);
    ~ScriptEdit() override;

    // Loads the file (null or empty: a new, unnamed script). A file that
    // exists but cannot be read raises a TError; the editor is then empty.
    void ReadScript(const char* file_name);
    // What WriteScript did.
    enum Written { WRITTEN, NOT_NAMED, NOT_REPLACED };
    // Writes the text to the path, asking for a name first for a new
    // script: NOT_NAMED when that question was cancelled, NOT_REPLACED when
    // the name is of an existing file that the user would not replace. A
    // file of the open database, or one that cannot be written, raises a
    // TError.
    Written WriteScript();
    QString GetFileName() const { return path; }

public Q_SLOTS:
    // Escape and the title bar's close: a changed script is dropped only
    // when the user agrees.
    void reject() override;

protected Q_SLOTS:
    void RunScript() override;
    void SaveScript() override;

private:
    QString path;
    // The text as loaded, to tell a changed script.
    QString loaded;

    // Runs WriteScript for Save or Run; true when the script was written
    // and the editor may close. Otherwise (no name given, an existing file
    // kept, an error shown) the editor stays open with the text.
    bool Write();
};

#endif
