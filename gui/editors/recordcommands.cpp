#include "recordcommands.h"

#include "cnum.h"
#include "database.h"
#include "dialogs.h"
#include "terror.h"

const char* const SAVE_REFUSED_TEXT =
    "Warning: The record cannot be saved until\n a minimum of required data is entered.\n"
    "Please, enter missing values and try saving again!";

RecordView::~RecordView() = default;

RecordKind::~RecordKind() = default;

void edit_records_to_user_units()
{
    if (master_file)
        master_file->edit_to_user_units();
    if (pmg_file)
        pmg_file->edit_to_user_units();
    if (element_file)
        element_file->edit_to_user_units();
}

namespace {

// However a command ends, the edit records are left in the units the
// windows show: a save, a check or a completion converts the edit record
// to internal units, and a completion loads masters and elements into
// theirs.
class UserUnitsAtEnd
{
public:
    UserUnitsAtEnd() = default;
    ~UserUnitsAtEnd() { edit_records_to_user_units(); }
    UserUnitsAtEnd(const UserUnitsAtEnd&) = delete;
    UserUnitsAtEnd& operator=(const UserUnitsAtEnd&) = delete;
};

} // namespace

bool RecordCommands::AskSaveChanges()
{
    if (!view.is_modified())
        return true;
    // Not saved, the typed values keep their mark for as long as the window
    // shows them: only a record shown in their place clears it.
    if (!ask_yes_no(view.widget(), gstring("Question"),
                    gstring("Data record has been changed!\n Save changes?")))
        return true;
    bool saved = false;
    try {
        saved = Save();
    } catch (TError& e) {
        message_box(view.widget(), e.context, e.message, 0);
    }
    // A save that did not happen keeps the typed values: the command stops.
    return saved;
}

void RecordCommands::Show()
{
    UserUnitsAtEnd units;
    if (!AskSaveChanges())
        return;
    if (kind.count() == 0)
        return;
    const int index = kind.pick_one(view.widget());
    if (index < 0)
        return;
    ShowFromFile(index);
}

void RecordCommands::New()
{
    UserUnitsAtEnd units;
    if (!AskSaveChanges())
        return;
    kind.clear(false);
    kind.ask_new(view.widget());
    view.show_record(-1);
}

void RecordCommands::Next()
{
    UserUnitsAtEnd units;
    if (!AskSaveChanges())
        return;
    // From the record last loaded into the edit record or stored from the
    // window, not from the text now in the window.
    int index = kind.find(kind.edit_name().CStr());
    // On the last record there is none to move to: typed values that were
    // not saved stay on show, still marked.
    if (index >= 0 && index == kind.count() - 1 && view.is_modified())
        return;
    if (index < kind.count() - 1)
        ++index;
    if (index < 0)
        index = 0;
    ShowFromFile(index);
}

void RecordCommands::Prev()
{
    UserUnitsAtEnd units;
    if (!AskSaveChanges())
        return;
    int index = kind.find(kind.edit_name().CStr());
    // On the first record, as on the last for Next.
    if (index == 0 && view.is_modified())
        return;
    if (index > 0)
        --index;
    ShowFromFile(index); // a record that is not in the file: "bad index"
}

bool RecordCommands::Save()
{
    UserUnitsAtEnd units;
    view.store_record();
    kind.to_internal();
    const gstring name = kind.edit_name();
    if (!kind.check(view.widget())) {
        message_box(view.widget(), name, gstring(SAVE_REFUSED_TEXT), 1);
        return false;
    }
    const int index = kind.find(name.CStr());
    if (index < 0) {
        kind.add();
    } else {
        kind.check_save_over(index);
        kind.update(index);
    }
    // A rewritten record may store new texts: the counts change either way.
    view.update_info();
    view.set_modified(false);
    return true;
}

void RecordCommands::Delete()
{
    UserUnitsAtEnd units;
    view.store_record();
    const gstring name = kind.edit_name();
    const int index = kind.find(name.CStr());
    if (index < 0)
        throw_error(name.CStr(), "Record does not exist in the database");
    kind.check_delete({ index });
    if (!ask_yes_no_default_no(view.widget(), gstring("Delete command"),
                               kind.delete_question(index)))
        return;
    // The deletion empties the other editors: their unsaved edits first.
    if (kind.deletes_in_other_editors() && !view.ask_save_others())
        return;
    kind.remove(index);
    ShowDeletion();
    view.set_modified(false);
}

