// The WRITE command and the record printers.
//
// Each record is loaded into its file's edit record, completed quietly
// (never saved), converted to the user's units and written through a user
// format whose data items are paired, in order, with a list of fields.
#include <cstring>
#include <fstream>

#include "check.h"
#include "database.h"
#include "cnum.h"
#include "element.h"
#include "formatstate.h"
#include "keywords.h"
#include "master.h"
#include "pmgdata.h"
#include "terror.h"
#include "typeinfo.h"

namespace
{

// The keyword of a code; empty for a code outside the table (a damaged
// record kind read from the file).
gstring keyword_text(int code)
{
    if (code < 0 || code >= KEYWORD_COUNT)
        return gstring();
    // The range test above keeps the index inside keyword_table. A valid code gives its
    // fixed-width entry as text.
    return field_text(keyword_table[code], KEYWORD_WIDTH);
}

// A NUL flag gives an empty text, so an unset flag prints as an empty alpha item rather than a NUL
// character.
gstring letter(char c)
{
    gstring s;
    if (c != '\0')
        s += c;
    return s;
}

// species_view::real_value accepts exactly this closed range of ids, and any other id is refused
// by the printer.
bool is_value_id(int id)
{
    return id >= FIRST_VALUE_ID && id <= LAST_VALUE_ID;
}

int stoich_count(const stoich_rec& st)
{
    // A damaged count never reads past the ten terms.
    if (st.count < 0)
        return 0;
    // Terms in the INT count and terms written by print_terms both go through this clamp, so a
    // printed count always matches the terms printed.
    return st.count > MAX_STOICH ? MAX_STOICH : st.count;
}

// Throws with the field's keyword as the subject. Because it never returns, callers in the
// switches below need no value or break after it.
[[noreturn]] void refuse(int id, const char* message)
{
    gstring k = keyword_text(id);
    throw_error(k.CStr(), message);
}

// Closes the output file; a write that did not reach it is an error.
void close_output(std::ofstream& os, const gstring& file_name)
{
    // Flushing first makes a failure in buffered output show up in good(). The fail() test after
    // close also catches a failing close.
    os.flush();
    const bool written = os.good();
    os.close();
    if (!written || os.fail())
        throw_error(file_name.CStr(), "Text file write error.");
}

// A WRITE stopped by an error ends the line it began, so that the next
// output starts on a line of its own; the error itself goes on.
void end_stopped_line(std::ofstream& os)
{
    // A positive out_column marks a line left open. The counter is reset even when the stream is
    // closed, so later output starts counting from zero.
    if (out_column > 0 && os.is_open())
        os.put('\n');
    out_column = 0;
    if (os.is_open())
        os.flush();
}

// What one family of records offers to the printer loop.
class record_view
{
public:
    // print_record sees records only through this interface. A false return from the value methods
    // makes the printer refuse the field with a "requires no ... spec" error.
    virtual ~record_view() = default;
    // false when the family takes no such field for the item type
    virtual bool real_value(int id, real_data_rec& v) const = 0;
    // False when the family has no stoichiometry; otherwise true, with n set to the number of
    // terms to report.
    virtual bool stoich_terms(int& n) const = 0;
    virtual bool alpha_value(int id, gstring& v) const = 0;
    // The composition as stored; false for elements, which have none.
    virtual bool composition(gstring& c) const = 0;
    // The printer asks this before using a field for a stoich item, so a family without
    // stoichiometry is rejected with "illegal format type".
    virtual bool has_stoich() const { return true; }
    virtual void print_stoich(TFormatState& state, std::ostream& os) const = 0;
    // True asks for the comment text, false for the references. The result may be null, which the
    // printer treats as no lines.
    virtual const char* text(bool comment) const = 0;
    virtual const char* type_name() const = 0;
    // The message for a data item that finds no field left.
    virtual const char* not_enough(int item_type) const
    {
        (void)item_type;
        // This wording serves products and elements. master_view gives the singular "field" for
        // item types up to FMT_INT.
        return "not enough fields specifiers for format";
    }
};

// What master species and the product file share: the 45 values, the
// name, the HKF flag, the composition and the texts.
template <class Rec>
class species_view : public record_view
{
public:
    // The view holds a reference to the file's edit record, so it is valid only until another
    // record is loaded. The print_*_record methods build a fresh view for each record.
    explicit species_view(const Rec& rec) : r(rec) {}

