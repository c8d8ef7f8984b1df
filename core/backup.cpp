#include "backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <istream>
#include <ostream>
#include <queue>
#include <string>
#include <unordered_map>
#include <vector>

#include "check.h"
#include "cnum.h"
#include "database.h"
#include "keywords.h"
#include "terror.h"
#include "units.h"
#include "window_seam.h"

const char* const BACKUP_SKIP_CHECK = "the record check failed";
const char* const BACKUP_SKIP_MASTER = "Illegal Master Species name";

namespace {

const char* const INDENT = "     ";          // five blanks before a record's items
const char* const TERM_INDENT = "               "; // fifteen before a STOICH term
const char* const OPENS_ERROR = "Free-format text file opens error.";

// ---- numbers ----------------------------------------------------------------

bool scan_number(const gstring& text, double& out)
{
    return c_sscanf(text.CStr(), "%lg", &out) == 1;
}

// A word that is a plain decimal number from its first character to its
// last (cnum.h); a number too large for a double gives an infinity.
bool scan_decimal(const gstring& text, double& out)
{
    return scan_decimal_text(text.CStr(), text.Length(), out);
}

bool holds_nul(const gstring& text)
{
    return std::memchr(text.CStr(), '\0', text.Length()) != nullptr;
}

// A word as a reason or an error shows it: a NUL byte as "\0".
gstring shown(const gstring& word)
{
    gstring out;
    for (unsigned k = 0; k < word.Length(); ++k) {
        if (word[k] == '\0')
            out += "\\0";
        else
            out += word[k];
    }
    return out;
}

// ELEMENT, MASTER, PRODUCT, MINERAL and GAS start a record.
bool starts_record(int code)
{
    return code >= K_ELEMENT && code <= K_GAS;
}

bool same_to_15_digits(double a, double b)
{
    return c_format("%.15g", a) == c_format("%.15g", b);
}

// ---- writing ------------------------------------------------------------------

void put_text(std::ostream& out, const char* text, size_t n)
{
    out.write(text, std::streamsize(n));
}

void put_text(std::ostream& out, const gstring& text)
{
    out.write(text.CStr(), std::streamsize(text.Length()));
}

// Five blanks and a keyword: the start of every item line of a record.
void put_item(std::ostream& out, int code)
{
    out << INDENT;
    write_keyword(out, code);
}

// "     KEYWORD  text" for a fixed-width field.
void put_field_line(std::ostream& out, int code, const char* field, size_t width)
{
    put_item(out, code);
    out << "  ";
    put_text(out, field, field_len(field, width));
    out << '\n';
}

void put_value_line(std::ostream& out, int code, double v, bool long_form)
{
    put_item(out, code);
    out << ' ';
    put_text(out, backup_value_text(v, long_form));
    out << '\n';
}

// Every entered value of ids 5 to 49: the short form for the species
// properties, the long one for formation and reaction values.
void put_values(std::ostream& out, const real_data_rec* values)
{
    for (int id = FIRST_VALUE_ID; id <= LAST_VALUE_ID; ++id) {
        const real_data_rec& v = values[id - FIRST_VALUE_ID];
        if (v.status == 1)
            put_value_line(out, id, v.value, id >= K_GF);
    }
}

void put_stoich(std::ostream& out, const stoich_rec& st)
{
    put_item(out, K_STOICH);
    out << '\n';
    int n = st.count < MAX_STOICH ? st.count : MAX_STOICH;
    for (int i = 0; i < n; ++i) {
        out << TERM_INDENT;
        put_text(out, backup_coef_text(st.coef[i]));
        out << ' ';
        put_text(out, st.name[i], field_len(st.name[i], NAME_LEN));
        out << '\n';
    }
    put_item(out, K_ENDST);
    out << '\n';
}

// The comment and reference blocks, each in the form a read gives back,
// then ENDDATA and a blank line. A text of white space alone gets no block.
void put_texts_and_end(std::ostream& out, const record_texts& r)
{
    const int codes[2] = { K_COMMENT, K_REFERENCE };
    const char* texts[2] = { r.COMMENT, r.REFERENCE };
    for (int k = 0; k < 2; ++k) {
        const gstring body = backup_text_body(texts[k]);
        if (body.Empty())
            continue;
        put_item(out, codes[k]);
        out << '\n';
        put_text(out, body);
        out << '\n';
        put_item(out, K_ENDTXT);
        out << '\n';
    }
    write_keyword(out, K_ENDDATA);
    out << "\n\n";
}

// The first line of a record: the kind keyword, blanks, the name.
void put_head(std::ostream& out, int code, const char* blanks, const char* name)
{
    write_keyword(out, code);
    out << blanks;
    put_text(out, name, field_len(name, NAME_LEN));
    out << '\n';
}

void write_elm_text(TElement& file, std::ostream& out)
{
    element_rec& r = file.edit_rec;
    put_head(out, K_ELEMENT, "  ", r.NAME);
    // An empty symbol would leave SYMBOL without its word, and the reader
    // would take the next keyword for the symbol: no line keeps it empty.
    if (field_len(r.SYMBOL, SYMBOL_LEN) > 0)
        put_field_line(out, K_SYMBOL, r.SYMBOL, SYMBOL_LEN);
    const int ids[6] = { K_ATOMIC_NO, K_ATOMIC_MASS, K_VALENCE, K_V0, K_S0, K_CP0 };
    for (int id : ids) {
        const real_data_rec* v = r.value(id);
        if (v && v->status == 1)
            put_value_line(out, id, v->value, false);
    }
    put_texts_and_end(out, r);
}

// ---- reading ------------------------------------------------------------------

// The backup's own stream buffer over the file: it counts the line feeds
// read, so that a skipped record can name the line of its fault. The last
// character of the previous block stays in front of each block, where the
// word reader's one put-back finds it.
class line_counting_buf : public std::streambuf
{
public:
    explicit line_counting_buf(std::streambuf* source) : source(source)
    {
        block[0] = '\0';
        setg(block, block + 1, block + 1);
    }

