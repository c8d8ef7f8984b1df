/*
 * Tests a text backup of a thermodynamic database: write_backup turns the open database's
 * elements, master species and product species into a keyword text, and read_backup parses such a
 * text back into records. The Backup fixture gives each test a fresh folder and an empty database,
 * builds records by filling each table's shared edit_rec and storing it, and compares whole
 * databases through name-keyed snapshots. A ScriptedSeam stands in for the questions and message
 * boxes, answering from a scripted list and recording each call. Global units are set to joules
 * and kilo before and after each test, because the reader changes them and every value written or
 * read is converted through them.
 */
#include <gtest/gtest.h>

#include <dirent.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "backup.h"
#include "cnum.h"
#include "database.h"
#include "dbfile_util.h"
#include "gstring_text.h"
#include "keywords.h"
#include "scripted_seam.h"
#include "units.h"

namespace {

using testutil::S;

// Turns a fixed-width character field into a std::string through field_text, so that the names,
// formulas and symbols of two records can be compared as strings.
std::string field(const char* f, size_t width)
{
    return S(field_text(f, width));
}

// A null text maps to the empty string, so a record with no comment and one with an empty comment
// compare alike, and the result can always be concatenated.
std::string text_of(const char* t)
{
    return t ? std::string(t) : std::string();
}

// Reads the whole file in binary, so CR bytes and a missing final line feed show in the
// comparison. A file that cannot be opened yields the empty string, which lets a test compare a
// path that does not exist before and after a write.
std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// Binary and truncating, so the bytes given reach the file exactly, with no line-end translation
// and nothing left from an earlier, longer file.
void spit(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

// Values that went through a unit conversion and back agree to the last
// few bits; unconverted ones agree exactly.
bool near(double a, double b)
{
    // The exact test covers zeros and infinities, where the relative bound gives 0 or NaN.
    // Otherwise the bound scales with the larger magnitude: 1000 and 1000.0000000000001 differ by
    // about 1.1e-13, well inside 1e-14 * 1000 = 1e-11.
    return a == b || std::fabs(a - b) <= 1e-14 * std::fmax(std::fabs(a), std::fabs(b));
}

// One database object for the whole test (the record files reach one
// another through globals), created anew under a unique folder.
struct Backup : ::testing::Test
{
    // Per-test folder that holds the database files and every text file the tests write.
    std::string dir;
    TDataBase db;
    // Answers the reader's questions from its answers list in order and records each call, so a
    // test can require that reading asked nothing.
    ScriptedSeam seam;
    // Number of databases created so far in this test; base1 to baseN are the names in use, and
    // TearDown deletes all of them.
    int bases = 0;

    void SetUp() override
    {
        // Counts up within the process, so with the process id each test gets a folder no other
        // test or run is using at the same time.
        static int serial = 0;
        dir = ::testing::TempDir() + "veldrix_backup_" + std::to_string(getpid()) + "_" +
              std::to_string(++serial);
        ::mkdir(dir.c_str(), 0700);
        // Joules and kilo, the units that SMALL_BACKUP's UNITS line names, so the layout test and
        // the round trips start from known units.
        global_units.set_units(true, true);
        fresh_base();
    }

    void TearDown() override
    {
        // The database is closed before its files are removed, so nothing is still open when the
        // files go.
        db.close_database(nullptr);
        global_units.set_units(true, true);
        // Each fresh_base left its four files behind, so every base up to the count is deleted;
        // rmdir only succeeds once the folder is empty.
        for (int k = 1; k <= bases; ++k)
            for (const char* ext : { ".jtx", ".pmg", ".mst", ".elm" })
                std::remove((dir + "/base" + std::to_string(k) + ext).c_str());
        for (const char* f : { "/backup.txt", "/again.txt", "/crlf.txt", "/in.txt" })
            std::remove((dir + f).c_str());
        ::rmdir(dir.c_str());
    }

    // An empty database in place of the open one.
    void fresh_base()
    {
        // The counter is raised before the path is built, so the new database never reuses the
        // name of one created earlier in the same test.
        std::string base = dir + "/base" + std::to_string(++bases);
        EXPECT_TRUE(db.create_database(nullptr, base.c_str()));
    }

    std::string path(const char* name) const { return dir + "/" + name; }
    // The open database's path without extension.
    std::string base_path() const { return dir + "/base" + std::to_string(bases); }

    // Writes the given text to in.txt and reads it into the open database, returning the reader's
    // report of kept and skipped records.
    backup_result read_text(const std::string& text)
    {
        spit(path("in.txt"), text);
        return read_backup(db, nullptr, path("in.txt").c_str());
    }

    // ---- record builders (values in internal units) -----------------------
    void add_element(const char* name, const char* symbol, double no, double mass,
                     double valence, double s0, const char* comment = nullptr)
    {
        // The table's edit_rec is the one staging record: it is reset, filled and then stored by
        // add_elm_record, which takes its values from it.
        element_rec& r = db.elements.edit_rec;
        r.reset();
        bounded_copy(r.NAME, NAME_LEN, name);
        bounded_copy(r.SYMBOL, SYMBOL_LEN, symbol);
        *r.value(K_ATOMIC_NO) = real_data_rec(1, no);
        *r.value(K_ATOMIC_MASS) = real_data_rec(1, mass);
        *r.value(K_VALENCE) = real_data_rec(1, valence);
        *r.value(K_S0) = real_data_rec(1, s0);
        *r.value(K_CP0) = real_data_rec(2, 28.2); // calculated: not written
        // The first argument chooses the text: true sets the comment, false the reference, as the
        // backup's COMMENT and REFERENCE blocks show.
        r.set_text(true, comment);
        db.elements.add_elm_record();
    }

    // Returns the shared edit_rec, so the caller can add values and terms before storing; calling
    // another builder for the same table resets it, so each record must be stored first.
    master_rec& new_master(const char* name, char flag, const char* formula, double charge)
    {
        master_rec& r = db.masters.edit_rec;
        r.reset();
        bounded_copy(r.NAME, NAME_LEN, name);
        bounded_copy(r.COMPOSITION, FORMULA_LEN, formula);
        r.PS_FLAG = flag;
        r.value(K_CHARGE) = real_data_rec(1, charge);
        return r;
    }

    // Appends at index count and raises it; callers keep count within MAX_STOICH.
    static void add_term(stoich_rec& st, double coef, const char* name)
    {
        st.coef[st.count] = coef;
        bounded_copy(st.name[st.count], NAME_LEN, name);
        ++st.count;
    }

    // kind is K_PRODUCT, K_MINERAL or K_GAS; all three live in the one products table and are told
    // apart by this field.
    pmg_rec& new_pmg(int kind, const char* name, const char* formula)
    {
        pmg_rec& r = db.products.edit_rec;
        r.reset();
        r.kind = kind;
        bounded_copy(r.NAME, NAME_LEN, name);
        bounded_copy(r.COMPOSITION, FORMULA_LEN, formula);
        return r;
    }

    // The small database: an element, three primary masters (one with HKF
    // data), a secondary master, two products (one with fractional
    // coefficients), a mineral and a gas, with comments and a reference.
    void build_small()
    {
        // The comment's trailing blanks and line feed are what the writer trims: SMALL_BACKUP
        // shows it as "Sodium metal" and "  solid" before ENDTXT.
        add_element("Sodium", "Na", 11, 22.98977, 1, 51.3, "Sodium metal\n  solid  \n");

        master_rec& h = new_master("H+", 'P', "H+", 1);
        h.value(K_GF) = real_data_rec(1, 0);
        h.value(K_SF) = real_data_rec(2, 5); // calculated: not written
        h.set_text(true, "Reference state");
        db.masters.add_mst_record();

        master_rec& na = new_master("Na+", 'P', "Na+", 1);
        na.HKF_FLAG = 'Y';
        // Values are held in joules; under UNITS JOULES KILO this GF is written as -261905 / 1000
        // = -261.905.
        na.value(K_GF) = real_data_rec(1, -261905);
        na.value(K_S0) = real_data_rec(1, 58.45);
        na.value(K_A1) = real_data_rec(1, 0.1839);
        na.value(K_WB) = real_data_rec(1, 0.3306);
        db.masters.add_mst_record();

        // A secondary master whose reaction names H2O, a master added after it; the expected text
        // lists H2O before OH-, so the writer puts masters a reaction names ahead of the secondary
        // that names them.
        master_rec& oh = new_master("OH-", 'S', "OH-", -1);
        oh.value(K_LGK25) = real_data_rec(1, -13.998);
        add_term(oh.STOICH, 1, "H2O");
        add_term(oh.STOICH, -1, "H+");
        oh.set_text(false, "Test ref");
        db.masters.add_mst_record();

        master_rec& w = new_master("H2O", 'P', "H2O", 0);
        w.value(K_GF) = real_data_rec(1, -237129);
        db.masters.add_mst_record();

        pmg_rec& p = new_pmg(K_PRODUCT, "NaOH", "NaOH");
        p.value(K_CHARGE) = real_data_rec(1, 0);
        p.value(K_LGK25) = real_data_rec(1, -14.18);
        add_term(p.STOICH, 1, "Na+");
        add_term(p.STOICH, 1, "H2O");
        add_term(p.STOICH, -1, "H+");
        db.products.add_pmg_record();

        pmg_rec& m = new_pmg(K_MINERAL, "Natrite", "Na2CO3");
        m.value(K_LGK25) = real_data_rec(1, 11.18);
        // -23.4e3 J is written as DHR -23.4 in kilojoules.
        m.value(K_DHR) = real_data_rec(1, -23.4e3);
        add_term(m.STOICH, 2, "Na+");
        add_term(m.STOICH, -1, "H+");
        db.products.add_pmg_record();

        pmg_rec& g = new_pmg(K_GAS, "H2O(g)", "H2O");
        g.value(K_LGK25) = real_data_rec(1, 1.5);
        add_term(g.STOICH, 1, "H2O");
        g.set_text(true, "steam");
        db.products.add_pmg_record();

        // An empty formula gives no COMPOSITION line, as NaOH0.25 shows in SMALL_BACKUP; the
        // fractional coefficients test the exact coefficient text.
        pmg_rec& q = new_pmg(K_PRODUCT, "NaOH0.25", "");
        q.value(K_CHARGE) = real_data_rec(1, 0);
        q.value(K_LGK25) = real_data_rec(1, -3.545);
        add_term(q.STOICH, 0.25, "Na+");
        add_term(q.STOICH, 0.25, "H2O");
        add_term(q.STOICH, -0.25, "H+");
        db.products.add_pmg_record();
    }

    // ---- snapshots of a whole database, keyed by name ---------------------
    struct Snapshot
    {
        std::vector<element_rec> elements;
        std::vector<master_rec> masters;
        std::vector<pmg_rec> products;
    };

    // Each get_*_record call loads the record at that index into edit_rec, which is copied before
    // the next call overwrites it.
    Snapshot snapshot()
    {
        Snapshot s;
        for (int i = 0; i < db.elements.record_count(); ++i) {
            db.elements.get_elm_record(i);
            s.elements.push_back(db.elements.edit_rec);
        }
        for (int i = 0; i < db.masters.record_count(); ++i) {
            db.masters.get_mst_record(i);
            s.masters.push_back(db.masters.edit_rec);
        }
        for (int i = 0; i < db.products.record_count(); ++i) {
            db.products.get_pmg_record(i);
            s.products.push_back(db.products.edit_rec);
        }
        return s;
    }

    // Only values entered in a (status 1) must come back entered and near equal; a value not
    // entered in a must not come back entered, whatever else its status is.
    static void expect_same_entered(const real_data_rec* a, const real_data_rec* b, int n,
                                    const std::string& who)
    {
        for (int k = 0; k < n; ++k) {
            if (a[k].status != 1) {
                EXPECT_NE(b[k].status, 1) << who << " value " << k;
                continue;
            }
            EXPECT_EQ(b[k].status, 1) << who << " value " << k;
            EXPECT_TRUE(near(a[k].value, b[k].value))
                << who << " value " << k << ": " << a[k].value << " came back as " << b[k].value;
        }
    }

    // The texts come back with the line feed and blanks before ENDTXT.
    static void expect_same_text(const char* a, const char* b, const std::string& who)
    {
        // Worked example: "Sodium metal\n  solid  \n" loses its trailing blanks and line feed to
        // give "Sodium metal\n  solid", then gets "\n     " added, which is what the reader keeps.
        // An empty or null text stays empty.
        std::string x = text_of(a), y = text_of(b);
        while (!x.empty() && (x.back() == ' ' || x.back() == '\n'))
            x.pop_back();
        if (!x.empty())
            x += "\n     ";
        EXPECT_EQ(x, y) << who;
    }

    static void expect_same_stoich(const stoich_rec& a, const stoich_rec& b, const std::string& who)
    {
        // ASSERT rather than EXPECT, so the term loop never reads past the shorter of two
        // reactions.
        ASSERT_EQ(a.count, b.count) << who;
        for (int t = 0; t < a.count; ++t) {
            EXPECT_EQ(a.coef[t], b.coef[t]) << who << " term " << t;
            EXPECT_EQ(field(a.name[t], NAME_LEN), field(b.name[t], NAME_LEN)) << who;
        }
    }

    // What master and product records have alike: the HKF flag, formula,
    // entered values, stoichiometry and texts.
    template <class Record>
    static void expect_same_species(const Record& a, const Record& b, const std::string& who)
    {
        EXPECT_EQ(a.HKF_FLAG, b.HKF_FLAG) << who;
        EXPECT_EQ(field(a.COMPOSITION, FORMULA_LEN), field(b.COMPOSITION, FORMULA_LEN)) << who;
        expect_same_entered(a.values, b.values, VALUE_COUNT, who);
        expect_same_stoich(a.STOICH, b.STOICH, who);
        expect_same_text(a.COMMENT, b.COMMENT, who);
        expect_same_text(a.REFERENCE, b.REFERENCE, who);
    }

    // Every record of before is in the open database with the same entered
    // values, flags, formula, stoichiometry and texts.
    void expect_database_holds(const Snapshot& before)
    {
        // Equal counts mean no record was added, split or doubled, since each record of before is
        // then found by name below.
        EXPECT_EQ(db.elements.record_count(), int(before.elements.size()));
        EXPECT_EQ(db.masters.record_count(), int(before.masters.size()));
        EXPECT_EQ(db.products.record_count(), int(before.products.size()));
        for (const element_rec& a : before.elements) {
            std::string who = field(a.NAME, NAME_LEN);
            // Records are looked up by name, not index, because the writer reorders masters and
            // groups products by kind, so index order need not survive a round trip.
            int i = db.elements.find_elm_record(who.c_str());
            ASSERT_GE(i, 0) << who;
            db.elements.get_elm_record(i);
            const element_rec& b = db.elements.edit_rec;
            EXPECT_EQ(field(a.SYMBOL, SYMBOL_LEN), field(b.SYMBOL, SYMBOL_LEN)) << who;
            // Element values are compared one id at a time through value(id), since the element
            // record's values are addressed by keyword id.
            for (int id : { K_ATOMIC_NO, K_ATOMIC_MASS, K_VALENCE, K_V0, K_S0, K_CP0 })
                expect_same_entered(a.value(id), b.value(id), 1, who);
            expect_same_text(a.COMMENT, b.COMMENT, who);
            expect_same_text(a.REFERENCE, b.REFERENCE, who);
        }
        for (const master_rec& a : before.masters) {
            std::string who = field(a.NAME, NAME_LEN);
            int i = db.masters.find_mst_record(who.c_str());
            ASSERT_GE(i, 0) << who;
            db.masters.get_mst_record(i);
            const master_rec& b = db.masters.edit_rec;
            EXPECT_EQ(a.PS_FLAG, b.PS_FLAG) << who;
            expect_same_species(a, b, who);
        }
        for (const pmg_rec& a : before.products) {
            std::string who = field(a.NAME, NAME_LEN);
            int i = db.products.find_pmg_record(who.c_str());
            ASSERT_GE(i, 0) << who;
            db.products.get_pmg_record(i);
            const pmg_rec& b = db.products.edit_rec;
            EXPECT_EQ(a.kind, b.kind) << who;
            expect_same_species(a, b, who);
        }
    }

    // Writes the open database, reads it into a new empty one and checks
    // that nothing was lost or skipped.
    void round_trip()
    {
        // The snapshot is taken before fresh_base replaces the open database with an empty one,
        // which the backup is then read into.
        Snapshot before = snapshot();
        write_backup(db, nullptr, path("backup.txt").c_str());
        fresh_base();
        backup_result result = read_backup(db, nullptr, path("backup.txt").c_str());
        // Every skipped record counts as a failure here, since each record written from a stored
        // database must read back.
        for (const backup_skip& s : result.skipped)
            ADD_FAILURE() << "skipped " << S(s.name) << ": " << S(s.reason);
        expect_database_holds(before);
        // Reading into an empty database finds no existing key, so no replace question should be
        // asked and nothing shown.
        EXPECT_TRUE(seam.calls.empty()) << "the reader asked or showed something";
    }

    double master_value(const char* name, int id)
    {
        // A missing record yields NaN, which no equality check accepts, beside the failure that
        // names it.
        int i = db.masters.find_mst_record(name);
        EXPECT_GE(i, 0) << name;
        if (i < 0)
            return NAN;
        db.masters.get_mst_record(i);
        return db.masters.edit_rec.value(id).value;
    }
};

// The exact text write_backup gives for build_small in joules and kilo: primary masters before the
// secondary, products grouped by kind, two blanks after record keywords and five before field
// keywords, calculated values left out, and three blank lines before a closing ENDDATA that
// carries a trailing blank.
const char* const SMALL_BACKUP =
    "UNITS JOULES KILO\n"
    "\n"
    "ELEMENT  Sodium\n"
    "     SYMBOL  Na\n"
    "     ATOMIC_NO 11\n"
    "     ATOMIC_MASS 22.98977\n"
    "     VALENCE 1\n"
    "     S0 51.3\n"
    "     COMMENT\n"
    "Sodium metal\n"
    "  solid\n"
    "     ENDTXT\n"
    "ENDDATA\n"
    "\n"
    "MASTER  H+\n"
    "     PS_FLAG  P\n"
    "     COMPOSITION  H+\n"
    "     CHARGE 1\n"
    "     GF 0\n"
    "     COMMENT\n"
    "Reference state\n"
    "     ENDTXT\n"
    "ENDDATA\n"
    "\n"
    "MASTER  Na+\n"
    "     PS_FLAG  P\n"
    "     HKF_FLAG  Y\n"
    "     COMPOSITION  Na+\n"
    "     CHARGE 1\n"
    "     S0 58.45\n"
    "     GF -261.905\n"
    "     A1 0.1839\n"
    "     WB 0.3306\n"
    "ENDDATA\n"
    "\n"
    "MASTER  H2O\n"
    "     PS_FLAG  P\n"
    "     COMPOSITION  H2O\n"
    "     CHARGE 0\n"
    "     GF -237.129\n"
    "ENDDATA\n"
    "\n"
    "MASTER  OH-\n"
    "     PS_FLAG  S\n"
    "     COMPOSITION  OH-\n"
    "     CHARGE -1\n"
    "     LGK25 -13.998\n"
    "     STOICH\n"
    "               +1.0 H2O\n"
    "               -1.0 H+\n"
    "     ENDST\n"
    "     REFERENCE\n"
    "Test ref\n"
    "     ENDTXT\n"
    "ENDDATA\n"
    "\n"
    "PRODUCT NaOH\n"
    "     COMPOSITION  NaOH\n"
    "     CHARGE 0\n"
    "     LGK25 -14.18\n"
    "     STOICH\n"
    "               +1.0 Na+\n"
    "               +1.0 H2O\n"
    "               -1.0 H+\n"
    "     ENDST\n"
    "ENDDATA\n"
    "\n"
    "PRODUCT NaOH0.25\n"
    "     CHARGE 0\n"
    "     LGK25 -3.545\n"
    "     STOICH\n"
    "               +0.25 Na+\n"
    "               +0.25 H2O\n"
    "               -0.25 H+\n"
    "     ENDST\n"
    "ENDDATA\n"
    "\n"
    "MINERAL Natrite\n"
    "     COMPOSITION  Na2CO3\n"
    "     LGK25 11.18\n"
    "     DHR -23.4\n"
    "     STOICH\n"
    "               +2.0 Na+\n"
    "               -1.0 H+\n"
    "     ENDST\n"
    "ENDDATA\n"
    "\n"
    "GAS H2O(g)\n"
    "     COMPOSITION  H2O\n"
    "     LGK25 1.5\n"
    "     STOICH\n"
    "               +1.0 H2O\n"
    "     ENDST\n"
    "     COMMENT\n"
    "steam\n"
    "     ENDTXT\n"
    "ENDDATA\n"
    "\n"
    "\n"
    "\n"
    "ENDDATA \n"
    "\n";

} // namespace

// ---- number forms -------------------------------------------------------------

TEST(BackupNumbers, CoefficientsReadBackExactly)
{
    // Each coefficient, and the text backup_coef_text must give for it: always signed, with at
    // least one decimal for whole numbers, and enough digits that sscanf gives back the same
    // double.
    struct Case
    {
        double c;
        const char* text;
    } cases[] = {
        { 1, "+1.0" },       { -1, "-1.0" },      { 2.5, "+2.5" },    { 0, "+0.0" },
        { 0.25, "+0.25" },   { -0.125, "-0.125" }, { 0.05, "+0.05" },  { 1e-7, "+1e-07" },
        { 1.0 / 3, "+0.3333333333333333" },       { 1234567.25, "+1234567.25" },
    };
    for (const Case& k : cases) {
        gstring t = backup_coef_text(k.c);
        EXPECT_EQ(S(t), k.text);
        double back = NAN;
        ASSERT_EQ(c_sscanf(t.CStr(), "%lg", &back), 1);
        // Exact equality: coefficients are not unit-converted, so any loss in the written text
        // would show.
        EXPECT_EQ(back, k.c) << k.text;
    }
}

TEST(BackupNumbers, ValuesKeepTheirFormWhenItReadsBack)
{
    // long_form chooses the longer form; the cases show short values written in their shortest
    // form that reads back and long ones with up to 15 significant digits.
    struct Case
    {
        double v;
        bool long_form;
        const char* text;
    } cases[] = {
        { 11, false, "11" },
        { 51.3, false, "51.3" },
        { 22.98977, false, "22.98977" },         // "%g" would give 22.9898
        { 123456.7, false, "123456.7" },         // "%g" would give 123457
        { 1e-20, false, "1e-20" },
        { -261.905, true, "-261.905" },
        { 1.0 / 3, true, "0.333333333333333" },  // "%.14g" is one digit short
        { 12345678.901234, true, "12345678.901234" },
        { 0, true, "0" },
    };
    for (const Case& k : cases) {
        gstring t = backup_value_text(k.v, k.long_form);
        EXPECT_EQ(S(t), k.text);
        double back = NAN;
        ASSERT_EQ(c_sscanf(t.CStr(), "%lg", &back), 1);
        // Compared at 15 significant digits, the precision the long form keeps, rather than bit
        // for bit.
        EXPECT_EQ(S(c_format("%.15g", back)), S(c_format("%.15g", k.v)));
    }
}

// ---- writing ------------------------------------------------------------------

TEST_F(Backup, WritesTheExactLayout)
{
    // The records built here are written and must match the expected layout byte for byte.
    build_small();
    write_backup(db, nullptr, path("backup.txt").c_str());
    EXPECT_EQ(slurp(path("backup.txt")), SMALL_BACKUP);
    // writing trimmed the texts of the edit records only, not the stored ones
    EXPECT_TRUE(seam.calls.empty());
}

TEST_F(Backup, EmptyDatabaseAndOtherUnits)
{
    // Calories and no kilo factor change the UNITS line; with no records only the header, blank
    // lines and closing ENDDATA remain.
    global_units.set_units(false, false);
    write_backup(db, nullptr, path("backup.txt").c_str());
    EXPECT_EQ(slurp(path("backup.txt")), "UNITS CALORIES ONE\n\n\n\nENDDATA \n\n");
}

TEST_F(Backup, RoundTripGivesTheSameRecords)
{
    build_small();
    // Writes, reads into an empty database and compares every record by name.
    round_trip();
    // and what was read writes the same text again
    write_backup(db, nullptr, path("again.txt").c_str());
    EXPECT_EQ(slurp(path("again.txt")), SMALL_BACKUP);
}

TEST_F(Backup, RoundTripInCalories)
{
    build_small();
    // Calories with kilo, so every energy value is divided on writing and multiplied on reading;
    // near() absorbs the last-bit differences.
    global_units.set_units(false, true);
    round_trip();
    // the reader leaves the units of the file's UNITS line
    EXPECT_FALSE(global_units.joules);
    EXPECT_TRUE(global_units.kilo);
}

TEST_F(Backup, SecondaryMastersComeAfterTheMastersTheirReactionsName)
{
    // A primary master that the chain of secondaries below ends at.
    new_master("A+", 'P', "", 1);
    db.masters.add_mst_record();
    // index order: S3 names S2, S2 names S1, S1 names the primary; and a
    // pair that names each other, which no order can satisfy
    const char* names[3] = { "S3", "S2", "S1" };
    const char* uses[3] = { "S2", "S1", "A+" };
    for (int k = 0; k < 3; ++k) {
        master_rec& s = new_master(names[k], 'S', "", 1);
        add_term(s.STOICH, 1, uses[k]);
        // Each gets an entered LGK25 of its loop index, so the secondaries are not empty records.
        s.value(K_LGK25) = real_data_rec(1, k);
        db.masters.add_mst_record();
    }
    // X1 names X2 and X2 names Later, which no record holds; the next step turns this into a
    // two-master cycle.
    master_rec& x = new_master("X1", 'S', "", 0);
    add_term(x.STOICH, 1, "X2");
    db.masters.add_mst_record();
    master_rec& y = new_master("X2", 'S', "", 0);
    add_term(y.STOICH, 1, "Later");
    db.masters.add_mst_record();
    // Z names both A+ and S3, so it must come after S3 in the file.
    master_rec& z = new_master("Z", 'S', "", 0);
    add_term(z.STOICH, 0.5, "A+");
    add_term(z.STOICH, 0.5, "S3");
    db.masters.add_mst_record();
    // no save closes a cycle: it is closed in the file, as a damaged
    // database holds it
    dbtest::store_reaction_name(db, base_path(), db.masters.find_mst_record("X2"), 0, "X1");

    // written whole, but not reported as a backup that restores them
    EXPECT_TERROR(write_backup(db, nullptr, path("backup.txt").c_str()), path("backup.txt"),
                  "The backup was written, but reading it back cannot restore 2 master species, "
                  "nor the species made from them: their reactions form or rest on a cycle, or "
                  "name a master species the data base does not hold.\nX1, X2");
    std::string text = slurp(path("backup.txt"));
    std::vector<std::string> order;
    // Collects each name after "MASTER  " (eight characters) up to its line end, giving the
    // masters in file order.
    for (size_t p = text.find("MASTER  "); p != std::string::npos; p = text.find("MASTER  ", p + 1))
        order.push_back(text.substr(p + 8, text.find('\n', p) - p - 8));
    // A+, then the chain in dependency order, then Z after S3; X1 and X2 cannot be ordered and
    // come last, still written whole.
    std::vector<std::string> expected = { "A+", "S1", "S2", "S3", "Z", "X1", "X2" };
    EXPECT_EQ(order, expected);

    fresh_base();
    // Read into an empty database: X1 is skipped because X2 is not yet stored, and X2 then because
    // the X1 it names was skipped.
    backup_result result = read_backup(db, nullptr, path("backup.txt").c_str());
    EXPECT_EQ(db.masters.record_count(), 5);
    ASSERT_EQ(result.skipped.size(), 2u); // the cycle cannot be read back
    EXPECT_EQ(S(result.skipped[0].name), "X1");
    EXPECT_EQ(S(result.skipped[0].reason), "Illegal Master Species name: X2");
    EXPECT_EQ(S(result.skipped[1].name), "X2");
}

// The largest values a record can hold are written so that they read back,
// in every unit.
TEST_F(Backup, TheLargestStorableValuesRoundTripInEveryUnit)
{
    // The largest double at 15 significant digits, just under DBL_MAX, so it fits its field yet
    // leaves almost no room for rounding up.
    const double top = 1.79769313486231e308;
    new_master("H+", 'P', "H+", 1);
    db.masters.add_mst_record();
    master_rec& m = new_master("Big", 'S', "", 1);
    for (int id : { K_DHA, K_GF, K_S0, K_DHR, K_D25CPR })
        m.value(id) = real_data_rec(1, id % 2 ? top : -top);
    // The smallest positive subnormal double, to check that tiny values survive the text form too.
    m.value(K_LGK25) = real_data_rec(1, 4.9e-324);
    // The coefficient path is tried at the same extreme, with a negative sign.
    add_term(m.STOICH, -top, "H+");
    db.masters.add_mst_record();
    element_rec& e = db.elements.edit_rec;
    e.reset();
    bounded_copy(e.NAME, NAME_LEN, "Heavy");
    *e.value(K_ATOMIC_MASS) = real_data_rec(1, top);
    *e.value(K_CP0) = real_data_rec(1, -top);
    db.elements.add_elm_record();
    // All four unit pairs; each round_trip starts from the database the previous one read, so a
    // value lost or rounded once would carry on into later passes.
    for (bool joules : { true, false })
        for (bool kilo : { true, false }) {
            SCOPED_TRACE(std::to_string(joules) + std::to_string(kilo));
            global_units.set_units(joules, kilo);
            round_trip();
            global_units.set_units(joules, kilo);
        }
}

TEST_F(Backup, EveryEnteredValueOfAPrimaryMasterIsWritten)
{
    master_rec& r = new_master("Ca+2", 'P', "Ca+2", 2);
    r.HKF_FLAG = 'Y';
    // Gives every id from K_GF to K_DVR a distinct entered value (id * 1.25), so each one's
    // keyword must appear in the file.
    for (int id = K_GF; id <= K_DVR; ++id)
        r.value(id) = real_data_rec(1, id * 1.25);
    db.masters.add_mst_record();
    write_backup(db, nullptr, path("backup.txt").c_str());
    std::string text = slurp(path("backup.txt"));
    for (int id = K_GF; id <= K_DVR; ++id)
        EXPECT_NE(text.find(std::string("     ") + keyword_table[id] + " "), std::string::npos)
            << keyword_table[id];
    round_trip();
}

TEST_F(Backup, AnElementWithoutSymbolReadsBack)
{
    // a SYMBOL line without its word would make the reader take the next
    // keyword for the symbol: the line is left out
    add_element("Unknownium", "", 120, 300, 0, 1);
    add_element("Nobelium", "No", 102, 259, 2, 1);
    write_backup(db, nullptr, path("backup.txt").c_str());
    std::string text = slurp(path("backup.txt"));
    EXPECT_NE(text.find("ELEMENT  Unknownium\n     ATOMIC_NO 120\n"), std::string::npos);
    EXPECT_NE(text.find("     SYMBOL  No\n"), std::string::npos);
    round_trip();
}

TEST_F(Backup, NothingPastTenTermsIsWritten)
{
    new_master("A", 'P', "", 0);
    db.masters.add_mst_record();
    pmg_rec& p = new_pmg(K_PRODUCT, "P", "");
    p.value(K_CHARGE) = real_data_rec(1, 0);
    p.value(K_LGK25) = real_data_rec(1, 1);
    // MAX_STOICH terms with coefficients 1 to MAX_STOICH, all naming master A.
    for (int t = 0; t < MAX_STOICH; ++t)
        add_term(p.STOICH, t + 1, "A");
    db.products.add_pmg_record();
    db.products.get_pmg_record(0);
    // The stored record is loaded and passed through pmg_from_internal; its count is then set past
    // the number of terms it holds.
    db.products.pmg_from_internal();
    db.products.edit_rec.STOICH.count = 12; // a damaged count
    std::ostringstream out;
    // write_pmg_text writes the one record in edit_rec to the stream, so the count can be tried
    // without a whole backup.
    write_pmg_text(db.products, out);
    std::string text = out.str();
    // The tenth term's coefficient is 10, written "+10.0".
    EXPECT_NE(text.find("+10.0 A\n"), std::string::npos);
    // Each term line begins with fifteen blanks, so counting those runs counts the term lines
    // written.
    size_t terms = 0;
    for (size_t p0 = text.find("               "); p0 != std::string::npos;
         p0 = text.find("               ", p0 + 1))
        ++terms;
    EXPECT_EQ(terms, 10u);
}

TEST_F(Backup, WriteFailuresAreReported)
{
    build_small();
    try {
        // A folder that does not exist: opening fails, and the error names the path given.
        write_backup(db, nullptr, (dir + "/no/such/folder.txt").c_str());
        ADD_FAILURE() << "no error";
    } catch (const TError& e) {
        EXPECT_EQ(S(e.context), dir + "/no/such/folder.txt");
        EXPECT_EQ(S(e.message), "Free-format text file opens error.");
    }
    // The rest needs /dev/full, where every write fails; without it the test is skipped after the
    // first check has passed.
    if (access("/dev/full", W_OK) != 0)
        GTEST_SKIP() << "no /dev/full here";
    try {
        // Opening /dev/full succeeds but writing fails, so the error has to come from the writing,
        // not the opening.
        write_backup(db, nullptr, "/dev/full");
        ADD_FAILURE() << "a backup that never reached the disk was reported written";
    } catch (const TError& e) {
        EXPECT_EQ(S(e.message), "writting error.");
    }
}

TEST_F(Backup, TheFilesOfTheOpenDatabaseAreRefused)
{
    build_small();
    const std::string base = dir + "/base1";
    // A symbolic link and a hard link that reach the open database's files under other names.
    ASSERT_EQ(::symlink((base + ".mst").c_str(), path("link.txt").c_str()), 0);
    ASSERT_EQ(::link((base + ".pmg").c_str(), path("hard.txt").c_str()), 0);
    // The same files reached by plain, dotted and doubled-slash paths and the two links; the
    // journal is refused by name although no journal exists now.
    const std::string spellings[] = {
        base + ".jtx", base + ".pmg", base + ".mst", base + ".elm",
        dir + "/./base1.elm", dir + "//base1.mst", path("link.txt"), path("hard.txt"),
        // the journal, there only while a change is written
        base + ".jnl", dir + "/./base1.jnl",
    };
    for (const std::string& target : spellings) {
        // Taken before the write, so a refused write can be shown to have left the file byte for
        // byte as it was.
        const std::string before = slurp(target);
        try {
            write_backup(db, nullptr, target.c_str());
            ADD_FAILURE() << "written over " << target;
        } catch (const TError& e) {
            EXPECT_EQ(S(e.context), target);
            EXPECT_NE(S(e.message).find("file of the open database"), std::string::npos);
        }
        // A path that does not exist (the journal) slurps as empty before and after, so it must
        // also not have been created.
        EXPECT_EQ(slurp(target), before) << target;
    }
    EXPECT_FALSE(std::ifstream(base + ".jnl").good());
    std::remove(path("link.txt").c_str());
    std::remove(path("hard.txt").c_str());
    // Reopening the database and finding all nine records shows its files were left readable, not
    // merely unchanged in size.
    db.close_database(nullptr);
    EXPECT_TRUE(db.open_database(nullptr, base.c_str()));
    EXPECT_EQ(db.elements.record_count(), 1);
    EXPECT_EQ(db.masters.record_count(), 4);
    EXPECT_EQ(db.products.record_count(), 4);
}

// The names in the test folder besides the database files.
std::vector<std::string> other_files(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != ".." && n.compare(0, 4, "base") != 0)
                names.push_back(n);
        }
        ::closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

