/*
 * Gives the default, headless behaviour of every seam method and holds the pointer that selects
 * which seam is in force. Each default answers without asking anyone: questions get "no", pickers
 * get -1 or an empty list, and file dialogs return false with an empty name. Unsaved-editor
 * questions return true, and calls that would open or refresh a window do nothing. Only
 * file_exists does real work, testing the path with stat. The free functions at the end look up
 * window_seam() on every call, so a seam installed later takes effect at once.
 */
#include "window_seam.h"

#include <sys/stat.h>

TWindowSeam::~TWindowSeam() = default;

bool TWindowSeam::ask_yes_no(const gstring&, const gstring&)
{
    return false;
}

bool TWindowSeam::ask_yes_no_default_no(const gstring&, const gstring&)
{
    return false;
}

void TWindowSeam::message_box(const gstring&, const gstring&, int) {}

void TWindowSeam::details_box(const gstring&, const gstring&, const gstring&) {}

int TWindowSeam::select_one(SelectDialog*&, const TCStringArray&, const char*, int)
{
    return -1;
}

bool TWindowSeam::file_exists(const char* path)
{
    struct stat st;
    // A null path gives false without calling stat. Any path that stat can describe, a directory
    // included, counts as existing.
    return path && ::stat(path, &st) == 0;
}

TCIntArray TWindowSeam::select_many(SelectDialog*, const TCStringArray&, const char*)
{
    return TCIntArray();
}

bool TWindowSeam::open_file_dialog(QWidget*, gstring& name, const char*)
{
    name = "";
    return false;
}

bool TWindowSeam::save_file_dialog(QWidget*, gstring& name, const char*)
{
    name = "";
    return false;
}

bool TWindowSeam::run_unit_dialog(UnitDialog*&, bool&, bool&)
{
    return false;
}

// ---- record editors and pickers ----------------------------------------------

// Headless: no picker or editor is made, every pick is cancelled.
void TWindowSeam::make_select_dialog(SelectDialog*&, QWidget*) {}
void TWindowSeam::show_mst_editor(MstDialog*&, TMaster*, QWidget*, bool) {}
void TWindowSeam::show_elm_editor(ElmDialog*&, TElement*, QWidget*, bool) {}
void TWindowSeam::show_pmg_editor(PMGDialog*&, TPMGdata*, QWidget*, bool) {}
// True tells the caller that no save the user asked for failed, so with no editor the core simply
// goes on.
bool TWindowSeam::ask_save_mst_editor(MstDialog*, QWidget*)
{
    return true;
}

bool TWindowSeam::ask_save_elm_editor(ElmDialog*, QWidget*)
{
    return true;
}

bool TWindowSeam::ask_save_pmg_editor(PMGDialog*, QWidget*)
{
    return true;
}

void TWindowSeam::refresh_mst_editor(MstDialog*) {}
void TWindowSeam::refresh_elm_editor(ElmDialog*) {}
void TWindowSeam::refresh_pmg_editor(PMGDialog*) {}

int TWindowSeam::select_pmg(SelectPMGDialog*&, TPMGdata*, QWidget*, const char*, int)
{
    return -1;
}

TCIntArray TWindowSeam::select_pmg_many(SelectPMGDialog*&, TPMGdata*, QWidget*, const char*)
{
    return TCIntArray();
}

// ---- database manager ----------------------------------------------------------

void TWindowSeam::show_dbase_dialog(DBaseDialog*&, TDataBase*, QWidget*) {}

// ---- output window -------------------------------------------------------------

// Headless: no window opens.
void TWindowSeam::show_format_dialog(FormatDialog*&, TFormatState*, QWidget*) {}

namespace {
TWindowSeam headless_seam;
TWindowSeam* current_seam = nullptr;
} // namespace

// Falling back to headless_seam when current_seam is null lets callers use the result without a
// null test.
TWindowSeam& window_seam()
{
    return current_seam ? *current_seam : headless_seam;
}

// The caller keeps ownership of the seam it installs and gets back the previous one, for example
// to restore it after a test.
TWindowSeam* set_window_seam(TWindowSeam* seam)
{
    TWindowSeam* old = current_seam;
    current_seam = seam;
    return old;
}

bool ask_yes_no(const gstring& caption, const gstring& text)
{
    return window_seam().ask_yes_no(caption, text);
}

bool ask_yes_no_default_no(const gstring& caption, const gstring& text)
{
    return window_seam().ask_yes_no_default_no(caption, text);
}

void message_box(const gstring& caption, const gstring& text, int kind)
{
    window_seam().message_box(caption, text, kind);
}

int select_one(SelectDialog*& dialog, const TCStringArray& names, const char* prompt, int current)
{
    return window_seam().select_one(dialog, names, prompt, current);
}

bool file_exists(const char* path)
{
    return window_seam().file_exists(path);
}