    // The line (from 1) of the last character read.
    long line_of_last_char() const
    {
        const char* last = gptr() - 1;
        if (last <= block)
            return 1 + before - (last == block && block[0] == '\n' ? 1 : 0);
        return 1 + before + long(std::count(static_cast<const char*>(block + 1), last, '\n'));
    }

protected:
    int_type underflow() override
    {
        if (gptr() < egptr())
            return traits_type::to_int_type(*gptr());
        if (egptr() > block + 1) {
            before += long(std::count(block + 1, egptr(), '\n'));
            block[0] = egptr()[-1];
        }
        std::streamsize n = source->sgetn(block + 1, BLOCK);
        setg(block, block + 1, block + 1 + (n > 0 ? n : 0));
        return n > 0 ? traits_type::to_int_type(block[1]) : traits_type::eof();
    }

private:
    static const std::streamsize BLOCK = 65536;
    std::streambuf* source;
    char block[BLOCK + 1];
    long before = 0; // line feeds in the blocks before this one
};

// Why a record cannot be stored: it is skipped and listed, and reading goes
// on after its ENDDATA.
struct record_fault
{
    gstring reason;
};

// The words of one record, the current one with its code.
struct record_reader
{
    std::istream& in;
    gstring word;
    int code = -1;

    explicit record_reader(std::istream& in) : in(in) {}

    // The next word, whatever it holds.
    int next_word()
    {
        code = read_keyword(in, word);
        return code;
    }

    // The next word of the record: one holding a NUL byte refuses it, since
    // the record would keep only the part before the NUL.
    int next()
    {
        next_word();
        refuse_nul();
        return code;
    }

    void refuse_nul() const
    {
        if (holds_nul(word))
            fault(c_format("word '%s' holds a NUL byte", shown(word).CStr()));
    }

    // "line 12: " for a backup file; nothing for another stream.
    gstring where() const
    {
        auto* lines = dynamic_cast<const line_counting_buf*>(in.rdbuf());
        return lines ? c_format("line %ld: ", lines->line_of_last_char()) : gstring();
    }