TEST_F(Backup, AFailedWriteLeavesTheOldBackupAsItWas)
{
    build_small();
    const std::string old_text = "UNITS JOULES KILO\n\nENDDATA \n\n";
    // An older backup with mode 0640, which a failed write must leave in place and a good write
    // must keep.
    spit(path("backup.txt"), old_text);
    ::chmod(path("backup.txt").c_str(), 0640);

    // a file size limit makes the write fail part way, as a full disk would
    struct rlimit saved;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // Past the size limit the kernel sends SIGXFSZ, which ends the process by default; ignored,
    // the write fails with an error instead.
    void (*old_handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // 200 bytes is far less than the backup of build_small, so the write must fail part way
    // through.
    small.rlim_cur = 200;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    bool failed = false;
    try {
        write_backup(db, nullptr, path("backup.txt").c_str());
    } catch (const TError& e) {
        failed = true;
        EXPECT_EQ(S(e.context), path("backup.txt"));
        EXPECT_EQ(S(e.message), "writting error.");
    }
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, old_handler);
    EXPECT_TRUE(failed);
    // The old backup is untouched, and no partly written file is left beside it in the folder.
    EXPECT_EQ(slurp(path("backup.txt")), old_text);
    EXPECT_EQ(other_files(dir), std::vector<std::string>{ "backup.txt" }); // no new file left

    // written whole, it takes the old one's place and its permissions
    write_backup(db, nullptr, path("backup.txt").c_str());
    // More than 1000 bytes shows the whole backup was written this time, not the short old one.
    EXPECT_GT(slurp(path("backup.txt")).size(), 1000u);
    struct stat st;
    ASSERT_EQ(::stat(path("backup.txt").c_str(), &st), 0);
    // The new file has the old file's 0640 mode.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(other_files(dir), std::vector<std::string>{ "backup.txt" });

    // through a link the file it names is replaced, and the link stays
    ASSERT_EQ(::symlink("backup.txt", path("again.txt").c_str()), 0);
    spit(path("backup.txt"), old_text);
    write_backup(db, nullptr, path("again.txt").c_str());
    struct stat lst;
    ASSERT_EQ(::lstat(path("again.txt").c_str(), &lst), 0);
    EXPECT_TRUE(S_ISLNK(lst.st_mode));
    EXPECT_GT(slurp(path("backup.txt")).size(), 1000u);
}