void RecordCommands::DeleteList()
{
    UserUnitsAtEnd units;
    if (kind.count() == 0)
        return;
    const std::vector<int> picked = kind.pick_many(view.widget());
    if (!picked.empty())
        kind.check_delete(picked);
    // Positions are those of the picker when it closed: each deletion moves
    // the later records down by one.
    std::vector<int> deleted;
    try {
        for (int at : picked) {
            int index = at;
            for (int d : deleted)
                if (d < at)
                    --index;
            if (!ask_yes_no_default_no(view.widget(), gstring("Delete command"),
                                       kind.delete_question(index)))
                continue;
            // The first deletion empties this editor, a master deletion
            // every editor: their unsaved edits are offered for saving
            // first, and a save that did not happen stops the command.
            if (deleted.empty() && !AskSaveBeforeDeletion())
                break;
            kind.remove(index);
            deleted.push_back(at);
        }
    } catch (TError&) {
        // What was deleted before the failure stays deleted: show it.
        if (!deleted.empty())
            ShowDeletion();
        throw;
    }
    // Only a deletion empties editors; the counts are shown afresh anyway.
    if (deleted.empty())
        view.update_info();
    else
        ShowDeletion();
}

bool RecordCommands::AskSaveBeforeDeletion()
{
    if (!AskSaveChanges())
        return false;
    return !kind.deletes_in_other_editors() || view.ask_save_others();
}

void RecordCommands::ShowDeletion()
{
    if (kind.deletes_in_other_editors())
        view.refresh_all();
    else
        kind.refresh_own();
    view.update_info();
}

void RecordCommands::ShowFromFile(int index)
{
    kind.get(index);
    kind.from_internal();
    view.show_record(index);
}

void RecordCommands::ShowKeepingMark(int index, bool unsaved)
{
    view.show_record(index);
    if (unsaved)
        view.set_modified(true);
}

void RecordCommands::Calc()
{
    UserUnitsAtEnd units;
    if (!AskSaveChanges())
        return;
    // Declined, the typed values are completed and shown, still not saved.
    const bool unsaved = view.is_modified();
    view.store_record();
    kind.to_internal();
    const gstring name = kind.edit_name();
    const int index = kind.find(name.CStr());
    kind.clear(true);
    if (!kind.check(view.widget()))
        return; // the check has told the user; the window keeps its values
    kind.complete();
    kind.from_internal();
    ShowKeepingMark(index, unsaved);
    kind.report_calc(view.widget(), name, view.shown_kind());
}

void RecordCommands::CalcSum(bool opv)
{
    UserUnitsAtEnd units;
    // By the kind the window shows: the edit record's flags may belong to
    // whatever record another operation loaded last.
    if (!kind.sums_reaction(view.shown_kind()))
        return;
    view.store_record();
    const double sum = kind.reaction_sum(opv);
    message_box(view.widget(), kind.edit_name(),
                c_format(opv ? "Calculated OPV = %g" : "Calculated CHARGE = %g", sum), 0);
}

void RecordCommands::Check()
{
    UserUnitsAtEnd units;
    view.store_record();
    kind.to_internal();
    if (kind.check(view.widget()))
        message_box(view.widget(), kind.edit_name(), gstring(kind.check_ok_text()), 0);
}

void RecordCommands::Erase()
{
    UserUnitsAtEnd units;
    const bool unsaved = view.is_modified();
    view.store_record();
    kind.to_internal();
    const bool calculated_only =
        ask_yes_no(view.widget(), gstring("ERASE command"), gstring("Clear only calculated data?"));
    kind.clear(calculated_only);
    kind.from_internal();
    // Clearing only calculated values leaves the typed ones on show.
    ShowKeepingMark(kind.current(), unsaved && calculated_only);
}

bool RecordCommands::AskSaveBeforeClosing()
{
    if (!AskSaveChanges())
        return false;
    if (view.is_modified())
        ShowStored();
    return true;
}

void RecordCommands::ShowStored()
{
    UserUnitsAtEnd units;
    const int index = view.shown_number();
    if (index >= 0 && index < kind.count()) {
        ShowFromFile(index);
    } else {
        // A new record: nothing of it is stored.
        kind.clear(false);
        view.show_record(-1);
    }
}
