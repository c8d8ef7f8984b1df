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
    void show_mst_editor(MstDialog*& editor, TMaster*, QWidget*) override
    {
        record("show_mst", gstring(), gstring(), editor ? 1 : 0);
        editor = reinterpret_cast<MstDialog*>(&dummy);
    }
    void show_elm_editor(ElmDialog*& editor, TElement*, QWidget*) override
    {
        record("show_elm", gstring(), gstring(), editor ? 1 : 0);
        editor = reinterpret_cast<ElmDialog*>(&dummy);
    }
    void show_pmg_editor(PMGDialog*& editor, TPMGdata*, QWidget*) override
    {
        record("show_pmg", gstring(), gstring(), editor ? 1 : 0);
        editor = reinterpret_cast<PMGDialog*>(&dummy);
    }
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
};

#endif