// ---- records no backup could carry -------------------------------------------

TEST_F(Backup, RecordsNoBackupCouldCarryAreRefusedWhenAddedOrUpdated)
{
    struct Case
    {
        // Which table the record goes into.
        int kind; // K_ELEMENT, K_MASTER or K_PRODUCT
        // name and word are the record's name and its formula, or its symbol for an element;
        // comment and reference are its two texts, null for none.
        const char *name, *word, *comment, *reference;
        const char* message; // empty: stored
    } cases[] = {
        { K_MASTER, "", "H", nullptr, nullptr, "A record needs a name" },
        { K_MASTER, "Na Cl", "NaCl", nullptr, nullptr, "The name holds a blank" },
        { K_PRODUCT, "Na\tCl", "NaCl", nullptr, nullptr, "The name holds a blank" },
        { K_ELEMENT, "Na\n", "Na", nullptr, nullptr, "The name holds a blank" },
        { K_MASTER, "NaCl", "Na Cl", nullptr, nullptr, "The formula holds a blank" },
        { K_PRODUCT, "NaCl", "NaCl\r", nullptr, nullptr, "The formula holds a blank" },
        { K_ELEMENT, "Sodium", "N a", nullptr, nullptr, "The symbol holds a blank" },
        { K_MASTER, "NaCl", "NaCl", "ends here ENDTXT and more", nullptr,
          "The comment holds the word ENDTXT" },
        { K_PRODUCT, "NaCl", "NaCl", nullptr, "see\nendtxt\n",
          "The reference holds the word ENDTXT" },
        { K_ELEMENT, "Sodium", "Na", "\tEndTxt", nullptr, "The comment holds the word ENDTXT" },
        { K_MASTER, "NaCl", "NaCl", "ENDTXTX xENDTXT ENDTXT,", "ENDDATA", "" },
        { K_ELEMENT, "Sodium", "", "fine", nullptr, "" },
    };
    // Builds the case's record in the edit_rec of its table and sets both texts, without storing
    // it.
    auto fill = [&](const Case& c) {
        record_texts* texts = nullptr;
        if (c.kind == K_ELEMENT) {
            element_rec& r = db.elements.edit_rec;
            r.reset();
            bounded_copy(r.NAME, NAME_LEN, c.name);
            bounded_copy(r.SYMBOL, SYMBOL_LEN, c.word);
            texts = &r;
        } else if (c.kind == K_MASTER) {
            master_rec& r = new_master(c.name, 'P', c.word, 0);
            texts = &r;
        } else {
            pmg_rec& r = new_pmg(K_PRODUCT, c.name, c.word);
            texts = &r;
        }
        texts->set_text(true, c.comment);
        texts->set_text(false, c.reference);
    };
    auto add = [&](int kind) {
        if (kind == K_ELEMENT)
            db.elements.add_elm_record();
        else if (kind == K_MASTER)
            db.masters.add_mst_record();
        else
            db.products.add_pmg_record();
    };
    auto update = [&](int kind, int index) {
        if (kind == K_ELEMENT)
            db.elements.update_elm_record(index);
        else if (kind == K_MASTER)
            db.masters.update_mst_record(index);
        else
            db.products.update_pmg_record(index);
    };
    auto count = [&] {
        return db.elements.record_count() + db.masters.record_count() +
               db.products.record_count();
    };
    for (const Case& c : cases) {
        fresh_base();
        fill(c);
        std::string message;
        try {
            add(c.kind);
        } catch (const TError& e) {
            message = S(e.message);
        }
        // A prefix check, since the stored message may go on after the words given; with an empty
        // expected message it matches any message, and the count check after it is what proves the
        // record was stored.
        EXPECT_EQ(message.compare(0, std::strlen(c.message), c.message), 0)
            << c.name << ": " << message;
        // A refused record must leave the fresh database empty; an accepted one makes it hold
        // exactly one record.
        EXPECT_EQ(count(), *c.message ? 0 : 1) << c.name;
        // Records that were stored, and those whose name alone is refused, have no update step: a
        // sound version of the latter could not be stored to update.
        if (!*c.message || !*c.name || std::strpbrk(c.name, " \t\n\r"))
            continue;

        // stored whole first, then updated with the same fault
        Case plain = c;
        // The same name with a sound word and no texts, which is stored at index 0 of the fresh
        // database.
        plain.word = c.kind == K_ELEMENT ? "Na" : "NaCl";
        plain.comment = plain.reference = nullptr;
        fill(plain);
        add(c.kind);
        // The case's record is then filled in again and must be refused when it updates the stored
        // one.
        fill(c);
        message.clear();
        try {
            update(c.kind, 0);
        } catch (const TError& e) {
            message = S(e.message);
        }
        EXPECT_EQ(message.compare(0, std::strlen(c.message), c.message), 0)
            << c.name << " updated: " << message;
    }

    // every record that is stored reads back from a backup
    fresh_base();
    // The case whose texts hold ENDTXT only inside longer words or beside punctuation, and a
    // reference that is only "ENDDATA"; it was stored, so it must read back from a backup without
    // a skip.
    fill(cases[10]);
    add(K_MASTER);
    Snapshot before = snapshot();
    write_backup(db, nullptr, path("backup.txt").c_str());
    fresh_base();
    EXPECT_TRUE(read_backup(db, nullptr, path("backup.txt").c_str()).skipped.empty());
    expect_database_holds(before);
}

