/*
 * Tests the keyword reader and its helpers, all on in-memory streams. read_keyword returns a
 * keyword's table index, or -1 with the word kept in w, and throws TError when no complete word is
 * left. read_text_block gathers free text up to an ENDTXT word and leaves the stream just after
 * it. keyword_index matches only at the start of a string, and write_keyword writes some codes and
 * passes the others back.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "gstring_text.h"
#include "keywords.h"
#include "terror.h"

namespace {
using testutil::S;

// Turns the TError that read_keyword throws into "context: message" text. Returns an empty string
// when a word was read without error.
std::string error_message(std::istream& in)
{
    try {
        gstring w;
        read_keyword(in, w);
    } catch (const TError& e) {
        return S(e.context) + ": " + S(e.message);
    }
    return "";
}
} // namespace

TEST(Keywords, TableShape)
{
    // Spot checks of the table against the K_ constants. They pin the order of the table, which
    // the numeric codes and the record layouts depend on.
    EXPECT_STREQ(keyword_table[K_ELEMENT], "ELEMENT");
    EXPECT_STREQ(keyword_table[K_V0], "V0");
    EXPECT_STREQ(keyword_table[K_NAME], "NAME");
    EXPECT_STREQ(keyword_table[K_ENDDATA], "ENDDATA");
    EXPECT_STREQ(keyword_table[K_ALL], "ALL");
    EXPECT_EQ(K_DVR, 49);
    EXPECT_EQ(K_STOICH, 58);
    EXPECT_EQ(K_REFERENCE, 61);
    for (int k = 0; k < KEYWORD_COUNT; ++k) {
        // Every row is also read at byte 13, so each row must be at least 14 bytes wide with a NUL
        // there, beyond a name of at most 12 characters.
        EXPECT_LE(std::strlen(keyword_table[k]), 12u);
        EXPECT_EQ(keyword_table[k][13], '\0');
    }
}

TEST(Keywords, ReadWords)
{
    // Case is ignored, and a word ends only at a blank, tab, CR or LF. "GAS," is therefore one
    // word and no keyword. The trailing blank after "lower" lets that last word end.
    std::istringstream in("GAS gas GaS GAS, a\tb\t\tcharge\rc SIT1\nSIT2 SIT3  ENDTXTX lower ");
    gstring w;
    EXPECT_EQ(read_keyword(in, w), K_GAS);
    EXPECT_EQ(read_keyword(in, w), K_GAS);
    EXPECT_EQ(read_keyword(in, w), K_GAS);
    EXPECT_EQ(S(w), "GaS");
    EXPECT_EQ(read_keyword(in, w), -1);
    EXPECT_EQ(S(w), "GAS,");
    // a tab or a lone carriage return separates words like a blank
    EXPECT_EQ(read_keyword(in, w), -1);
    EXPECT_EQ(S(w), "a");
    EXPECT_EQ(read_keyword(in, w), -1);
    EXPECT_EQ(S(w), "b");
    EXPECT_EQ(read_keyword(in, w), K_CHARGE);
    EXPECT_EQ(read_keyword(in, w), -1);
    EXPECT_EQ(S(w), "c");
    // The raw codes 14 to 16 are the table indexes of SIT1 to SIT3, read across a line feed.
    EXPECT_EQ(read_keyword(in, w), 14);
    EXPECT_EQ(read_keyword(in, w), 15);
    EXPECT_EQ(read_keyword(in, w), 16);
    EXPECT_EQ(read_keyword(in, w), -1);
    EXPECT_EQ(read_keyword(in, w), -1);
    EXPECT_EQ(S(w), "lower");
    // With only the trailing blank left, the next read finds no word and throws.
    EXPECT_EQ(error_message(in), "free-formar text: reading error.");

    std::istringstream noend("ENDDATA");
    // A word that runs into end of input without a separator is not taken, even when it is a
    // keyword.
    EXPECT_EQ(error_message(noend), "free-formar text: reading error.");
    std::istringstream empty("   \n ");
    EXPECT_EQ(error_message(empty), "free-formar text: reading error.");
}

// A word is a keyword only when it equals one whole: a NUL byte read from
// the input leaves the word as read and makes it no keyword.
TEST(Keywords, AWordHoldingANulIsNoKeyword)
{
    // The NUL is copied into the word, so "DHA\0zz" is 6 bytes long and "ENDTXT\0" is 7. Neither
    // equals a keyword, and "\0GAS" fails the same way.
    const char text[] = "DHA\0zz ENDTXT\0 \0GAS GAS ";
    std::istringstream in(std::string(text, sizeof text - 1));
    gstring w;
    EXPECT_EQ(read_keyword(in, w), -1);
    EXPECT_EQ(std::string(w.CStr(), w.Length()), std::string("DHA\0zz", 6));
    EXPECT_EQ(read_keyword(in, w), -1);
    EXPECT_EQ(w.Length(), 7u);
    EXPECT_EQ(read_keyword(in, w), -1);
    EXPECT_EQ(read_keyword(in, w), K_GAS);
}

TEST(Keywords, CarriageReturnBeforeLineFeed)
{
    std::istringstream in("UNITS\r\nJOULES\r\n\r\nabc\r\nCOMMENT\r\nsome text\r\nENDTXT\r\n");
    gstring w;
    EXPECT_EQ(read_keyword(in, w), K_UNITS);
    EXPECT_EQ(read_keyword(in, w), K_JOULES);
    EXPECT_EQ(read_keyword(in, w), -1);
    EXPECT_EQ(S(w), "abc");
    EXPECT_EQ(read_keyword(in, w), K_COMMENT);
    // After COMMENT, the block drops each CR before a LF and stops at ENDTXT.
    EXPECT_EQ(S(read_text_block(in)), "some text\n");
}

TEST(Keywords, KeywordIndex)
{
    EXPECT_EQ(keyword_index("GAS,"), K_GAS);
    EXPECT_EQ(keyword_index("gas"), K_GAS);
    // Only the leading word is matched. A comma or tab may follow it, but a leading blank or an
    // extra letter gives -1.
    EXPECT_EQ(keyword_index("units\tx"), K_UNITS);
    EXPECT_EQ(keyword_index(" GAS"), -1);
    EXPECT_EQ(keyword_index("GASX"), -1);
    EXPECT_EQ(keyword_index(""), -1);
}

TEST(Keywords, WriteKeyword)
{
    std::ostringstream out;
    EXPECT_EQ(write_keyword(out, K_ENDDATA), 1);
    EXPECT_EQ(write_keyword(out, K_ONE), 1);
    // Only ENDDATA and ONE reach the stream, and each returns 1. K_FORMAT, -1 and 96 come back
    // unchanged with nothing written, as the final "ENDDATAONE" shows.
    EXPECT_EQ(write_keyword(out, K_FORMAT), K_FORMAT);
    EXPECT_EQ(write_keyword(out, -1), -1);
    EXPECT_EQ(write_keyword(out, 96), 96);
    EXPECT_EQ(out.str(), "ENDDATAONE");

    std::ostringstream bad;
    bad.setstate(std::ios::badbit);
    try {
        write_keyword(bad, K_NAME);
        FAIL();
    } catch (const TError& e) {
        EXPECT_EQ(S(e.context), "free-formar text");
        EXPECT_EQ(S(e.message), "writting error.");
    }
}

TEST(Keywords, TextBlocks)
{
    std::istringstream in("\nabc NAME def\n     ENDTXT rest ");
    // The blanks before ENDTXT stay in the text. ENDTXT itself is consumed, so the next word read
    // is "rest".
    EXPECT_EQ(S(read_text_block(in)), "\nabc NAME def\n     ");
    gstring w;
    EXPECT_EQ(read_keyword(in, w), -1);
    EXPECT_EQ(S(w), "rest");

    // a keyword that ends a line keeps the line feed behind it, also in a
    // text written with carriage returns; a tab stays as it was
    struct Case
    {
        const char *in, *text;
    } cases[] = {
        { "one NAME\ntwo endtxt ", "one NAME\ntwo " },
        { "the last word is one\nnext line\nENDTXT ", "the last word is one\nnext line\n" },
        { "joules\r\nkilo\r\nENDTXT\r\n", "joules\nkilo\n" },
        { "a\tGAS\tb ENDTXT ", "a\tGAS\tb " },
    };
    for (const Case& c : cases) {
        std::istringstream block(c.in);
        EXPECT_EQ(S(read_text_block(block)), c.text) << c.in;
    }

    std::istringstream open("never closed ");
    EXPECT_THROW(read_text_block(open), TError);
}

TEST(Keywords, TrimAndCountLines)
{
    // Trailing blanks and line feeds go, and a null pointer is accepted.
    char a[] = "word  \n \n";
    trim_text_end(a);
    EXPECT_STREQ(a, "word");
    char b[] = " \n ";
    trim_text_end(b);
    EXPECT_STREQ(b, "");
    trim_text_end(nullptr);

    struct Case
    {
        const char* text;
        int lines;
    } cases[] = {
        {"one\n", 1}, {"one", 1}, {"one\n   ", 1}, {"one\ntwo", 2},
        {"\n", 1}, {"", 0}, {"   ", 0}, {"a\n\nb\n", 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(count_text_lines(c.text), c.lines) << c.text;
    EXPECT_EQ(count_text_lines(nullptr), 0);
}
