/*
 * Tests TFormat at two levels: parsing format texts into items, and writing values through those
 * items. A format is parsed when it is built, and again on each call to parse_format_list. A
 * failed parse throws a TError whose context names the offending part of the text. Each item is a
 * format_rec that keeps a type, width, negate flag and pattern. The writers (put_real, put_int,
 * put_alpha, put_control and the others) write to a stream and advance the global out_column.
 * Because out_column is shared state, every case sets it before writing and checks it afterwards.
 */
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "format.h"
#include "script_util.h"
#include "terror.h"

using scripttest::item_texts;
using scripttest::S;

// ---------------------------------------------------------------------------
// The grammar: format texts and the items they give, or their errors.

TEST(FormatGrammar, TextsGiveTheirItems)
{
    // items holds the expected item_texts result, one text per item joined by '|'. These show the
    // parser's normalised form, not the input: F and G keep their letter case as shown, and a
    // repeat count expands into copies.
    struct Case
    {
        const char* text;
        const char* items;
    };
    // Worked example: "A15,5X,F12.5" gives A15, five separate 1X items and f12.5. "E15.7" comes
    // back as E15.6, while "E8.0" stays E8.0, so an E item shows one decimal fewer except at zero.
    const Case cases[] = {
        {"A15,5X,F12.5", "A15|1X|1X|1X|1X|1X|f12.5"},
        {"f12.5", "f12.5"},
        {"F12", "f12.0"},
        {"E15.7", "E15.6"},
        {"E8.0", "E8.0"},
        {"E9.3", "E9.2"},
        {"F6.3", "f6.3"},
        {"G12,g0", "G12|G0"},
        {"3I4", "I4|I4|I4"},
        {"0A300,I5", "I5"},                       // a count of 0 looks at nothing
        {"-A5,-I3,-F8.2,-G9", "A5|I3|-f8.2|-G9"}, // negate shows on reals only
        {"T10,/,S,C,C2,R,R3,X,7x", "T10|/|S|C|C2|R|R3|1X|1X|1X|1X|1X|1X|1X|1X"},
        {"A5,\n  I3", "A5|I3"},                    // newline and blanks after a comma
        {"'a b',A10", "'a b'|A10"},
        {"'abc,1X", "'abc,1X'|1X"},                // no closing quote: rest of the text
        {"S5,X9,/3", "S|1X|/"},                    // number parts ignored
        {"A12 junk,I2", "A12|I2"},                 // a blank ends the item
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The constructor parses at once, yet the name and the format string are kept verbatim
        // whatever the parse normalised, the empty text included.
        TFormat f("f", c.text);
        EXPECT_EQ(item_texts(f), c.items);
        EXPECT_EQ(S(f.get_format_string()), c.text);
        EXPECT_EQ(S(f.get_name()), "f");
    }
}