// ---- reading ------------------------------------------------------------------

TEST_F(Backup, ReaderErrorsNameTheirContext)
{
    struct Case
    {
        const char* text;
        const char* context;
        const char* message;
    } cases[] = {
        { "FOO ENDDATA \n", "FOO", "Data name invalid" },
        { "units kilo foo ENDDATA \n", "units", "Data name invalid" },
        { "MASTER M CHARGE 1 ENDDATA\nENDDATA", "free-formar text", "reading error." },
        { "MASTER M CHARGE 1 COMMENT text without end\n", "free-formar text", "reading error." },
        { "MASTER M PS_FLAG S CHARGE 1 STOICH +1 M", "free-formar text", "reading error." },
        { "", "free-formar text", "reading error." },
        { "MASTER M CHARGE 1 junk COMMENT never closed ", "free-formar text", "reading error." },
    };
    for (const Case& c : cases) {
        fresh_base();
        try {
            read_text(c.text);
            ADD_FAILURE() << "no error for: " << c.text;
        } catch (const TError& e) {
            EXPECT_EQ(S(e.context), c.context) << c.text;
            EXPECT_EQ(S(e.message), c.message) << c.text;
        }
    }
    // A missing input file fails at opening, with the path as the context.
    try {
        read_backup(db, nullptr, path("missing.txt").c_str());
        ADD_FAILURE() << "no error for a missing file";
    } catch (const TError& e) {
        EXPECT_EQ(S(e.context), path("missing.txt"));
        EXPECT_EQ(S(e.message), "Free-format text file opens error.");
    }
}

