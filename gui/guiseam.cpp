/*
 * Connects the data core's window seam to the Qt dialogs. Each question, box, chooser, picker and
 * file dialog checks the stopped flag before and after its modal step and throws RunEnding when
 * the run is ending; otherwise it forwards to the dialog helpers. The editor, refresh, database
 * manager and output window calls forward without any check. The unit dialog is made once, without
 * a parent, and reused.
 */
#include "guiseam.h"

#include "dbasedialog.h"
#include "dialogs.h"
#include "elmdialog.h"
#include "mstdialog.h"
#include "pmgdialog.h"
#include "recordeditor.h"
#include "output/formatdialog.h"
#include "selectdialog.h"
#include "selectpmgdialog.h"
#include "unitdialog.h"

GuiSeam::GuiSeam() = default;

GuiSeam::~GuiSeam() = default;

void GuiSeam::stop_if_ending() const
{
    // stopped is set only through StopBoxes; the throw unwinds the command that was waiting for an
    // answer.
    if (stopped)
        throw RunEnding();
}

// Each modal call checks before it shows anything and again after it
// returns: an escape inside its nested event loop ends that loop too.

bool GuiSeam::ask_yes_no(const gstring& caption, const gstring& text)
{
    stop_if_ending();
    const bool yes = show_yes_no_box(dialog_parent(), caption, text);
    // The second check discards an answer given after the run began to end while the box was open.
    stop_if_ending();
    return yes;
}

bool GuiSeam::ask_yes_no_default_no(const gstring& caption, const gstring& text)
{
    stop_if_ending();
    const bool yes = show_yes_no_box(dialog_parent(), caption, text, DefaultAnswer::No);
    stop_if_ending();
    return yes;
}

void GuiSeam::details_box(const gstring& caption, const gstring& text, const gstring& details)
{
    stop_if_ending();
    show_details_box(dialog_parent(), caption, text, details);
    stop_if_ending();
}

void GuiSeam::message_box(const gstring& caption, const gstring& text, int kind)
{
    stop_if_ending();
    show_message_box(dialog_parent(), caption, text, kind);
    stop_if_ending();
}

int GuiSeam::select_one(SelectDialog*& dialog, const TCStringArray& names, const char* prompt,
                        int current)
{
    // The owners make their picker first (make_select_dialog); without one
    // nothing is shown.
    stop_if_ending();
    const int chosen = run_select_one(dialog, names, prompt, current);
    stop_if_ending();
    return chosen;
}

// The dialog comes by value, so it cannot be made here; the owner must have made it.
TCIntArray GuiSeam::select_many(SelectDialog* dialog, const TCStringArray& names,
                                const char* prompt)
{
    stop_if_ending();
    const TCIntArray chosen = run_select_many(dialog, names, prompt);
    stop_if_ending();
    return chosen;
}

bool GuiSeam::open_file_dialog(QWidget* parent, gstring& name, const char* prompt)
{
    stop_if_ending();
    const bool chosen = run_file_dialog(parent, name, prompt, false);
    stop_if_ending();
    return chosen;
}

bool GuiSeam::save_file_dialog(QWidget* parent, gstring& name, const char* prompt)
{
    stop_if_ending();
    const bool chosen = run_file_dialog(parent, name, prompt, true);
    stop_if_ending();
    return chosen;
}

// No window is shown, so there is no stop check.
bool GuiSeam::file_exists(const char* path)
{
    return file_path_exists(path);
}

bool GuiSeam::run_unit_dialog(UnitDialog*& dialog, bool& joules, bool& kilo)
{
    // One dialog for the run, without parent.
    if (!dialog)
        dialog = new UnitDialog(nullptr, nullptr);
    // The dialog is reused, so it is loaded with the caller's values on each run.
    dialog->SetData(joules, kilo);
    stop_if_ending();
    const int result = dialog->exec();
    stop_if_ending();
    // On cancel joules and kilo keep the caller's values.
    if (result != QDialog::Accepted)
        return false;
    char j = 0, k = 0;
    dialog->GetData(j, k);
    // GetData gives char flags; any non-zero value means true.
    joules = j != 0;
    kilo = k != 0;
    return true;
}

void GuiSeam::make_select_dialog(SelectDialog*& dialog, QWidget* parent)
{
    // A dialog that already exists keeps its first parent.
    if (!dialog)
        dialog = new SelectDialog(parent);
}

// ---- record editors ------------------------------------------------------

void GuiSeam::show_mst_editor(MstDialog*& editor, TMaster* file, QWidget* parent,
                              bool show_record)
{
    // The editor calls go straight through, with no stop check.
    show_master_editor(editor, file, parent, show_record);
}

void GuiSeam::show_elm_editor(ElmDialog*& editor, TElement* file, QWidget* parent,
                              bool show_record)
{
    show_element_editor(editor, file, parent, show_record);
}

void GuiSeam::show_pmg_editor(PMGDialog*& editor, TPMGdata* file, QWidget* parent,
                              bool show_record)
{
    show_pmg_editor_window(editor, file, parent, show_record);
}

bool GuiSeam::ask_save_mst_editor(MstDialog* editor, QWidget* except)
{
    return ask_save_editor(editor, except);
}

bool GuiSeam::ask_save_elm_editor(ElmDialog* editor, QWidget* except)
{
    return ask_save_editor(editor, except);
}

bool GuiSeam::ask_save_pmg_editor(PMGDialog* editor, QWidget* except)
{
    return ask_save_editor(editor, except);
}

void GuiSeam::refresh_mst_editor(MstDialog* editor)
{
    refresh_record_editor(editor);
}

void GuiSeam::refresh_elm_editor(ElmDialog* editor)
{
    refresh_record_editor(editor);
}

void GuiSeam::refresh_pmg_editor(PMGDialog* editor)
{
    refresh_record_editor(editor);
}

int GuiSeam::select_pmg(SelectPMGDialog*& picker, TPMGdata* file, QWidget* parent,
                        const char* prompt, int current)
{
    stop_if_ending();
    // run_select_pmg makes the picker on the first call through picker's reference.
    const int chosen = run_select_pmg(picker, file, parent, prompt, current);
    stop_if_ending();
    return chosen;
}

TCIntArray GuiSeam::select_pmg_many(SelectPMGDialog*& picker, TPMGdata* file, QWidget* parent,
                                    const char* prompt)
{
    stop_if_ending();
    const TCIntArray chosen = run_select_pmg_many(picker, file, parent, prompt);
    stop_if_ending();
    return chosen;
}

void GuiSeam::show_dbase_dialog(DBaseDialog*& dialog, TDataBase* base, QWidget* parent)
{
    show_database_manager(dialog, base, parent);
}

void GuiSeam::show_format_dialog(FormatDialog*& dialog, TFormatState* state, QWidget* parent)
{
    show_output_window(dialog, state, parent);
}
