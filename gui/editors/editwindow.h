// The central widget of a record editor: the labelled fields of one record
// buffer (EditData) in the layout of its kind, and the stoichiometry list
// with its Edit, New and Delete buttons. It reads and writes no files and
// converts no values; the editor copies its edit record into the buffer
// (in the user's units) before FillWindow and back after ReadWindow.
//
// Each window keeps its own changed flag: set by every change the user
// makes to a field and by every term edited, added or deleted; cleared by
// FillWindow and by SetModified(false).
#ifndef VELDRIX_GUI_EDITWINDOW_H
#define VELDRIX_GUI_EDITWINDOW_H

#include <vector>

#include <QWidget>

#include "editdata.h"

class EditDialog;
class QLabel;
class QPushButton;
class RecLineEdit;
class SLineEdit;
class SListBox;
class SMultiLineEdit;
class StoichDialog;

class EditWindow : public QWidget
{
    Q_OBJECT

public:
    // Builds the first row (record number and NAME) and shows buffer under
    // number in the layout of kind (record_kind). owner is the editor; it
    // makes the window its central widget.
    EditWindow(int number, int kind, EditData* buffer, EditDialog* owner, const char* object_name);
    ~EditWindow() override;

    // Shows buffer under number (-1 for a new record) in the layout of kind;
    // KIND_PRIMARY with PS_FLAG 'S' becomes KIND_SECONDARY. The layout is
    // rebuilt only when the kind or the buffer's HKF_FLAG changed; then the
    // editor's size follows. Clears the changed flag.
    void FillWindow(int number, int kind, EditData* buffer);
    // Reads every field back into the buffer last shown; values of fields
    // the layout hides become unset. At most MAX_STOICH terms are read.
    // Raises TError when a term line holds no number (not from lines the
    // window wrote itself).
    void ReadWindow();

    // The kind of the current layout (0 to 5).
    int GetKind() const { return kind; }
    int Number() const { return number; }
    bool IsModified() const { return changed; }
    void SetModified(bool modified) { changed = modified; }

    // The widgets, for the editors' own use and for tests.
    StoichDialog* TermDialog() const { return term_dialog; }
    SLineEdit* NameEdit() const { return name_edit; }
    SLineEdit* CompositionEdit() const { return composition_edit; }
    SLineEdit* SymbolEdit() const { return symbol_edit; }
    // The editor of a data id (5 to 49, 55 to 57); null when hidden.
    RecLineEdit* ValueEdit(int id) const;
    SMultiLineEdit* CommentEdit() const { return comment_edit; }
    SMultiLineEdit* ReferenceEdit() const { return reference_edit; }
    SListBox* StoichList() const { return stoich_list; }
    QPushButton* StoichButton(int which) const { return stoich_buttons[which]; }

protected Q_SLOTS:
    // The stoichiometry buttons: edit the current term, add one (refused
    // with a box when the list holds MAX_STOICH terms), delete the current
    // one. A term the dialog refuses leaves the list unchanged.
    virtual void EditSt();
    virtual void DeleteSt();
    virtual void NewSt();
    // Builds the layout of kind (a no-op when it stands already).
    void InitWindow(int number, int kind);
    // Deletes the widgets of the current layout (the first row stays).
    void DeleteOld();
    // Tab onto a text field selects its whole text.
    bool focusNextPrevChild(bool next) override;

private:
    EditDialog* owner;
    StoichDialog* term_dialog;
    EditData* buffer;
    int kind;
    char layout_hkf;
    int number;
    bool changed;
    QLabel* number_label;
    SLineEdit* name_edit;
    SLineEdit* composition_edit;
    SLineEdit* symbol_edit;
    std::vector<RecLineEdit*> values; // VALUE_FIELD_COUNT entries, null where hidden
    std::vector<QLabel*> labels;      // every label of the current layout
    SMultiLineEdit* comment_edit;
    SMultiLineEdit* reference_edit;
    SListBox* stoich_list;
    QPushButton* stoich_buttons[3];

    // Runs the term dialog on term; true and the new line when accepted
    // and the term was taken.
    bool run_term_dialog(const char* term, QString& line);
};

#endif