TEST_F(Backup, ErrorKeepsTheRecordsStoredBeforeIt)
{
    // The error at FOO stops the read, but M, stored before it, stays: reading does not undo
    // stored records.
    EXPECT_THROW(read_text("MASTER M CHARGE 1 ENDDATA FOO N CHARGE 1 ENDDATA ENDDATA \n"), TError);
    EXPECT_EQ(db.masters.record_count(), 1);
    EXPECT_GE(db.masters.find_mst_record("M"), 0);
}

TEST_F(Backup, TenTermsAreRead)
{
    // Ten terms, each naming M, which the first record stores.
    read_text("MASTER M CHARGE 0 ENDDATA\n"
              "PRODUCT Ten CHARGE 0 LGK25 1 STOICH 1 M 2 M 3 M 4 M 5 M 6 M 7 M 8 M 9 M 10 M "
              "ENDST ENDDATA ENDDATA \n");
    ASSERT_EQ(db.products.record_count(), 1);
    db.products.get_pmg_record(0);
    EXPECT_EQ(db.products.edit_rec.STOICH.count, 10);
    EXPECT_EQ(db.products.edit_rec.STOICH.coef[9], 10.0);
}

TEST_F(Backup, ReadsTheGrammarLoosely)
{
    // Lowercase keywords, runs of blanks and text after the closing ENDDATA are all accepted; "A
    // B" gives a name followed by a word that is no keyword.
    backup_result r = read_text(
        "element Na symbol Na atomic_mass 22.99 enddata\n"
        "Master   A B  ps_flag P charge 1 gf --- hf 5 HF 7 stoich 1 X endst enddata\n"
        "MASTER C COMPOSITION Ca+2 CHARGE 2 ENDDATA\n"
        "ENDDATA \nwhatever follows is not read");
    // a name holds no blank
    ASSERT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(S(r.skipped[0].name), "A");
    EXPECT_EQ(S(r.skipped[0].reason), "line 2: word 'B' where a keyword belongs");
    EXPECT_EQ(db.elements.record_count(), 1);
    EXPECT_EQ(db.masters.record_count(), 1);
    db.masters.get_mst_record(0);
    EXPECT_EQ(field(db.masters.edit_rec.NAME, NAME_LEN), "C");
    EXPECT_EQ(db.masters.edit_rec.PS_FLAG, 'P');
    // With no flag words, a master is read as primary (P) and without HKF data (N).
    EXPECT_EQ(db.masters.edit_rec.HKF_FLAG, 'N');

    fresh_base();
    // A's reaction names A, which is not yet stored when its STOICH is read, so A is skipped and
    // nothing is stored.
    read_text("MASTER A CHARGE 1 GF --- HF 5 HF 7 STOICH 1 A ENDST ENDDATA ENDDATA \n");
    ASSERT_EQ(db.masters.record_count(), 0); // A is not yet in the file when its STOICH is read
    read_text("MASTER A CHARGE 1 GF --- HF 5 HF 7 ENDDATA\n"
              "MASTER B CHARGE 1 STOICH 1 A ENDST ENDDATA ENDDATA \n");
    ASSERT_EQ(db.masters.record_count(), 2);
    db.masters.get_mst_record(0);
    // "---" leaves GF not entered (status 0); of the two HF values the last one counts, 7 kJ
    // giving 7000 J.
    EXPECT_EQ(db.masters.edit_rec.value(K_GF).status, 0);
    EXPECT_EQ(db.masters.edit_rec.value(K_HF).status, 1);
    EXPECT_EQ(db.masters.edit_rec.value(K_HF).value, 7000.0); // the last value counts
    db.masters.get_mst_record(1);
    // B has no PS_FLAG, so it is primary, and its STOICH is dropped.
    EXPECT_EQ(db.masters.edit_rec.STOICH.count, 0); // a primary master keeps no reaction
}

TEST_F(Backup, UnitsLinesApplyToTheRecordsAfterThem)
{
    // The global units are set to calories without kilo, but the reader ignores them: A is read in
    // kilojoules.
    global_units.set_units(false, false); // the reader starts in kilojoules anyway
    read_text("MASTER A CHARGE 0 GF 1 S0 1 ENDDATA\n"
              "UNITS CALORIES ONE\n"
              "MASTER B CHARGE 0 GF 1 S0 2 ENDDATA\n"
              "units joules\n"
              "MASTER C CHARGE 0 GF 1 S0 1 ENDDATA\n"
              "ENDDATA \n");
    // A: GF 1 kJ is 1000 J, while S0 1 stays 1, so S0 takes no kilo factor.
    EXPECT_DOUBLE_EQ(master_value("A", K_GF), 1000);
    EXPECT_DOUBLE_EQ(master_value("A", K_S0), 1);
    // B under CALORIES ONE: GF 1 cal is 4.184 J and S0 2 is 2 * 4.184 = 8.368.
    EXPECT_DOUBLE_EQ(master_value("B", K_GF), 4.184);
    EXPECT_DOUBLE_EQ(master_value("B", K_S0), 8.368);
    // C under "units joules": GF 1 stays 1, with no kilo factor, and those units stay in force
    // after the read.
    EXPECT_DOUBLE_EQ(master_value("C", K_GF), 1);
    EXPECT_DOUBLE_EQ(master_value("C", K_S0), 1);
    EXPECT_TRUE(global_units.joules);
    EXPECT_FALSE(global_units.kilo);
}

TEST_F(Backup, ReplaceQuestionOncePerExistingName)
{
    new_master("A", 'P', "", 1);
    db.masters.add_mst_record();
    new_master("B", 'P', "", 2);
    db.masters.add_mst_record();
    add_element("Iron", "Fe", 26, 55.845, 2, 27.3);
    // Answers are taken in the order of questions: replace A, keep B, replace Iron; C is new and
    // asks nothing.
    seam.answers = { true, false, true };
    backup_result r = read_text("MASTER A CHARGE 5 ENDDATA\n"
              "MASTER B CHARGE 6 ENDDATA\n"
              "MASTER C CHARGE 7 ENDDATA\n"
              "ELEMENT Iron SYMBOL Fe ATOMIC_NO 26 ATOMIC_MASS 55.85 ENDDATA\n"
              "ENDDATA \n");
    auto asks = seam.of_kind("ask");
    ASSERT_EQ(asks.size(), 3u);
    const char* captions[3] = { "A", "B", "Iron" };
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(asks[k].caption, captions[k]);
        EXPECT_EQ(asks[k].text, "A record exists with the same key! Replace?");
        EXPECT_TRUE(asks[k].default_no); // Enter alone keeps the stored record
    }
    EXPECT_EQ(seam.calls.size(), 3u);
    EXPECT_EQ(master_value("A", K_CHARGE), 5);
    EXPECT_EQ(master_value("B", K_CHARGE), 2); // No keeps the stored record
    EXPECT_EQ(master_value("C", K_CHARGE), 7);
    db.elements.get_elm_record(0);
    // The replacing Iron record takes the record's place whole: its new atomic mass is kept, and
    // S0, which it does not give, is no longer entered.
    EXPECT_EQ(db.elements.edit_rec.value(K_ATOMIC_MASS)->value, 55.85);
    EXPECT_EQ(db.elements.edit_rec.value(K_S0)->status, 0);
    EXPECT_TRUE(r.skipped.empty());
    // kept counts records left as stored after a No; a declined replacement is not a skip.
    EXPECT_EQ(r.kept, 1); // the declined one is counted
}

TEST_F(Backup, SkippedRecordsAreReportedAndReadingGoesOn)
{
    // Records that parse but cannot be stored: a master with no CHARGE, a secondary naming H2O
    // before H2O is read, a product naming a master no record holds, a product with no LGK25 and a
    // mineral with no STOICH.
    backup_result r = read_text(
        "MASTER H+ CHARGE 1 ENDDATA\n"
        "MASTER NoCharge COMPOSITION X ENDDATA\n"
        "MASTER Later PS_FLAG S CHARGE 0 STOICH 1 H2O -1 H+ ENDST ENDDATA\n"
        "MASTER H2O CHARGE 0 ENDDATA\n"
        "PRODUCT Ghostly CHARGE 0 LGK25 1 STOICH 1 Ghost ENDST ENDDATA\n"
        "PRODUCT NoData CHARGE 0 STOICH 1 H2O ENDST ENDDATA\n"
        "MINERAL NoStoich LGK25 1 ENDDATA\n"
        "GAS Fine LGK25 1 STOICH 1 H2O ENDST ENDDATA\n"
        "ENDDATA \n");
    struct Expected
    {
        int kind;
        const char *name, *reason;
    } expected[] = {
        { K_MASTER, "NoCharge", BACKUP_SKIP_CHECK },
        { K_MASTER, "Later", "Illegal Master Species name: H2O" },
        { K_PRODUCT, "Ghostly", "Illegal Master Species name: Ghost" },
        { K_PRODUCT, "NoData", BACKUP_SKIP_CHECK },
        { K_MINERAL, "NoStoich", BACKUP_SKIP_CHECK },
    };
    ASSERT_EQ(r.skipped.size(), 5u);
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(r.skipped[k].kind, expected[k].kind);
        EXPECT_EQ(S(r.skipped[k].name), expected[k].name);
        EXPECT_EQ(S(r.skipped[k].reason), expected[k].reason);
    }
    EXPECT_TRUE(seam.calls.empty()); // quiet: no box, no question
    // Stored are H+ and H2O among the masters and only Fine among the products.
    EXPECT_EQ(db.masters.record_count(), 2);
    EXPECT_EQ(db.products.record_count(), 1);
    EXPECT_GE(db.products.find_pmg_record("Fine"), 0);
}