    bool real_value(int id, real_data_rec& v) const override
    {
        if (!is_value_id(id))
            return false;
        // Every id in the value range is served, so master and product records accept all of those
        // values.
        v = r.value(id);
        return true;
    }
    bool alpha_value(int id, gstring& v) const override
    {
        switch (id) {
        case K_NAME: v = field_text(r.NAME, NAME_LEN); return true;
        case K_HKF_FLAG: v = letter(r.HKF_FLAG); return true;
        default: return false;
        }
    }
    bool composition(gstring& c) const override
    {
        // The composition is returned with any valence marks. The printer passes it through
        // strip_valence.
        c = field_text(r.COMPOSITION, FORMULA_LEN);
        return true;
    }
    const char* text(bool comment) const override { return r.text(comment); }

protected:
    const Rec& r;
};

class master_view : public species_view<master_rec>
{
public:
    explicit master_view(TMaster& f) : species_view(f.edit_rec), file(f) {}

    bool stoich_terms(int& n) const override
    {
        // Only a flag of exactly 'S' reports terms. Any other flag reports 0, whatever STOICH
        // holds.
        n = (r.PS_FLAG == 'S') ? stoich_count(r.STOICH) : 0;
        return true;
    }
    // The PS flag is offered only here. Product records fall through to species_view, which
    // refuses K_PS_FLAG.
    bool alpha_value(int id, gstring& v) const override
    {
        if (id == K_PS_FLAG) {
            v = letter(r.PS_FLAG);
            return true;
        }
        return species_view::alpha_value(id, v);
    }
    void print_stoich(TFormatState& state, std::ostream& os) const override
    {
        state.print_mst_stoich(file, os);
    }
    const char* type_name() const override { return "MASTER"; }
    const char* not_enough(int item_type) const override
    {
        // Item types numbered at or below FMT_INT get the singular wording, and the others get the
        // plural one.
        return item_type <= FMT_INT ? "not enough field specifiers for format"
                                    : "not enough fields specifiers for format";
    }

private:
    TMaster& file;
};

class pmg_view : public species_view<pmg_rec>
{
public:
    // The type name is fixed when the view is built from the record's kind. A kind outside the
    // keyword table gives an empty name.
    explicit pmg_view(TPMGdata& f)
        : species_view(f.edit_rec), file(f), kind_word(keyword_text(f.edit_rec.kind)) {}

    bool stoich_terms(int& n) const override
    {
        n = stoich_count(r.STOICH);
        return true;
    }
    void print_stoich(TFormatState& state, std::ostream& os) const override
    {
        state.print_pmg_stoich(file, os);
    }
    // The pointer is into kind_word, so it lives only as long as the view.
    const char* type_name() const override { return kind_word.CStr(); }

private:
    TPMGdata& file;
    gstring kind_word;
};

class element_view : public record_view
{
public:
    explicit element_view(TElement& f) : r(f.edit_rec) {}

