/*
 * Supplies the three RecordKind implementations the record commands run over: master species,
 * elements, and product species, minerals and gases. The file calls pass straight to each file's
 * own record operations and to the shared check and calculation functions, all on the file's edit
 * record. What differs lies in the rest: the questions a new record asks, pickers made once
 * through the window seam and then reused, delete questions, the refusals before a deletion or a
 * save, and the box after a calculation.
 */
#include "recordkinds.h"

#include "check.h"
#include "dialogs.h"
#include "keywords.h"
#include "window_seam.h"

namespace {

const char* const DELETE_LIST_PROMPT = "Please, select records to be deleted";

std::vector<int> to_vector(const TCIntArray& list)
{
    // Kept in the picker's order, which is the order the deletions are then asked about.
    std::vector<int> out;
    for (int k = 0; k < list.Count(); ++k)
        out.push_back(list[k]);
    return out;
}

gstring question(const char* head, const gstring& name)
{
    // For example, head "Delete element species " and name Fe give "Delete element species Fe?".
    gstring text(head);
    text += name;
    text += "?";
    return text;
}

// The box after a completion: the calculation type, and whether master
// data were missing.
void calc_type_box(QWidget* parent, const gstring& name, bool incomplete, int type)
{
    // incomplete picks the wording; the type number is printed either way, as in "Calculation
    // performed using calculate type # 3".
    message_box(parent, name,
                c_format(incomplete ? "Some MST thermo data missing; Calculate type # %d"
                                    : "Calculation performed using calculate type # %d",
                         type),
                0);
}

} // namespace

// ---- master species -----------------------------------------------------------

int MasterKind::find(const char* name) const
{
    return file.find_mst_record(name);
}

void MasterKind::get(int index)
{
    file.get_mst_record(index);
}

void MasterKind::add()
{
    file.add_mst_record();
}

void MasterKind::update(int index)
{
    file.update_mst_record(index);
}

void MasterKind::remove(int index)
{
    file.delete_mst_record(index);
}

void MasterKind::clear(bool calculated_only)
{
    file.clear_mst_record(calculated_only);
}

bool MasterKind::check(QWidget* parent)
{
    return check_mst_data(parent, false);
}

void MasterKind::complete()
{
    calc_mst_record(false);
}

void MasterKind::ask_new(QWidget* parent)
{
    // Runs after New cleared the edit record; both flags are always written, so two no answers
    // leave 'P' and 'N'.
    file.edit_rec.PS_FLAG =
        ask_yes_no(parent, gstring("Master"), gstring("Creating Secondary master species?")) ? 'S'
                                                                                              : 'P';
    file.edit_rec.HKF_FLAG =
        ask_yes_no(parent, gstring("Master"), gstring("Use HKF EOS coefficients?")) ? 'Y' : 'N';
}

int MasterKind::pick_one(QWidget* parent)
{
    // Made on the first pick with that call's parent, then kept for every later pick, single or
    // multiple.
    if (!picker)
        window_seam().make_select_dialog(picker, parent);
    return select_one(picker, file.names, "Please, Select Master Species name", 0);
}

std::vector<int> MasterKind::pick_many(QWidget* parent)
{
    if (!picker)
        window_seam().make_select_dialog(picker, parent);
    return to_vector(select_many(picker, file.names, DELETE_LIST_PROMPT));
}

gstring MasterKind::delete_question(int index)
{
    gstring text = question("Delete master species ", file.names[index]);
    // The species made from it go too: the question says how many.
    if (pmg_file) {
        // With no product file open, or no record whose reaction uses the master, the question
        // stays one line; with 3 such records it gains a line naming 3.
        const int users = pmg_file->count_pmg_users(file.names[index].CStr());
        if (users > 0)
            text += c_format("\nThis also deletes the %d product species, mineral or gas "
                             "record(s) whose reaction uses it.",
                             users);
    }
    return text;
}

void MasterKind::check_delete(const std::vector<int>& indexes)
{
    // Secondary masters whose reactions name it would be left naming a
    // master that no longer exists.
    file.refuse_used_masters(indexes);
}

void MasterKind::refresh_own()
{
    file.refresh_mst_dialog();
}

void MasterKind::report_calc(QWidget* parent, const gstring& name, int kind)
{
    // Only kind 5, a secondary master, gets the box; other masters are completed without one.
    if (kind == 5)
        calc_type_box(parent, name, file.calc_incomplete, file.calc_type);
}

bool MasterKind::sums_reaction(int kind) const
{
    return kind == 5; // a secondary master species
}

double MasterKind::reaction_sum(bool opv)
{
    // OPV when opv, else CHARGE; CalcSum has already checked that the kind shown has a reaction.
    return opv ? calc_mst_opv() : calc_mst_charge();
}

const char* MasterKind::check_ok_text() const
{
    return "VMaster check data\nData checks out OK";
}

// ---- elements -----------------------------------------------------------------

int ElementKind::find(const char* name) const
{
    return file.find_elm_record(name);
}

void ElementKind::get(int index)
{
    file.get_elm_record(index);
}

void ElementKind::add()
{
    file.add_elm_record();
}