TEST_F(Backup, ReplacementsThatCloseACycleOfReactionsAreSkipped)
{
    new_master("A+", 'P', "", 1);
    db.masters.add_mst_record();
    master_rec& s1 = new_master("S1", 'S', "", 1);
    add_term(s1.STOICH, 1, "A+");
    s1.value(K_LGK25) = real_data_rec(1, 1);
    db.masters.add_mst_record();
    master_rec& s2 = new_master("S2", 'S', "", 1);
    add_term(s2.STOICH, 1, "S1");
    s2.value(K_LGK25) = real_data_rec(1, 2);
    db.masters.add_mst_record();
    // Two yes answers, used by the two replacements that are stored; a skipped replacement asks
    // nothing and uses none.
    seam.answers = { true, true };
    // S1 naming S2 while stored S2 names S1 closes a cycle, and S2 naming itself closes one too,
    // so both are skipped. S3 is new; the later S2 names only A+, after which S1 may name S2.
    backup_result r = read_text(
        "MASTER S1 PS_FLAG S CHARGE 1 LGK25 3 STOICH +1.0 S2 ENDST ENDDATA\n"
        "MASTER S2 PS_FLAG S CHARGE 1 LGK25 4 STOICH +1.0 A+ +1.0 S2 ENDST ENDDATA\n"
        "MASTER S3 PS_FLAG S CHARGE 1 LGK25 5 STOICH +1.0 S2 ENDST ENDDATA\n"
        // once S2 no longer names S1, S1 may name S2
        "MASTER S2 PS_FLAG S CHARGE 1 LGK25 6 STOICH +1.0 A+ ENDST ENDDATA\n"
        "MASTER S1 PS_FLAG S CHARGE 1 LGK25 7 STOICH +1.0 S2 ENDST ENDDATA\n"
        "ENDDATA \n");
    ASSERT_EQ(r.skipped.size(), 2u);
    EXPECT_EQ(r.skipped[0].kind, K_MASTER);
    EXPECT_EQ(S(r.skipped[0].name), "S1");
    // The reason traces the cycle from the record read back to itself.
    EXPECT_EQ(S(r.skipped[0].reason), "reaction cycle: S1 -> S2 -> S1");
    EXPECT_EQ(S(r.skipped[1].name), "S2");
    EXPECT_EQ(S(r.skipped[1].reason), "reaction cycle: S2 -> S2");
    // only the two replacements that were stored were asked about
    auto asks = seam.of_kind("ask");
    ASSERT_EQ(asks.size(), 2u);
    EXPECT_EQ(asks[0].caption, "S2");
    EXPECT_EQ(asks[1].caption, "S1");
    EXPECT_EQ(master_value("S1", K_LGK25), 7);
    EXPECT_EQ(master_value("S2", K_LGK25), 6);
    EXPECT_EQ(master_value("S3", K_LGK25), 5);
}

TEST_F(Backup, CarriageReturnsBeforeLineFeedsAreNoPartOfAWord)
{
    build_small();
    write_backup(db, nullptr, path("backup.txt").c_str());
    std::string crlf;
    // Every line feed of the written backup gets a CR before it, as a CR LF text file would hold.
    for (char c : slurp(path("backup.txt"))) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    spit(path("crlf.txt"), crlf);
    Snapshot before = snapshot();
    fresh_base();
    backup_result r = read_backup(db, nullptr, path("crlf.txt").c_str());
    EXPECT_TRUE(r.skipped.empty());
    expect_database_holds(before);
    db.elements.get_elm_record(0);
    // The comment comes back with line feeds alone: the CR before each LF is dropped, not kept as
    // part of the text.
    EXPECT_EQ(text_of(db.elements.edit_rec.COMMENT), "Sodium metal\n  solid\n     ");
}

TEST_F(Backup, RecordsThatCannotBeReadAreSkippedToTheirEnd)
{
    // A stored mineral named Calcite, which a product record of that name must not replace.
    new_master("M", 'P', "", 0);
    db.masters.add_mst_record();
    pmg_rec& m = new_pmg(K_MINERAL, "Calcite", "CaCO3");
    m.value(K_LGK25) = real_data_rec(1, 1.85);
    add_term(m.STOICH, 1, "M");
    m.set_text(true, "stored mineral");
    db.products.add_pmg_record();
    // Three yes answers that must stay unused: no case may get as far as a replace question.
    seam.answers = { true, true, true };

    const std::string long_formula(61, 'C');
    const std::string long_name(31, 'N');
    struct Case
    {
        // The record text, placed on a line of its own.
        std::string record; // on one line of its own
        int kind;
        const char* name;
        std::string reason; // after "line N: ", or whole when it names no line
        // Whether the reason begins with the line the reader reports.
        bool line;
    } cases[] = {
        { "MASTER Eleven PS_FLAG S CHARGE 0 STOICH 1 M 1 M 1 M 1 M 1 M 1 M 1 M 1 M 1 M 1 M "
          "1 M 1 M ENDST ENDDATA",
          K_MASTER, "Eleven", "reaction holds 12 terms; at most 10", false },
        { "MASTER Colon CHARGE: 1 ENDDATA", K_MASTER, "Colon",
          "word 'CHARGE:' where a keyword belongs", true },
        { "MASTER Na Cl CHARGE 1 ENDDATA", K_MASTER, "Na", "word 'Cl' where a keyword belongs",
          true },
        { "MASTER Txt CHARGE 1 COMMENT stops at ENDTXT too early ENDTXT ENDDATA", K_MASTER, "Txt",
          "word 'too' where a keyword belongs", true },
        { "PRODUCT P1 PS_FLAG P CHARGE 0 ENDDATA", K_PRODUCT, "P1",
          "word 'PS_FLAG' where a keyword belongs", true },
        { "ELEMENT E1 SYMBOL E GF 1 ENDDATA", K_ELEMENT, "E1", "word 'GF' where a keyword belongs",
          true },
        { "MASTER V1 CHARGE 12abc ENDDATA", K_MASTER, "V1", "value '12abc' of CHARGE is no number",
          true },
        { "MASTER V2 CHARGE 1 GF 1,5 ENDDATA", K_MASTER, "V2", "value '1,5' of GF is no number",
          true },
        { "MASTER V3 CHARGE abc ENDDATA", K_MASTER, "V3", "value 'abc' of CHARGE is no number",
          true },
        { "MASTER V4 CHARGE 1 HF 1.5D+03 ENDDATA", K_MASTER, "V4",
          "value '1.5D+03' of HF is no number", true },
        { "ELEMENT E2 ATOMIC_MASS 55,8 ENDDATA", K_ELEMENT, "E2",
          "value '55,8' of ATOMIC_MASS is no number", true },
        // the value word is the record's own end: the next record is read
        { "MASTER V5 CHARGE ENDDATA", K_MASTER, "V5", "value 'ENDDATA' of CHARGE is no number",
          true },
        { "MASTER S1 PS_FLAG S CHARGE 0 STOICH x M ENDST ENDDATA", K_MASTER, "S1",
          "coefficient 'x' is no number", true },
        { "MASTER F1 COMPOSITION " + long_formula + " CHARGE 0 ENDDATA", K_MASTER, "F1",
          "formula of 61 characters; at most 60", true },
        // cut to 30 characters, two such names would meet as one record
        { "MASTER " + long_name + " CHARGE 0 ENDDATA", K_MASTER, "NNNNNNNNNNNNNNNNNNNNNNNNNNNNNN",
          "name of 31 characters; at most 30", true },
        { "PRODUCT P2 CHARGE 0 LGK25 1 STOICH 1 " + long_name + " ENDST ENDDATA", K_PRODUCT, "P2",
          "master species name of 31 characters; at most 30", true },
        { "ELEMENT E3 SYMBOL Abcdef ENDDATA", K_ELEMENT, "E3", "symbol of 6 characters; at most 5",
          true },
        { "PRODUCT Calcite CHARGE 0 LGK25 1 STOICH 1 M ENDST ENDDATA", K_PRODUCT, "Calcite",
          "a mineral named Calcite exists; a product species cannot replace it", false },
    };
    std::string text;
    int line = 0;
    for (const Case& c : cases) {
        text += c.record + "\n";
        text += "MASTER After" + std::to_string(++line) + " CHARGE 1 ENDDATA\n";
        ++line;
    }
    text += "ENDDATA \n";
    backup_result r = read_text(text);

    const size_t n = sizeof cases / sizeof cases[0];
    ASSERT_EQ(r.skipped.size(), n);
    for (size_t k = 0; k < n; ++k) {
        const Case& c = cases[k];
        // The line given is the bad record's own: 2k+1 for record k.
        std::string reason = c.line ? "line " + std::to_string(2 * k + 1) + ": " + c.reason
                                    : c.reason;
        EXPECT_EQ(r.skipped[k].kind, c.kind) << c.record;
        EXPECT_EQ(S(r.skipped[k].name), c.name) << c.record;
        EXPECT_EQ(S(r.skipped[k].reason), reason) << c.record;
        // reading went on with the record after it
        std::string after = "After" + std::to_string(2 * k + 1);
        EXPECT_GE(db.masters.find_mst_record(after.c_str()), 0) << c.record;
    }
    // M and one After master for each case; none of the bad records was stored.
    EXPECT_EQ(db.masters.record_count(), int(1 + n));
    EXPECT_TRUE(seam.of_kind("ask").empty());
    // No record was kept by a No answer, since no question was asked.
    EXPECT_EQ(r.kept, 0);
    // the mineral stays as it was
    db.products.get_pmg_record(0);
    EXPECT_EQ(db.products.edit_rec.kind, K_MINERAL);
    EXPECT_EQ(text_of(db.products.edit_rec.COMMENT), "stored mineral");
}

