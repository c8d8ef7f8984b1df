// The scripted seam plus the record editors, pickers and the database
// manager: the editors "exist" once shown (a dummy non-null pointer that the
// core never dereferences), and every call is recorded.
#ifndef VELDRIX_TEST_FILES_SEAM_H
#define VELDRIX_TEST_FILES_SEAM_H

#include "scripted_seam.h"

class FilesSeam : public ScriptedSeam
{
public:
    std::deque<int> pmg_picks; // select_pmg; -1 when empty

    void make_select_dialog(SelectDialog*& dialog, QWidget*) override
    {
        record("make_picker", gstring(), gstring());
        dialog = reinterpret_cast<SelectDialog*>(&dummy);
    }
    // The text is "record" when the editor is to show the edit record.
    void show_mst_editor(MstDialog*& editor, TMaster*, QWidget*, bool show_record) override
    {
        record("show_mst", gstring(), shown(show_record), editor ? 1 : 0);
        editor = reinterpret_cast<MstDialog*>(&dummy);
    }
    void show_elm_editor(ElmDialog*& editor, TElement*, QWidget*, bool show_record) override
    {
        record("show_elm", gstring(), shown(show_record), editor ? 1 : 0);
        editor = reinterpret_cast<ElmDialog*>(&dummy);
    }
    void show_pmg_editor(PMGDialog*& editor, TPMGdata*, QWidget*, bool show_record) override
    {
        record("show_pmg", gstring(), shown(show_record), editor ? 1 : 0);
        editor = reinterpret_cast<PMGDialog*>(&dummy);
    }
    // An open editor's ask-to-save step: recorded, answered with saves.
    bool saves = true;
    bool ask_save_mst_editor(MstDialog*, QWidget*) override { return ask_save("ask_save_mst"); }
    bool ask_save_elm_editor(ElmDialog*, QWidget*) override { return ask_save("ask_save_elm"); }
    bool ask_save_pmg_editor(PMGDialog*, QWidget*) override { return ask_save("ask_save_pmg"); }
    void refresh_mst_editor(MstDialog*) override { record("refresh_mst", gstring(), gstring()); }
    void refresh_elm_editor(ElmDialog*) override { record("refresh_elm", gstring(), gstring()); }
    void refresh_pmg_editor(PMGDialog*) override { record("refresh_pmg", gstring(), gstring()); }
    int select_pmg(SelectPMGDialog*& picker, TPMGdata*, QWidget*, const char* prompt,
                   int current) override
    {
        record("select_pmg", gstring(prompt), gstring(), current);
        picker = reinterpret_cast<SelectPMGDialog*>(&dummy);
        return pop(pmg_picks, -1);
    }
    void show_dbase_dialog(DBaseDialog*& dialog, TDataBase*, QWidget*) override
    {
        record("show_dbase", gstring(), gstring(), dialog ? 1 : 0);
        dialog = reinterpret_cast<DBaseDialog*>(&dummy);
    }

private:
    int dummy = 0;

    static gstring shown(bool show_record) { return gstring(show_record ? "record" : ""); }
    bool ask_save(const char* kind)
    {
        record(kind, gstring(), gstring());
        return saves;
    }
};

#endif