    [[noreturn]] void fault(const gstring& what) const
    {
        gstring reason = where();
        reason += what;
        throw record_fault{ reason };
    }

    // The current word stands where a keyword belongs. A word that starts a
    // record ends this one, which lacks its ENDDATA.
    [[noreturn]] void misplaced() const
    {
        if (starts_record(code))
            fault(c_format("ENDDATA missing before '%s'", word.CStr()));
        fault(c_format("word '%s' where a keyword belongs", word.CStr()));
    }

    // A word cut to its field could name another record, or another master
    // in a reaction: such a word refuses its record.
    void refuse_too_long(const char* what, int limit) const
    {
        if (word.Length() > unsigned(limit))
            fault(c_format("%s of %u characters; at most %d", what, word.Length(), limit));
    }

    // The next word as the value of keyword id: "---" for no value, else a
    // decimal number written whole, which must be one that a record can
    // hold in internal units (the units of the record are those in force).
    void read_value(int id, real_data_rec& v)
    {
        next();
        const char* w = word.CStr();
        if (std::strcmp(w, "---") == 0) {
            v = real_data_rec();
            return;
        }
        double x = 0.0;
        if (!scan_decimal(word, x))
            fault(c_format("value '%s' of %s is no number", w, keyword_table[id]));
        real_data_rec internal(1, x);
        global_units.to_internal(id, internal);
        if (!storable_value(internal.value))
            fault(c_format("value '%s' of %s is out of range", w, keyword_table[id]));
        v = real_data_rec(1, x);
    }

    // A comment or reference text after its keyword; what names the text.
    // Its ENDTXT becomes the current word. The text is kept as a read of
    // the block written of it gives it back: its body, then the line end
    // and indent before ENDTXT; white space alone is no text. So a backup
    // written of what was read reads back as the same texts.
    gstring read_text(const char* what)
    {
        gstring text = read_text_block(in);
        code = K_ENDTXT;
        if (holds_nul(text))
            fault(c_format("the %s holds a NUL byte", what));
        gstring kept = backup_text_body(text.CStr());
        if (!kept.Empty()) {
            kept += '\n';
            kept += INDENT;
        }
        return kept;
    }

    // Past the record's ENDDATA, over any text block on the way. A word that
    // starts a record ends the skip before it: that record is read next.
    void skip_to_end()
    {
        while (code != K_ENDDATA && !starts_record(code)) {
            if (code == K_COMMENT || code == K_REFERENCE)
                read_text_block(in);
            next_word();
        }
    }