    // Only these six ids are offered. Any other real field, such as GF, is refused for elements.
    bool real_value(int id, real_data_rec& v) const override
    {
        switch (id) {
        case K_V0:
        case K_S0:
        case K_CP0:
        case K_ATOMIC_NO:
        case K_ATOMIC_MASS:
        case K_VALENCE:
            v = *r.value(id);
            return true;
        default:
            return false;
        }
    }
    // Returning false makes an INT item with K_STOICH fail for elements.
    bool stoich_terms(int&) const override { return false; }
    bool alpha_value(int id, gstring& v) const override
    {
        switch (id) {
        case K_NAME: v = field_text(r.NAME, NAME_LEN); return true;
        case K_SYMBOL: v = field_text(r.SYMBOL, SYMBOL_LEN); return true;
        default: return false;
        }
    }
    // With no composition, a COMPOSITION alpha item falls through to alpha_value, which refuses
    // it.
    bool composition(gstring&) const override { return false; }
    bool has_stoich() const override { return false; }
    void print_stoich(TFormatState&, std::ostream&) const override {}
    const char* text(bool comment) const override { return r.text(comment); }
    const char* type_name() const override { return "ELEMENT"; }

private:
    const element_rec& r;
};

}  // namespace

// ---------------------------------------------------------------------------
// The record printer shared by the three families.

namespace
{

// Format items are walked in order. Each data item (type up to FMT_REFERENCE) takes the next field
// id, and control items take none. For example, items REAL, control, ALPHA with fields GF and NAME
// print the GF value, the control, then the name. A third field would raise "not enough format
// specifiers for fields" after the record's output is already written.
void print_record(TFormatState& state, std::ostream& os, const TFormat& fmt,
                  const TCIntArray& fields, int index, const record_view& rec)
{
    int j = 0;
    for (int i = 0; i < fmt.item_count(); i++) {
        const format_rec& item = fmt.item(i);
        const int type = item.get_type();
        // Types above FMT_REFERENCE are control items, written as they stand.
        if (type > FMT_REFERENCE) {
            item.put_control(os);
            continue;
        }
        // This test comes before a field is taken, so the error names the format item, not a
        // field.
        if (type == FMT_STOICH && !rec.has_stoich()) {
            gstring t = item.format_item_text();
            throw_error(t.CStr(), "illegal format type");
        }
        if (j >= fields.Count()) {
            gstring n = fmt.get_name();
            throw_error(n.CStr(), rec.not_enough(type));
        }
        const int id = fields[j++];

        switch (type) {
        case FMT_REAL: {
            real_data_rec v;
            // A NULL field still fills the item's place with a fixed status and a zero value.
            if (id == K_NULL)
                v = real_data_rec(1, 0.0);
            else if (!rec.real_value(id, v))
                refuse(id, "requires no real spec");
            // The mode comes from the value's status. REAL_OWN_TEXT replaces the number with the
            // state's text for that status.
            const int mode = state.get_real_mode(v.status);
            if (mode == REAL_OWN_TEXT) {
                gstring own = state.get_real_text(v.status);
                item.put_real_text(os, own.CStr());
            } else {
                item.put_real(os, v.value, mode);
            }
            break;
        }
        case FMT_INT: {
            int n = 0;
            switch (id) {
            case K_STOICH:
                if (!rec.stoich_terms(n))
                    refuse(id, "requires no integer spec");
                break;
            case K_COMMENT:
            case K_REFERENCE: {
                const char* t = rec.text(id == K_COMMENT);
                // An INT item with COMMENT or REFERENCE prints the number of text lines, and 0
                // when there is no text.
                n = t ? count_text_lines(t) : 0;
                break;
            }
            case K_INDEX:
                // For example, record index 4 with an offset of 1 prints 5. For products the index
                // is the one from the kind list.
                n = index + state.get_offset();
                break;
            case K_NULL:
                n = 0;
                break;
            default:
                refuse(id, "requires no integer spec");
            }
            item.put_int(os, n);
            break;
        }
        case FMT_ALPHA: {
            gstring v, c;
            if (id == K_NULL)
                v = " ";
            else if (id == K_TYPE)
                v = rec.type_name();
            else if (id == K_COMPOSITION && rec.composition(c))
                v = state.strip_valence(c.CStr());
            else if (!rec.alpha_value(id, v))
                refuse(id, "requires no alpha spec");
            item.put_alpha(os, v.CStr());
            break;
        }
        case FMT_STOICH:
            if (id != K_STOICH)
                refuse(id, "requires no stoich spec");
            // One STOICH field covers all the terms, which are written through stoich_fmt.
            rec.print_stoich(state, os);
            break;
        case FMT_COMMENT:
        case FMT_REFERENCE: {
            const bool comment = (type == FMT_COMMENT);
            if (id != (comment ? K_COMMENT : K_REFERENCE))
                refuse(id, comment ? "requires no comment spec" : "requires no reference spec");
            // The item's width is used as the maximum number of lines to write.
            state.write_text_block(os, comment, item.get_width(), rec.text(comment));
            break;
        }
        default:
            break;
        }
    }
    // Leftover fields are reported only after the whole format has been written.
    if (j < fields.Count()) {
        gstring n = fmt.get_name();
        throw_error(n.CStr(), "not enough format specifiers for fields");
    }
}

}  // namespace

