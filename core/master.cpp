#include "master.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "binio.h"
#include "check.h"
#include "cnum.h"
#include "keywords.h"
#include "pmgdata.h"
#include "txtdata.h"
#include "units.h"
#include "window_seam.h"

TMaster* master_file = nullptr;

// ---- record texts ---------------------------------------------------------

namespace {

char* copy_text(const char* t)
{
    if (!t || !*t)
        return nullptr;
    size_t n = std::strlen(t);
    char* p = new char[n + 1];
    std::memcpy(p, t, n + 1);
    return p;
}

} // namespace

record_texts::record_texts(const record_texts& o)
    : COMMENT(copy_text(o.COMMENT)), REFERENCE(copy_text(o.REFERENCE))
{
}

record_texts& record_texts::operator=(const record_texts& o)
{
    if (this != &o) {
        set_text(true, o.COMMENT);
        set_text(false, o.REFERENCE);
    }
    return *this;
}

record_texts::~record_texts()
{
    delete[] COMMENT;
    delete[] REFERENCE;
}

void record_texts::put_texts(int kind, const char* owner, int& comment_key,
                             int& reference_key) const
{
    text_store().put_text(COMMENT, kind, owner, true, comment_key);
    text_store().put_text(REFERENCE, kind, owner, false, reference_key);
}

void record_texts::set_text(bool comment, const char* t)
{
    char*& slot = comment ? COMMENT : REFERENCE;
    char* fresh = copy_text(t); // t may be the text being replaced
    delete[] slot;
    slot = fresh;
}

// ---- species_rec ------------------------------------------------------------

void species_rec::reset_species()
{
    HKF_FLAG = 'N';
    std::memset(NAME, 0, NAME_LEN);
    std::memset(COMPOSITION, 0, FORMULA_LEN);
    for (int k = 0; k < VALUE_COUNT; ++k)
        values[k] = real_data_rec();
    STOICH.count = 0;
    for (int k = 0; k < MAX_STOICH; ++k) {
        STOICH.coef[k] = 0.0;
        std::memset(STOICH.name[k], 0, NAME_LEN);
    }
    set_text(true, nullptr);
    set_text(false, nullptr);
}

void species_rec::copy_species(const species_rec& o, int stoich_count)
{
    std::memcpy(NAME, o.NAME, NAME_LEN);
    std::memcpy(COMPOSITION, o.COMPOSITION, FORMULA_LEN);
    HKF_FLAG = o.HKF_FLAG;
    for (int k = 0; k < VALUE_COUNT; ++k)
        values[k] = o.values[k];
    record_texts::operator=(o);
    int n = stoich_count;
    if (n < 0)
        n = 0;
    if (n > MAX_STOICH)
        n = MAX_STOICH;
    STOICH.count = short(n);
    for (int k = 0; k < MAX_STOICH; ++k) {
        if (k < n) {
            STOICH.coef[k] = o.STOICH.coef[k];
            std::memcpy(STOICH.name[k], o.STOICH.name[k], NAME_LEN);
        } else {
            STOICH.coef[k] = 0.0;
            std::memset(STOICH.name[k], 0, NAME_LEN);
        }
    }
}

void species_rec::clear_calculated()
{
    for (int k = 0; k < VALUE_COUNT; ++k)
        if (values[k].status == 2)
            values[k] = real_data_rec();
}

void species_rec::values_to_internal()
{
    for (int id = FIRST_VALUE_ID; id <= LAST_VALUE_ID; ++id)
        global_units.to_internal(id, value(id));
}

void species_rec::values_from_internal()
{
    for (int id = FIRST_VALUE_ID; id <= LAST_VALUE_ID; ++id)
        global_units.from_internal(id, value(id));
}

// ---- master_rec -------------------------------------------------------------

master_rec::master_rec()
{
    reset();
}

master_rec::master_rec(const master_rec& o) : species_rec()
{
    reset();
    *this = o;
}

master_rec& master_rec::operator=(const master_rec& o)
{
    if (this == &o)
        return *this;
    PS_FLAG = o.PS_FLAG;
    // A primary master never carries a reaction out of a copy.
    copy_species(o, o.PS_FLAG == 'S' ? o.STOICH.count : 0);
    return *this;
}

void master_rec::reset()
{
    PS_FLAG = 'P';
    reset_species();
}

// ---- TMaster ----------------------------------------------------------------

TMaster::TMaster()
    : editor(nullptr), picker(nullptr), valid(0), comment_key(0), reference_key(0),
      current(-1), calc_incomplete(false), calc_type(0)
{
    class_label = "VELDRIX MASTER FILE";
    reset_header();
}

TMaster::~TMaster()
{
}

void TMaster::reset_header()
{
    TFile::reset_header();
    names.Clear();
    name_index.invalidate();
    offsets.Clear();
    current = -1;
}

void TMaster::check_index(int index) const
{
    check_record_index(index, names.Count());
}

void TMaster::read_mst_record()
{
    unsigned char bytes[MST_RECORD_SIZE];
    if (!read_bytes(bytes, sizeof bytes)) {
        trans_rec.set_text(true, nullptr);
        trans_rec.set_text(false, nullptr);
        throw_error("read_veld_file", "record read error");
    }
    decode_mst_record(bytes);
    read_mst_texts();
}

