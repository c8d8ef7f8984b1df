#include "element.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "binio.h"
#include "cnum.h"
#include "keywords.h"
#include "txtdata.h"
#include "units.h"
#include "window_seam.h"

TElement* element_file = nullptr;

// ---- element_rec -----------------------------------------------------------

element_rec::element_rec()
{
    reset();
}

element_rec::element_rec(const element_rec& o) : record_texts()
{
    reset();
    *this = o;
}

element_rec& element_rec::operator=(const element_rec& o)
{
    if (this == &o)
        return *this;
    std::memcpy(NAME, o.NAME, NAME_LEN);
    std::memcpy(SYMBOL, o.SYMBOL, SYMBOL_LEN);
    for (int k = 0; k < ELM_VALUE_COUNT; ++k)
        values[k] = o.values[k];
    V0 = o.V0;
    S0 = o.S0;
    CP0 = o.CP0;
    record_texts::operator=(o);
    return *this;
}

void element_rec::reset()
{
    std::memset(NAME, 0, NAME_LEN);
    std::memset(SYMBOL, 0, SYMBOL_LEN);
    for (int k = 0; k < ELM_VALUE_COUNT; ++k)
        values[k] = real_data_rec();
    V0 = real_data_rec();
    S0 = real_data_rec();
    CP0 = real_data_rec();
    set_text(true, nullptr);
    set_text(false, nullptr);
}

void element_rec::clear_calculated()
{
    for (int id : {K_ATOMIC_NO, K_ATOMIC_MASS, K_VALENCE, K_V0, K_S0, K_CP0}) {
        real_data_rec* r = value(id);
        if (r->status == 2)
            *r = real_data_rec();
    }
}

real_data_rec* element_rec::value(int id)
{
    switch (id) {
    case K_V0:
        return &V0;
    case K_S0:
        return &S0;
    case K_CP0:
        return &CP0;
    case K_ATOMIC_NO:
    case K_ATOMIC_MASS:
    case K_VALENCE:
        return &values[id - FIRST_ELM_ID];
    default:
        return nullptr;
    }
}

const real_data_rec* element_rec::value(int id) const
{
    return const_cast<element_rec*>(this)->value(id);
}

// ---- TElement ---------------------------------------------------------------

TElement::TElement()
    : editor(nullptr), picker(nullptr), valid(0), comment_key(0), reference_key(0), current(-1)
{
    class_label = "VELDRIX ELEMENT FILE";
    reset_header();
}

TElement::~TElement()
{
}

void TElement::reset_header()
{
    TFile::reset_header();
    names.Clear();
    name_index.invalidate();
    symbols.Clear();
    offsets.Clear();
    current = -1;
}

void TElement::check_index(int index) const
{
    check_record_index(index, names.Count());
}

void TElement::read_elm_record()
{
    unsigned char bytes[ELM_RECORD_SIZE];
    if (!read_bytes(bytes, sizeof bytes)) {
        trans_rec.set_text(true, nullptr);
        trans_rec.set_text(false, nullptr);
        throw_error("read_veld_file", "record read error");
    }
    decode_elm_record(bytes);
    read_elm_texts();
}

void TElement::decode_elm_record(const unsigned char* bytes, bool index_only)
{
    byte_reader in(bytes);
    valid = in.byte();
    in.bytes(trans_rec.NAME, NAME_LEN);
    in.bytes(trans_rec.SYMBOL, SYMBOL_LEN);
    if (index_only) {
        in.skip(size_t(ELM_VALUE_COUNT + 3) * VALUE_SIZE);
    } else {
        for (int k = 0; k < ELM_VALUE_COUNT; ++k)
            decode_value(in, trans_rec.values[k]);
        decode_value(in, trans_rec.V0);
        decode_value(in, trans_rec.S0);
        decode_value(in, trans_rec.CP0);
    }
    comment_key = in.i32();
    reference_key = in.i32();
    trans_rec.set_text(true, nullptr);
    trans_rec.set_text(false, nullptr);
}

void TElement::read_elm_texts(bool keep)
{
    // Fetching a text also checks that the key belongs to this record.
    TTXTdata& store = text_store();
    if (comment_key > 0) {
        if (keep)
            trans_rec.set_text(true, store.get_text(comment_key, K_ELEMENT, trans_rec.NAME, true));
        else
            store.check_text(comment_key, K_ELEMENT, trans_rec.NAME, true);
    }
    if (reference_key > 0) {
        if (keep)
            trans_rec.set_text(false,
                               store.get_text(reference_key, K_ELEMENT, trans_rec.NAME, false));
        else
            store.check_text(reference_key, K_ELEMENT, trans_rec.NAME, false);
    }
}

void TElement::write_elm_record()
{
    // The texts go first, so that the record carries their new keys.
    trans_rec.put_texts(K_ELEMENT, trans_rec.NAME, comment_key, reference_key);

    write_byte(valid);
    put_bytes(stream, trans_rec.NAME, NAME_LEN);
    put_bytes(stream, trans_rec.SYMBOL, SYMBOL_LEN);
    for (int k = 0; k < ELM_VALUE_COUNT; ++k)
        write_value(trans_rec.values[k]);
    write_value(trans_rec.V0);
    write_value(trans_rec.S0);
    write_value(trans_rec.CP0);
    put_i32(stream, comment_key);
    put_i32(stream, reference_key);
    stream.flush();
    error_if(!stream.good(), "write_veld_file", "record write error");
}

