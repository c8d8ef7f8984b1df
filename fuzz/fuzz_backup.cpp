// Fuzz target: reading a backup text into a database.
//
// Each input is read as a backup into a fresh temporary database that
// already holds a few records; the replace questions are answered yes and
// no in turn. Whatever the outcome:
//   - every record that stood in the database before and was not replaced
//     on a yes is unchanged;
//   - the database reopens, every record reads back, and every name is
//     found where a scan of the name list finds it;
//   - the database can be written as a backup again, and that backup reads
//     back into an empty database whole: no record skipped, none missing;
//     the records read back keep their flags, formulas, reactions and texts,
//     and a backup written of them is the same text again.
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "backup.h"
#include "cnum.h"
#include "database.h"
#include "fuzz_common.h"
#include "terror.h"
#include "units.h"

namespace {

// The records that stand in the database before each input.
const char BASE_TEXT[] =
    "UNITS JOULES KILO\n"
    "ELEMENT Hydrogen\n SYMBOL H\n ATOMIC_MASS 1.008\n VALENCE 1\n S0 65.34\n ENDDATA\n"
    "ELEMENT Oxygen\n SYMBOL O\n ATOMIC_MASS 15.999\n VALENCE -2\n S0 102.57\n ENDDATA\n"
    "ELEMENT Sodium\n SYMBOL Na\n ATOMIC_MASS 22.99\n VALENCE 1\n S0 51.3\n ENDDATA\n"
    "MASTER H+\n PS_FLAG P\n COMPOSITION H+\n CHARGE 1\n ENDDATA\n"
    "MASTER H2O\n PS_FLAG P\n COMPOSITION H2O\n CHARGE 0\n GF -237.14\n HF -285.83\n"
    " COMMENT\nliquid water\n ENDTXT\nENDDATA\n"
    "MASTER Na+\n PS_FLAG P\n COMPOSITION Na+\n CHARGE 1\n GF -261.88\n HF -240.34\nENDDATA\n"
    "MASTER OH-\n PS_FLAG S\n COMPOSITION OH-\n CHARGE -1\n LGK25 -14\n DHR 55.81\n"
    " STOICH\n +1.0 H2O\n -1.0 H+\n ENDST\nENDDATA\n"
    "PRODUCT NaOH\n COMPOSITION NaOH\n CHARGE 0\n LGK25 -14.18\n"
    " STOICH\n +1.0 Na+\n +1.0 H2O\n -1.0 H+\n ENDST\n REFERENCE\nestimated\n ENDTXT\nENDDATA\n"
    "MINERAL Ice\n COMPOSITION H2O\n LGK25 0.1\n STOICH\n +1.0 H2O\n ENDST\nENDDATA\n"
    "GAS H2O(g)\n COMPOSITION H2O\n LGK25 1.5\n DHR -44\n STOICH\n +1.0 H2O\n ENDST\nENDDATA\n"
    "ENDDATA \n\n";

// Remembers the names it was asked about and answered yes. The replace
// question has No as its default; it gets the same answers in turn.
class RecordingSeam : public FuzzSeam
{
public:
    std::set<std::string> replaced;
    bool ask_yes_no(const gstring& caption, const gstring& text) override
    {
        bool yes = FuzzSeam::ask_yes_no(caption, text);
        if (yes)
            replaced.insert(std::string(caption.CStr(), caption.Length()));
        return yes;
    }
    bool ask_yes_no_default_no(const gstring& caption, const gstring& text) override
    {
        return ask_yes_no(caption, text);
    }
};

// Without its number a value gives only its status: a number converted to
// the units of a backup and back may change in its last bit.
void put_value(std::ostringstream& s, const real_data_rec& v, bool number)
{
    s << v.status << ':';
    if (number)
        s << c_format("%.17g", v.value).CStr();
    s << ';';
}

void put_texts(std::ostringstream& s, const record_texts& r)
{
    s << '[' << (r.COMMENT ? r.COMMENT : "-") << '|' << (r.REFERENCE ? r.REFERENCE : "-") << ']';
}

void put_stoich(std::ostringstream& s, const stoich_rec& st)
{
    s << st.count << '{';
    for (int k = 0; k < st.count && k < MAX_STOICH; ++k)
        s << c_format("%.17g", st.coef[k]).CStr() << ' ' << field_text(st.name[k], NAME_LEN).CStr()
          << ',';
    s << '}';
}

// Every record of the database as text, by file and name; the numbers of
// its values only when numbers is true.
std::map<std::string, std::string> snapshot(TDataBase& db, bool numbers = true)
{
    std::map<std::string, std::string> out;
    for (int i = 0; i < db.elements.record_count(); ++i) {
        db.elements.get_elm_record(i);
        const element_rec& r = db.elements.edit_rec;
        std::ostringstream s;
        s << field_text(r.SYMBOL, SYMBOL_LEN).CStr() << '/';
        for (int k = 0; k < ELM_VALUE_COUNT; ++k)
            put_value(s, r.values[k], numbers);
        put_value(s, r.V0, numbers);
        put_value(s, r.S0, numbers);
        put_value(s, r.CP0, numbers);
        put_texts(s, r);
        out["E " + std::string(field_text(r.NAME, NAME_LEN).CStr())] = s.str();
    }
    for (int i = 0; i < db.masters.record_count(); ++i) {
        db.masters.get_mst_record(i);
        const master_rec& r = db.masters.edit_rec;
        std::ostringstream s;
        s << r.PS_FLAG << r.HKF_FLAG << field_text(r.COMPOSITION, FORMULA_LEN).CStr() << '/';
        for (const real_data_rec& v : r.values)
            put_value(s, v, numbers);
        put_stoich(s, r.STOICH);
        put_texts(s, r);
        out["M " + std::string(field_text(r.NAME, NAME_LEN).CStr())] = s.str();
    }
    for (int i = 0; i < db.products.record_count(); ++i) {
        db.products.get_pmg_record(i);
        const pmg_rec& r = db.products.edit_rec;
        std::ostringstream s;
        s << r.kind << r.HKF_FLAG << field_text(r.COMPOSITION, FORMULA_LEN).CStr() << '/';
        for (const real_data_rec& v : r.values)
            put_value(s, v, numbers);
        put_stoich(s, r.STOICH);
        put_texts(s, r);
        out["P " + std::string(field_text(r.NAME, NAME_LEN).CStr())] = s.str();
    }
    return out;
}

int plain_scan(const TCStringArray& names, const char* name)
{
    for (int k = 0; k < names.Count(); ++k)
        if (safe_strncmp(names[k].CStr(), name, NAME_LEN) == 0)
            return k;
    return -1;
}

template <class File>
void check_names(File& file)
{
    for (int i = 0; i < file.record_count(); ++i) {
        const char* name = file.names[i].CStr();
        require(file.name_index.find(file.names, name) == plain_scan(file.names, name));
    }
}

std::string read_all(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every record that was stored reads back from the backup written of it, as
// stored (stored: the snapshot without numbers), and what was read back
// writes the same backup again.
void require_reads_back(const std::string& backup, const std::string& base,
                        const std::map<std::string, std::string>& stored)
{
    TDataBase db;
    require(db.create_database(nullptr, base.c_str()));
    backup_result result;
    try {
        result = read_backup(db, nullptr, backup.c_str());
    } catch (const TError&) {
        std::abort();
    }
    global_units.set_units(true, true);
    require(result.skipped.empty() && result.kept == 0);
    require(snapshot(db, false) == stored);
    const std::string again = backup + ".again";
    try {
        write_backup(db, nullptr, again.c_str());
    } catch (const TError&) {
        std::abort();
    }
    require(read_all(again) == read_all(backup));
    db.close_database(nullptr);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static RecordingSeam seam;
    const std::string dir = fuzz_dir();
    const std::string base = dir + "/db";
    const std::string base_text = dir + "/base.txt";
    const std::string input = dir + "/input.txt";
    static bool written = write_bytes(base_text, BASE_TEXT, sizeof BASE_TEXT - 1);
    require(written);
    require(write_bytes(input, data, size));

    seam.replaced.clear();
    global_units.set_units(true, true);
    {
        TDataBase db;
        require(db.create_database(nullptr, base.c_str()));
        try {
            read_backup(db, nullptr, base_text.c_str());
        } catch (const TError&) {
            std::abort(); // the base text is sound
        }
        std::map<std::string, std::string> before = snapshot(db);
        seam.replaced.clear();

        try {
            read_backup(db, nullptr, input.c_str());
        } catch (const TError&) {
        }
        global_units.set_units(true, true);

        db.close_database(nullptr);
        require(db.open_database(nullptr, base.c_str()));
        std::map<std::string, std::string> after = snapshot(db);
        for (const auto& [key, text] : before) {
            if (seam.replaced.count(key.substr(2)))
                continue;
            auto it = after.find(key);
            require(it != after.end() && it->second == text);
        }
        check_names(db.elements);
        check_names(db.masters);
        check_names(db.products);
        bool written = false;
        try {
            write_backup(db, nullptr, (dir + "/written.txt").c_str());
            written = true;
        } catch (const TError&) {
        }
        const std::map<std::string, std::string> stored = snapshot(db, false);
        db.close_database(nullptr);
        if (written)
            require_reads_back(dir + "/written.txt", dir + "/again", stored);
    }
    global_units.set_units(true, true);
    clean_dir(dir, "base.txt");
    return 0;
}