    // The code of the record that the current word starts, or -1 when the
    // record ended at its ENDDATA.
    int record_after() const
    {
        return starts_record(code) ? code : -1;
    }
};

// The record's name word into name, then the word after it. A skipped
// record is listed under the part of its name that name holds.
void read_name(record_reader& rd, char* name)
{
    rd.next_word();
    bounded_copy(name, NAME_LEN, rd.word.CStr());
    rd.refuse_nul();
    // cut to 30 characters, two such names would meet as one record
    rd.refuse_too_long("name", NAME_LEN);
    rd.next();
}

// The flag after its keyword (code): the first letter of the next word, in
// either case, which must be first or second; any other refuses the record,
// since a backup written of it would not carry the flag back.
char read_flag(record_reader& rd, int code, char first, char second)
{
    rd.next();
    const char flag = ascii_upper(rd.word[0]);
    if (flag != first && flag != second)
        rd.fault(c_format("%s '%s' is neither %c nor %c", keyword_table[code], rd.word.CStr(),
                          first, second));
    rd.next();
    return flag;
}

// COMMENT and REFERENCE, each when its keyword is the current word, then the
// record end.
void read_texts_and_end(record_reader& rd, record_texts& r)
{
    if (rd.code == K_COMMENT) {
        r.set_text(true, rd.read_text("comment").CStr());
        rd.next();
    }
    if (rd.code == K_REFERENCE) {
        r.set_text(false, rd.read_text("reference").CStr());
        rd.next();
    }
    if (rd.code != K_ENDDATA)
        rd.misplaced();
}

// The parts that masters and products share, from HKF_FLAG to the record
// end. missing gets the first STOICH name that is no master species.
void read_species_rest(record_reader& rd, species_rec& r, gstring& missing)
{
    if (rd.code == K_HKF_FLAG)
        r.HKF_FLAG = read_flag(rd, K_HKF_FLAG, 'Y', 'N');
    if (rd.code == K_COMPOSITION) {
        rd.next();
        // a formula cut short would lose its water and formula weight
        rd.refuse_too_long("formula", FORMULA_LEN);
        bounded_copy(r.COMPOSITION, FORMULA_LEN, rd.word.CStr());
        rd.next();
    }
    while (rd.code >= FIRST_VALUE_ID && rd.code <= LAST_VALUE_ID) {
        int id = rd.code;
        rd.read_value(id, r.value(id));
        rd.next();
    }
    if (rd.code == K_STOICH) {
        stoich_rec& st = r.STOICH;
        int n = 0;
        while (rd.next() != K_ENDST) {
            if (starts_record(rd.code))
                rd.misplaced();
            double coef = 0.0;
            if (!scan_decimal(rd.word, coef))
                rd.fault(c_format("coefficient '%s' is no number", rd.word.CStr()));
            if (!storable_value(coef))
                rd.fault(c_format("coefficient '%s' is out of range", rd.word.CStr()));
            rd.next();
            rd.refuse_too_long("master species name", NAME_LEN);
            // the record keeps 10 terms: the rest are counted for the reason
            if (n < MAX_STOICH) {
                gstring species = field_text(rd.word.CStr(), NAME_LEN);
                if (master_file->find_mst_record(species.CStr()) < 0 && missing.Empty())
                    missing = species;
                st.coef[n] = coef;
                bounded_copy(st.name[n], NAME_LEN, rd.word.CStr());
            }
            ++n;
        }
        if (n > MAX_STOICH)
            throw record_fault{ c_format("reaction holds %d terms; at most %d", n, MAX_STOICH) };
        st.count = short(n);
        rd.next();
    }
    read_texts_and_end(rd, r);
}

void skip(backup_result& result, int kind, const char* name, const gstring& reason)
{
    result.skipped.push_back(backup_skip{ kind, field_text(name, NAME_LEN), reason });
}

// Reads one record's name into name and its parts with read_parts; a record
// that cannot be read is skipped up to its ENDDATA, or up to the word that
// starts the next record, and listed, and false returned. A read error of
// the stream itself ends the whole read.
template <class ReadParts>
bool read_record_or_skip(record_reader& rd, backup_result& result, int kind, char* name,
                         ReadParts read_parts)
{
    try {
        read_name(rd, name);
        read_parts();
        return true;
    } catch (const record_fault& f) {
        skip(result, kind, name, f.reason);
    }
    rd.skip_to_end();
    return false;
}

// Skips a record whose reaction names an unknown master; true when skipped.
bool skip_unknown_master(backup_result& result, int kind, const char* name,
                         const gstring& missing)
{
    if (missing.Empty())
        return false;
    gstring reason(BACKUP_SKIP_MASTER);
    reason += ": ";
    reason += missing;
    skip(result, kind, name, reason);
    return true;
}

// Stores a record that was read whole, in internal units. It is skipped,
// and listed, when its reaction names a master that is not in the file,
// when the quiet check fails or when refuse gives a reason; a new name is
// added, a known one replaced after the question (No keeps it, counted).
template <class Check, class Find, class Refuse, class Add, class Update>
void store_read_record(backup_result& result, int kind, const char* name,
                       const gstring& missing, Check check, Find find, Refuse refuse, Add add,
                       Update update)
{
    if (skip_unknown_master(result, kind, name, missing))
        return;
    if (!check()) {
        skip(result, kind, name, gstring(BACKUP_SKIP_CHECK));
        return;
    }
    gstring key = field_text(name, NAME_LEN);
    int i = find(key.CStr());
    if (i < 0) {
        add();
        return;
    }
    gstring reason = refuse(i);
    if (!reason.Empty())
        skip(result, kind, name, reason);
    else if (ask_yes_no_default_no(key, gstring("A record exists with the same key! Replace?")))
        update(i);
    else
        ++result.kept;
}

gstring no_reason(int)
{
    return gstring();
}

// The kind of the product record at index: 2, 3 or 4.
int stored_kind(TPMGdata& file, int index)
{
    for (int kind = K_PRODUCT; kind <= K_GAS; ++kind) {
        const TCIntArray& list = *file.kind_list(kind);
        for (int k = 0; k < list.Count(); ++k)
            if (list[k] == index)
                return kind;
    }
    return -1;
}

const char* kind_phrase(int kind)
{
    switch (kind) {
    case K_PRODUCT: return "a product species";
    case K_MINERAL: return "a mineral";
    case K_GAS: return "a gas";
    default: return "a record";
    }
}

} // namespace