TEST(FormatGrammar, ItemsKeepTypeWidthAndPattern)
{
    // pattern is the printf-style pattern the item keeps. For control items it holds the text to
    // write (literal, blank, newline), and it is empty for S, C, R and T.
    struct Case
    {
        const char* text;
        int type, width;
        bool negate;
        const char* pattern;
    };
    // Examples: "-e15.7" is a real of width 15 with negate set and pattern "%15.6E". "E10" without
    // decimals gets "%10.0E". In "'it''s'" the literal keeps only "it", and it is still a single
    // item.
    const Case cases[] = {
        {"A15", FMT_ALPHA, 15, false, "%-15s"},
        {"I5", FMT_INT, 5, false, "%5d"},
        {"F12.5", FMT_REAL, 12, false, "%12.5f"},
        {"-e15.7", FMT_REAL, 15, true, "%15.6E"},
        {"E10", FMT_REAL, 10, false, "%10.0E"},
        {"G12", FMT_REAL, 12, false, "%12G"},
        {"S", FMT_STOICH, 0, false, ""},
        {"C", FMT_COMMENT, 0, false, ""},
        {"r4", FMT_REFERENCE, 4, false, ""},
        {"'it''s'", FMT_LITERAL, 0, false, "it"},
        {"T20", FMT_TAB, 20, false, ""},
        {"X", FMT_BLANK, 1, false, " "},
        {"/", FMT_NEWLINE, 0, false, "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TFormat f("f", c.text);
        ASSERT_EQ(f.item_count(), 1);
        const format_rec& r = f.item(0);
        EXPECT_EQ(r.get_type(), c.type);
        EXPECT_EQ(r.get_width(), c.width);
        EXPECT_EQ(r.get_negate(), c.negate);
        EXPECT_EQ(S(r.get_pattern()), c.pattern);
    }
}

TEST(FormatGrammar, BadTextsGiveTheirErrors)
{
    struct Case
    {
        const char* text;
        const char* context;
        const char* message;
    };
    // Number errors use the number text as context. A width or decimal count out of range gives
    // "Illegal integer" (A300, I257, 20000X). A missing or non-digit number gives "Error convert
    // string to integer". An empty item from a stray comma or a leading blank gives "string all
    // numbers." with an empty context.
    const Case cases[] = {
        {"F5.3", "5.3", "Illegal integer"},        // 3 decimals need width 6
        {"E8.3", "8.3", "Illegal integer"},        // needs width 9
        {"E6", "6", "Illegal integer"},
        {"A300", "300", "Illegal integer"},
        {"I257", "257", "Illegal integer"},
        {"F12.11", "11", "Illegal integer"},
        {"F12.", "", "Error convert string to integer"},
        {"A 10", "", "Error convert string to integer"},
        {"T", "", "Error convert string to integer"},
        {"Cx", "x", "Error convert string to integer"},
        {"Q5", "Q5", "Unknown format"},
        {"A5,-", "-", "Unknown format"},
        {"'a,b',A10", "b'", "Unknown format"},     // the comma splits the literal
        {",A5", "", "string all numbers."},
        {"A5,,I3", "", "string all numbers."},
        {"A5,3", "", "string all numbers."},      // a count with no letter
        {" A5", "", "string all numbers."},         // leading blanks are not skipped
        {"99999999999X", "99999999999", "Illegal integer"},
        {"20000X", "20000", "Illegal integer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            // The constructor itself throws, so reaching ADD_FAILURE means the text was accepted.
            TFormat f("f", c.text);
            ADD_FAILURE() << "no error";
        } catch (const TError& e) {
            EXPECT_EQ(S(e.context), c.context);
            EXPECT_EQ(S(e.message), c.message);
        }
    }
}

TEST(FormatGrammar, ReparseKeepsTextAndItemsBeforeTheError)
{
    TFormat f("f", "A5");
    // A failed reparse still replaces the stored text and keeps the items parsed before the bad
    // one. The next successful parse drops those items and starts afresh.
    EXPECT_THROW(f.parse_format_list("I3,F10.2,Q,A4"), TError);
    EXPECT_EQ(S(f.get_format_string()), "I3,F10.2,Q,A4");
    EXPECT_EQ(item_texts(f), "I3|f10.2");

    f.parse_format_list("2X");
    EXPECT_EQ(item_texts(f), "1X|1X");
}

TEST(FormatGrammar, ParseBoundedInt)
{
    // parse_bounded_int skips leading blanks and a plus sign, stops at the first non-digit and
    // checks the bounds. A sign alone, or a value past the int range, throws.
    EXPECT_EQ(parse_bounded_int("  +12abc", 0, 20), 12);
    EXPECT_EQ(parse_bounded_int("-3", -5, 0), -3);
    EXPECT_THROW(parse_bounded_int("-", 0, 5), TError);
    EXPECT_THROW(parse_bounded_int("2147483648", 0, 256), TError);
    int v = 0;
    // scan_int clamps a negative digit run that overflows to INT_MIN and still reports success.
    EXPECT_TRUE(scan_int("-99999999999999999999", v));
    EXPECT_EQ(v, INT_MIN);
}

// ---------------------------------------------------------------------------
// The writers: exact output and the column counter.

namespace {

// start_column is loaded into out_column before write runs. output and column are the exact text
// and the counter expected afterwards.
struct WriteCase
{
    const char* name;
    const char* item;
    int start_column;
    std::function<void(const format_rec&, std::ostream&)> write;
    std::string output;
    int column;
};

} // namespace

TEST(FormatWriters, WriteExactText)
{
    // F256.10 with 1e300 is too wide, so it gives 256 stars plus the trailing blank and ends at
    // column 257.
    const std::string stars256(256, '*');
    // Each real writer adds one character after the field: a blank, or '*' in star mode. Blank
    // mode writes only blanks, and own-text mode writes nothing. Trace: F10.2 with 3.14159 writes
    // ten characters "      3.14" plus a blank, moving the column from 0 to 11. A value that does
    // not fit fills the width with '*'.
    const WriteCase cases[] = {
        {"default real", "F10.2", 0, [](auto& r, auto& os) { r.put_real(os, 3.14159, REAL_DEFAULT); },
         "      3.14 ", 11},
        {"too wide", "F10.2", 0, [](auto& r, auto& os) { r.put_real(os, 1e12, REAL_DEFAULT); },
         "********** ", 11},
        {"blank mode", "F10.2", 5, [](auto& r, auto& os) { r.put_real(os, 3.0, REAL_BLANK); },
         "           ", 16},
        {"star mode", "F10.2", 0, [](auto& r, auto& os) { r.put_real(os, 3.0, REAL_STAR); },
         "      3.00*", 11},
        {"own-text mode writes nothing", "F10.2", 3,
         [](auto& r, auto& os) { r.put_real(os, 3.0, REAL_OWN_TEXT); }, "", 3},
        {"negated real", "-F8.2", 0, [](auto& r, auto& os) { r.put_real(os, 2.5, REAL_DEFAULT); },
         "   -2.50 ", 9},
        {"E shows d significant digits", "E15.7", 0,
         [](auto& r, auto& os) { r.put_real(os, 1234.5678, REAL_DEFAULT); }, "   1.234568E+03 ", 16},
        {"G", "G12", 0, [](auto& r, auto& os) { r.put_real(os, 0.5, REAL_DEFAULT); },
         "         0.5 ", 13},
        {"width 0 real keeps its blank", "G0", 0,
         [](auto& r, auto& os) { r.put_real(os, 1.0, REAL_DEFAULT); }, " ", 1},
        {"width 0 real keeps its star", "G0", 0, [](auto& r, auto& os) { r.put_real(os, 1.0, REAL_STAR); },
         "*", 1},
        {"value longer than 256 characters", "F256.10", 0,
         [](auto& r, auto& os) { r.put_real(os, 1e300, REAL_DEFAULT); }, stars256 + " ", 257},
        {"stoich coefficient shows its sign", "F12.5", 0,
         [](auto& r, auto& os) { r.put_stoich_coef(os, 2.0); }, "    +2.00000", 12},
        {"negative coefficient", "F12.5", 0, [](auto& r, auto& os) { r.put_stoich_coef(os, -1.0); },
         "    -1.00000", 12},
        {"negated coefficient", "-F12.5", 0, [](auto& r, auto& os) { r.put_stoich_coef(os, 2.0); },
         "    -2.00000", 12},
        {"coefficient too wide", "F6.3", 0, [](auto& r, auto& os) { r.put_stoich_coef(os, 100.0); },
         "******", 6},
        // A zero shows without a minus sign in every form.
        {"negative zero through G", "G12", 0, [](auto& r, auto& os) { r.put_real(os, -0.0, REAL_DEFAULT); },
         "           0 ", 13},
        {"negative zero through E", "E10.2", 0, [](auto& r, auto& os) { r.put_real(os, -0.0, REAL_STAR); },
         "   0.0E+00*", 11},
        {"rounded to zero through F", "F8.2", 0,
         [](auto& r, auto& os) { r.put_real(os, -0.004, REAL_DEFAULT); }, "    0.00 ", 9},
        {"zero coefficient", "F12.5", 0, [](auto& r, auto& os) { r.put_stoich_coef(os, -1e-9); },
         "    +0.00000", 12},
        {"own text right-justified", "F10.2", 0, [](auto& r, auto& os) { r.put_real_text(os, "calc. "); },
         "    calc.  ", 11},
        {"own text cut", "F5.1", 0, [](auto& r, auto& os) { r.put_real_text(os, "abcdefgh"); },
         "abcde ", 6},
        {"int", "I5", 0, [](auto& r, auto& os) { r.put_int(os, 42); }, "   42", 5},
        {"int too wide", "I2", 0, [](auto& r, auto& os) { r.put_int(os, -12); }, "**", 2},
        {"int width 0", "I0", 0, [](auto& r, auto& os) { r.put_int(os, 7); }, "", 0},
        {"alpha cut", "A5", 0, [](auto& r, auto& os) { r.put_alpha(os, "Hydrogen"); }, "Hydro", 5},
        {"alpha filled", "-A6", 2, [](auto& r, auto& os) { r.put_alpha(os, "H2O"); }, "H2O   ", 8},
        {"alpha width 0", "A0", 0, [](auto& r, auto& os) { r.put_alpha(os, "x"); }, "", 0},
        {"field", "I3", 0, [](auto& r, auto& os) { r.put_field(os, "abcd"); }, "***", 3},
        {"literal", "'a b'", 1, [](auto& r, auto& os) { r.put_control(os); }, "a b", 4},
        {"tab forward", "T10", 4, [](auto& r, auto& os) { r.put_control(os); }, "      ", 10},
        {"tab already past", "T10", 12, [](auto& r, auto& os) { r.put_control(os); }, "", 10},
        {"blank", "X", 3, [](auto& r, auto& os) { r.put_control(os); }, " ", 4},
        {"new line", "/", 30, [](auto& r, auto& os) { r.put_control(os); }, "\n", 0},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        TFormat f("f", c.item);
        ASSERT_EQ(f.item_count(), 1);
        std::ostringstream os;
        // Without this reset the previous case's column would leak into this one, and tab and
        // column checks would fail.
        out_column = c.start_column;
        c.write(f.item(0), os);
        EXPECT_EQ(os.str(), c.output);
        // Control items set the column absolutely: T10 reaches 10 from 4 by writing six blanks, or
        // from 12 by writing nothing, and "/" returns the column to 0.
        EXPECT_EQ(out_column, c.column);
    }
}

TEST(FormatWriters, WrongItemTypeWritesNothingAndFails)
{
    struct Case
    {
        const char* name;
        const char* item;
        std::function<void(const format_rec&, std::ostream&)> write;
        const char* context;
        const char* message;
    };
    // A wrong item type must throw before anything is written or counted. The context is usually
    // the parsed item text ("-f10.2" for "-F10.2"), but put_alpha names the pattern "%5d" instead.
    const Case cases[] = {
        {"real on A", "A5", [](auto& r, auto& os) { r.put_real(os, 1.0, 0); }, "A5", "Must be real data type"},
        {"stoich on I", "I5", [](auto& r, auto& os) { r.put_stoich_coef(os, 1.0); }, "I5",
         "Must be real data type"},
        {"own text on T", "T5", [](auto& r, auto& os) { r.put_real_text(os, "x"); }, "T5",
         "Must be real data type"},
        {"int on F", "-F10.2", [](auto& r, auto& os) { r.put_int(os, 1); }, "-f10.2",
         "Must be integer data type"},
        {"alpha on I names the pattern", "I5", [](auto& r, auto& os) { r.put_alpha(os, "x"); }, "%5d",
         "Must be alpha data type"},
        {"control on A", "A5", [](auto& r, auto& os) { r.put_control(os); }, "A5",
         "Must be control format type"},
        {"control on C", "C3", [](auto& r, auto& os) { r.put_control(os); }, "C3",
         "Must be control format type"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFormat f("f", c.item);
        std::ostringstream os;
        out_column = 0;
        try {
            c.write(f.item(0), os);
            ADD_FAILURE() << "no error";
        } catch (const TError& e) {
            EXPECT_EQ(S(e.context), c.context);
            EXPECT_EQ(S(e.message), c.message);
        }
        EXPECT_EQ(os.str(), "");
        EXPECT_EQ(out_column, 0);
    }
}

TEST(FormatWriters, PutControlsWritesEveryItem)
{
    // Trace from column 7: "/" resets to 0, "Data" brings it to 4, the three blanks to 7, T10 pads
    // with three blanks to 10, and "|" ends at 11.
    TFormat f("f", "/,'Data',3X,T10,'|'");
    std::ostringstream os;
    out_column = 7;
    EXPECT_EQ(f.put_controls(os), 7);
    EXPECT_EQ(os.str(), "\nData      |");
    EXPECT_EQ(out_column, 11);

    // A data item stops the run; what was written before stays.
    TFormat g("g", "'x',A5,'y'");
    std::ostringstream os2;
    out_column = 0;
    // The run throws at A5, after the literal "x" has already been written.
    EXPECT_THROW(g.put_controls(os2), TError);
    EXPECT_EQ(os2.str(), "x");
}
