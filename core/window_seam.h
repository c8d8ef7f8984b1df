// The data core's only door to the windows.
//
// The core never includes a toolkit header. Whatever it needs from the
// windows (questions, message boxes, name pickers, the file test, and the
// calls that open or refresh a window) goes through the one TWindowSeam
// object installed here. The program installs the real windows; tests
// install a scripted seam that answers from a queue. With no seam
// installed, the defaults below act as a headless program would: every
// question is answered "no", every pick is cancelled, no window opens.
#ifndef VELDRIX_WINDOW_SEAM_H
#define VELDRIX_WINDOW_SEAM_H

#include "gstring.h"

// Windows that core objects keep pointers to; only the windows define them.
class SelectDialog;
class SelectPMGDialog;
class UnitDialog;
class MstDialog;
class ElmDialog;
class PMGDialog;
class DBaseDialog;
class FormatDialog;
class TDataBase;
class QWidget;

class TWindowSeam
{
public:
    virtual ~TWindowSeam();

    // ---- dialog helpers ------------------------------------------------
    virtual bool ask_yes_no(const gstring& caption, const gstring& text);
    // The same question with "no" as the default answer, for questions whose
    // "yes" destroys data: Enter alone must not overwrite.
    virtual bool ask_yes_no_default_no(const gstring& caption, const gstring& text);
    // kind: 0 information, 1 warning, 2 critical
    virtual void message_box(const gstring& caption, const gstring& text, int kind);
    // An information box whose details area, scrolled and copied at will,
    // holds what is too long for the box itself.
    virtual void details_box(const gstring& caption, const gstring& text, const gstring& details);
    // Creates the dialog on first use (dialog null), then lets the user pick
    // one name; the chosen index or -1.
    virtual int select_one(SelectDialog*& dialog, const TCStringArray& names,
                           const char* prompt, int current);
    virtual bool file_exists(const char* path);
    // Lets the user pick several names in an existing dialog; the chosen
    // indices in ascending order, empty when cancelled.
    virtual TCIntArray select_many(SelectDialog* dialog, const TCStringArray& names,
                                   const char* prompt);
    // File choosers on the current directory (an existing file to open, or
    // any name to save as): true and the chosen name, or false and an
    // empty name when cancelled.
    virtual bool open_file_dialog(QWidget* parent, gstring& name, const char* prompt);
    virtual bool save_file_dialog(QWidget* parent, gstring& name, const char* prompt);

    // ---- units dialog --------------------------------------------------
    // Creates the dialog on first use, shows the two flags, runs it
    // modally; true and the new flags when accepted.
    virtual bool run_unit_dialog(UnitDialog*& dialog, bool& joules, bool& kilo);

    // ---- record editors and pickers ------------------------------------
    // (database files: master, element, product/mineral/gas editors)
    // Makes a name picker with parent when there is none yet (dialog null).
    virtual void make_select_dialog(SelectDialog*& dialog, QWidget* parent);
    // The master and element editors: created for the file with parent and
    // shown on first use (editor null); otherwise ShowRecord(-2) when
    // show_record (a record was picked; without one the editor keeps what
    // it shows), SetCaption, show and raise.
    virtual void show_mst_editor(MstDialog*& editor, class TMaster* file, QWidget* parent,
                                 bool show_record);
    virtual void show_elm_editor(ElmDialog*& editor, class TElement* file, QWidget* parent,
                                 bool show_record);
    // The product editor: the same, but ShowRecord(-2) sets the caption.
    virtual void show_pmg_editor(PMGDialog*& editor, class TPMGdata* file, QWidget* parent,
                                 bool show_record);
    // An existing editor other than except, with unsaved changes, asks to
    // save them; false when a save the user asked for did not happen.
    virtual bool ask_save_mst_editor(MstDialog* editor, QWidget* except);
    virtual bool ask_save_elm_editor(ElmDialog* editor, QWidget* except);
    virtual bool ask_save_pmg_editor(PMGDialog* editor, QWidget* except);
    // An existing editor shows its file's edit record again (RefreshRecord).
    virtual void refresh_mst_editor(MstDialog* editor);
    virtual void refresh_elm_editor(ElmDialog* editor);
    virtual void refresh_pmg_editor(PMGDialog* editor);
    // The product picker: created for the file with parent on first use
    // (picker null); SetData(prompt, current), run modally; the chosen
    // record index, -1 when cancelled.
    virtual int select_pmg(SelectPMGDialog*& picker, class TPMGdata* file, QWidget* parent,
                           const char* prompt, int current);
    // The same picker for several records: the chosen record indexes in
    // the picker's order (products, minerals, gases), empty when cancelled.
    virtual TCIntArray select_pmg_many(SelectPMGDialog*& picker, class TPMGdata* file,
                                       QWidget* parent, const char* prompt);

    // ---- database manager ----------------------------------------------
    // Creates the manager of base on first use (dialog null) with parent,
    // otherwise refreshes its counts; then shows and raises it.
    virtual void show_dbase_dialog(DBaseDialog*& dialog, TDataBase* base, QWidget* parent);

    // ---- output window -------------------------------------------------
    // Creates the formatted-output window on first use (dialog null) and
    // shows it; an existing one gets its caption set again, is shown and
    // raised. (The elaborated class names declare the two types here.)
    virtual void show_format_dialog(FormatDialog*& dialog, class TFormatState* state,
                                    class QWidget* parent);
};

// The seam in force (never null: a headless default when none is set).
TWindowSeam& window_seam();
// Installs a seam (null restores the headless default); returns the old one.
TWindowSeam* set_window_seam(TWindowSeam* seam);

// The dialog helpers as the core calls them.
bool ask_yes_no(const gstring& caption, const gstring& text);
bool ask_yes_no_default_no(const gstring& caption, const gstring& text);
void message_box(const gstring& caption, const gstring& text, int kind);
int select_one(SelectDialog*& dialog, const TCStringArray& names,
               const char* prompt, int current);
bool file_exists(const char* path);

#endif