// ---- number forms -----------------------------------------------------------

gstring backup_coef_text(double c)
{
    gstring s = c_format("%+.1f", c);
    double back = 0.0;
    if (scan_number(s, back) && back == c)
        return s;
    // the shortest signed form that reads back as the same number
    for (int digits = 1; digits <= 17; ++digits) {
        s = c_format("%+.*g", digits, c);
        if (scan_number(s, back) && back == c)
            return s;
    }
    return s; // not a number: nothing reads back equal
}

gstring backup_value_text(double v, bool long_form)
{
    gstring s = c_format(long_form ? "%.14g" : "%g", v);
    double back = 0.0;
    if (scan_number(s, back) && same_to_15_digits(back, v))
        return s;
    return c_format("%.15g", v);
}

// ---- records ------------------------------------------------------------------

int read_elm_text(TElement& file, std::istream& in, QWidget* parent, backup_result& result)
{
    element_rec& r = file.edit_rec;
    r.reset();
    record_reader rd(in);
    bool whole = read_record_or_skip(rd, result, K_ELEMENT, r.NAME, [&] {
        if (rd.code == K_SYMBOL) {
            rd.next();
            rd.refuse_too_long("symbol", SYMBOL_LEN);
            bounded_copy(r.SYMBOL, SYMBOL_LEN, rd.word.CStr());
            rd.next();
        }
        for (;;) {
            real_data_rec* v = rd.code >= 0 ? r.value(rd.code) : nullptr;
            if (!v)
                break;
            rd.read_value(rd.code, *v);
            rd.next();
        }
        read_texts_and_end(rd, r);
    });
    if (!whole)
        return rd.record_after();

    file.elm_to_internal();
    store_read_record(
        result, K_ELEMENT, r.NAME, gstring(), [&] { return check_elm_data(parent, true); },
        [&](const char* name) { return file.find_elm_record(name); }, no_reason,
        [&] { file.add_elm_record(); }, [&](int i) { file.update_elm_record(i); });
    return -1;
}

int read_mst_text(TMaster& file, std::istream& in, QWidget* parent, backup_result& result)
{
    master_rec& r = file.edit_rec;
    r.reset();
    record_reader rd(in);
    gstring missing;
    bool whole = read_record_or_skip(rd, result, K_MASTER, r.NAME, [&] {
        // a master is primary or secondary
        if (rd.code == K_PS_FLAG)
            r.PS_FLAG = read_flag(rd, K_PS_FLAG, 'P', 'S');
        read_species_rest(rd, r, missing);
    });
    if (!whole)
        return rd.record_after();

    file.mst_to_internal();
    // a reaction that would lead back to its master, through the masters
    // stored, could never be completed: skipped, naming the cycle
    if (missing.Empty()) {
        const gstring cycle = file.reaction_cycle();
        if (!cycle.Empty()) {
            skip(result, K_MASTER, r.NAME, cycle);
            return -1;
        }
    }
    store_read_record(
        result, K_MASTER, r.NAME, missing, [&] { return check_mst_data(parent, true); },
        [&](const char* name) { return file.find_mst_record(name); }, no_reason,
        [&] { file.add_mst_record(); }, [&](int i) { file.update_mst_record(i); });
    return -1;
}

