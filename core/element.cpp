/*
 * Keeps the element records, reads and writes their fixed binary fields, and keeps a symbol list
 * parallel to the names so that formulas can find an element by symbol. TElement builds on
 * TRecordFile: decode_fields and write_fields fix the field order on disk, and the listed,
 * rewritten and unlisted hooks keep symbols and symbol_index in step with the record list. A
 * lookup by symbol makes the element the edit record, or, through elm_data_deferred, leaves that
 * load to load_deferred or the next lookup. records_changed drops any deferred index and the
 * master file's completions.
 */
#include "element.h"

#include <cstring>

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

// The base is default-built and reset runs first, so operator= copies onto a record in a known
// state rather than onto raw members.
element_rec::element_rec(const element_rec& o) : record_texts()
{
    reset();
    *this = o;
}

element_rec& element_rec::operator=(const element_rec& o)
{
    if (this == &o)
        return *this;
    // NAME and SYMBOL are copied over their full fixed length, bytes after any terminator
    // included, so a copy writes out as the same bytes.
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

// Only values whose status is 2 are put back to the default record; values of any other status are
// kept.
void element_rec::clear_calculated()
{
    for (int id : {K_ATOMIC_NO, K_ATOMIC_MASS, K_VALENCE, K_V0, K_S0, K_CP0}) {
        real_data_rec* r = value(id);
        if (r->status == 2)
            *r = real_data_rec();
    }
}

// Ids 55 to 57 index values from FIRST_ELM_ID, so id 56 gives values[1]; V0, S0 and CP0 are
// separate members.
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
    // value changes nothing, so the const overload forwards to it rather than repeating the
    // switch.
    return const_cast<element_rec*>(this)->value(id);
}

// ---- TElement ---------------------------------------------------------------

TElement::TElement()
    : TRecordFile("VELDRIX ELEMENT FILE", ELM_CACHED_RECORDS), editor(nullptr), picker(nullptr)
{
    // Called in the constructor, this runs TElement's own reset_header, so the symbol list and its
    // index start empty along with the base header.
    reset_header();
}

TElement::~TElement()
{
}

void TElement::reset_header()
{
    TRecordFile::reset_header();
    symbols.Clear();
    symbol_index.invalidate();
}

bool TElement::decode_fields(byte_reader& in, bool index_only)
{
    // Fields are read in the order write_fields writes them: name, symbol, the three values, then
    // V0, S0 and CP0.
    in.bytes(trans_rec.NAME, NAME_LEN);
    in.bytes(trans_rec.SYMBOL, SYMBOL_LEN);
    if (index_only) {
        // A read for the index needs only name and symbol: the six values, ELM_VALUE_COUNT plus
        // V0, S0 and CP0, are skipped at VALUE_SIZE each.
        in.skip(size_t(ELM_VALUE_COUNT + 3) * VALUE_SIZE);
    } else {
        for (int k = 0; k < ELM_VALUE_COUNT; ++k)
            decode_value(in, trans_rec.values[k]);
        decode_value(in, trans_rec.V0);
        decode_value(in, trans_rec.S0);
        decode_value(in, trans_rec.CP0);
    }
    return true;
}

void TElement::write_fields()
{
    put_bytes(stream, trans_rec.NAME, NAME_LEN);
    put_bytes(stream, trans_rec.SYMBOL, SYMBOL_LEN);
    for (int k = 0; k < ELM_VALUE_COUNT; ++k)
        write_value(trans_rec.values[k]);
    write_value(trans_rec.V0);
    write_value(trans_rec.S0);
    write_value(trans_rec.CP0);
}

int TElement::text_kind() const
{
    return K_ELEMENT;
}

int TElement::find_elm_symbol(const char* symbol) const
{
    // Every element of every formula is looked up here, for every record
    // completed or printed.
    return symbol_index.find(symbols, symbol);
}

void TElement::update_elm_record(int index)
{
    update_record(index, "update_elm_record - record is invalid");
}

void TElement::delete_elm_record(int index)
{
    delete_record(index, "delete_elm_record - this record has already been deleted");
}

