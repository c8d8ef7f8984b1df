/*
 * Builds the product, mineral and gas species file on the generic record file and keeps one
 * ascending list of record indexes per kind. The lists follow the names through the listed and
 * unlisted hooks and through update_pmg_record when a record changes kind. The file also drives
 * the species editor through the window seam, and it counts or deletes the species whose
 * stoichiometry names a master.
 */
#include "pmgdata.h"

#include <cstring>

#include "binio.h"
#include "cnum.h"
#include "keywords.h"
#include "txtdata.h"
#include "units.h"
#include "window_seam.h"

TPMGdata* pmg_file = nullptr;

namespace {

bool valid_kind(int kind)
{
    return kind == K_PRODUCT || kind == K_MINERAL || kind == K_GAS;
}

// Adds index to a list kept in ascending order.
void insert_sorted(TCIntArray& list, int index)
{
    // Finds the slot by stepping back from the end, grows the list by one, then shifts the tail.
    // Inserting 5 into {1,4,7}: at stops at 2, and the list becomes {1,4,7,7} and then {1,4,5,7}.
    int at = list.Count();
    while (at > 0 && list[at - 1] > index)
        --at;
    list.Add(index);
    for (int k = list.Count() - 1; k > at; --k)
        list[k] = list[k - 1];
    list[at] = index;
}

// Drops index from a kind list and moves the later indexes down by one,
// so that the list keeps naming the same records.
void drop_index(TCIntArray& list, int index)
{
    // Record indexes after a deleted one drop by one, as names.Remove shifts them. Dropping 5 from
    // {2,5,8} leaves {2,7}.
    for (int k = 0; k < list.Count();) {
        if (list[k] == index) {
            list.Remove(k);
            continue;
        }
        if (list[k] > index)
            --list[k];
        ++k;
    }
}

} // namespace

// ---- pmg_rec ---------------------------------------------------------------

pmg_rec::pmg_rec()
{
    reset();
}

pmg_rec::pmg_rec(const pmg_rec& o) : species_rec()
{
    // The reset leaves a defined state before the assignment copies over it.
    reset();
    *this = o;
}

pmg_rec& pmg_rec::operator=(const pmg_rec& o)
{
    if (this == &o)
        return *this;
    kind = o.kind;
    copy_species(o, o.STOICH.count);
    return *this;
}

void pmg_rec::reset()
{
    kind = K_PRODUCT;
    reset_species();
}

// ---- TPMGdata ---------------------------------------------------------------

TPMGdata::TPMGdata()
    : TRecordFile("VELDRIX PMG FILE"), editor(nullptr), picker(nullptr), calc_incomplete(false),
      calc_type(0)
{
    reset_header();
}

TPMGdata::~TPMGdata()
{
}

void TPMGdata::reset_header()
{
    TRecordFile::reset_header();
    products.Clear();
    minerals.Clear();
    gases.Clear();
}

TCIntArray* TPMGdata::kind_list(int kind)
{
    switch (kind) {
    case K_PRODUCT:
        return &products;
    case K_MINERAL:
        return &minerals;
    case K_GAS:
        return &gases;
    default:
        return nullptr;
    }
}

bool TPMGdata::decode_fields(byte_reader& in, bool index_only)
{
    // The kind is the first field after the valid byte; write_fields puts it back in the same
    // place.
    trans_rec.kind = in.i32();
    return trans_rec.decode_fields(in, index_only);
}

void TPMGdata::write_fields()
{
    put_i32(stream, trans_rec.kind);
    trans_rec.write_fields(stream);
}

int TPMGdata::text_kind() const
{
    return trans_rec.kind;
}

void TPMGdata::check_edit_rec(const char* name)
{
    // A record of another kind would make the file unopenable: refuse it
    // before anything is written.
    error_if(!valid_kind(edit_rec.kind), name, "invalid type of record");
    edit_rec.check_backup_words(name, edit_rec.COMPOSITION, FORMULA_LEN, "formula");
}

void TPMGdata::listed(int index)
{
    // Loading and adding both list the record at the highest index so far, so a plain Add keeps
    // the list ascending. An unknown kind here throws, which stops the file from opening.
    TCIntArray* list = kind_list(trans_rec.kind);
    error_if(list == nullptr, names[index].CStr(), "invalid type of record");
    list->Add(index);
}