int read_pmg_text(TPMGdata& file, int kind, std::istream& in, QWidget* parent,
                  backup_result& result)
{
    pmg_rec& r = file.edit_rec;
    r.reset();
    r.kind = kind;
    record_reader rd(in);
    gstring missing;
    bool whole = read_record_or_skip(rd, result, kind, r.NAME,
                                     [&] { read_species_rest(rd, r, missing); });
    if (!whole)
        return rd.record_after();

    file.pmg_to_internal();
    // a record of another kind under the same name is no record to replace:
    // its texts and its place in the lists belong to that kind
    auto other_kind = [&](int i) {
        int stored = stored_kind(file, i);
        if (stored == kind)
            return gstring();
        return c_format("%s named %s exists; %s cannot replace it", kind_phrase(stored),
                        field_text(r.NAME, NAME_LEN).CStr(), kind_phrase(kind));
    };
    store_read_record(
        result, kind, r.NAME, missing, [&] { return check_pmg_data(parent, true); },
        [&](const char* name) { return file.find_pmg_record(name); }, other_kind,
        [&] { file.add_pmg_record(); }, [&](int i) { file.update_pmg_record(i); });
    return -1;
}

void write_mst_text(TMaster& file, std::ostream& out)
{
    master_rec& r = file.edit_rec;
    put_head(out, K_MASTER, "  ", r.NAME);
    put_item(out, K_PS_FLAG);
    out << "  " << r.PS_FLAG << '\n';
    if (r.HKF_FLAG == 'Y')
        put_field_line(out, K_HKF_FLAG, "Y", 1);
    if (field_len(r.COMPOSITION, FORMULA_LEN) > 0)
        put_field_line(out, K_COMPOSITION, r.COMPOSITION, FORMULA_LEN);
    put_values(out, r.values);
    if (r.PS_FLAG == 'S')
        put_stoich(out, r.STOICH);
    put_texts_and_end(out, r);
}

void write_pmg_text(TPMGdata& file, std::ostream& out)
{
    pmg_rec& r = file.edit_rec;
    put_head(out, r.kind, " ", r.NAME);
    if (r.HKF_FLAG == 'Y')
        put_field_line(out, K_HKF_FLAG, "Y", 1);
    if (field_len(r.COMPOSITION, FORMULA_LEN) > 0)
        put_field_line(out, K_COMPOSITION, r.COMPOSITION, FORMULA_LEN);
    put_values(out, r.values);
    put_stoich(out, r.STOICH);
    put_texts_and_end(out, r);
}

void write_elm_text_all(TElement& file, std::ostream& out, QWidget*)
{
    int n = file.record_count();
    for (int i = 0; i < n; ++i) {
        file.get_elm_record(i);
        file.elm_from_internal();
        write_elm_text(file, out);
    }
}