// Words no record can hold as read: a value that overflows where it is
// stored or whose written form would not read back, a NUL byte, a number
// word that is no plain decimal number, a PS_FLAG that is neither P nor S
// or an HKF_FLAG that is neither Y nor N (by the first letter of its word),
// and a record whose ENDDATA is missing. Each record is skipped with its
// reason, or stored when its words are sound, and the record after it is
// read in every case.
TEST_F(Backup, HostileWordsSkipTheirRecordWithAReason)
{
    // A stored master whose name one of the NUL cases matches before its NUL byte; its comment
    // shows whether it was replaced.
    master_rec& nacl = new_master("NaCl", 'P', "NaCl", 0);
    nacl.set_text(true, "stored NaCl");
    db.masters.add_mst_record();
    new_master("H+", 'P', "H+", 1);
    db.masters.add_mst_record();

    using namespace std::string_literals;
    struct Case
    {
        std::string record; // on one line of its own
        int kind;
        std::string name;   // as listed when skipped, as stored otherwise
        std::string reason; // after "line N: "; empty: stored
        // Added to the record's own line to give the reported one: 1 when the problem is only
        // found on the following line.
        int line = 0;       // the fault's line, counted from the record's own
        // The id, value and status to check for a stored master; -1 checks only that the record
        // exists.
        int id = -1;        // of a stored value to look at, or -1
        double value = 0;   // that value, in internal units
        int status = 1;     // and its status
    };
    std::vector<Case> cases = {
        // values out of range where they are stored, or written so that
        // they would not read back
        { "MASTER Big1 CHARGE 1 GF 9e305 ENDDATA", K_MASTER, "Big1",
          "value '9e305' of GF is out of range" },
        { "MASTER Big2 CHARGE 1 DHA 1.7976931348623157e308 ENDDATA", K_MASTER, "Big2",
          "value '1.7976931348623157e308' of DHA is out of range" },
        { "ELEMENT Big3 ATOMIC_MASS -1e999 ENDDATA", K_ELEMENT, "Big3",
          "value '-1e999' of ATOMIC_MASS is out of range" },
        { "PRODUCT Big4 CHARGE 0 LGK25 1 STOICH 1e999 H+ ENDST ENDDATA", K_PRODUCT, "Big4",
          "coefficient '1e999' is out of range" },
        { "MASTER Big5 CHARGE 1 GF 1.7e305 ENDDATA", K_MASTER, "Big5", "", 0, K_GF, 1.7e308 },
        { "MASTER Big6 CHARGE 1 DHA -1.79769313486231e308 ENDDATA", K_MASTER, "Big6", "", 0, K_DHA,
          -1.79769313486231e308 },
        // a NUL byte in any word
        { "MASTER Nul\0Name CHARGE 1 ENDDATA"s, K_MASTER, "Nul",
          "word 'Nul\\0Name' holds a NUL byte" },
        { "MASTER NaCl\0evil CHARGE 1 ENDDATA"s, K_MASTER, "NaCl",
          "word 'NaCl\\0evil' holds a NUL byte" },
        { "MASTER Dha CHARGE 1 DHA\0zz 5 ENDDATA"s, K_MASTER, "Dha",
          "word 'DHA\\0zz' holds a NUL byte" },
        { "ELEMENT Sym SYMBOL N\0a ENDDATA"s, K_ELEMENT, "Sym", "word 'N\\0a' holds a NUL byte" },
        { "MASTER Cmt CHARGE 1 COMMENT a\0b ENDTXT ENDDATA"s, K_MASTER, "Cmt",
          "the comment holds a NUL byte" },
        { "MASTER Ref CHARGE 1 REFERENCE ok ENDTXT\0 more ENDTXT ENDDATA"s, K_MASTER, "Ref",
          "the reference holds a NUL byte" },
        // a coefficient that is no plain decimal number
        { "MASTER Co1 PS_FLAG S CHARGE 0 STOICH 0x10 H+ ENDST ENDDATA", K_MASTER, "Co1",
          "coefficient '0x10' is no number" },
        { "PRODUCT Co2 CHARGE 0 LGK25 1 STOICH 1e H+ ENDST ENDDATA", K_PRODUCT, "Co2",
          "coefficient '1e' is no number" },
        { "PRODUCT Co3 CHARGE 0 LGK25 1 STOICH -.5 H+ ENDST ENDDATA", K_PRODUCT, "Co3", "" },
        // a PS_FLAG that is neither P nor S, in either case
        { "MASTER Flag1 PS_FLAG Xyz CHARGE 1 ENDDATA", K_MASTER, "Flag1",
          "PS_FLAG 'Xyz' is neither P nor S" },
        { "MASTER Flag2 PS_FLAG p CHARGE 1 ENDDATA", K_MASTER, "Flag2", "" },
        // an HKF_FLAG that is neither Y nor N, in masters and the others
        { "MASTER Hkf1 HKF_FLAG X CHARGE 1 ENDDATA", K_MASTER, "Hkf1",
          "HKF_FLAG 'X' is neither Y nor N" },
        { "MASTER Hkf2 PS_FLAG S HKF_FLAG Primary CHARGE 0 STOICH 1 H+ ENDST ENDDATA", K_MASTER,
          "Hkf2", "HKF_FLAG 'Primary' is neither Y nor N" },
        { "PRODUCT Hkf3 HKF_FLAG 1 CHARGE 0 LGK25 1 STOICH 1 H+ ENDST ENDDATA", K_PRODUCT, "Hkf3",
          "HKF_FLAG '1' is neither Y nor N" },
        { "MINERAL Hkf4 HKF_FLAG --- LGK25 1 STOICH 1 H+ ENDST ENDDATA", K_MINERAL, "Hkf4",
          "HKF_FLAG '---' is neither Y nor N" },
        { "GAS Hkf5 HKF_FLAG COMPOSITION H2 LGK25 1 STOICH 1 H+ ENDST ENDDATA", K_GAS, "Hkf5",
          "HKF_FLAG 'COMPOSITION' is neither Y nor N" },
        { "GAS Hkf6 HKF_FLAG no LGK25 1 STOICH 1 H+ ENDST ENDDATA", K_GAS, "Hkf6", "" },
        // a record keyword where a field keyword belongs ends the record
        // before it: that record is skipped and the next one read
        { "MASTER End1 CHARGE 1", K_MASTER, "End1", "ENDDATA missing before 'Master'", 1 },
        { "ELEMENT End2 SYMBOL X COMMENT text ENDTXT", K_ELEMENT, "End2",
          "ENDDATA missing before 'Master'", 1 },
        { "MASTER End3 PS_FLAG S CHARGE 0 STOICH 1 H+", K_MASTER, "End3",
          "ENDDATA missing before 'Master'", 1 },
        { "MASTER End4 CHARGE 12abc", K_MASTER, "End4", "value '12abc' of CHARGE is no number" },
    };
    // value words that are no plain decimal number, and forms that are
    for (const char* word : { "1e", "0x10", "---x", "----", "inf", "nan", "+", "-", ".", "0x1p3",
                              "1e+", "+-1", "--1", "1.5.", "e5", "x1", "1e5x", "\v1", "1\v" })
        cases.push_back({ "MASTER Num CHARGE "s + word + " ENDDATA", K_MASTER, "Num",
                          "value '"s + word + "' of CHARGE is no number" });
    const struct
    {
        const char* word;
        int status;
        double value;
    } sound[] = { { "+1.5", 1, 1.5 },   { "-.5", 1, -0.5 },    { "5.", 1, 5 },
                  { "1E+05", 1, 1e5 },  { "2e-05", 1, 2e-5 },  { "007", 1, 7 },
                  { "-0", 1, 0 },       { "---", 0, 0 } };
    for (const auto& s : sound) {
        // Num followed by the case's index, taken from its position in the array: Num0 to Num7.
        std::string name = "Num"s + std::to_string(&s - sound);
        cases.push_back({ "MASTER " + name + " CHARGE 1 DHA " + s.word + " ENDDATA", K_MASTER,
                          name, "", 0, K_DHA, s.value, s.status });
    }

    std::string text;
    for (size_t k = 0; k < cases.size(); ++k)
        text += cases[k].record + "\nMaster After" + std::to_string(k) + " CHARGE 1 ENDDATA\n";
    text += "ENDDATA \n";
    backup_result r = read_text(text);

    size_t skipped = 0, stored = 0;
    for (size_t k = 0; k < cases.size(); ++k) {
        const Case& c = cases[k];
        std::string shown = c.record;
        // The NUL bytes are shown as '@' so the trace prints the whole record.
        std::replace(shown.begin(), shown.end(), '\0', '@');
        SCOPED_TRACE(shown);
        if (c.reason.empty()) {
            ++stored;
            if (c.kind == K_MASTER) {
                int i = db.masters.find_mst_record(c.name.c_str());
                ASSERT_GE(i, 0);
                if (c.id >= 0) {
                    db.masters.get_mst_record(i);
                    const real_data_rec& v = db.masters.edit_rec.value(c.id);
                    EXPECT_EQ(v.status, c.status);
                    EXPECT_TRUE(near(v.value, c.value)) << v.value;
                }
            } else
                EXPECT_GE(db.products.find_pmg_record(c.name.c_str()), 0);
        } else {
            // Skipped records are listed in file order, so the k-th case with a reason matches the
            // next unused entry.
            ASSERT_LT(skipped, r.skipped.size());
            const backup_skip& s = r.skipped[skipped++];
            EXPECT_EQ(s.kind, c.kind);
            EXPECT_EQ(S(s.name), c.name);
            EXPECT_EQ(S(s.reason),
                      "line " + std::to_string(2 * k + 1 + c.line) + ": " + c.reason);
        }
        // reading went on with the record after it
        std::string after = "After" + std::to_string(k);
        EXPECT_GE(db.masters.find_mst_record(after.c_str()), 0);
    }
    EXPECT_EQ(r.skipped.size(), skipped);
    // The two masters stored first, one record for each stored case and one After master for every
    // case.
    EXPECT_EQ(db.masters.record_count() + db.products.record_count() + db.elements.record_count(),
              int(2 + stored + cases.size()));
    // NaCl stays as it was, without a question
    EXPECT_TRUE(seam.calls.empty());
    db.masters.get_mst_record(db.masters.find_mst_record("NaCl"));
    EXPECT_EQ(text_of(db.masters.edit_rec.COMMENT), "stored NaCl");

    // a NUL in a word that starts no record ends the read, shown in the error
    try {
        // A NUL inside the word where a record keyword belongs stops the whole read, with the
        // word, NUL escaped, as the context.
        read_text("MASTER\0 X CHARGE 1 ENDDATA ENDDATA \n"s);
        ADD_FAILURE() << "no error";
    } catch (const TError& e) {
        EXPECT_EQ(S(e.context), "MASTER\\0");
        EXPECT_EQ(S(e.message), "Data name invalid");
    }
}

TEST_F(Backup, LineNumbersHoldOverALongFile)
{
    // far more text than the reader takes in at once; a bad record every
    // 487 lines, its fault on a line of its own after a CR LF line end
    std::string text;
    std::vector<int> bad_lines;
    int line = 1;
    // 6000 records with a bad one at k = 0, 487, ..., 5844: 13 in all, each spread over two lines.
    for (int k = 0; k < 6000; ++k) {
        if (k % 487 == 0) {
            text += "MASTER Bad" + std::to_string(k) + " CHARGE 1\r\nnonsense ENDDATA\n";
            // The bad word is on the bad record's second line, so that line is the one reported;
            // line then moves past both lines.
            bad_lines.push_back(line + 1);
            line += 2;
        } else {
            text += "MASTER Good" + std::to_string(k) + " CHARGE 1 ENDDATA\n";
            ++line;
        }
    }
    text += "ENDDATA \n";
    backup_result r = read_text(text);
    ASSERT_EQ(r.skipped.size(), bad_lines.size());
    for (size_t k = 0; k < bad_lines.size(); ++k)
        EXPECT_EQ(S(r.skipped[k].reason), "line " + std::to_string(bad_lines[k]) +
                                              ": word 'nonsense' where a keyword belongs");
    // 6000 - 13 = 5987 good masters are stored.
    EXPECT_EQ(db.masters.record_count(), int(6000 - bad_lines.size()));
}

TEST_F(Backup, TabsAndFlagsReadAsMeant)
{
    // Tabs separate words, lone CRs end names, flags are read in lowercase, and HKF_FLAG_NOT_HERE
    // is no keyword, so NaOH is skipped.
    backup_result r = read_text("MASTER\tNa+\tHKF_FLAG y\tCHARGE\t1\r\nENDDATA\n"
                                "MASTER\tOH-\r PS_FLAG s CHARGE -1 STOICH\n"
                                "\t+1.0\tNa+\nENDST ENDDATA\n"
                                "PRODUCT NaOH\tCHARGE 0 LGK25 1 HKF_FLAG_NOT_HERE ENDDATA\n"
                                "GAS\tG\thkf_flag\ty LGK25 2 STOICH\t1\tOH-\tENDST ENDDATA\n"
                                "ENDDATA \n");
    ASSERT_EQ(r.skipped.size(), 1u);
    EXPECT_EQ(S(r.skipped[0].name), "NaOH");
    ASSERT_EQ(db.masters.record_count(), 2);
    db.masters.get_mst_record(db.masters.find_mst_record("Na+"));
    EXPECT_EQ(db.masters.edit_rec.HKF_FLAG, 'Y');
    EXPECT_EQ(db.masters.edit_rec.value(K_CHARGE).value, 1);
    db.masters.get_mst_record(db.masters.find_mst_record("OH-"));
    EXPECT_EQ(db.masters.edit_rec.PS_FLAG, 'S');
    ASSERT_EQ(db.masters.edit_rec.STOICH.count, 1);
    EXPECT_EQ(field(db.masters.edit_rec.STOICH.name[0], NAME_LEN), "Na+");
    ASSERT_EQ(db.products.record_count(), 1);
    db.products.get_pmg_record(0);
    // The gas G's "hkf_flag y" is read as Y, and its reaction names OH-, read just before it.
    EXPECT_EQ(db.products.edit_rec.HKF_FLAG, 'Y');
    EXPECT_EQ(db.products.edit_rec.STOICH.count, 1);
}

