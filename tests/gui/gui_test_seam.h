// The scripted seam of the core tests, also recording the window calls that
// the main window and the panel make, and creating real pickers.
#ifndef VELDRIX_GUI_TEST_SEAM_H
#define VELDRIX_GUI_TEST_SEAM_H

#include <deque>
#include <string>
#include <vector>

#include "dialogs.h"
#include "scripted_seam.h"
#include "selectdialog.h"

class GuiTestSeam : public ScriptedSeam
{
public:
    void make_select_dialog(SelectDialog*& dialog, QWidget* parent) override
    {
        record("make_select", gstring(), gstring());
        if (!dialog)
            dialog = new SelectDialog(parent);
    }
    void show_mst_editor(MstDialog*&, TMaster*, QWidget*, bool) override { record("mst_editor", gstring(), gstring()); }
    void show_elm_editor(ElmDialog*&, TElement*, QWidget*, bool) override { record("elm_editor", gstring(), gstring()); }
    void show_pmg_editor(PMGDialog*&, TPMGdata*, QWidget*, bool) override { record("pmg_editor", gstring(), gstring()); }
    void refresh_mst_editor(MstDialog*) override { record("refresh_mst", gstring(), gstring()); }
    void refresh_elm_editor(ElmDialog*) override { record("refresh_elm", gstring(), gstring()); }
    void refresh_pmg_editor(PMGDialog*) override { record("refresh_pmg", gstring(), gstring()); }
    void show_dbase_dialog(DBaseDialog*&, TDataBase*, QWidget*) override { record("dbase", gstring(), gstring()); }
    void show_format_dialog(FormatDialog*&, TFormatState*, QWidget*) override { record("format", gstring(), gstring()); }
};

// Also answers file dialogs from a queue and records the parent of every
// question, box and file dialog, for tests of whole windows.
class AnsweringSeam : public GuiTestSeam
{
public:
    std::deque<std::string> files; // file dialogs; cancelled when empty
    std::vector<QWidget*> parents; // the parent of every question, box and file dialog

    bool ask_yes_no(const gstring& caption, const gstring& text) override
    {
        parents.push_back(dialog_parent());
        return GuiTestSeam::ask_yes_no(caption, text);
    }
    bool ask_yes_no_default_no(const gstring& caption, const gstring& text) override
    {
        parents.push_back(dialog_parent());
        return GuiTestSeam::ask_yes_no_default_no(caption, text);
    }
    void message_box(const gstring& caption, const gstring& text, int kind) override
    {
        parents.push_back(dialog_parent());
        GuiTestSeam::message_box(caption, text, kind);
    }
    bool open_file_dialog(QWidget* parent, gstring& name, const char* prompt) override
    {
        return pick("open", parent, name, prompt);
    }
    bool save_file_dialog(QWidget* parent, gstring& name, const char* prompt) override
    {
        return pick("save", parent, name, prompt);
    }

    void clear()
    {
        calls.clear();
        answers.clear();
        files.clear();
        parents.clear();
    }

private:
    bool pick(const char* kind, QWidget* parent, gstring& name, const char* prompt)
    {
        record(kind, gstring(prompt), gstring());
        parents.push_back(parent);
        if (files.empty()) {
            name = "";
            return false;
        }
        name = files.front().c_str();
        files.pop_front();
        return true;
    }
};

#endif