// Primary masters in index order, then the others in an order in which
// every master that a reaction names is written before the reaction, so
// that the reader finds it. Among records free to go, the lowest index goes
// first: a file whose reactions only name earlier masters keeps its order.
// Masters that no order lets the reader take back close the list in index
// order: those caught in a cycle of reactions, those whose reactions name
// themselves or a master the file does not hold, and those that build on
// them.
std::vector<gstring> write_mst_text_all(TMaster& file, std::ostream& out, QWidget*)
{
    int n = file.record_count();
    std::vector<int> rest;                     // record indexes of the others
    std::vector<std::vector<std::string>> uses; // master names each reaction names
    for (int i = 0; i < n; ++i) {
        file.get_mst_record(i);
        master_rec& r = file.edit_rec;
        if (r.PS_FLAG == 'P') {
            file.mst_from_internal();
            write_mst_text(file, out);
            continue;
        }
        rest.push_back(i);
        uses.emplace_back();
        int terms = r.STOICH.count < MAX_STOICH ? r.STOICH.count : MAX_STOICH;
        for (int t = 0; t < terms; ++t) {
            gstring s = field_text(r.STOICH.name[t], NAME_LEN);
            uses.back().emplace_back(s.CStr(), s.Length());
        }
    }

    size_t m = rest.size();
    std::unordered_map<std::string, size_t> position; // name -> position in rest
    for (size_t k = 0; k < m; ++k) {
        const gstring& s = file.names[rest[k]];
        position.emplace(std::string(s.CStr(), s.Length()), k);
    }
    std::vector<std::vector<size_t>> users(m);
    std::vector<int> waiting(m, 0);
    for (size_t k = 0; k < m; ++k)
        for (const std::string& used : uses[k]) {
            auto it = position.find(used);
            if (it == position.end()) {
                // a primary is written already; an unknown name never is
                if (file.find_mst_record(used.c_str()) < 0)
                    ++waiting[k];
                continue;
            }
            if (it->second == k) {
                ++waiting[k]; // it would have to be read before itself
                continue;
            }
            users[it->second].push_back(k);
            ++waiting[k];
        }

    std::priority_queue<size_t, std::vector<size_t>, std::greater<size_t>> ready;
    for (size_t k = 0; k < m; ++k)
        if (waiting[k] == 0)
            ready.push(k);
    std::vector<bool> written(m, false);
    auto write_one = [&](size_t k) {
        file.get_mst_record(rest[k]);
        file.mst_from_internal();
        write_mst_text(file, out);
        written[k] = true;
    };
    while (!ready.empty()) {
        size_t k = ready.top();
        ready.pop();
        write_one(k);
        for (size_t u : users[k])
            if (--waiting[u] == 0)
                ready.push(u);
    }
    std::vector<gstring> unreadable;
    for (size_t k = 0; k < m; ++k)
        if (!written[k]) {
            write_one(k);
            unreadable.push_back(file.names[rest[k]]);
        }
    return unreadable;
}

void write_pmg_text_all(TPMGdata& file, std::ostream& out, QWidget*)
{
    const TCIntArray* lists[3] = { &file.products, &file.minerals, &file.gases };
    for (const TCIntArray* list : lists)
        for (int k = 0; k < list->Count(); ++k) {
            file.get_pmg_record((*list)[k]);
            file.pmg_from_internal();
            write_pmg_text(file, out);
        }
}

// ---- the whole database -----------------------------------------------------

namespace {

// A backup file written beside the one it replaces and put in its place only
// when all of it reached the disk: a failed write leaves the old file as it
// was. A name that is no regular file (a device, a pipe) is written
// directly.
class replacing_file
{
public:
    std::ofstream out;

    explicit replacing_file(const char* file_name) : name(file_name)
    {
        struct stat st;
        const bool exists = ::stat(file_name, &st) == 0;
        if (exists && !S_ISREG(st.st_mode)) {
            out.open(file_name, std::ios::out | std::ios::trunc);
            error_if(!out.good(), file_name, OPENS_ERROR);
            return;
        }
        // a link is followed: the file it names is replaced, the link stays
        std::string final_name = file_name;
        if (exists) {
            if (char* real = ::realpath(file_name, nullptr)) {
                final_name = real;
                std::free(real);
            }
        }
        int fd = -1;
        for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
            temp = final_name + c_format(".new%ld-%d", long(::getpid()), attempt).CStr();
            fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno != EEXIST)
                break;
        }
        error_if(fd < 0, file_name, OPENS_ERROR);
        if (exists)
            (void)::fchmod(fd, st.st_mode & 07777); // the replaced file's permissions
        ::close(fd);
        target = final_name;
        out.open(temp, std::ios::out | std::ios::trunc);
        if (!out.good()) {
            discard();
            throw_error(file_name, OPENS_ERROR);
        }
    }

    ~replacing_file() { discard(); }

    replacing_file(const replacing_file&) = delete;
    replacing_file& operator=(const replacing_file&) = delete;

    // The file is reported written only when all of it reached the disk; then
    // it takes the place of the old one.
    void commit()
    {
        out.flush();
        bool written = out.good();
        out.close();
        written = written && !out.fail();
        if (written && !temp.empty()) {
            written = ::rename(temp.c_str(), target.c_str()) == 0;
            if (written)
                temp.clear();
        }
        error_if(!written, name.c_str(), "writting error.");
    }

