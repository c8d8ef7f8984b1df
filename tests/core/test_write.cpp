/*
 * Tests the WRITE script command against a small database built in a fresh temporary folder for
 * each test. SetUp sets joule units, builds the field table, creates the database, points the
 * format state's output at out.txt and adds two elements, three masters and three product records;
 * TearDown closes the database, restores the units and deletes every file. Each test runs a script
 * of FORMAT, REAL, OFFSET, STOICH, COMMENT, UNITS and OUTDEV commands and compares the text WRITE
 * left in out.txt. Error tests compare the context and message of the TError the run throws.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>

#include "cnum.h"
#include "database.h"
#include "formatstate.h"
#include "keywords.h"
#include "script_util.h"
#include "scripted_seam.h"
#include "terror.h"
#include "typeinfo.h"
#include "units.h"

using scripttest::S;

namespace {

// One reaction term: a master name and its coefficient, copied by fill_species into the next
// STOICH slot.
struct term
{
    const char* name;
    double coef;
};

// Pairs of data id and value in internal units; fill_species stores each as entered (status 1).
typedef std::initializer_list<std::pair<int, double>> value_list;

// A small database: two elements, three master species (one secondary, in
// the middle of the file), a product species, a gas and a mineral.
//
//   elements: 0 Hydrogen H, 1 Oxygen O
//   masters:  0 H+ (P), 1 OH- (S: H2O, -H+), 2 H2O (P)
//   products: 0 H3O+ (product), 1 O2(g) (gas), 2 Ice (mineral)
struct Write : ::testing::Test
{
    // The folder made by mkdtemp; every file of a test is named through path().
    std::string dir;
    // Its recorded calls are checked empty in CompletesWithoutAnyBoxOrQuestion, so no box or
    // question is raised while values are completed.
    ScriptedSeam seam;
    TDataBase db;
    TFormatState st;

    void SetUp() override
    {
        // mkdtemp replaces the XXXXXX in place, so the template is passed as the string's own
        // writable buffer.
        std::string tmpl = ::testing::TempDir() + "veldrix_write_XXXXXX";
        ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
        dir = tmpl;
        // Units are global; TearDown sets them back as well, so UNITS CALORIES in one test cannot
        // reach the next.
        global_units.set_units(true, true);
        build_field_table();
        EXPECT_TRUE(db.create_database(nullptr, (dir + "/db").c_str()));
        st.set_out_file(path("out.txt").c_str());

        // Hydrogen's S0 of 65.34 J/K prints as 15.62 in calories (65.34 / 4.184); Oxygen passes
        // -1, so its S0 stays unset.
        add_element("Hydrogen", "H", 1, 1.008, 1, 65.34, "light\n");
        add_element("Oxygen", "O", 8, 15.999, -2, -1, nullptr);

        // Masters get indexes in the order added: H+ 0, OH- 1, H2O 2, as the INDEX columns of the
        // tests show.
        add_master("H+", "H|1|+", 'P', {{K_CHARGE, 1}, {K_GF, 0}, {K_HF, 0}}, {},
                   "Proton\nsecond line\n", nullptr);
        add_master("OH-", "OH-", 'S', {{K_CHARGE, -1}, {K_LGK25, -14}}, {{"H2O", 1}, {"H+", -1}},
                   nullptr, "Ref A");
        add_master("H2O", "H2O", 'P', {{K_CHARGE, 0}, {K_GF, -237180}, {K_HF, -285830}}, {},
                   nullptr, nullptr);

        add_pmg(K_PRODUCT, "H3O+", "H3O+", {{K_CHARGE, 1}, {K_LGK25, 0}}, {{"H2O", 1}, {"H+", 1}});
        // The bars carry the valence; WRITE prints O2 unless PRNT_VALENCE YES is given.
        add_pmg(K_GAS, "O2(g)", "O|0|2", {{K_LGK25, -86.08}}, {{"H2O", 2}, {"H+", -4}});
        add_pmg(K_MINERAL, "Ice", "H2O", {{K_LGK25, 0.1}}, {{"H2O", 1}});
    }

    void TearDown() override
    {
        // The database is closed before its files are removed.
        db.close_database(nullptr);
        global_units.set_units(true, true);
        for (const char* f : {"db.jtx", "db.pmg", "db.mst", "db.elm", "out.txt", "script.txt"})
            std::remove(path(f).c_str());
        // rmdir only succeeds on an empty folder, so the list above must name every file a test
        // leaves behind.
        rmdir(dir.c_str());
    }

    std::string path(const char* name) const { return dir + "/" + name; }

    void add_element(const char* name, const char* symbol, double no, double mass, double valence,
                     double s0, const char* comment)
    {
        element_rec& r = element_file->edit_rec;
        r.reset();
        bounded_copy(r.NAME, NAME_LEN, name);
        bounded_copy(r.SYMBOL, SYMBOL_LEN, symbol);
        *r.value(K_ATOMIC_NO) = real_data_rec(1, no);
        *r.value(K_ATOMIC_MASS) = real_data_rec(1, mass);
        *r.value(K_VALENCE) = real_data_rec(1, valence);
        // A negative s0 means leave S0 unset.
        if (s0 >= 0)
            r.S0 = real_data_rec(1, s0);
        r.set_text(true, comment);
        element_file->add_elm_record();
    }

    // Resets a master or product record and fills what both kinds have.
    // Values in internal units (joules).
    template <class Record>
    static void fill_species(Record& r, const char* name, const char* comp, value_list values,
                             std::initializer_list<term> terms)
    {
        r.reset();
        bounded_copy(r.NAME, NAME_LEN, name);
        bounded_copy(r.COMPOSITION, FORMULA_LEN, comp);
        for (const auto& v : values)
            r.value(v.first) = real_data_rec(1, v.second);
        // Each term goes into slot STOICH.count, which then advances, so terms keep the order
        // given.
        for (const term& t : terms) {
            bounded_copy(r.STOICH.name[r.STOICH.count], NAME_LEN, t.name);
            r.STOICH.coef[r.STOICH.count++] = t.coef;
        }
    }

    void add_master(const char* name, const char* comp, char flag, value_list values,
                    std::initializer_list<term> terms, const char* comment, const char* reference)
    {
        master_rec& r = master_file->edit_rec;
        fill_species(r, name, comp, values, terms);
        // 'P' marks a primary master and 'S' a secondary one; WRITE PRI_MAST and SEC_MAST select
        // by it.
        r.PS_FLAG = flag;
        r.set_text(true, comment);
        r.set_text(false, reference);
        master_file->add_mst_record();
    }

    void add_pmg(int kind, const char* name, const char* comp, value_list values,
                 std::initializer_list<term> terms)
    {
        pmg_rec& r = pmg_file->edit_rec;
        fill_species(r, name, comp, values, terms);
        r.kind = kind;
        pmg_file->add_pmg_record();
    }

    void run(const std::string& text) { scripttest::run_script_text(st, path("script.txt"), text); }

    // Returns the thrown error as (context, message), matching the pairs the tests compare
    // against.
    std::pair<std::string, std::string> fails(const std::string& text)
    {
        return scripttest::script_error(st, path("script.txt"), text);
    }

    std::string output() { return scripttest::file_text(path("out.txt")); }

    // Runs a script on an empty output file and returns what it wrote.
    std::string written(const std::string& script)
    {
        // Runs in one test append to out.txt (OutputAfterAStoppedWrite shows three runs adding
        // up), so it is removed first.
        std::remove(path("out.txt").c_str());
        run(script);
        return output();
    }
};

// width must be at least s.size(); pad("Proton", 80) gives Proton followed by 74 spaces, as a C
// field prints a comment line.
std::string pad(const std::string& s, size_t width)
{
    return s + std::string(width - s.size(), ' ');
}

} // namespace

// SF of H2O: (-285830 - -237180) / 298.15 = -48650 / 298.15 = -163.173 J/K. With OFFSET 1, index 0
// prints 1 and index 2 prints 3. Every WRITE ends with an empty line.
TEST_F(Write, PrimaryMastersCompletedInUserUnits)
{
    // GF and HF entered in joules show in kilojoules; SF is completed from
    // them ((HF - GF) / T) and shows in J/K. INDEX adds the offset.
    EXPECT_EQ(written("OFFSET 1\n"
                      "FORMAT f I3,1X,A10,F10.3,F10.3,F10.3,I2\n"
                      "WRITE PRI_MAST f INDEX, NAME, GF, HF, SF, STOICH\n"),
              "  1 H+             0.000      0.000      0.000  0\n"
              "  3 H2O         -237.180   -285.830   -163.173  0\n"
              "\n");
    // Nothing is saved: the file still holds the entered values only.
    master_file->get_mst_record(2);
    EXPECT_EQ(master_file->edit_rec.value(K_SF).status, 0);
    EXPECT_DOUBLE_EQ(master_file->edit_rec.value(K_GF).value, -237180);
}

// OH- prints index 1 and its STOICH count 2 with I2. Its GF is calculated, so it shows 'calc'. Its
// unset OPV is blank. The S spec lists both reaction terms.
TEST_F(Write, SecondaryMasterKeepsItsOwnIndexAndPrintsItsReaction)
{
    EXPECT_EQ(written("REAL CALCULATED 'calc'\n"
                      "REAL NULL BLANK\n"
                      "FORMAT s A6,I2,I2,F8.2,F8.2,F8.2,S\n"
                      "WRITE SEC_MAST s NAME, INDEX, STOICH, LGK25, GF, OPV, STOICH\n"),
              "OH-    1 2  -14.00     calc          "
              "H2O                     +1.00000"
              "H+                      -1.00000\n"
              "\n");
    // After WRITE the last record printed is the current one, completed.
    EXPECT_EQ(master_file->current, 1);
    EXPECT_EQ(S(field_text(master_file->edit_rec.NAME, NAME_LEN)), "OH-");
    // Status 2 is the calculated status that REAL CALCULATED acts on.
    EXPECT_EQ(master_file->edit_rec.value(K_GF).status, 2);
}

// Lowercase command and shortened field names are accepted. Masters print by name, not by index,
// and products group by kind while INDEX keeps the file index. Only one empty line ends the whole
// WRITE ALL.
TEST_F(Write, AllKindsWithOneFieldList)
{
    EXPECT_EQ(written("FORMAT t A8,A10,I3\nwrite all t ty, na, ind"),
              "ELEMENT Hydrogen    0\n"
              "ELEMENT Oxygen      1\n"
              "MASTER  H+          0\n"
              "MASTER  H2O         2\n"
              "MASTER  OH-         1\n"
              "PRODUCT H3O+        0\n"
              "MINERAL Ice         2\n"
              "GAS     O2(g)       1\n"
              "\n");
}

// A3 cuts the name. COMMENT with I2 prints 1 for Hydrogen, which has a comment, and 0 for Oxygen.
TEST_F(Write, ElementsInCalories)
{
    EXPECT_EQ(written("UNITS CALORIES\n"
                      "FORMAT e A5,A3,F6.1,F8.3,F8.2,I2,A2,I2\n"
                      "WRITE ELEMENT e SYMBOL, NAME, ATOMIC_NO, ATOMIC_MASS, S0, COMMENT, NULL, nul\n"),
              "H    Hyd   1.0    1.008    15.62  1   0\n"
              "O    Oxy   8.0   15.999     0.00  0   0\n"
              "\n");
}

TEST_F(Write, RealModes)
{
    EXPECT_EQ(written("REAL NULL 'n/a'\nREAL ENTERED STAR\nREAL CALCULATED BLANK\n"
                      "FORMAT m A4,F8.1,F8.1,F8.1,F8.1\n"
                      "WRITE PRI_MAST m NAME, GF, SF, OPV, NULL\n"),
              "H+       0.0*              n/a      0.0*\n"
              "H2O   -237.2*              n/a      0.0*\n"
              "\n");
}

// I2 on STOICH prints the term count, and inside S each term's I2 prints the master index (H2O 2,
// H+ 0). After OFFSET 10 the term indexes still print 2 and 0.
TEST_F(Write, ProductFileWithStoichiometryIndexes)
{
    EXPECT_EQ(written("STOICH ' ',A4,I2,F6.2\n"
                      "FORMAT p A6,I2,A2,S\n"
                      "WRITE PRODUCT p NAME, STOICH, HKF_FLAG, STOICH\n"
                      "OFFSET 10\n"
                      "WRITE GAS p NAME GF, st, hkf, STOICH\n"),
              "H3O+   2N  H2O  2 +1.00 H+   0 +1.00\n"
              "\n"
              "O2(g)  2N  H2O  2 +2.00 H+   0 -4.00\n"
              "\n");
}

TEST_F(Write, CompositionWithAndWithoutValences)
{
    EXPECT_EQ(written("FORMAT c A6,A8\nWRITE GAS c NAME, COMPOSITION\n"
                      "PRNT_VALENCE YES\nWRITE GAS c NAME, COMPOSITION\n"
                      "PRNT_VALENCE NO\nWRITE PRI_MAST c NAME, COMP\n"),
              "O2(g) O2      \n\n"
              "O2(g) O|0|2   \n\n"
              "H+    H+      \nH2O   H2O     \n\n");
}

// A bare C prints each comment line padded to 80 columns on its own line. H2O, with no comment,
// prints nothing for C or R.
TEST_F(Write, CommentsAndReferences)
{
    const std::string l1 = pad("Proton", 80), l2 = pad("second line", 80);
    EXPECT_EQ(written("FORMAT k A6,C,R\nWRITE PRI_MAST k NAME, COMMENT, REFERENCE\n"),
              "H+    \n" + l1 + "\n" + l2 + "\n"
              "H2O   \n"
              "\n");
    // The COMMENT and REFERENCE formats apply to each line; I2 on 'co' prints the line count (2
    // for H+, 0 for H2O). The leading / puts the reference on a new line.
    EXPECT_EQ(written("FORMAT k A4,C1,I2,R\n"
                      "COMMENT '> ',A8,'|'\nREFERENCE /,'ref: ',A10\n"
                      "WRITE PRI_MAST k NAME, COMMENT, co, REFERENCE\n"
                      "WRITE SEC_MAST k NAME, COMMENT, co, REFERENCE\n"),
              "H+  > Proton  | 2\n"
              "H2O  0\n"
              "\n"
              "OH-  0\nref: Ref A     \n"
              "\n");
}

TEST_F(Write, ControlFormatAloneAndAppending)
{
    // A control format with no fields writes its literal line with no empty line after it; '/'
    // puts an empty line before 'd'.
    run("FORMAT h '--',3X,'|'\nWRITE h\nWRITE h\nFORMAT d /,'d'\nWRITE d\nWRITE MASTER h NAME\n");
    EXPECT_EQ(output(), "--   |\n--   |\n\nd\n\n");
    // The format "default" is named by a keyword: WRITE takes it for a kind.
    EXPECT_EQ(fails("WRITE default"),
              std::make_pair(std::string(" default"), std::string("no formname WRITE")));
}

TEST_F(Write, LongLinesHaveNoLimit)
{
    // One command joined from many lines, and one long line of its own.
    const std::string chunk(100, 'x');
    std::string script = "FORMAT long ";
    // A trailing '+' joins the next line into the same command: 30 chunks of 100 give 3000 x's
    // before '!'.
    for (int i = 0; i < 30; i++)
        script += "'" + chunk + "'," + (i < 29 ? "+\n" : "");
    script += "'!'\nWRITE long\n";
    script += "FORMAT big '" + std::string(2000, 'y') + "'\nWRITE big\n";
    EXPECT_EQ(written(script), std::string(3000, 'x') + "!\n" + std::string(2000, 'y') + "\n");
}

// Each case runs with a fresh format state. The OFFSET 9 appended after each script must never
// run, which get_offset() == 0 proves; out_column 0 shows the last partial line was ended.
TEST_F(Write, RecordErrors)
{
    struct Case
    {
        const char* script;
        const char* context;
        const char* message;
        const char* output;
    };
    const Case cases[] = {
        {"FORMAT g A10,A10\nWRITE PRI_MAST g NAME", "g", "not enough field specifiers for format",
         "H+        \n"},
        {"FORMAT g A10,A10\nWRITE PRODUCT g NAME", "g", "not enough fields specifiers for format",
         "H3O+      \n"},
        {"FORMAT g A3,C\nWRITE PRI_MAST g NAME", "g", "not enough fields specifiers for format", "H+ \n"},
        {"FORMAT g A3,S\nWRITE ELEMENT g NAME", "S", "illegal format type", "Hyd\n"},
        {"FORMAT g A3\nWRITE PRI_MAST g NAME, GF", "g", "not enough format specifiers for fields", "H+ \n"},
        {"FORMAT g A3,F8.2\nWRITE ALL g NAME, GF", "GF", "requires no real spec", "Hyd\n"},
        {"FORMAT g F8.2\nWRITE PRI_MAST g ATOMIC_MASS", "ATOMIC_MASS", "requires no real spec", ""},
        {"FORMAT g I3\nWRITE PRI_MAST g NAME", "NAME", "requires no integer spec", ""},
        {"FORMAT g I3\nWRITE ELEMENT g STOICH", "STOICH", "requires no integer spec", ""},
        {"FORMAT g A3\nWRITE PRI_MAST g GF", "GF", "requires no alpha spec", ""},
        {"FORMAT g A3\nWRITE ELEMENT g COMPOSITION", "COMPOSITION", "requires no alpha spec", ""},
        {"FORMAT g A3\nWRITE ELEMENT g HKF_FLAG", "HKF_FLAG", "requires no alpha spec", ""},
        {"FORMAT g A3\nWRITE GAS g PS_FLAG", "PS_FLAG", "requires no alpha spec", ""},
        {"FORMAT g A3\nWRITE PRI_MAST g SYMBOL", "SYMBOL", "requires no alpha spec", ""},
        {"FORMAT g S\nWRITE PRI_MAST g NAME", "NAME", "requires no stoich spec", ""},
        {"FORMAT g C\nWRITE PRI_MAST g REFERENCE", "REFERENCE", "requires no comment spec", ""},
        {"FORMAT g R\nWRITE GAS g COMMENT", "COMMENT", "requires no reference spec", ""},
        {"STOICH A15,S\nFORMAT g S\nWRITE SEC_MAST g STOICH", "S", "illegal format type for stoich",
         "H2O            \n"},
        {"COMMENT /,A8,I2\nFORMAT g C\nWRITE PRI_MAST g COMMENT", "I2",
         "illegal format type for comment or reference ", "\nProton  \n"},
        {"FORMAT g A3\nWRITE ALL g NAME, VO", "VO", "illegal field name ", ""},
        {"FORMAT g A3\nWRITE ALL g NAME, ENDDATA", "ENDDATA", "illegal field name ", ""},
        {"FORMAT g A3\nWRITE ALL g NAME,,GF", ",GF", "illegal field name ", ""},
        {"FORMAT g A3\nWRITE ALL nope NAME", "nope NAME", "illegal format name", ""},
        {"WRITE ALL", " ALL", "no formname WRITE", ""},
        {"FORMAT NAME 'x'\nWRITE NAME", " NAME", "no formname WRITE", ""},
        {"WRITE nope", "nope", "illegal format name", ""},
        {"FORMAT g 'a',A3,'b'\nWRITE g", "A3", "Must be control format type", "a\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TFormatState fresh;
        fresh.set_out_file(path("out.txt").c_str());
        std::remove(path("out.txt").c_str());
        const std::string p = path("script.txt");
        // Binary mode keeps the script's line ends exactly as written.
        std::ofstream(p, std::ios::binary) << c.script << "\nOFFSET 9\n";
        try {
            fresh.run_script(nullptr, p.c_str());
            ADD_FAILURE() << "no error";
        } catch (const TError& e) {
            EXPECT_EQ(S(e.context), c.context);
            EXPECT_EQ(S(e.message), c.message);
        }
        // The output written before the error stays, its last line ended;
        // the script stops.
        EXPECT_EQ(output(), c.output);
        EXPECT_EQ(fresh.get_offset(), 0);
        EXPECT_EQ(out_column, 0);
    }
}

TEST_F(Write, OutputAfterAStoppedWriteStartsOnALineOfItsOwn)
{
    // WRITE ALL with GF stops at the first element, after its name.
    std::remove(path("out.txt").c_str());
    // The stopped WRITE ALL leaves "Hyd" and the stopped control format leaves "a", each on an
    // ended line, so the next run's "next" starts a line of its own.
    EXPECT_EQ(fails("FORMAT g A3,F8.2\nWRITE ALL g NAME, GF"),
              std::make_pair(std::string("GF"), std::string("requires no real spec")));
    EXPECT_EQ(fails("FORMAT c 'a',A3\nWRITE c"),
              std::make_pair(std::string("A3"), std::string("Must be control format type")));
    run("FORMAT h 'next'\nWRITE h\n");
    EXPECT_EQ(output(), "Hyd\na\nnext\n");
}

TEST_F(Write, OutputFileFailuresAreErrors)
{
    // Context is the file name, so the folder given does not exist.
    const std::string missing = path("no_dir/out.txt");
    EXPECT_EQ(fails("FORMAT g A3\nOUTDEV FILE " + missing + "\nWRITE ALL g NAME"),
              std::make_pair(missing, std::string("Text file opens error.")));

    st.set_out_file("");
    EXPECT_EQ(fails("WRITE ALL g NAME"),
              std::make_pair(std::string("WRITE command"), std::string("no select file for command")));

    // A device that takes nothing: the failed write is reported.
    if (access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(fails("OUTDEV FILE /dev/full\nWRITE ALL g NAME"),
                  std::make_pair(std::string("/dev/full"), std::string("Text file write error.")));
        EXPECT_EQ(fails("FORMAT d /,'d'\nWRITE d"),
                  std::make_pair(std::string("/dev/full"), std::string("Text file write error.")));
    }
}

TEST_F(Write, TheFilesOfTheOpenDatabaseAreNoOutputFile)
{
    for (const char* name : {"db.jtx", "db.pmg", "db.mst", "db.elm"}) {
        // The "/./" spells the same file differently; WRITE must still refuse it and leave its
        // bytes unchanged.
        const std::string target = dir + "/./" + name;
        const std::string before = scripttest::file_text(path(name));
        const auto e = fails("FORMAT g A8\nOUTDEV FILE " + target + "\nWRITE ALL g NAME");
        EXPECT_EQ(e.first, target);
        EXPECT_NE(e.second.find("file of the open database"), std::string::npos) << e.second;
        EXPECT_EQ(scripttest::file_text(path(name)), before) << name;
    }
}

TEST_F(Write, ScriptWithCarriageReturnLineEnds)
{
    std::remove(path("out.txt").c_str());
    // The carriage returns are not kept: the output goes to out.txt, and no file named with a
    // trailing CR appears. A4 cuts O2(g) to O2(g.
    run("FORMAT v A4,A8\r\n"
        "PRNT_VALENCE YES\r\n"
        "OUTDEV FILE " + path("out.txt") + "\r\n"
        "WRITE GAS v NAME, COMPOSITION\r\n");
    EXPECT_EQ(output(), "O2(gO|0|2   \n\n");
    EXPECT_EQ(access((path("out.txt") + "\r").c_str(), F_OK), -1);
}

TEST_F(Write, NoNegativeZero)
{
    // a negated item and a value that rounds to zero; H+ has GF 0
    add_master("Tiny", "", 'P', {{K_CHARGE, 0}, {K_GF, -0.04}}, {}, nullptr, nullptr);
    // A leading '-' negates the item. H+ GF 0 negated prints 0.00, not -0.00. Tiny's -0.04 J is
    // -0.00004 kJ: negated under E it shows 4.0E-05, and F7.1 rounds it to 0.0 without a sign.
    EXPECT_EQ(written("FORMAT z A5,-F7.2,-E10.2,F7.1,-F7.2\n"
                      "WRITE PRI_MAST z NAME, GF, GF, GF, CHARGE\n"),
              "H+      0.00    0.0E+00     0.0   -1.00 \n"
              "H2O   237.18    2.4E+02  -237.2    0.00 \n"
              "Tiny    0.00    4.0E-05     0.0    0.00 \n"
              "\n");
}

TEST_F(Write, CompletesWithoutAnyBoxOrQuestion)
{
    // a product whose master lacks every value: incomplete, still no box
    add_master("Na+", "", 'P', {{K_CHARGE, 1}}, {}, nullptr, nullptr);
    add_pmg(K_PRODUCT, "NaOH", "", {{K_CHARGE, 0}, {K_LGK25, -14.2}},
            {{"Na+", 1}, {"H2O", 1}, {"H+", -1}});
    // DGR is -2.303·R·T·LGK25 in kJ, about 5.708 per unit: 79.913 for OH- (LGK25 -14). GF(OH-) =
    // -237.180 + 79.913 = -157.267. Ice gives -0.571, O2(g) 491.348, and NaOH 81.054. NaOH's GF
    // stays blank because Na+ has no GF.
    EXPECT_EQ(written("REAL NULL BLANK\n"
                      "FORMAT c A6,F10.3,F10.3,F10.3\n"
                      "WRITE SEC_MAST c NAME, GF, LGK25, DGR\n"
                      "WRITE PRODUCT c NAME, GF, LGK25, DGR\n"
                      "WRITE MINERAL c NAME, GF, LGK25, DGR\n"
                      "WRITE GAS c NAME, GF, LGK25, DGR\n"),
              "OH-     -157.267    -14.000     79.913 \n\n"
              "H3O+    -237.180      0.000      0.000 \n"
              "NaOH                -14.200     81.054 \n\n"
              "Ice     -237.751      0.100     -0.571 \n\n"
              "O2(g)     16.988    -86.080    491.348 \n\n");
    EXPECT_TRUE(seam.calls.empty());
}

TEST_F(Write, OutputFileOpenedOnlyByWrite)
{
    // Setting OUTDEV, FORMAT and REAL must not create the file; only the WRITE below does.
    run("OUTDEV FILE " + path("out.txt") + "\nFORMAT g A3\nREAL NULL BLANK\n");
    EXPECT_EQ(access(path("out.txt").c_str(), F_OK), -1);
    run("WRITE MASTER g NAME\n");
    EXPECT_EQ(output(), "\n");
}

TEST_F(Write, StripValence)
{
    // Each |n| valence mark is removed.
    EXPECT_EQ(S(st.strip_valence("Fe|3|Cl3")), "FeCl3");
    EXPECT_EQ(S(st.strip_valence("Fe|2|Fe|3|2O4")), "FeFe2O4");
    EXPECT_EQ(S(st.strip_valence("H2O")), "H2O");
    try {
        // A mark with no closing bar is an error carrying the whole composition as context.
        st.strip_valence("Fe|3Cl3");
        FAIL() << "no error";
    } catch (const TError& e) {
        EXPECT_EQ(S(e.context), "Fe|3Cl3");
        EXPECT_EQ(S(e.message), "Error in composition ");
    }
    run("PRNT_VALENCE YES");
    // With PRNT_VALENCE YES the text comes back unchanged, even a malformed one.
    EXPECT_EQ(S(st.strip_valence("Fe|3Cl3")), "Fe|3Cl3");
}