void ElementKind::update(int index)
{
    file.update_elm_record(index);
}

void ElementKind::remove(int index)
{
    file.delete_elm_record(index);
}

void ElementKind::clear(bool calculated_only)
{
    file.clear_elm_record(calculated_only);
}

bool ElementKind::check(QWidget* parent)
{
    return check_elm_data(parent, false);
}

void ElementKind::complete()
{
    calc_elm_record(false);
}

int ElementKind::pick_one(QWidget* parent)
{
    if (!picker)
        window_seam().make_select_dialog(picker, parent);
    return select_one(picker, file.names, "Please, Select Element Species name", 0);
}

std::vector<int> ElementKind::pick_many(QWidget* parent)
{
    if (!picker)
        window_seam().make_select_dialog(picker, parent);
    return to_vector(select_many(picker, file.names, DELETE_LIST_PROMPT));
}

gstring ElementKind::delete_question(int index)
{
    return question("Delete element species ", file.names[index]);
}

void ElementKind::refresh_own()
{
    file.refresh_elm_dialog();
}

const char* ElementKind::check_ok_text() const
{
    return "Element check data\nData checks out OK";
}

// ---- product species, minerals and gases --------------------------------------

const char* pmg_kind_name(int kind)
{
    // Any other kind gives an empty name, which then stands empty in the save-over message.
    switch (kind) {
    case K_PRODUCT:
        return "product species";
    case K_MINERAL:
        return "mineral";
    case K_GAS:
        return "gas";
    default:
        return "";
    }
}

int PMGKind::find(const char* name) const
{
    return file.find_pmg_record(name);
}

void PMGKind::get(int index)
{
    file.get_pmg_record(index);
}

void PMGKind::add()
{
    file.add_pmg_record();
}

void PMGKind::update(int index)
{
    file.update_pmg_record(index);
}

void PMGKind::remove(int index)
{
    file.delete_pmg_record(index);
}

void PMGKind::clear(bool calculated_only)
{
    file.clear_pmg_record(calculated_only);
}

bool PMGKind::check(QWidget* parent)
{
    return check_pmg_data(parent, false);
}

void PMGKind::complete()
{
    calc_pmg_record(false);
}

void PMGKind::ask_new(QWidget* parent)
{
    // A picker apart from the record picker, made on first use and reused by every later New.
    if (!kind_picker)
        window_seam().make_select_dialog(kind_picker, parent);
    TCStringArray kinds;
    kinds.Add(gstring("Product"));
    kinds.Add(gstring("Mineral"));
    kinds.Add(gstring("Gas"));
    const int choice = select_one(kind_picker, kinds, "Please, Select type of new record", 0);
    // A cancelled choice starts a product species.
    const int kind = choice >= 0 && choice <= 2 ? K_PRODUCT + choice : K_PRODUCT;
    // HKF is reset first, so a mineral or gas always gets 'N' and only a product answered yes gets
    // 'Y'.
    file.edit_rec.HKF_FLAG = 'N';
    if (kind == K_PRODUCT
        && ask_yes_no(parent, gstring("Product"), gstring("Use HKF EOS coefficients?")))
        file.edit_rec.HKF_FLAG = 'Y';
    // The kind goes onto the cleared edit record; New then shows it as a new record.
    file.edit_rec.kind = kind;
}

int PMGKind::pick_one(QWidget* parent)
{
    // Through the window seam with this kind's own picker; -1 when cancelled.
    return window_seam().select_pmg(picker, &file, parent,
                                    "Please, Select Non-Master Species name", 0);
}

std::vector<int> PMGKind::pick_many(QWidget* parent)
{
    return to_vector(window_seam().select_pmg_many(picker, &file, parent, DELETE_LIST_PROMPT));
}

gstring PMGKind::delete_question(int index)
{
    return question("Delete product species ", file.names[index]);
}

void PMGKind::refresh_own()
{
    file.refresh_pmg_dialog();
}

void PMGKind::check_save_over(int index)
{
    // The name alone would decide: a new record of another kind must not
    // turn the stored one into its kind.
    const int stored = file.kind_of(index);
    const int kind = file.edit_rec.kind;
    if (stored == kind)
        return;
    // A stored mineral and an edit record of a gas give "A mineral of this name is stored in the
    // database: the gas is not saved.", thrown under the stored name; Save stops before update,
    // and the window keeps its values and changed mark.
    gstring text = c_format("A %s of this name is stored in the database:\nthe %s is not saved.",
                            pmg_kind_name(stored), pmg_kind_name(kind));
    throw_error(file.names[index].CStr(), text.CStr());
}

void PMGKind::report_calc(QWidget* parent, const gstring& name, int)
{
    // Unlike masters, every kind shown gets the box; the kind argument is not used.
    calc_type_box(parent, name, file.calc_incomplete, file.calc_type);
}

double PMGKind::reaction_sum(bool opv)
{
    return opv ? calc_pmg_opv() : calc_pmg_charge();
}

const char* PMGKind::check_ok_text() const
{
    // Check shows this after a passing check, with the record's name.
    return "Check data\nData checks out OK";
}