void TFormatState::print_mst_record(TMaster& file, std::ostream& os, const TFormat& fmt,
                                    const TCIntArray& fields, int index)
{
    // The view reads file.edit_rec, so the record must already be loaded, completed and converted.
    master_view view(file);
    print_record(*this, os, fmt, fields, index, view);
}

void TFormatState::print_pmg_record(TPMGdata& file, std::ostream& os, const TFormat& fmt,
                                    const TCIntArray& fields, int index)
{
    pmg_view view(file);
    print_record(*this, os, fmt, fields, index, view);
}

void TFormatState::print_elm_record(TElement& file, std::ostream& os, const TFormat& fmt,
                                    const TCIntArray& fields, int index)
{
    element_view view(file);
    print_record(*this, os, fmt, fields, index, view);
}

// ---------------------------------------------------------------------------
// Stoichiometry, text blocks and valences

namespace
{

// The whole stoich format is repeated for each term. For example, two terms with items REAL, ALPHA
// write coefficient 1, name 1, coefficient 2, name 2. A STOICH, COMMENT or REFERENCE item raises
// an error, but only after any earlier terms have been written.
void print_terms(const TFormat& fmt, std::ostream& os, const stoich_rec& st)
{
    const int n = stoich_count(st);
    for (int k = 0; k < n; k++) {
        gstring name = field_text(st.name[k], NAME_LEN);
        for (int i = 0; i < fmt.item_count(); i++) {
            const format_rec& item = fmt.item(i);
            switch (item.get_type()) {
            case FMT_REAL:
                item.put_stoich_coef(os, st.coef[k]);
                break;
            case FMT_ALPHA:
                item.put_alpha(os, name.CStr());
                break;
            case FMT_INT:
                // The master's own index: the offset is not added.
                item.put_int(os, master_file ? master_file->find_mst_record(name.CStr()) : -1);
                break;
            case FMT_STOICH:
            case FMT_COMMENT:
            case FMT_REFERENCE: {
                gstring t = item.format_item_text();
                throw_error(t.CStr(), "illegal format type for stoich");
            }
            default:
                item.put_control(os);
                break;
            }
        }
    }
}

}  // namespace

void TFormatState::print_mst_stoich(TMaster& file, std::ostream& os)
{
    // Primary masters write no terms, which agrees with the zero count master_view reports.
    if (file.edit_rec.PS_FLAG == 'S')
        print_terms(stoich_fmt, os, file.edit_rec.STOICH);
}

void TFormatState::print_pmg_stoich(TPMGdata& file, std::ostream& os)
{
    print_terms(stoich_fmt, os, file.edit_rec.STOICH);
}

