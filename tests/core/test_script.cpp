/*
 * Tests the script interpreter of TFormatState. Each test writes script text into a file inside a
 * fresh temporary directory, runs it, and checks the settings, the list of named formats and the
 * TError that results. The Script fixture makes the directory, points the state's output file into
 * it, and resets the process-wide units before and after every test. The table-driven tests give
 * each case a new TFormatState, so cases share no settings. The run and fails helpers work on the
 * fixture's one state, so a later script sees whatever an earlier one left. The last test replaces
 * the format dialog with a counting seam.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <unistd.h>

#include "formatstate.h"
#include "script_util.h"
#include "scripted_seam.h"
#include "terror.h"
#include "units.h"

using scripttest::item_texts;
using scripttest::S;

namespace {

// Joins the format names in list order with commas, for example "default,a" after FORMAT a; an
// empty list gives "".
std::string names(const TFormatState& st)
{
    std::string out;
    for (int i = 0; i < st.format_count(); i++) {
        if (i)
            out += ",";
        out += S(st.format_name(i));
    }
    return out;
}

// Runs scripts from files in a directory of their own.
struct Script : ::testing::Test
{
    std::string dir;
    TFormatState st;

    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so writing through &tmpl[0] leaves the
        // made directory name in tmpl; a null return fails the test before dir is set.
        std::string tmpl = ::testing::TempDir() + "veldrix_script_XXXXXX";
        ASSERT_NE(mkdtemp(&tmpl[0]), nullptr);
        dir = tmpl;
        // global_units is shared by the whole process, so a UNITS command run in one test would
        // otherwise reach the next; TearDown resets it again for the same reason.
        global_units.set_units(true, true);
        // Points the fixture state's output into the private directory, so output() can read back
        // what a WRITE produced.
        st.set_out_file((dir + "/out.txt").c_str());
    }
    void TearDown() override
    {
        global_units.set_units(true, true);
        // Only script.txt and out.txt are removed by name, and rmdir removes only an empty
        // directory.
        std::remove((dir + "/script.txt").c_str());
        std::remove((dir + "/out.txt").c_str());
        rmdir(dir.c_str());
    }

    std::string path(const char* name) const { return dir + "/" + name; }

    // Both run and fails hand st and the same script path to the shared helpers, so a later call
    // works on what an earlier one left in st.
    void run(const std::string& text) { scripttest::run_script_text(st, path("script.txt"), text); }

    // The error the script stops with.
    std::pair<std::string, std::string> fails(const std::string& text)
    {
        // Returns the pair as (context, message), the same order the DELFORMAT check at the end of
        // FailedCommandsChangeNothing compares against.
        return scripttest::script_error(st, path("script.txt"), text);
    }

    std::string output() { return scripttest::file_text(path("out.txt")); }
};

} // namespace

TEST_F(Script, StateStartsFromTheDefaults)
{
    // A separate state rather than st, because SetUp has already changed st's output file away
    // from "default".
    TFormatState fresh;
    EXPECT_EQ(S(fresh.stoich_format().get_format_string()), "A15,5X,F12.5");
    EXPECT_EQ(S(fresh.stoich_format().get_name()), "stoichiometry");
    EXPECT_EQ(S(fresh.comment_format().get_format_string()), "/,A80");
    EXPECT_EQ(S(fresh.reference_format().get_format_string()), "/,A80");
    EXPECT_EQ(S(fresh.reference_format().get_name()), "reference");
    EXPECT_EQ(fresh.get_device(), DEV_FILE);
    EXPECT_EQ(S(fresh.get_out_file()), "default");
    EXPECT_EQ(fresh.get_offset(), 0);
    EXPECT_EQ(fresh.get_line_len(), 80);
    EXPECT_FALSE(fresh.get_print_valence());
    // The three real slots are indexed by kind: NULL is 0, ENTERED is 1 and CALCULATED is 2, as
    // the REAL cases in CommandsChangeTheSettings show.
    for (int s = 0; s < 3; s++) {
        EXPECT_EQ(fresh.get_real_mode(s), REAL_DEFAULT);
        EXPECT_EQ(S(fresh.get_real_text(s)), "");
    }
    ASSERT_EQ(fresh.format_count(), 1);
    EXPECT_EQ(S(fresh.format_name(0)), "default");
    EXPECT_EQ(S(fresh.format_at(0)->get_format_string()), "/,'default'");
}

TEST_F(Script, CommandsChangeTheSettings)
{
    struct Case
    {
        const char* script;
        std::function<void(TFormatState&)> check;
    };
    // A case with several lines checks only the state after the last one. Examples: "DELFORMAT
    // a,b" cuts the name at the comma and deletes only a, leaving "default,b"; a bare OFFSET or
    // LINELEN restores 0 or 80.
    const Case cases[] = {
        {"OFFSET 5", [](TFormatState& s) { EXPECT_EQ(s.get_offset(), 5); }},
        {"OFFSET 5\nOFFSET", [](TFormatState& s) { EXPECT_EQ(s.get_offset(), 0); }},
        {"offset 1000", [](TFormatState& s) { EXPECT_EQ(s.get_offset(), 1000); }},
        {"LINELEN 255", [](TFormatState& s) { EXPECT_EQ(s.get_line_len(), 255); }},
        {"LINELEN 100\nLINELEN", [](TFormatState& s) { EXPECT_EQ(s.get_line_len(), 80); }},
        {"PRNT_VALENCE yes", [](TFormatState& s) { EXPECT_TRUE(s.get_print_valence()); }},
        {"PRNT_VALENCE YES\nPRNT_VALENCE No", [](TFormatState& s) { EXPECT_FALSE(s.get_print_valence()); }},
        {"REAL CALCULATED 'calc. '",
         [](TFormatState& s) {
             // CALCULATED writes slot 2 and switches it to its own text; the quotes are dropped
             // but the trailing blank inside them stays.
             EXPECT_EQ(s.get_real_mode(2), REAL_OWN_TEXT);
             EXPECT_EQ(S(s.get_real_text(2)), "calc. ");
         }},
        {"REAL NULL '+'",
         [](TFormatState& s) {
             EXPECT_EQ(s.get_real_mode(0), REAL_OWN_TEXT);
             EXPECT_EQ(S(s.get_real_text(0)), "+");
         }},
        {"REAL null 'n/a",  // no closing quote: to the end of the line
         [](TFormatState& s) { EXPECT_EQ(S(s.get_real_text(0)), "n/a"); }},
        {"REAL NULL '\tx'",  // tabs turn into blanks, also between quotes
         [](TFormatState& s) { EXPECT_EQ(S(s.get_real_text(0)), " x"); }},
        {"REAL entered blank", [](TFormatState& s) { EXPECT_EQ(s.get_real_mode(1), REAL_BLANK); }},
        {"REAL   NULL   STAR", [](TFormatState& s) { EXPECT_EQ(s.get_real_mode(0), REAL_STAR); }},
        {"REAL ENTERED 'x'\nREAL ENTERED DEFAULT",
         [](TFormatState& s) {
             EXPECT_EQ(s.get_real_mode(1), REAL_DEFAULT);
             // Switching back to DEFAULT changes only the mode, so a later switch to own text
             // could find "x" still stored.
             EXPECT_EQ(S(s.get_real_text(1)), "x");  // the own text stays
         }},
        {"OUTDEV SCREEN", [](TFormatState& s) { EXPECT_EQ(s.get_device(), DEV_SCREEN); }},
        {"OUTDEV printer", [](TFormatState& s) { EXPECT_EQ(s.get_device(), DEV_PRINTER); }},
        {"OUTDEV SCREEN\nOUTDEV FILE   my dir/x y",
         [](TFormatState& s) {
             EXPECT_EQ(s.get_device(), DEV_FILE);
             // Blanks between FILE and the name are skipped, while blanks and slashes inside the
             // name stay, giving "my dir/x y".
             EXPECT_EQ(S(s.get_out_file()), "my dir/x y");
         }},
        {"STOICH I3,A10,F8.2",
         [](TFormatState& s) { EXPECT_EQ(item_texts(s.stoich_format()), "I3|A10|f8.2"); }},
        {"STOICH 5X,'a'",  // the letter of the literal passes the presence check
         [](TFormatState& s) { EXPECT_EQ(item_texts(s.stoich_format()), "1X|1X|1X|1X|1X|'a'"); }},
        {"COMMENT /,'Data',A80",
         [](TFormatState& s) {
             EXPECT_EQ(S(s.comment_format().get_format_string()), "/,'Data',A80");
             EXPECT_EQ(S(s.comment_format().get_name()), "comment");
         }},
        {"REFERENCE A40", [](TFormatState& s) { EXPECT_EQ(item_texts(s.reference_format()), "A40"); }},
        {"FORMAT f A10,+\nI5",
         [](TFormatState& s) {
             // The new format goes after "default", at index 1. A trailing "+" carries the format
             // on to the next line.
             ASSERT_EQ(s.find_format("f"), 1);
             EXPECT_EQ(item_texts(*s.format_at(1)), "A10|I5");
             // The stored text keeps the line break where the "+" stood, while the items are read
             // as if the two lines were one.
             EXPECT_EQ(S(s.format_at(1)->get_format_string()), "A10,\nI5");
         }},
        {"FORMAT a A5\nFORMAT default I3\n",
         [](TFormatState& s) {
             // Redefining "default" keeps it at position 0 and only replaces its items; "a" stays
             // after it.
             EXPECT_EQ(names(s), "default,a");
             EXPECT_EQ(item_texts(*s.format_at(0)), "I3");
         }},
        {"FORMAT a A5\nFORMAT b A5\nDELFORMAT ALLOY",
         [](TFormatState& s) {
             EXPECT_EQ(names(s), "default");
             // Deleting every format brings "default" back with its original text. The failing
             // DELFORMAT in FailedCommandsChangeNothing does not do this.
             EXPECT_EQ(S(s.format_at(0)->get_format_string()), "/,'default'");
         }},
        {"FORMAT a A5\nFORMAT b A5\nDELFORMAT a,b", [](TFormatState& s) { EXPECT_EQ(names(s), "default,b"); }},
        {"FORMAT a A5\nDELFORMAT default a", [](TFormatState& s) { EXPECT_EQ(names(s), "default"); }},
        {"UNITS calories", [](TFormatState&) { EXPECT_FALSE(global_units.joules); }},
        {"\n   \n\t \nCLOSE\n\nOFFSET 2\n", [](TFormatState& s) { EXPECT_EQ(s.get_offset(), 2); }},
        {"  \tOFFSET\t7", [](TFormatState& s) { EXPECT_EQ(s.get_offset(), 7); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        TFormatState fresh;
        const std::string p = path("script.txt");
        // The temporary ofstream is flushed and closed at the end of this statement, before
        // run_script opens the file. Binary mode keeps "\n" exactly as written.
        std::ofstream(p, std::ios::binary) << c.script;
        // Reset before each case because the UNITS calories case clears joules in the global.
        global_units.set_units(true, true);
        fresh.run_script(nullptr, p.c_str());
        c.check(fresh);
    }
}

TEST_F(Script, EachErrorStopsTheScript)
{
    struct Case
    {
        const char* command;
        const char* context;
        const char* message;
    };
    const Case cases[] = {
        {"BACKUP", "Illegal command", "BACKUP"},
        {"names x", "Illegal command", "names x"},
        {"SCRIPT", "Illegal command", "SCRIPT"},
        {"ENDDATA", "Illegal command", "ENDDATA"},
        {"  FOO bar", "Illegal command", "FOO bar"},
        {"# comment", "Illegal command", "# comment"},
        {"+\nOFFSET 3", "Illegal command", "\nOFFSET 3"},
        {"OFFSET 1001", "1001", "offset must be in range 0 to 1000"},
        {"OFFSET -1", "-1", "offset must be in range 0 to 1000"},
        {"OFFSET x", "x", "Error convert string to integer"},
        {"LINELEN 79", "79", "line length must be in range 80 to 255"},
        {"LINELEN 99999999999", "99999999999", "line length must be in range 80 to 255"},
        {"LINELEN abc", "abc", "Error convert string to integer"},
        {"PRNT_VALENCE", "prnt_valence", "no/insufficient data for command"},
        {"PRNT_VALENCE maybe", "maybe", "illegal token for command prnt_valence"},
        {"REAL", "", "no/insufficient data for command REAL"},
        {"REAL NULL", " NULL", "no/insufficient data for command REAL"},
        {"REAL FOO STAR", " FOO STAR", "illegal token in REAL command"},
        {"REAL NULL xyz 'a'", "xyz 'a'", "must be literal"},
        {"OUTDEV", "OUTDEV", "no/insufficient data for command"},
        {"OUTDEV FILE", "OUTDEV FILE", "no/insufficient data for command"},
        {"OUTDEV FILE   ", "OUTDEV FILE", "no/insufficient data for command"},
        {"OUTDEV DISK", "DISK", "illegal token for command OUTDEV"},
        {"STOICH", "", "no/insufficient data for command STOICH"},
        {"STOICH A5,A5,F8.2", "A5,A5,F8.2", "only 1 data specifier of type A allowed"},
        {"STOICH I3,2I4", "I3,2I4", "only 1 data specifier of type I allowed"},
        {"STOICH F8.2,-e10.3", "F8.2,-e10.3", "only 1 data specifier of type real allowed"},
        {"STOICH 5X,'x'", "5X,'x'", "no I, A, or real specifier in format"},
        {"STOICH A5,Q", "Q", "Unknown format"},
        {"COMMENT", "COMMENT/REFERENCE", "no/insufficient data for command"},
        {"REFERENCE /,X", "/,X", "no A specifier in format"},
        {"COMMENT /,A40,A40", "/,A40,A40", "only 1 data specifier of type A allowed"},
        {"FORMAT", "", "no/insufficient data for command FORMAT"},
        {"FORMAT f", " f", "not enough fields for command FORMAT"},
        {"FORMAT f   ", " f   ", "not enough fields for command FORMAT"},
        {"FORMAT g Q1", "Q1", "Unknown format"},
        {"DELFORMAT", "", "no/insufficient data for command DELFORMAT"},
        {"DELFORMAT all", "all", "illegal format type"},
        {"UNITS", "", "no/insufficient data for command UNITS"},
        {"WRITE", "", "no/insufficient data for command WRITE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        TFormatState fresh;
        const std::string p = path("script.txt");
        // The command stands between two good ones: the first keeps its
        // effect, the last never runs.
        std::ofstream(p, std::ios::binary) << "OFFSET 3\n" << c.command << "\nOFFSET 9\n";
        try {
            fresh.run_script(nullptr, p.c_str());
            // ADD_FAILURE instead of FAIL, so one case that runs through does not stop the
            // remaining cases.
            ADD_FAILURE() << "no error";
        } catch (const TError& e) {
            EXPECT_EQ(S(e.context), c.context);
            EXPECT_EQ(S(e.message), c.message);
        }
        // An offset of 3 shows the first line ran and that the error stopped the script before
        // OFFSET 9 could set 9.
        EXPECT_EQ(fresh.get_offset(), 3);
    }
}

TEST_F(Script, FailedCommandsChangeNothing)
{
    // Gives the shared state values that differ from the defaults, so each refused command below
    // can be seen to leave them unchanged.
    run("REAL NULL STAR\nOFFSET 4\nLINELEN 90\nFORMAT f A5");
    EXPECT_EQ(fails("REAL NULL foo").second, "must be literal");
    EXPECT_EQ(st.get_real_mode(0), REAL_STAR);
    EXPECT_EQ(fails("OFFSET 2000").second, "offset must be in range 0 to 1000");
    EXPECT_EQ(st.get_offset(), 4);
    EXPECT_EQ(fails("LINELEN 1").second, "line length must be in range 80 to 255");
    EXPECT_EQ(st.get_line_len(), 90);
    EXPECT_EQ(fails("STOICH A1,A2").second, "only 1 data specifier of type A allowed");
    // The rejected STOICH leaves the default stoichiometry text untouched, unlike FORMAT
    // redefining an existing name further down.
    EXPECT_EQ(S(st.stoich_format().get_format_string()), "A15,5X,F12.5");
    EXPECT_EQ(fails("FORMAT g A5,Z").second, "Unknown format");
    EXPECT_EQ(names(st), "default,f");

    // A format read anew in place keeps its new text and the items read
    // before the error.
    EXPECT_EQ(fails("FORMAT f I3,Z,A2").second, "Unknown format");
    EXPECT_EQ(S(st.format_at(1)->get_format_string()), "I3,Z,A2");
    EXPECT_EQ(item_texts(*st.format_at(1)), "I3");

    // DELFORMAT keeps the removals before the failing name and does not
    // make "default" again.
    EXPECT_EQ(fails("DELFORMAT default f nope"), std::make_pair(std::string("nope"),
                                                                std::string("illegal format type")));
    EXPECT_EQ(st.format_count(), 0);
}

TEST_F(Script, OffsetAndLineLengthAsNumbers)
{
    struct Case
    {
        // Pointer to the setter under test, called as (fresh.*c.set)(c.value), so one loop covers
        // both range checks at their edges.
        void (TFormatState::*set)(int);
        int value;
        const char* context; // empty: taken
        const char* message;
    };
    const Case cases[] = {
        {&TFormatState::set_offset, 0, "", ""},
        {&TFormatState::set_offset, 1000, "", ""},
        {&TFormatState::set_offset, 1001, "1001", "offset must be in range 0 to 1000"},
        {&TFormatState::set_offset, -1, "-1", "offset must be in range 0 to 1000"},
        {&TFormatState::set_line_len, 80, "", ""},
        {&TFormatState::set_line_len, 255, "", ""},
        {&TFormatState::set_line_len, 79, "79", "line length must be in range 80 to 255"},
        {&TFormatState::set_line_len, 256, "256", "line length must be in range 80 to 255"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TFormatState fresh;
        // Sets 7 and 99 through the command forms first. These values are neither defaults nor any
        // case value, so a refused setter can be shown to keep them.
        fresh.offset_command("7");
        fresh.linelen_command("99");
        try {
            (fresh.*c.set)(c.value);
            EXPECT_STREQ(c.context, "");
            // Reads back whichever setting this case's setter changed.
            EXPECT_EQ(c.set == &TFormatState::set_offset ? fresh.get_offset() : fresh.get_line_len(),
                      c.value);
        } catch (const TError& e) {
            EXPECT_EQ(S(e.context), c.context);
            EXPECT_EQ(S(e.message), c.message);
            // Refused: the setting keeps its value.
            EXPECT_EQ(fresh.get_offset(), 7);
            EXPECT_EQ(fresh.get_line_len(), 99);
        }
    }
}

TEST_F(Script, MissingScriptFile)
{
    const std::string p = path("no_such_script.txt");
    try {
        // A path that was never created must raise TError carrying that path as context.
        st.run_script(nullptr, p.c_str());
        FAIL() << "no error";
    } catch (const TError& e) {
        EXPECT_EQ(S(e.context), p);
        EXPECT_EQ(S(e.message), "Script file opens error.");
    }
    // A directory opens as a stream but reads nothing: no silent success.
    try {
        st.run_script(nullptr, dir.c_str());
        FAIL() << "no error for a directory";
    } catch (const TError& e) {
        EXPECT_EQ(S(e.context), dir);
        EXPECT_EQ(S(e.message), "Script file opens error.");
    }
}

TEST_F(Script, FindFormatCutsTheNameAndKeepsCase)
{
    // Names keep their case, so "F" is a second format. "f,x" is cut at the comma and redefines f
    // with A6.
    run("FORMAT f A5\nFORMAT F I5\nFORMAT f,x A6");
    EXPECT_EQ(st.find_format("f"), 1);
    // The lookup name ends at a blank, a comma or a line break: "F rest" finds F at 2, and "f\nx"
    // finds f at 1.
    EXPECT_EQ(st.find_format("F rest"), 2);
    EXPECT_EQ(st.find_format("f,whatever"), 1);
    EXPECT_EQ(st.find_format("f\nx"), 1);
    // An unknown name gives -1, not an exception.
    EXPECT_EQ(st.find_format("g"), -1);
    // The name is cut for the lookup too: "f,x" reads f anew.
    EXPECT_EQ(names(st), "default,f,F");
    EXPECT_EQ(item_texts(*st.format_at(1)), "A6");
}

TEST_F(Script, FormatCommandReturnsThePosition)
{
    // format_command returns the index it wrote: a new name is appended, an existing name keeps
    // its place, and leading blanks are skipped.
    EXPECT_EQ(st.format_command("new A5"), 1);
    EXPECT_EQ(st.format_command("  other I2"), 2);
    EXPECT_EQ(st.format_command("new   F8.2"), 1);
    EXPECT_EQ(item_texts(*st.format_at(1)), "f8.2");
    // A line of blanks has no name and is refused with TError.
    EXPECT_THROW(st.format_command(" "), TError);
}

TEST_F(Script, OpeningTheOutputWindowGoesThroughTheSeam)
{
    struct Seam : ScriptedSeam
    {
        int shown = 0;
        TFormatState* state = nullptr;
        // Counts each call and records the state passed in. The dialog pointer and parent widget
        // are ignored.
        void show_format_dialog(FormatDialog*&, TFormatState* s, QWidget*) override
        {
            shown++;
            state = s;
        }
    } seam;
    // st is never given a reference to seam, so the counts below hold only if st's call reaches
    // this object.
    st.show_format_dialog(nullptr);
    st.show_format_dialog(nullptr);
    EXPECT_EQ(seam.shown, 2);
    // Both calls pass the fixture state itself, not a copy.
    EXPECT_EQ(seam.state, &st);
}
