// The small modal interactions every window uses: yes/no questions,
// message boxes, name pickers and file choosers, plus the conversions
// between the program's 8-bit text and the toolkit's strings.
//
// The functions that take a parent widget go through the window seam, so
// that a scripted seam answers them in tests; the real seam (GuiSeam)
// shows the boxes with that parent.
#ifndef VELDRIX_GUI_DIALOGS_H
#define VELDRIX_GUI_DIALOGS_H

#include <QString>

#include "gstring.h"
#include "window_seam.h"

class QWidget;

// Record text is Latin-1 where it meets a window.
QString to_qstring(const char* text);
QString to_qstring(const gstring& text);
gstring from_qstring(const QString& text);
// File names use the toolkit's file-name encoding.
QString file_qstring(const char* name);
gstring file_gstring(const QString& name);
// A file name as the 8-bit text of a box: decoded as a file name, then
// Latin-1 like every box text (a character beyond Latin-1 shows as '?').
gstring file_box_text(const gstring& name);

// The window that boxes raised through the seam get as their parent: the
// one given to the innermost ParentScope, else the active window.
QWidget* dialog_parent();

class ParentScope
{
public:
    explicit ParentScope(QWidget* parent);
    ~ParentScope();
    ParentScope(const ParentScope&) = delete;
    ParentScope& operator=(const ParentScope&) = delete;

private:
    QWidget* previous;
    bool previous_set;
};

// Questions and messages with an explicit parent (null allowed).
bool ask_yes_no(QWidget* parent, const gstring& caption, const gstring& text);
// A question whose "yes" destroys data: No is the default button.
bool ask_yes_no_default_no(QWidget* parent, const gstring& caption, const gstring& text);
void message_box(QWidget* parent, const gstring& caption, const gstring& text, int kind);
// An information box with a details area that can be scrolled and copied.
void details_box(QWidget* parent, const gstring& caption, const gstring& text,
                 const gstring& details);

// Several names from a list; the dialog must exist. The chosen indices in
// ascending order, empty when cancelled.
TCIntArray select_many(SelectDialog* dialog, const TCStringArray& names, const char* prompt);

// The toolkit's file dialog on the current directory. On acceptance the
// name is the chosen file and the result true; when cancelled the name is
// emptied and the result false.
bool open_file_dialog(QWidget* parent, gstring& name, const char* prompt);
bool save_file_dialog(QWidget* parent, gstring& name, const char* prompt);

// The real dialogs behind the seam (no seam in between).
enum class DefaultAnswer { Yes, No };
bool show_yes_no_box(QWidget* parent, const gstring& caption, const gstring& text,
                     DefaultAnswer default_answer = DefaultAnswer::Yes);
void show_message_box(QWidget* parent, const gstring& caption, const gstring& text, int kind);
void show_details_box(QWidget* parent, const gstring& caption, const gstring& text,
                      const gstring& details);
int run_select_one(SelectDialog* dialog, const TCStringArray& names, const char* prompt,
                   int current);
TCIntArray run_select_many(SelectDialog* dialog, const TCStringArray& names, const char* prompt);
bool run_file_dialog(QWidget* parent, gstring& name, const char* prompt, bool save);
bool file_path_exists(const char* path);

#endif
