#include "guiseam.h"

#include "dbasedialog.h"
#include "dialogs.h"
#include "selectdialog.h"
#include "unitdialog.h"

GuiSeam::GuiSeam() = default;

GuiSeam::~GuiSeam() = default;

bool GuiSeam::ask_yes_no(const gstring& caption, const gstring& text)
{
    return show_yes_no_box(dialog_parent(), caption, text);
}

bool GuiSeam::ask_yes_no_default_no(const gstring& caption, const gstring& text)
{
    return show_yes_no_box(dialog_parent(), caption, text, DefaultAnswer::No);
}

void GuiSeam::message_box(const gstring& caption, const gstring& text, int kind)
{
    show_message_box(dialog_parent(), caption, text, kind);
}

int GuiSeam::select_one(SelectDialog*& dialog, const TCStringArray& names, const char* prompt,
                        int current)
{
    // The owners make their picker first (make_select_dialog); without one
    // nothing is shown.
    return run_select_one(dialog, names, prompt, current);
}

TCIntArray GuiSeam::select_many(SelectDialog* dialog, const TCStringArray& names,
                                const char* prompt)
{
    return run_select_many(dialog, names, prompt);
}

bool GuiSeam::open_file_dialog(QWidget* parent, gstring& name, const char* prompt)
{
    return run_file_dialog(parent, name, prompt, false);
}

bool GuiSeam::save_file_dialog(QWidget* parent, gstring& name, const char* prompt)
{
    return run_file_dialog(parent, name, prompt, true);
}

bool GuiSeam::file_exists(const char* path)
{
    return file_path_exists(path);
}

bool GuiSeam::run_unit_dialog(UnitDialog*& dialog, bool& joules, bool& kilo)
{
    // One dialog for the run, without parent.
    if (!dialog)
        dialog = new UnitDialog(nullptr, nullptr);
    dialog->SetData(joules, kilo);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    char j = 0, k = 0;
    dialog->GetData(j, k);
    joules = j != 0;
    kilo = k != 0;
    return true;
}

void GuiSeam::make_select_dialog(SelectDialog*& dialog, QWidget* parent)
{
    if (!dialog)
        dialog = new SelectDialog(parent);
}

// ---- windows of later versions -----------------------------------------

void window_not_available(QWidget* parent, const char* context, const char* window)
{
    gstring text = window;
    text += " is not available in this version.";
    ::message_box(parent, gstring(context), text, 0);
}

void GuiSeam::show_mst_editor(MstDialog*&, TMaster*, QWidget* parent)
{
    window_not_available(parent, "EDIT MASTER", "The master species editor");
}

void GuiSeam::show_elm_editor(ElmDialog*&, TElement*, QWidget* parent)
{
    window_not_available(parent, "EDIT ELEMENT", "The element editor");
}

void GuiSeam::show_pmg_editor(PMGDialog*&, TPMGdata*, QWidget* parent)
{
    window_not_available(parent, "EDIT NON MASTER",
                         "The product species, mineral and gas editor");
}

void GuiSeam::show_dbase_dialog(DBaseDialog*& dialog, TDataBase* base, QWidget* parent)
{
    show_database_manager(dialog, base, parent);
}

void GuiSeam::show_format_dialog(FormatDialog*&, TFormatState*, QWidget* parent)
{
    window_not_available(parent, "OUTPUT", "The formatted-output window");
}