// A null text writes nothing, and max_lines of zero or less sets no limit. For example, "a\nb\n  "
// writes "a" and "b", with the blank tail dropped, and max_lines 1 writes only "a". An empty line
// between two newlines is still written. Each ALPHA item of the format receives the whole line.
void TFormatState::write_text_block(std::ostream& os, bool comment, int max_lines, const char* text)
{
    if (text == nullptr)
        return;
    const TFormat& fmt = comment ? comment_fmt : reference_fmt;
    const char* p = text;
    int written = 0;
    while (*p != '\0') {
        if (max_lines > 0 && written >= max_lines)
            break;
        const char* nl = std::strchr(p, '\n');
        gstring line;
        if (nl != nullptr) {
            // The newline is not part of the line; the format's control items end the line.
            line = gstring(p, 0, static_cast<unsigned>(nl - p));
            p = nl + 1;
        } else {
            // A last piece of only blanks is no line.
            if (p[std::strspn(p, " ")] == '\0')
                break;
            line = p;
            p += std::strlen(p);
        }
        written++;
        for (int i = 0; i < fmt.item_count(); i++) {
            const format_rec& item = fmt.item(i);
            const int type = item.get_type();
            if (type == FMT_ALPHA) {
                item.put_alpha(os, line.CStr());
            } else if (type > FMT_REFERENCE) {
                item.put_control(os);
            } else {
                gstring t = item.format_item_text();
                throw_error(t.CStr(), "illegal format type for comment or reference ");
            }
        }
    }
}

// Each span from one '|' to the next is removed together with both bars. For example, "Fe|3|Cl3"
// becomes "FeCl3". An unmatched bar is an error. With print_valence set, the text is returned as
// it is, without that check.
gstring TFormatState::strip_valence(const char* composition) const
{
    gstring s(composition);
    if (print_valence)
        return s;
    for (;;) {
        const unsigned open = s.Find('|', 0);
        if (open == gstring::npos)
            break;
        const unsigned close = s.Find('|', open + 1);
        if (close == gstring::npos)
            throw_error(composition, "Error in composition ");
        gstring rest = s.SubStr(0, open);
        rest += s.SubStr(close + 1, gstring::npos);
        s = rest;
    }
    return s;
}

// ---------------------------------------------------------------------------
// Record loops

namespace
{

// Completes the master just loaded and converts it to the user's units.
void complete_master(TMaster& file, int index)
{
    calc_mst_record(true);
    // Completing a secondary master loads the masters of its reaction into
    // the edit record and copies the record back; it stays the current one.
    file.current = index;
    // Conversion comes after completion, so the printed values, completed ones included, are in
    // the user's units.
    file.mst_from_internal();
}

}  // namespace

void TFormatState::print_mst_records(TMaster& file, std::ostream& os, int kind,
                                     const TFormat& fmt, const TCIntArray& fields)
{
    // Two passes print all primaries before all secondaries, whatever their order in the file.
    // Every record is loaded in each pass because its flag is known only after loading. For
    // example, flags P, S, P with K_ALL print records 0, 2, 1.
    int last = -1;
    for (int pass = 0; pass < 2; pass++) {
        const bool primary = (pass == 0);
        if (kind != K_ALL && kind != (primary ? K_PRI_MAST : K_SEC_MAST))
            continue;
        for (int i = 0; i < file.record_count(); i++) {
            file.get_mst_record(i);
            if ((file.edit_rec.PS_FLAG == 'P') != primary)
                continue;
            complete_master(file, i);
            print_mst_record(file, os, fmt, fields, i);
            // Each record ends its own line, and the column count restarts with it.
            os.put('\n');
            out_column = 0;
            last = i;
        }
    }
    // The flag of a record is only known once it is loaded: leave the last
    // record printed in the edit record, not a later one passed over.
    if (last >= 0 && file.current != last) {
        file.get_mst_record(last);
        complete_master(file, last);
    }
}

void TFormatState::print_pmg_records(TPMGdata& file, std::ostream& os, int kind,
                                     const TFormat& fmt, const TCIntArray& fields)
{
    // With K_ALL, products come first, then minerals, then gases, each in the order of its kind
    // list.
    const int kinds[3] = {K_PRODUCT, K_MINERAL, K_GAS};
    for (int k : kinds) {
        if (kind != K_ALL && kind != k)
            continue;
        // A copy: the list is read while records are loaded.
        const TCIntArray list = *file.kind_list(k);
        for (int n = 0; n < list.Count(); n++) {
            const int i = list[n];
            file.get_pmg_record(i);
            calc_pmg_record(true);
            file.pmg_from_internal();
            print_pmg_record(file, os, fmt, fields, i);
            os.put('\n');
            out_column = 0;
        }
    }
}

