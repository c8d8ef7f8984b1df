#include "backup.h"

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
const char* const TOO_MANY_TERMS = "STOICH holds more than 10 terms";

// ---- numbers ----------------------------------------------------------------

bool scan_number(const gstring& text, double& out)
{
    return c_sscanf(text.CStr(), "%lg", &out) == 1;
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

// The comment and reference blocks, trimmed in place first, then ENDDATA
// and a blank line.
void put_texts_and_end(std::ostream& out, record_texts& r)
{
    const int codes[2] = { K_COMMENT, K_REFERENCE };
    char* texts[2] = { r.COMMENT, r.REFERENCE };
    for (int k = 0; k < 2; ++k) {
        if (!texts[k])
            continue;
        trim_text_end(texts[k]);
        put_item(out, codes[k]);
        out << '\n' << texts[k] << '\n';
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

// The record's name word into name; the code of the word after it, which
// word then holds.
int read_name(std::istream& in, char* name, gstring& word)
{
    read_keyword(in, word);
    bounded_copy(name, NAME_LEN, word.CStr());
    return read_keyword(in, word);
}

// COMMENT and REFERENCE, each when its keyword is the current word, then the
// record end.
void read_texts_and_end(std::istream& in, record_texts& r, int code, gstring& word)
{
    if (code == K_COMMENT) {
        r.set_text(true, read_text_block(in).CStr());
        code = read_keyword(in, word);
    }
    if (code == K_REFERENCE) {
        r.set_text(false, read_text_block(in).CStr());
        code = read_keyword(in, word);
    }
    error_if(code != K_ENDDATA, word.CStr(), "no end of record");
}

// The parts that masters and products share, from HKF_FLAG to the record
// end; code and word hold the current word. missing gets the first STOICH
// name that is no master species.
void read_species_rest(std::istream& in, species_rec& r, int code, gstring& word,
                       gstring& missing)
{
    if (code == K_HKF_FLAG) {
        read_keyword(in, word);
        r.HKF_FLAG = word[0];
        code = read_keyword(in, word);
    }
    if (code == K_COMPOSITION) {
        read_keyword(in, word);
        bounded_copy(r.COMPOSITION, FORMULA_LEN, word.CStr());
        code = read_keyword(in, word);
    }
    while (code >= FIRST_VALUE_ID && code <= LAST_VALUE_ID) {
        int id = code;
        read_keyword(in, word);
        r.value(id).parse_value(word.CStr());
        code = read_keyword(in, word);
    }
    if (code == K_STOICH) {
        stoich_rec& st = r.STOICH;
        int n = 0;
        for (;;) {
            if (read_keyword(in, word) == K_ENDST)
                break;
            // the record keeps 10 terms: one more is refused, not dropped
            error_if(n >= MAX_STOICH, field_text(r.NAME, NAME_LEN).CStr(), TOO_MANY_TERMS);
            double coef = 0.0;
            scan_number(word, coef);
            read_keyword(in, word);
            gstring species = field_text(word.CStr(), NAME_LEN);
            if (master_file->find_mst_record(species.CStr()) < 0 && missing.Empty())
                missing = species;
            st.coef[n] = coef;
            bounded_copy(st.name[n], NAME_LEN, word.CStr());
            ++n;
        }
        st.count = short(n);
        code = read_keyword(in, word);
    }
    read_texts_and_end(in, r, code, word);
}

void skip(backup_result& result, int kind, const char* name, const gstring& reason)
{
    result.skipped.push_back(backup_skip{ kind, field_text(name, NAME_LEN), reason });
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
// and listed, when its reaction names a master that is not in the file or
// when the quiet check fails; a new name is added, a known one replaced
// after the question.
template <class Check, class Find, class Add, class Update>
void store_read_record(backup_result& result, int kind, const char* name,
                       const gstring& missing, Check check, Find find, Add add, Update update)
{
    if (skip_unknown_master(result, kind, name, missing))
        return;
    if (!check()) {
        skip(result, kind, name, gstring(BACKUP_SKIP_CHECK));
        return;
    }
    gstring key = field_text(name, NAME_LEN);
    int i = find(key.CStr());
    if (i < 0)
        add();
    else if (ask_yes_no(key, gstring("A record exists with the same key! Replace?")))
        update(i);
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

void read_elm_text(TElement& file, std::istream& in, QWidget* parent, backup_result& result)
{
    element_rec& r = file.edit_rec;
    r.reset();
    gstring word;
    int code = read_name(in, r.NAME, word);
    if (code == K_SYMBOL) {
        read_keyword(in, word);
        bounded_copy(r.SYMBOL, SYMBOL_LEN, word.CStr());
        code = read_keyword(in, word);
    }
    for (;;) {
        real_data_rec* v = code >= 0 ? r.value(code) : nullptr;
        if (!v)
            break;
        read_keyword(in, word);
        v->parse_value(word.CStr());
        code = read_keyword(in, word);
    }
    read_texts_and_end(in, r, code, word);

    file.elm_to_internal();
    store_read_record(
        result, K_ELEMENT, r.NAME, gstring(), [&] { return check_elm_data(parent, true); },
        [&](const char* name) { return file.find_elm_record(name); },
        [&] { file.add_elm_record(); }, [&](int i) { file.update_elm_record(i); });
}

void read_mst_text(TMaster& file, std::istream& in, QWidget* parent, backup_result& result)
{
    master_rec& r = file.edit_rec;
    r.reset();
    gstring word;
    int code = read_name(in, r.NAME, word);
    if (code == K_PS_FLAG) {
        read_keyword(in, word);
        r.PS_FLAG = word[0];
        code = read_keyword(in, word);
    }
    gstring missing;
    read_species_rest(in, r, code, word, missing);

    file.mst_to_internal();
    store_read_record(
        result, K_MASTER, r.NAME, missing, [&] { return check_mst_data(parent, true); },
        [&](const char* name) { return file.find_mst_record(name); },
        [&] { file.add_mst_record(); }, [&](int i) { file.update_mst_record(i); });
}

void read_pmg_text(TPMGdata& file, int kind, std::istream& in, QWidget* parent,
                   backup_result& result)
{
    pmg_rec& r = file.edit_rec;
    r.reset();
    r.kind = kind;
    gstring word;
    int code = read_name(in, r.NAME, word);
    gstring missing;
    read_species_rest(in, r, code, word, missing);

    file.pmg_to_internal();
    store_read_record(
        result, kind, r.NAME, missing, [&] { return check_pmg_data(parent, true); },
        [&](const char* name) { return file.find_pmg_record(name); },
        [&] { file.add_pmg_record(); }, [&](int i) { file.update_pmg_record(i); });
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
// Masters caught in a cycle of reactions close the list in index order.
void write_mst_text_all(TMaster& file, std::ostream& out, QWidget*)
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
            if (it == position.end() || it->second == k)
                continue; // a primary, an unknown name or itself: nothing to wait for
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
    for (size_t k = 0; k < m; ++k)
        if (!written[k])
            write_one(k);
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

backup_result read_backup(TDataBase& base, QWidget* parent, const char* file_name)
{
    global_units.set_units(true, true);
    std::ifstream in(file_name);
    error_if(!in.good(), file_name, OPENS_ERROR);

    backup_result result;
    gstring word;
    int code = read_keyword(in, word);
    for (;;) {
        switch (code) {
        case K_ENDDATA:
            return result; // whatever follows is not read
        case K_ELEMENT:
            read_elm_text(base.elements, in, parent, result);
            break;
        case K_MASTER:
            read_mst_text(base.masters, in, parent, result);
            break;
        case K_PRODUCT:
        case K_MINERAL:
        case K_GAS:
            read_pmg_text(base.products, code, in, parent, result);
            break;
        case K_UNITS:
            // the options end at the next word, which is dispatched in turn;
            // an error then names the UNITS keyword as written
            code = global_units.read_units(in);
            continue;
        default:
            throw_error(word.CStr(), "Data name invalid");
        }
        code = read_keyword(in, word);
    }
}

void write_backup(TDataBase& base, QWidget* parent, const char* file_name)
{
    std::ofstream out(file_name, std::ios::out | std::ios::trunc);
    error_if(!out.good(), file_name, OPENS_ERROR);

    global_units.write_units(out);
    write_elm_text_all(base.elements, out, parent);
    write_mst_text_all(base.masters, out, parent);
    write_pmg_text_all(base.products, out, parent);
    out << "\n\n";
    write_keyword(out, K_ENDDATA);
    out << " \n\n";
    // the last lines may still sit in the buffer: a backup is reported
    // written only when all of it reached the file
    out.flush();
    error_if(!out.good(), file_name, "writting error.");
    out.close();
    error_if(out.fail(), file_name, "writting error.");
}