void TElement::listed(int /*index*/)
{
    // The symbol is appended, so symbols matches names by index only while records are listed in
    // index order.
    symbols.Add(field_text(trans_rec.SYMBOL, SYMBOL_LEN));
}

void TElement::rewritten(int index)
{
    // The symbol may have changed with the record: the lookups by symbol
    // must see the stored one.
    symbols[index] = field_text(trans_rec.SYMBOL, SYMBOL_LEN);
    symbol_index.invalidate();
}

void TElement::unlisted(int index, const char* /*name*/)
{
    // The same slot is removed here as from names, keeping the two arrays aligned.
    symbols.Remove(index);
    symbol_index.invalidate();
}

void TElement::records_changed()
{
    // What a deferred lookup found may be gone; nothing changes an element
    // while a formula is analysed.
    deferred = -1;
    // Masters are completed from their formulas' elements.
    if (master_file)
        master_file->forget_completions();
}

void TElement::convert_edit(const TUnits& u, bool to_internal)
{
    for (int id : {K_V0, K_S0, K_CP0}) {
        if (to_internal)
            u.to_internal(id, *edit_rec.value(id));
        else
            u.from_internal(id, *edit_rec.value(id));
    }
}

void TElement::select_and_edit_elm(QWidget* parent)
{
    // Unsaved edits first, and the units, as the master file does.
    if (editor && !window_seam().ask_save_elm_editor(editor, nullptr))
        return;
    // picked tells the editor whether a stored record was loaded; it stays false with no elements
    // listed or when select_one gives no index.
    bool picked = false;
    if (names.Count() > 0) {
        if (!picker)
            window_seam().make_select_dialog(picker, parent);
        int index = select_one(picker, names, "Please, Select Element Species name", 0);
        if (index >= 0) {
            get_elm_record(index);
            elm_from_internal();
            picked = true;
        }
    }
    edit_to_user_units();
    window_seam().show_elm_editor(editor, this, parent, picked);
}

void TElement::refresh_elm_dialog()
{
    if (!editor)
        return;
    clear_elm_record(false);
    window_seam().refresh_elm_editor(editor);
}

int TElement::listed_symbol(const char* symbol) const
{
    // An unknown symbol throws; a null symbol is reported as empty text.
    int i = find_elm_symbol(symbol);
    if (i < 0)
        throw_error(symbol ? symbol : "", "No Element symbol");
    return i;
}

namespace {

void element_values(const element_rec& r, real_data_rec& atomic_mass, real_data_rec& s0,
                    double& valence, real_data_rec& cp0)
{
    atomic_mass = *r.value(K_ATOMIC_MASS);
    s0 = r.S0;
    valence = r.value(K_VALENCE)->value;
    cp0 = r.CP0;
}

} // namespace

void TElement::elm_data_by_symbol(const char* symbol, real_data_rec& atomic_mass, real_data_rec& s0,
                                  double& valence, real_data_rec& cp0)
{
    int i = listed_symbol(symbol);
    // A deferred index is dropped first: it would otherwise let load_deferred replace the element
    // loaded here.
    deferred = -1;
    get_elm_record(i);
    element_values(edit_rec, atomic_mass, s0, valence, cp0);
}

void TElement::elm_data_deferred(const char* symbol, real_data_rec& atomic_mass, real_data_rec& s0,
                                 double& valence, real_data_rec& cp0)
{
    int i = listed_symbol(symbol);
    // A record kept decoded is read in place and its index remembered: for H then O looked up
    // here, deferred holds H's index, then O's, so a later load_deferred loads only O.
    if (const element_rec* kept = kept_record(i)) {
        deferred = i;
        element_values(*kept, atomic_mass, s0, valence, cp0);
        return;
    }
    deferred = -1;
    get_elm_record(i);
    element_values(edit_rec, atomic_mass, s0, valence, cp0);
}

void TElement::load_deferred()
{
    if (deferred >= 0) {
        // deferred is cleared before the load, so a second call loads nothing.
        const int i = deferred;
        deferred = -1;
        get_elm_record(i);
    }
}

void TElement::check_edit_rec(const char* name)
{
    edit_rec.check_backup_words(name, edit_rec.SYMBOL, SYMBOL_LEN, "symbol");
}
