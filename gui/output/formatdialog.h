// The formatted-output window: shows the output settings and runs the
// commands that change them, edit the user formats, write a backup into the
// output file, export records and write, open and run scripts.
#ifndef VELDRIX_GUI_OUTPUT_FORMATDIALOG_H
#define VELDRIX_GUI_OUTPUT_FORMATDIALOG_H

#include <QMainWindow>
#include <QWidget>

#include "gstring.h"

class QCloseEvent;
class QLabel;
class EditFormat;
class FSetupDialog;
class LineEditDialog;
class ScriptEdit;
class SelectDialog;
class TFormat;
class TFormatState;

// The panel form: captions and value labels at fixed positions.
class FormatWindowData : public QWidget
{
    Q_OBJECT

public:
    FormatWindowData(QWidget* parent = nullptr, const char* name = nullptr);
    ~FormatWindowData() override;

protected:
    QLabel* Label_11; // output file name
    QLabel* Label_17; // mode for unset values
    QLabel* Label_19; // index offset
    QLabel* Label_21; // line length
    QLabel* Label_23; // stoichiometry format
    QLabel* Label_25; // comment format
    QLabel* Label_27; // reference format
    QLabel* Label_28; // name of the format on view
    QLabel* Label_29; // text of the format on view
    QLabel* Label_30; // mode for entered values
    QLabel* Label_31; // mode for calculated values
};

class FormatWindow : public FormatWindowData
{
    Q_OBJECT

public:
    FormatWindow(TFormatState* state, QWidget* parent = nullptr, const char* name = nullptr);
    ~FormatWindow() override;

    void ShowState(TFormatState* state);
    // Copies the name and text: nothing of the format is kept, so a format
    // that a later command frees cannot be reached from here.
    void ShowFormat(TFormat* format);
};

class FormatDialog : public QMainWindow
{
    Q_OBJECT

public:
    // Built hidden; the output settings create it on first use.
    FormatDialog(TFormatState* state, QWidget* parent);
    ~FormatDialog() override;

    FormatWindow* Panel() const { return panel; }

public Q_SLOTS:
    void CloseWin();
    void SetCaption();
    void CmDeleteFormat();
    void CmShowFormat();
    void CmEditFormat();
    void CmNewFormat();
    void CmSelectFile();
    void CmBackup();
    void CmSetup();
    void CmRunScript();
    void CmNewScript();
    void CmOpenScript();
    void CmHelpGeneral();
    void CmHelpKeywords();
    void CmHelpFormats();
    void CmHelpScripts();
    void CmHelpIndex();
    void CmFactors();
    void CmExportData();

protected:
    // Closing only hides the window: the output settings keep it.
    void closeEvent(QCloseEvent* event) override;

private:
    TFormatState* state;
    FormatWindow* panel;
    SelectDialog* select;
    ScriptEdit* script_editor;
    EditFormat* format_editor;
    FSetupDialog* setup;
    LineEditDialog* field_list;

    void CreateMenus();
    SelectDialog* picker();
    // Runs the format editor on name and text; on OK defines or re-reads
    // the format and shows it. A refusal is shown and the editor comes back.
    void edit_format(const char* name, const char* text);
    // The FORMAT command with the editor's text; its position. A refusal
    // leaves every format as it was.
    int define_format(const gstring& command);
    // Picks a user format; its position or -1.
    int pick_format();
    // Shows the format at position i of the lists as they are now.
    void show_format_at(int i);
    // Runs the script editor as loaded, then the script it leaves to run.
    void run_script_editor();
    // Runs a script file and shows the settings it left.
    void run_script_file(const gstring& file_name);
    void show_help(const char* page);
};

// Opens the output window of state: made on first use (dialog null) with
// parent and shown; otherwise captioned again, shown and raised.
void show_output_window(FormatDialog*& dialog, TFormatState* state, QWidget* parent);

#endif
