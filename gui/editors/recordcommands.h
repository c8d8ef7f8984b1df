// The record commands of the three record editors, written once.
//
// The master species, element and product species editors run the same
// commands (Show, New, Next, Previous, Save, Delete, Delete List, Calculate,
// Check, Erase and the ask-to-save step) on different files. The commands
// live here over two small interfaces: RecordKind, the file and what its
// editor does differently (questions, pickers, box texts), and RecordView,
// the window that shows the record. Nothing here needs a display, so the
// commands are tested with a scripted seam and a view made for the tests.
//
// The file's edit record is scratch space that other operations overwrite
// (a completion loads masters into it); the view's buffer is what the user
// sees. Every command leaves the edit records in the units the windows show.
#ifndef VELDRIX_GUI_EDITORS_RECORDCOMMANDS_H
#define VELDRIX_GUI_EDITORS_RECORDCOMMANDS_H

#include <vector>

#include "gstring.h"

class QWidget;

// The window that shows a record.
class RecordView
{
public:
    virtual ~RecordView();

    // The file's edit record into the buffer, shown under the record number
    // (-1 a new record, -2 the file's current index).
    virtual void show_record(int index) = 0;
    // The window read back into the buffer, the buffer into the edit record
    // (in the user's units).
    virtual void store_record() = 0;
    // The record kind the window shows (0 to 5).
    virtual int shown_kind() const = 0;
    // The record number the window shows (-1 a new record).
    virtual int shown_number() const = 0;
    virtual bool is_modified() const = 0;
    virtual void set_modified(bool modified) = 0;
    // The parent of every box and picker of a command.
    virtual QWidget* widget() = 0;
    // The main window's record counts.
    virtual void update_info() = 0;
    // Every open record editor shows its emptied edit record again.
    virtual void refresh_all() = 0;
    // Every other open editor with unsaved changes asks to save them;
    // false when a save the user asked for did not happen.
    virtual bool ask_save_others() = 0;
};

// A record file and what its editor does differently.
class RecordKind
{
public:
    virtual ~RecordKind();

    // ---- the file ----
    virtual int count() const = 0;
    virtual gstring name_at(int index) const = 0;
    virtual int find(const char* name) const = 0;
    virtual gstring edit_name() const = 0; // the NAME of the edit record
    virtual int current() const = 0;
    virtual void get(int index) = 0;
    virtual void add() = 0;
    virtual void update(int index) = 0;
    virtual void remove(int index) = 0;
    virtual void to_internal() = 0;
    virtual void from_internal() = 0;
    virtual void clear(bool calculated_only) = 0;
    virtual bool check(QWidget* parent) = 0;
    virtual void complete() = 0;

    // ---- what differs ----
    // New: the questions after the edit record was cleared.
    virtual void ask_new(QWidget* parent) = 0;
    // Show: the picked record index, -1 when cancelled.
    virtual int pick_one(QWidget* parent) = 0;
    // Delete List: the picked indexes, in the order they are asked about.
    virtual std::vector<int> pick_many(QWidget* parent) = 0;
    // The delete question for the record at index.
    virtual gstring delete_question(int index) = 0;
    // Whether a deletion refreshes every editor (else only its own).
    virtual bool deletes_in_other_editors() const = 0;
    // Shows this editor's emptied edit record again.
    virtual void refresh_own() = 0;
    // Throws when the edit record may not be saved over the stored record
    // at index.
    virtual void check_save_over(int /*index*/) {}
    // Throws when the records at indexes may not be deleted; asked before
    // any deletion question.
    virtual void check_delete(const std::vector<int>& /*indexes*/) {}
    // Calculate's report after a completion (kind: the kind shown).
    virtual void report_calc(QWidget* /*parent*/, const gstring& /*name*/, int /*kind*/) {}
    // The sum over the reaction of OPV (opv) or CHARGE; whether the kind
    // shown has a reaction to sum over.
    virtual bool sums_reaction(int /*kind*/) const { return false; }
    virtual double reaction_sum(bool /*opv*/) { return 0.0; }
    virtual const char* check_ok_text() const = 0;
};

class RecordCommands
{
public:
    RecordCommands(RecordKind& kind, RecordView& view) : kind(kind), view(view) {}

    // The ask-to-save step: true when the command that asked may go on.
    // Answered yes and the save did not happen (refused by the check, or an
    // error, both shown), it is false and the window keeps its values and
    // its changed flag. Answered no, the window keeps its values and its
    // changed flag too, until a record is shown in their place; so a command
    // that then shows nothing (a cancelled pick, an error) leaves them
    // marked, and the next command or a close asks again.
    bool AskSaveChanges();
    // The same step before the window closes: answered no, the typed values
    // go, and the window shows the record as stored (an empty one for a new
    // record), so that it does not come back with them unmarked.
    bool AskSaveBeforeClosing();

    // The commands; each throws TError for the caller to show.
    void Show();
    void New();
    void Next();
    void Prev();
    // True when the record was written.
    bool Save();
    void Delete();
    void DeleteList();
    void Calc();
    void CalcSum(bool opv);
    void Check();
    void Erase();

private:
    RecordKind& kind;
    RecordView& view;

    // Before a deletion that empties editors: this editor's unsaved edits
    // and, when the deletion reaches the other editors, theirs are offered
    // for saving; false when a save the user asked for did not happen.
    bool AskSaveBeforeDeletion();
    // After a deletion: the editors it emptied show their edit records
    // again, and the counts follow.
    void ShowDeletion();
    // Loads the record at index from the file, in the user's units, and
    // shows it; throws when the file does not hold it.
    void ShowFromFile(int index);
    // Shows the edit record under index; values typed and not saved
    // (unsaved) that it still holds keep their changed mark.
    void ShowKeepingMark(int index, bool unsaved);
    // Shows the record of the number on show as its file stores it.
    void ShowStored();
};

// The warning of a save that the check refused.
extern const char* const SAVE_REFUSED_TEXT;

// Every file's edit record in the units the windows show.
void edit_records_to_user_units();

#endif