void TFormatState::print_elm_records(TElement& file, std::ostream& os,
                                     const TFormat& fmt, const TCIntArray& fields)
{
    for (int i = 0; i < file.record_count(); i++) {
        file.get_elm_record(i);
        // Elements need no completion step; they are only converted to the user's units.
        file.elm_from_internal();
        print_elm_record(file, os, fmt, fields, i);
        os.put('\n');
        out_column = 0;
    }
}

// ---------------------------------------------------------------------------
// WRITE

void TFormatState::write_command(const char* arg)
{
    // Clearing the column lets a stopped earlier line not count against this command.
    out_column = 0;
    const char* text = skip_blanks(arg);
    if (*text == '\0')
        throw_error(arg, "no/insufficient data for command WRITE");
    // A code of -1 means the first word is no keyword, and write_output then treats it as a format
    // name.
    const int kind = keyword_index(text);
    if (out_file.Empty())
        throw_error("WRITE command", "no select file for command");

    const gstring file_name = out_file;
    refuse_database_file(file_name.CStr());
    // The file is opened for appending, so successive WRITE commands add to the same output.
    std::ofstream os(file_name.CStr(), std::ios::out | std::ios::app);
    if (!os.is_open())
        throw_error(file_name.CStr(), "Text file opens error.");
    // On any error the open line is ended and the error is passed on. The stream's destructor then
    // closes the file.
    try {
        write_output(os, file_name, arg, text, kind);
    } catch (...) {
        end_stopped_line(os);
        throw;
    }
}

void TFormatState::write_output(std::ofstream& os, const gstring& file_name, const char* arg,
                                const char* text, int kind)
{
    // A bare format name writes only that format's controls and a newline, with no records.
    if (kind == -1) {
        const int f = find_format(text);
        if (f < 0)
            throw_error(text, "illegal format name");
        formats[f]->put_controls(os);
        os.put('\n');
        out_column = 0;
        close_output(os, file_name);
        return;
    }

    const char* name = next_word(text);
    if (name == nullptr || *name == '\0')
        throw_error(arg, "no formname WRITE");
    const int f = find_format(name);
    if (f < 0)
        throw_error(name, "illegal format name");
    const TFormat& fmt = *formats[f];

    TCIntArray fields;
    // Field words follow the format name and are separated by commas. Each word is tried as a
    // keyword first and then by short key, and fields are paired with the format's data items in
    // the order given.
    const char* p = next_word(name);
    while (p != nullptr && *p != '\0') {
        int id = keyword_index(p);
        if (id == -1)
            id = field_id_by_key(p);
        const bool field = (id >= FIRST_VALUE_ID && id <= K_REFERENCE) || id == K_NULL ||
                           id == K_TYPE || id == K_INDEX;
        if (!field)
            throw_error(p, "illegal field name ");
        fields.Add(id);
        p = after_next_comma(p);
    }

    // With K_ALL, elements print first, then masters, then the product file. A file that is not
    // loaded is skipped without an error.
    if ((kind == K_ELEMENT || kind == K_ALL) && element_file)
        print_elm_records(*element_file, os, fmt, fields);
    if ((kind == K_PRI_MAST || kind == K_SEC_MAST || kind == K_ALL) && master_file)
        print_mst_records(*master_file, os, kind, fmt, fields);
    if ((kind == K_PRODUCT || kind == K_MINERAL || kind == K_GAS || kind == K_ALL) && pmg_file)
        print_pmg_records(*pmg_file, os, kind, fmt, fields);

    // A blank line separates this command's output from whatever is appended next.
    os.put('\n');
    out_column = 0;
    close_output(os, file_name);
}