private:
    std::string name;   // as the caller gave it
    std::string target; // the file replaced
    std::string temp;   // the new file until it is put in place; empty when none

    void discard()
    {
        if (out.is_open())
            out.close();
        if (!temp.empty())
            ::unlink(temp.c_str());
        temp.clear();
    }
};

// The reader leaves its last records, in joules, in the edit records: none
// of them may reach an editor, so the three are emptied however it ends.
class ClearEditRecords
{
public:
    explicit ClearEditRecords(TDataBase& base) : base(base) {}
    ~ClearEditRecords()
    {
        base.elements.clear_elm_record(false);
        base.masters.clear_mst_record(false);
        base.products.clear_pmg_record(false);
    }
    ClearEditRecords(const ClearEditRecords&) = delete;
    ClearEditRecords& operator=(const ClearEditRecords&) = delete;

private:
    TDataBase& base;
};

} // namespace

namespace {

// The records of a backup up to its final ENDDATA, into the database.
void read_records(TDataBase& base, std::istream& in, QWidget* parent, backup_result& result)
{
    gstring word;
    int code = read_keyword(in, word);
    for (;;) {
        // a record that lacks its ENDDATA ends at the word that starts the
        // next record, which is read in turn
        int next = -1;
        switch (code) {
        case K_ENDDATA:
            return; // whatever follows is not read
        case K_ELEMENT:
            next = read_elm_text(base.elements, in, parent, result);
            break;
        case K_MASTER:
            next = read_mst_text(base.masters, in, parent, result);
            break;
        case K_PRODUCT:
        case K_MINERAL:
        case K_GAS:
            next = read_pmg_text(base.products, code, in, parent, result);
            break;
        case K_UNITS:
            // the options end at the next word, which is dispatched in turn;
            // an error then names the UNITS keyword as written
            code = global_units.read_units(in);
            continue;
        default:
            throw_error(shown(word).CStr(), "Data name invalid");
        }
        code = next >= 0 ? next : read_keyword(in, word);
    }
}

} // namespace

backup_result read_backup(TDataBase& base, QWidget* parent, const char* file_name)
{
    ClearEditRecords clear_at_end(base);
    global_units.set_units(true, true);
    std::ifstream file(file_name);
    error_if(!file.good(), file_name, OPENS_ERROR);
    line_counting_buf lines(file.rdbuf());
    std::istream in(&lines);

    backup_result result;
    // Records are written in batches, and saved at the end.
    TBatchWrite batch(base);
    try {
        read_records(base, in, parent, result);
    } catch (...) {
        // What was stored stays, unless a write failed: then its unit is
        // taken back, and a failure to do so is the error reported.
        batch.finish();
        throw;
    }
    batch.finish();
    return result;
}

void write_backup(TDataBase& base, QWidget* parent, const char* file_name)
{
    refuse_database_file(file_name);
    replacing_file target(file_name);
    std::ofstream& out = target.out;

    global_units.write_units(out);
    write_elm_text_all(base.elements, out, parent);
    const std::vector<gstring> unreadable = write_mst_text_all(base.masters, out, parent);
    write_pmg_text_all(base.products, out, parent);
    out << "\n\n";
    write_keyword(out, K_ENDDATA);
    out << " \n\n";
    target.commit();
    // Written whole, but not to be taken for a backup that restores them.
    if (!unreadable.empty())
        throw_error(file_name,
                    c_format("The backup was written, but reading it back cannot restore %zu "
                             "master species, nor the species made from them: their reactions "
                             "form or rest on a cycle, or name a master species the data base "
                             "does not hold.\n%s",
                             unreadable.size(), listed_names(unreadable).CStr())
                        .CStr());
}
