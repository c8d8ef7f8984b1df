// The real windows behind the data core's seam.
#ifndef VELDRIX_GUI_GUISEAM_H
#define VELDRIX_GUI_GUISEAM_H

#include "window_seam.h"

// Thrown out of a box or question once the run is ending: the command that
// was waiting in it stops instead of going on with an answer nobody gave.
struct RunEnding
{
};

class GuiSeam : public TWindowSeam
{
public:
    GuiSeam();
    ~GuiSeam() override;

    // After an exception escaped a command the run ends: from then on no
    // box, question or chooser is shown; each throws RunEnding, also the
    // one that was open when the exception escaped. Cleared when the run
    // has ended.
    void StopBoxes(bool stop) { stopped = stop; }
    bool BoxesStopped() const { return stopped; }

    // ---- dialog helpers ----
    bool ask_yes_no(const gstring& caption, const gstring& text) override;
    bool ask_yes_no_default_no(const gstring& caption, const gstring& text) override;
    void message_box(const gstring& caption, const gstring& text, int kind) override;
    void details_box(const gstring& caption, const gstring& text, const gstring& details) override;
    int select_one(SelectDialog*& dialog, const TCStringArray& names, const char* prompt,
                   int current) override;
    TCIntArray select_many(SelectDialog* dialog, const TCStringArray& names,
                           const char* prompt) override;
    bool open_file_dialog(QWidget* parent, gstring& name, const char* prompt) override;
    bool save_file_dialog(QWidget* parent, gstring& name, const char* prompt) override;
    bool file_exists(const char* path) override;

    // ---- units dialog ----
    bool run_unit_dialog(UnitDialog*& dialog, bool& joules, bool& kilo) override;

    // ---- record editors and pickers ----
    void make_select_dialog(SelectDialog*& dialog, QWidget* parent) override;
    void show_mst_editor(MstDialog*& editor, TMaster* file, QWidget* parent,
                         bool show_record) override;
    void show_elm_editor(ElmDialog*& editor, TElement* file, QWidget* parent,
                         bool show_record) override;
    void show_pmg_editor(PMGDialog*& editor, TPMGdata* file, QWidget* parent,
                         bool show_record) override;
    bool ask_save_mst_editor(MstDialog* editor, QWidget* except) override;
    bool ask_save_elm_editor(ElmDialog* editor, QWidget* except) override;
    bool ask_save_pmg_editor(PMGDialog* editor, QWidget* except) override;
    void refresh_mst_editor(MstDialog* editor) override;
    void refresh_elm_editor(ElmDialog* editor) override;
    void refresh_pmg_editor(PMGDialog* editor) override;
    int select_pmg(SelectPMGDialog*& picker, TPMGdata* file, QWidget* parent, const char* prompt,
                   int current) override;
    TCIntArray select_pmg_many(SelectPMGDialog*& picker, TPMGdata* file, QWidget* parent,
                               const char* prompt) override;

    // ---- database manager ----
    void show_dbase_dialog(DBaseDialog*& dialog, TDataBase* base, QWidget* parent) override;

    // ---- output window ----
    void show_format_dialog(FormatDialog*& dialog, TFormatState* state, QWidget* parent) override;

private:
    bool stopped = false;

    // Throws RunEnding when the boxes are stopped.
    void stop_if_ending() const;
};

#endif
