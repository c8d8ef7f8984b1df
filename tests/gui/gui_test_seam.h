// The scripted seam of the core tests, also recording the window calls that
// the main window and the panel make, and creating real pickers.
#ifndef VELDRIX_GUI_TEST_SEAM_H
#define VELDRIX_GUI_TEST_SEAM_H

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
    void show_mst_editor(MstDialog*&, TMaster*, QWidget*) override { record("mst_editor", gstring(), gstring()); }
    void show_elm_editor(ElmDialog*&, TElement*, QWidget*) override { record("elm_editor", gstring(), gstring()); }
    void show_pmg_editor(PMGDialog*&, TPMGdata*, QWidget*) override { record("pmg_editor", gstring(), gstring()); }
    void refresh_mst_editor(MstDialog*) override { record("refresh_mst", gstring(), gstring()); }
    void refresh_elm_editor(ElmDialog*) override { record("refresh_elm", gstring(), gstring()); }
    void refresh_pmg_editor(PMGDialog*) override { record("refresh_pmg", gstring(), gstring()); }
    void show_dbase_dialog(DBaseDialog*&, TDataBase*, QWidget*) override { record("dbase", gstring(), gstring()); }
    void show_format_dialog(FormatDialog*&, TFormatState*, QWidget*) override { record("format", gstring(), gstring()); }
};

#endif
