#include "pmgdata.h"

#include <algorithm>
#include <cstring>
#include <vector>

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
    : editor(nullptr), picker(nullptr), valid(0), comment_key(0), reference_key(0),
      current(-1), calc_incomplete(false), calc_type(0)
{
    class_label = "VELDRIX PMG FILE";
    reset_header();
}

TPMGdata::~TPMGdata()
{
}

void TPMGdata::reset_header()
{
    TFile::reset_header();
    names.Clear();
    name_index.invalidate();
    offsets.Clear();
    products.Clear();
    minerals.Clear();
    gases.Clear();
    current = -1;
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

void TPMGdata::check_index(int index) const
{
    check_record_index(index, names.Count());
}

void TPMGdata::read_pmg_record()
{
    unsigned char bytes[PMG_RECORD_SIZE];
    if (!read_bytes(bytes, sizeof bytes)) {
        trans_rec.set_text(true, nullptr);
        trans_rec.set_text(false, nullptr);
        throw_error("read_veld_file", "record read error");
    }
    decode_pmg_record(bytes);
    read_pmg_texts();
}

void TPMGdata::decode_pmg_record(const unsigned char* bytes, bool index_only)
{
    byte_reader in(bytes);
    valid = in.byte();
    trans_rec.kind = in.i32();
    trans_rec.HKF_FLAG = char(in.byte());
    in.bytes(trans_rec.NAME, NAME_LEN);
    int count;
    if (index_only) {
        // What the index needs: the name, the count (checked below) and the
        // text keys.
        in.skip(FORMULA_LEN + size_t(VALUE_COUNT) * VALUE_SIZE);
        count = in.i16();
        in.skip(MAX_STOICH * (8 + NAME_LEN));
    } else {
        in.bytes(trans_rec.COMPOSITION, FORMULA_LEN);
        for (int k = 0; k < VALUE_COUNT; ++k)
            decode_value(in, trans_rec.values[k]);
        count = in.i16();
        for (int k = 0; k < MAX_STOICH; ++k)
            trans_rec.STOICH.coef[k] = in.f64();
        for (int k = 0; k < MAX_STOICH; ++k)
            in.bytes(trans_rec.STOICH.name[k], NAME_LEN);
    }
    comment_key = in.i32();
    reference_key = in.i32();
    trans_rec.set_text(true, nullptr);
    trans_rec.set_text(false, nullptr);
    // The count indexes the fixed term arrays: a damaged one must not.
    trans_rec.STOICH.count = 0;
    error_if(count < 0 || count > MAX_STOICH, "read_veld_file", "record read error");
    trans_rec.STOICH.count = short(count);
}

void TPMGdata::read_pmg_texts(bool keep)
{
    // Fetching a text also checks that the key belongs to this record.
    TTXTdata& store = text_store();
    if (comment_key > 0) {
        if (keep)
            trans_rec.set_text(true,
                               store.get_text(comment_key, trans_rec.kind, trans_rec.NAME, true));
        else
            store.check_text(comment_key, trans_rec.kind, trans_rec.NAME, true);
    }
    if (reference_key > 0) {
        if (keep)
            trans_rec.set_text(
                false, store.get_text(reference_key, trans_rec.kind, trans_rec.NAME, false));
        else
            store.check_text(reference_key, trans_rec.kind, trans_rec.NAME, false);
    }
}

void TPMGdata::write_pmg_record()
{
    // The texts go first, so that the record carries their new keys.
    trans_rec.put_texts(trans_rec.kind, trans_rec.NAME, comment_key, reference_key);

    write_byte(valid);
    put_i32(stream, trans_rec.kind);
    write_byte(static_cast<unsigned char>(trans_rec.HKF_FLAG));
    put_bytes(stream, trans_rec.NAME, NAME_LEN);
    put_bytes(stream, trans_rec.COMPOSITION, FORMULA_LEN);
    for (int k = 0; k < VALUE_COUNT; ++k)
        write_value(trans_rec.values[k]);
    put_i16(stream, trans_rec.STOICH.count);
    for (int k = 0; k < MAX_STOICH; ++k)
        put_f64(stream, trans_rec.STOICH.coef[k]);
    for (int k = 0; k < MAX_STOICH; ++k)
        put_bytes(stream, trans_rec.STOICH.name[k], NAME_LEN);
    put_i32(stream, comment_key);
    put_i32(stream, reference_key);
    stream.flush();
    error_if(!stream.good(), "write_veld_file", "record write error");
}

void TPMGdata::get_pmg_record(int index)
{
    check_index(index);
    seek_to(offsets[index]);
    read_pmg_record();
    edit_rec = trans_rec;
    current = index;
}

int TPMGdata::find_pmg_record(const char* name) const
{
    return name_index.find(names, name);
}

void TPMGdata::add_pmg_record()
{
    gstring name = field_text(edit_rec.NAME, NAME_LEN);
    if (find_pmg_record(name.CStr()) >= 0)
        throw_error(name.CStr(), "A record with that name already exists in the data base");
    // A record of another kind would make the file unopenable: refuse it
    // before anything is written.
    error_if(!valid_kind(edit_rec.kind), name.CStr(), "invalid type of record");
    trans_rec = edit_rec;
    valid = 1;
    comment_key = 0;
    reference_key = 0;
    error_if(!opened, "read_veld_file", "file is not open");
    long key = seek_append(PMG_RECORD_SIZE);
    write_pmg_record();
    ++header.appended;
    ++header.live;
    write_header();
    int index = names.Add(name);
    offsets.Add(key);
    kind_list(trans_rec.kind)->Add(index);
}

void TPMGdata::update_pmg_record(int index)
{
    check_index(index);
    const gstring listed = names[index];
    if (std::strncmp(edit_rec.NAME, listed.CStr(), NAME_LEN) != 0)
        throw_error(listed.CStr(), "illegal record index");
    error_if(!valid_kind(edit_rec.kind), listed.CStr(), "invalid type of record");
    seek_to(offsets[index]);
    read_pmg_record();
    error_if(!valid, listed.CStr(), "update_pmg_record - record is invalid");
    int old_kind = trans_rec.kind;
    trans_rec = edit_rec;
    seek_to(offsets[index]);
    write_pmg_record();
    // A record saved under another kind moves to that kind's list, as the
    // next opening of the file would list it.
    if (old_kind != trans_rec.kind) {
        if (TCIntArray* from = kind_list(old_kind)) {
            for (int k = 0; k < from->Count(); ++k)
                if ((*from)[k] == index) {
                    from->Remove(k);
                    break;
                }
        }
        insert_sorted(*kind_list(trans_rec.kind), index);
    }
}

void TPMGdata::delete_pmg_record(int index)
{
    check_index(index);
    const gstring listed = names[index];
    seek_to(offsets[index]);
    read_pmg_record();
    error_if(!valid, listed.CStr(), "delete_pmg_record - this record has already been deleted");
    valid = 0;
    trans_rec.set_text(true, nullptr);
    trans_rec.set_text(false, nullptr);
    seek_to(offsets[index]);
    write_pmg_record();
    --header.live;
    write_header();
    names.Remove(index);
    name_index.invalidate();
    offsets.Remove(index);
    drop_index(products, index);
    drop_index(minerals, index);
    drop_index(gases, index);
}

void TPMGdata::load_index()
{
    long at = FILE_HEADER_SIZE;
    // The header's count comes from the file: it must not promise more
    // records than the file holds.
    long size = file_size();
    error_if(header.appended < 0 ||
                 (size - FILE_HEADER_SIZE) / PMG_RECORD_SIZE < long(header.appended),
             "read_veld_file", "record read error");
    // The records are read in runs, front to back, rather than one seek and
    // one read each.
    std::vector<unsigned char> run;
    for (int k = 0; k < header.appended;) {
        int n = std::min(RECORDS_PER_READ, header.appended - k);
        run.resize(size_t(n) * PMG_RECORD_SIZE);
        seek_to(at);
        error_if(!read_bytes(run.data(), run.size()), "read_veld_file", "record read error");
        for (int j = 0; j < n; ++j, ++k, at += PMG_RECORD_SIZE) {
            decode_pmg_record(run.data() + size_t(j) * PMG_RECORD_SIZE, true);
            read_pmg_texts(false);
            if (valid) {
                gstring name = field_text(trans_rec.NAME, NAME_LEN);
                TCIntArray* list = kind_list(trans_rec.kind);
                error_if(list == nullptr, name.CStr(), "invalid type of record");
                int index = names.Add(std::move(name));
                offsets.Add(at);
                list->Add(index);
            }
        }
    }
}

void TPMGdata::pmg_to_internal()
{
    edit_rec.values_to_internal();
}

void TPMGdata::pmg_from_internal()
{
    edit_rec.values_from_internal();
}

void TPMGdata::clear_pmg_record(bool calculated_only)
{
    if (calculated_only)
        edit_rec.clear_calculated();
    else
        edit_rec.reset();
}

void TPMGdata::select_and_edit_pmg(QWidget* parent)
{
    if (names.Count() > 0) {
        int index = window_seam().select_pmg(picker, this, parent,
                                             "Please, Select Non-Master Species name", 0);
        if (index >= 0) {
            get_pmg_record(index);
            pmg_from_internal();
        }
    }
    window_seam().show_pmg_editor(editor, this, parent);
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

void TPMGdata::delete_pmg_users(const char* master_name)
{
    int index = 0;
    while (index < names.Count()) {
        get_pmg_record(index);
        bool uses = false;
        for (int k = 0; k < edit_rec.STOICH.count && !uses; ++k)
            uses = std::strncmp(edit_rec.STOICH.name[k], master_name, NAME_LEN) == 0;
        if (uses)
            delete_pmg_record(index); // the next record moves into index
        else
            ++index;
    }
}