void TPMGdata::update_pmg_record(int index)
{
    check_index(index);
    const gstring listed_name = names[index];
    if (std::strncmp(edit_rec.NAME, listed_name.CStr(), NAME_LEN) != 0)
        throw_error(listed_name.CStr(), "illegal record index");
    check_edit_rec(listed_name.CStr());
    // Mirrors update_record but reads the stored kind first, so the record's index can move
    // between kind lists.
    as_one_unit(*this, [&] {
        seek_to(offsets[index]);
        read_pmg_record();
        error_if(!valid, listed_name.CStr(), "update_pmg_record - record is invalid");
        int old_kind = trans_rec.kind;
        trans_rec = edit_rec;
        seek_to(offsets[index]);
        write_pmg_record();
        // A record saved under another kind moves to that kind's list, as the
        // next opening of the file would list it.
        if (old_kind != trans_rec.kind) {
            // The index may sit anywhere in the new list, hence the sorted insert.
            if (TCIntArray* from = kind_list(old_kind)) {
                for (int k = 0; k < from->Count(); ++k)
                    if ((*from)[k] == index) {
                        from->Remove(k);
                        break;
                    }
            }
            // Never null here, because check_edit_rec has already refused any other kind.
            insert_sorted(*kind_list(trans_rec.kind), index);
        }
    });
}

void TPMGdata::delete_pmg_record(int index)
{
    delete_record(index, "delete_pmg_record - this record has already been deleted");
}

void TPMGdata::unlisted(int index, const char* /*name*/)
{
    // The index is in at most one list, but every list needs its later indexes shifted down.
    drop_index(products, index);
    drop_index(minerals, index);
    drop_index(gases, index);
}

void TPMGdata::convert_edit(const TUnits& u, bool to_internal)
{
    if (to_internal)
        edit_rec.values_to_internal(u);
    else
        edit_rec.values_from_internal(u);
}

void TPMGdata::select_and_edit_pmg(QWidget* parent)
{
    // Unsaved edits first, and the units, as the master file does.
    if (editor && !window_seam().ask_save_pmg_editor(editor, nullptr))
        return;
    bool picked = false;
    // With no records the picker is skipped, and the editor opens on whatever the edit record
    // holds.
    if (names.Count() > 0) {
        int index = window_seam().select_pmg(picker, this, parent,
                                             "Please, Select Non-Master Species name", 0);
        if (index >= 0) {
            get_pmg_record(index);
            pmg_from_internal();
            picked = true;
        }
    }
    // Brings the edit record to the current user units, whether it was just loaded or left from
    // earlier.
    edit_to_user_units();
    window_seam().show_pmg_editor(editor, this, parent, picked);
}

void TPMGdata::refresh_pmg_dialog()
{
    if (!editor)
        return;
    clear_pmg_record(false);
    window_seam().refresh_pmg_editor(editor);
}

void TPMGdata::pmg_kind_counts(int& n_products, int& n_minerals, int& n_gases) const
{
    n_products = products.Count();
    n_minerals = minerals.Count();
    n_gases = gases.Count();
}

namespace {

bool names_master(const stoich_rec& s, const char* master_name)
{
    // Reads at most MAX_STOICH entries, whatever the stored count says.
    for (int k = 0; k < s.count && k < MAX_STOICH; ++k)
        if (std::strncmp(s.name[k], master_name, NAME_LEN) == 0)
            return true;
    return false;
}

} // namespace

void TPMGdata::delete_pmg_users(const char* master_name)
{
    // After a deletion the index is not advanced, because the next record moves into it. Each
    // record is loaded into the edit record, replacing its contents.
    int index = 0;
    while (index < names.Count()) {
        get_pmg_record(index);
        if (names_master(edit_rec.STOICH, master_name))
            delete_pmg_record(index); // the next record moves into index
        else
            ++index;
    }
}

int TPMGdata::count_pmg_users(const char* master_name)
{
    int count = 0;
    for (int index = 0; index < names.Count(); ++index) {
        check_index(index);
        seek_to(offsets[index]);
        // Reading by offset skips the cache and leaves the edit record and current alone, but
        // costs one disk read per record.
        read_pmg_record(); // the transfer record only
        if (names_master(trans_rec.STOICH, master_name))
            ++count;
    }
    return count;
}

int TPMGdata::kind_of(int index) const
{
    // Scans all three lists in turn; an index found in none gives 0.
    const TCIntArray* lists[3] = {&products, &minerals, &gases};
    const int kinds[3] = {K_PRODUCT, K_MINERAL, K_GAS};
    for (int k = 0; k < 3; ++k)
        for (int j = 0; j < lists[k]->Count(); ++j)
            if ((*lists[k])[j] == index)
                return kinds[k];
    return 0;
}