TEST_F(Backup, ALineEndingWithAKeywordKeepsItsLineFeed)
{
    master_rec& h = new_master("H+", 'P', "H+", 1);
    // The first line ends with a word the reader also knows as a keyword, and ENDDATA appears
    // inside a line; the text must still come back as stored.
    h.set_text(true, "first line ends with one\nsecond line\nthird ENDDATA\nlast");
    db.masters.add_mst_record();
    Snapshot before = snapshot();
    write_backup(db, nullptr, path("backup.txt").c_str());
    fresh_base();
    EXPECT_TRUE(read_backup(db, nullptr, path("backup.txt").c_str()).skipped.empty());
    expect_database_holds(before);
}

// A flag is the first letter of its word, in either case.
TEST_F(Backup, FlagsAreTheFirstLetterOfTheirWord)
{
    const struct
    {
        const char* words; // after the name
        char ps, hkf;
    } cases[] = {
        { "PS_FLAG Primary HKF_FLAG Yes CHARGE 0", 'P', 'Y' },
        { "PS_FLAG p HKF_FLAG no CHARGE 0", 'P', 'N' },
        { "PS_FLAG Sx HKF_FLAG y CHARGE 0 STOICH 1 H+ ENDST", 'S', 'Y' },
        { "HKF_FLAG Nein CHARGE 0", 'P', 'N' },
    };
    new_master("H+", 'P', "H+", 1);
    db.masters.add_mst_record();
    std::string text;
    for (const auto& c : cases)
        text += "MASTER F" + std::to_string(&c - cases) + " " + c.words + " ENDDATA\n";
    EXPECT_TRUE(read_text(text + "ENDDATA \n").skipped.empty());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        const std::string name = "F" + std::to_string(&c - cases);
        ASSERT_GE(db.masters.find_mst_record(name.c_str()), 0);
        db.masters.get_mst_record(db.masters.find_mst_record(name.c_str()));
        EXPECT_EQ(db.masters.edit_rec.PS_FLAG, c.ps);
        EXPECT_EQ(db.masters.edit_rec.HKF_FLAG, c.hkf);
    }
}

// A comment or reference is kept as a read of the backup written of it gives
// it back, whatever its line ends and white space: the database read from
// that backup holds the same texts, and writes the same backup again.
TEST_F(Backup, TextsReadBackAsTheyWereStored)
{
    const struct
    {
        const char* what;
        // The same block follows both COMMENT and REFERENCE, so both texts are read the same way.
        std::string block; // after the keyword COMMENT or REFERENCE, up to ENDTXT
        const char* kept;  // the text stored; null: none
    } read_cases[] = {
        { "CR line ends", "\rline one\rline two\r     ENDTXT\r", "line one\rline two\n     " },
        { "a lone CR at the end", "\nabc\r     ENDTXT\n", "abc\n     " },
        { "CR LF line ends", "\r\nline one\r\nline two\r\n     ENDTXT\r\n",
          "line one\nline two\n     " },
        { "CRs before LF", "\nab\r\r\ncd\r\r\r\n     ENDTXT\n", "ab\ncd\n     " },
        { "a CR inside", "\nab\rcd\n     ENDTXT\n", "ab\rcd\n     " },
        { "a keyword before CR LF", "\nsee NAME\r\nnext\r\n ENDTXT\n", "see NAME\nnext\n     " },
        { "on one line", " abc ENDTXT ", "abc\n     " },
        { "trailing blanks and tabs", "\nabc \t \n\t\n\n ENDTXT\n", "abc\n     " },
        { "a tab inside", "\na\tb\n     ENDTXT\n", "a\tb\n     " },
        { "leading blanks and lines", "\n\n   indented\n     ENDTXT\n", "\n   indented\n     " },
        { "leading CRs", "\r\r abc\r ENDTXT\r", "\r abc\n     " },
        { "white space alone", "\n \t\r\n\r  ENDTXT\n", nullptr },
        { "as written", "\nSodium metal\n  solid\n     ENDTXT\n", "Sodium metal\n  solid\n     " },
    };
    std::string text = "UNITS JOULES KILO\n";
    int k = 0;
    for (const auto& c : read_cases) {
        // T0, T1, ...; k keeps counting into the E records below, so every name stays unique.
        text += "MASTER T" + std::to_string(k++) + " CHARGE 0 COMMENT" + c.block;
        text += " REFERENCE" + c.block + " ENDDATA\n";
    }
    backup_result r = read_text(text + "ENDDATA \n");
    EXPECT_TRUE(r.skipped.empty());

    // and texts as an editor saves them
    const char* const saved[] = { "typed\r", "one\r\ntwo", "blanks   \t\n\n", "   ", "\t",
                                  "  lead\n\nlines", "x\r\r" };
    for (const char* t : saved) {
        master_rec& m = new_master(("E" + std::to_string(k++)).c_str(), 'P', "", 0);
        m.set_text(true, t);
        m.set_text(false, t);
        db.masters.add_mst_record();
    }

    auto texts = [&] {
        std::vector<std::string> out;
        for (int i = 0; i < db.masters.record_count(); ++i) {
            db.masters.get_mst_record(i);
            const master_rec& m = db.masters.edit_rec;
            out.push_back(field(m.NAME, NAME_LEN) + ": " + (m.COMMENT ? m.COMMENT : "(none)") +
                          " | " + (m.REFERENCE ? m.REFERENCE : "(none)"));
        }
        return out;
    };
    // The T records are the first in the masters table, so index i is case i.
    const std::vector<std::string> first = texts();
    for (size_t i = 0; i < std::size(read_cases); ++i) {
        const char* kept = read_cases[i].kept;
        const std::string k = kept ? kept : "(none)";
        EXPECT_EQ(first[i], "T" + std::to_string(i) + ": " + k + " | " + k)
            << read_cases[i].what;
    }

    write_backup(db, nullptr, path("backup.txt").c_str());
    fresh_base();
    EXPECT_TRUE(read_backup(db, nullptr, path("backup.txt").c_str()).skipped.empty());
    const std::vector<std::string> second = texts();
    // what was read from a backup comes back as it was
    for (size_t i = 0; i < std::size(read_cases); ++i)
        EXPECT_EQ(second[i], first[i]) << read_cases[i].what;
    write_backup(db, nullptr, path("again.txt").c_str());
    // A database read from a backup writes the same bytes again.
    EXPECT_EQ(slurp(path("again.txt")), slurp(path("backup.txt")));

    // and what a backup wrote once, it writes again
    fresh_base();
    EXPECT_TRUE(read_backup(db, nullptr, path("again.txt").c_str()).skipped.empty());
    // A third reading of that backup gives the same texts as the second, the editor-style texts
    // included.
    EXPECT_EQ(texts(), second);
}

// ---- a large database ---------------------------------------------------------

TEST_F(Backup, ThousandsOfRecordsRoundTrip)
{
    // About 3500 records, enough to exercise ordering and grouping at scale.
    const int elements = 100, primaries = 600, secondaries = 400, species = 2400;
    for (int i = 0; i < elements; ++i) {
        std::string n = "Element" + std::to_string(i);
        std::string s = "E" + std::to_string(i);
        // Every third element has a comment; the masses and S0 values have fractional parts that
        // must survive the text form.
        add_element(n.c_str(), s.c_str(), i + 1, 1.00794 + i * 2.3456789, i % 5,
                    i / 7.0, i % 3 ? nullptr : "made by the test");
    }
    for (int i = 0; i < primaries; ++i) {
        std::string n = "P" + std::to_string(i) + "+";
        master_rec& r = new_master(n.c_str(), 'P', n.c_str(), 1 + i % 3);
        r.HKF_FLAG = i % 4 ? 'N' : 'Y';
        r.value(K_GF) = real_data_rec(1, -1000.0 * i / 3.0);
        r.value(K_S0) = real_data_rec(1, 0.1 + i * 0.7);
        // One of the seven values starting at K_A1, chosen by i % 7.
        r.value(K_A1 + i % 7) = real_data_rec(1, i * 1e-3 + 1.0 / 7);
        r.value(K_GFW) = real_data_rec(1, 12.0107 * (1 + i % 9));
        // A calculated value, neither written nor compared.
        r.value(K_DHR) = real_data_rec(2, 4); // calculated
        if (i % 10 == 0)
            r.set_text(false, "ref line 1\nref line 2");
        db.masters.add_mst_record();
    }
    // each secondary names the next one: written in index order they would
    // not read back
    for (int i = 0; i < secondaries; ++i) {
        std::string n = "S" + std::to_string(i);
        master_rec& r = new_master(n.c_str(), 'S', "", -1);
        r.value(K_LGK25) = real_data_rec(1, -i / 9.0);
        add_term(r.STOICH, 1.0 / (1 + i % 5), ("P" + std::to_string(i % primaries) + "+").c_str());
        if (i + 1 < secondaries)
            add_term(r.STOICH, -0.5, ("S" + std::to_string(i + 1)).c_str());
        db.masters.add_mst_record();
    }
    for (int i = 0; i < species; ++i) {
        // Cycles through product, mineral and gas, the kinds that follow K_PRODUCT in order.
        int kind = K_PRODUCT + i % 3;
        std::string n = "Sp" + std::to_string(i);
        pmg_rec& r = new_pmg(kind, n.c_str(), "CaCO3");
        if (kind == K_PRODUCT)
            r.value(K_CHARGE) = real_data_rec(1, 0);
        r.value(K_LGK25) = real_data_rec(1, i * 0.001 - 3.3);
        r.value(K_DHR) = real_data_rec(1, -i * 123.456789);
        // 1 to MAX_STOICH terms with alternating signs; when a secondary is added as well, i is a
        // multiple of 50, so only one term was added and the reaction holds two.
        for (int t = 0; t < 1 + i % MAX_STOICH; ++t)
            add_term(r.STOICH, (t + 1) * 0.125 * (t % 2 ? -1 : 1),
                     ("P" + std::to_string((i + t) % primaries) + "+").c_str());
        if (i % 50 == 0)
            add_term(r.STOICH, 1, ("S" + std::to_string(i % secondaries)).c_str());
        if (i % 7 == 0)
            r.set_text(true, "a remark\n   over two lines");
        db.products.add_pmg_record();
    }
    // Calories with kilo, so every energy value is converted on both the write and the read.
    global_units.set_units(false, true);
    round_trip();
}