void TElement::get_elm_record(int index)
{
    check_index(index);
    seek_to(offsets[index]);
    read_elm_record();
    edit_rec = trans_rec;
    current = index;
}

int TElement::find_elm_record(const char* name) const
{
    return name_index.find(names, name);
}

int TElement::find_elm_symbol(const char* symbol) const
{
    for (int k = 0; k < symbols.Count(); ++k)
        if (safe_strncmp(symbols[k].CStr(), symbol, SYMBOL_LEN) == 0)
            return k;
    return -1;
}

void TElement::add_elm_record()
{
    gstring name = field_text(edit_rec.NAME, NAME_LEN);
    if (find_elm_record(name.CStr()) >= 0)
        throw_error(name.CStr(), "A record with that name already exists in the data base");
    trans_rec = edit_rec;
    valid = 1;
    comment_key = 0;
    reference_key = 0;
    error_if(!opened, "read_veld_file", "file is not open");
    long key = seek_append(ELM_RECORD_SIZE);
    write_elm_record();
    ++header.appended;
    ++header.live;
    write_header();
    names.Add(name);
    symbols.Add(field_text(trans_rec.SYMBOL, SYMBOL_LEN));
    offsets.Add(key);
}

void TElement::update_elm_record(int index)
{
    check_index(index);
    const gstring listed = names[index];
    if (std::strncmp(edit_rec.NAME, listed.CStr(), NAME_LEN) != 0)
        throw_error(listed.CStr(), "illegal record index");
    seek_to(offsets[index]);
    read_elm_record();
    error_if(!valid, listed.CStr(), "update_elm_record - record is invalid");
    trans_rec = edit_rec;
    seek_to(offsets[index]);
    write_elm_record();
    // The symbol may have changed with the record: the lookups by symbol
    // must see the stored one.
    symbols[index] = field_text(trans_rec.SYMBOL, SYMBOL_LEN);
}

void TElement::delete_elm_record(int index)
{
    check_index(index);
    const gstring listed = names[index];
    seek_to(offsets[index]);
    read_elm_record();
    error_if(!valid, listed.CStr(), "delete_elm_record - this record has already been deleted");
    valid = 0;
    trans_rec.set_text(true, nullptr);
    trans_rec.set_text(false, nullptr);
    seek_to(offsets[index]);
    write_elm_record();
    --header.live;
    write_header();
    names.Remove(index);
    name_index.invalidate();
    symbols.Remove(index);
    offsets.Remove(index);
}

void TElement::load_index()
{
    long at = FILE_HEADER_SIZE;
    // The header's count comes from the file: it must not promise more
    // records than the file holds.
    long size = file_size();
    error_if(header.appended < 0 ||
                 (size - FILE_HEADER_SIZE) / ELM_RECORD_SIZE < long(header.appended),
             "read_veld_file", "record read error");
    // The records are read in runs, front to back, rather than one seek and
    // one read each.
    std::vector<unsigned char> run;
    for (int k = 0; k < header.appended;) {
        int n = std::min(RECORDS_PER_READ, header.appended - k);
        run.resize(size_t(n) * ELM_RECORD_SIZE);
        seek_to(at);
        error_if(!read_bytes(run.data(), run.size()), "read_veld_file", "record read error");
        for (int j = 0; j < n; ++j, ++k, at += ELM_RECORD_SIZE) {
            decode_elm_record(run.data() + size_t(j) * ELM_RECORD_SIZE, true);
            read_elm_texts(false);
            if (valid) {
                names.Add(field_text(trans_rec.NAME, NAME_LEN));
                symbols.Add(field_text(trans_rec.SYMBOL, SYMBOL_LEN));
                offsets.Add(at);
            }
        }
    }
}

void TElement::elm_to_internal()
{
    for (int id : {K_V0, K_S0, K_CP0})
        global_units.to_internal(id, *edit_rec.value(id));
}

void TElement::elm_from_internal()
{
    for (int id : {K_V0, K_S0, K_CP0})
        global_units.from_internal(id, *edit_rec.value(id));
}

void TElement::clear_elm_record(bool calculated_only)
{
    if (calculated_only)
        edit_rec.clear_calculated();
    else
        edit_rec.reset();
}

void TElement::select_and_edit_elm(QWidget* parent)
{
    if (names.Count() > 0) {
        if (!picker)
            window_seam().make_select_dialog(picker, parent);
        int index = select_one(picker, names, "Please, Select Element Species name", 0);
        if (index >= 0) {
            get_elm_record(index);
            elm_from_internal();
        }
    }
    window_seam().show_elm_editor(editor, this, parent);
}

void TElement::refresh_elm_dialog()
{
    if (!editor)
        return;
    clear_elm_record(false);
    window_seam().refresh_elm_editor(editor);
}

void TElement::elm_data_by_symbol(const char* symbol, double& atomic_mass, double& s0,
                                  double& valence, double& cp0)
{
    int i = find_elm_symbol(symbol);
    if (i < 0)
        throw_error(symbol ? symbol : "", "No Element symbol");
    get_elm_record(i);
    atomic_mass = edit_rec.value(K_ATOMIC_MASS)->value;
    s0 = edit_rec.S0.value;
    valence = edit_rec.value(K_VALENCE)->value;
    cp0 = edit_rec.CP0.value;
}