void TMaster::decode_mst_record(const unsigned char* bytes, bool index_only)
{
    byte_reader in(bytes);
    valid = in.byte();
    trans_rec.PS_FLAG = char(in.byte());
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

void TMaster::read_mst_texts(bool keep)
{
    // Fetching a text also checks that the key belongs to this record.
    TTXTdata& store = text_store();
    if (comment_key > 0) {
        if (keep)
            trans_rec.set_text(true, store.get_text(comment_key, K_MASTER, trans_rec.NAME, true));
        else
            store.check_text(comment_key, K_MASTER, trans_rec.NAME, true);
    }
    if (reference_key > 0) {
        if (keep)
            trans_rec.set_text(false,
                               store.get_text(reference_key, K_MASTER, trans_rec.NAME, false));
        else
            store.check_text(reference_key, K_MASTER, trans_rec.NAME, false);
    }
}

void TMaster::write_mst_record()
{
    // The texts go first, so that the record carries their new keys.
    trans_rec.put_texts(K_MASTER, trans_rec.NAME, comment_key, reference_key);

    write_byte(valid);
    write_byte(static_cast<unsigned char>(trans_rec.PS_FLAG));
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

void TMaster::get_mst_record(int index)
{
    check_index(index);
    seek_to(offsets[index]);
    read_mst_record();
    edit_rec = trans_rec;
    current = index;
}

int TMaster::find_mst_record(const char* name) const
{
    return name_index.find(names, name);
}

void TMaster::add_mst_record()
{
    gstring name = field_text(edit_rec.NAME, NAME_LEN);
    if (find_mst_record(name.CStr()) >= 0)
        throw_error(name.CStr(), "A record with that name already exists in the data base");
    trans_rec = edit_rec;
    valid = 1;
    comment_key = 0;
    reference_key = 0;
    error_if(!opened, "read_veld_file", "file is not open");
    long key = seek_append(MST_RECORD_SIZE);
    write_mst_record();
    ++header.appended;
    ++header.live;
    write_header();
    names.Add(name);
    offsets.Add(key);
}

void TMaster::update_mst_record(int index)
{
    check_index(index);
    const gstring listed = names[index];
    if (std::strncmp(edit_rec.NAME, listed.CStr(), NAME_LEN) != 0)
        throw_error(listed.CStr(), "illegal record index");
    seek_to(offsets[index]);
    read_mst_record();
    error_if(!valid, listed.CStr(), "update_mst_record - record is invalid");
    trans_rec = edit_rec;
    seek_to(offsets[index]);
    write_mst_record();
}

void TMaster::delete_mst_record(int index)
{
    check_index(index);
    const gstring listed = names[index];
    seek_to(offsets[index]);
    read_mst_record();
    error_if(!valid, listed.CStr(), "delete_mst_record - this record has already been deleted");
    valid = 0;
    trans_rec.set_text(true, nullptr);
    trans_rec.set_text(false, nullptr);
    seek_to(offsets[index]);
    write_mst_record();
    --header.live;
    write_header();
    names.Remove(index);
    name_index.invalidate();
    offsets.Remove(index);
    // Product species, minerals and gases made from the deleted master go
    // with it; secondary masters that name it stay.
    if (pmg_file)
        pmg_file->delete_pmg_users(listed.CStr());
}

void TMaster::load_index()
{
    long at = FILE_HEADER_SIZE;
    // The header's count comes from the file: it must not promise more
    // records than the file holds.
    long size = file_size();
    error_if(header.appended < 0 ||
                 (size - FILE_HEADER_SIZE) / MST_RECORD_SIZE < long(header.appended),
             "read_veld_file", "record read error");
    // The records are read in runs, front to back, rather than one seek and
    // one read each.
    std::vector<unsigned char> run;
    for (int k = 0; k < header.appended;) {
        int n = std::min(RECORDS_PER_READ, header.appended - k);
        run.resize(size_t(n) * MST_RECORD_SIZE);
        seek_to(at);
        error_if(!read_bytes(run.data(), run.size()), "read_veld_file", "record read error");
        for (int j = 0; j < n; ++j, ++k, at += MST_RECORD_SIZE) {
            decode_mst_record(run.data() + size_t(j) * MST_RECORD_SIZE, true);
            read_mst_texts(false);
            if (valid) {
                names.Add(field_text(trans_rec.NAME, NAME_LEN));
                offsets.Add(at);
            }
        }
    }
}

void TMaster::mst_to_internal()
{
    edit_rec.values_to_internal();
}

void TMaster::mst_from_internal()
{
    edit_rec.values_from_internal();
}

void TMaster::clear_mst_record(bool calculated_only)
{
    if (calculated_only)
        edit_rec.clear_calculated();
    else
        edit_rec.reset();
}

void TMaster::select_and_edit_mst(QWidget* parent)
{
    if (names.Count() > 0) {
        if (!picker)
            window_seam().make_select_dialog(picker, parent);
        int index = select_one(picker, names, "Please, Select Master Species name", 0);
        if (index >= 0) {
            get_mst_record(index);
            mst_from_internal();
        }
    }
    window_seam().show_mst_editor(editor, this, parent);
}

void TMaster::refresh_mst_dialog()
{
    if (!editor)
        return;
    clear_mst_record(false);
    window_seam().refresh_mst_editor(editor);
}

double TMaster::mst_value_by_name(int index, const char* name)
{
    int i = find_mst_record(name);
    if (i < 0)
        throw_error(field_text(name, NAME_LEN).CStr(), "No Master Species name");
    get_mst_record(i);
    return edit_rec.values[index].value;
}

void TMaster::mst_thermo_by_name(const char* name, real_data_rec formation[8],
                                 real_data_rec properties[12])
{
    int i = find_mst_record(name);
    if (i < 0)
        throw_error(field_text(name, NAME_LEN).CStr(), "No Master Species name");
    get_mst_record(i);
    // The completion works on the master file's edit record.
    calc_mst_record(true);
    for (int k = 0; k < 8; ++k)
        formation[k] = edit_rec.value(K_GF + k);
    for (int k = 0; k < 12; ++k)
        properties[k] = edit_rec.value(K_CHARGE + k);
}
