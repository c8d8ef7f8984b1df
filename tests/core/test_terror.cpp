/*
 * Tests the shared error type, the real-number record, the derived constants and the locale-free
 * number helpers. error_if and TFatalError are both caught as TError with their context and
 * message kept. real_data_rec is checked for its text form, its status mark, parsing, computed
 * values, its storable range and a binary round trip. c_format, c_sscanf and parse_value must read
 * and write a decimal point even when a locale with a decimal comma is set. bounded_copy must fill
 * a fixed field without overrunning it.
 */
#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstring>
#include <sstream>

#include "cnum.h"
#include "gstring_text.h"
#include "terror.h"

using testutil::S;

TEST(Errors, ThrowAndErrorIf)
{
    EXPECT_NO_THROW(error_if(false, "X", "Y"));
    try {
        // FAIL() is reached only if error_if(true, ...) does not throw; the catch then checks that
        // both texts come through unchanged.
        error_if(true, "ctx", "msg");
        FAIL();
    } catch (const TError& e) {
        EXPECT_EQ(S(e.context), "ctx");
        EXPECT_EQ(S(e.message), "msg");
    }
    try {
        throw TFatalError("fatal ctx", "fatal msg");
    } catch (const TError& e) {
        EXPECT_EQ(S(e.context), "fatal ctx");
    }
}

TEST(RealDataRec, TextForms)
{
    // Status 0 shows "---" whatever its value; the other cases show at most 15 significant digits,
    // as the 1.0 / 3.0 case gives 15 threes, and switch to exponent form at 1e15 and 1e-05.
    EXPECT_EQ(S(real_data_rec(0, 5.0).value_text()), "---");
    EXPECT_EQ(S(real_data_rec(1, 0.1).value_text()), "0.1");
    EXPECT_EQ(S(real_data_rec(2, 1e-20).value_text()), "1e-20");
    EXPECT_EQ(S(real_data_rec(1, 1.0 / 3.0).value_text()), "0.333333333333333");
    EXPECT_EQ(S(real_data_rec(1, 1e15).value_text()), "1e+15");
    EXPECT_EQ(S(real_data_rec(1, 0.00001).value_text()), "1e-05");
    // Only status 2 gets the "*" mark; statuses 1 and 0 show a space.
    EXPECT_EQ(S(real_data_rec(2, 1).status_mark()), "*");
    EXPECT_EQ(S(real_data_rec(1, 1).status_mark()), " ");
    EXPECT_EQ(S(real_data_rec(0, 1).status_mark()), " ");
}

TEST(RealDataRec, ParseValue)
{
    struct Case
    {
        const char* text;
        int status;
        double value;
    } cases[] = {
        {"---", 0, 0.0},
        {"----12", 0, 0.0},
        {"--", 1, 7.0},      // no number: the old value stays
        {"12.5abc", 1, 12.5},
        {"abc", 1, 7.0},
        {"-3e2", 1, -300.0},
        {"", 0, 0.0},        // an emptied field is no value
        {"   ", 0, 0.0},
    };
    for (const Case& c : cases) {
        // Each case starts from status 2 and value 7.0, so "--" or "abc" show the old value kept
        // with status 1, while "---", "" or blanks clear the record to status 0 and value 0.
        real_data_rec r(2, 7.0);
        r.parse_value(c.text);
        EXPECT_EQ(r.status, c.status) << c.text;
        EXPECT_DOUBLE_EQ(r.value, c.value) << c.text;
    }
}

TEST(RealDataRec, SetCalculatedAndNotEntered)
{
    real_data_rec a(1, 7.0), b(2, 7.0), c;
    // a and b, with status 1 and 2, keep 7.0; the default-built c takes 3.0 and ends with status
    // 2.
    a.set_calculated(3.0);
    b.set_calculated(3.0);
    c.set_calculated(3.0);
    EXPECT_EQ(a.status, 1);
    EXPECT_EQ(a.value, 7.0);
    EXPECT_EQ(b.status, 2);
    EXPECT_EQ(b.value, 7.0);
    EXPECT_EQ(c.status, 2);
    EXPECT_EQ(c.value, 3.0);
    // not_entered holds for statuses 0 and 2 and not for 1.
    EXPECT_TRUE(real_data_rec(0, 0).not_entered());
    EXPECT_FALSE(real_data_rec(1, 0).not_entered());
    EXPECT_TRUE(real_data_rec(2, 0).not_entered());
}

// A value can be stored when it is finite and its longest written form
// reads back finite.
TEST(RealDataRec, StorableValues)
{
    const struct
    {
        double v;
        bool storable;
    } cases[] = {
        {0., true},
        {-4.9e-324, true},
        {1e308, true},
        {1.79769313486231e308, true},  // written "1.79769313486231e+308"
        {-1.79769313486231e308, true},
        {1.7976931348623157e308, false}, // written "1.79769313486232e+308"
        {-1.7976931348623155e308, false}, // the double below the largest
        {HUGE_VAL, false},
        {-HUGE_VAL, false},
        {NAN, false},
    };
    // 1.79769313486231e308 is written with the same digits and reads back finite;
    // 1.7976931348623157e308 rounds up when written, so its text no longer reads back as a finite
    // value.
    for (const auto& c : cases)
        EXPECT_EQ(storable_value(c.v), c.storable) << c.v;
}

TEST(RealDataRec, BinaryForm)
{
    std::stringstream io(std::ios::in | std::ios::out | std::ios::binary);
    real_data_rec(2, 1.5).write_real_rec(io);
    const std::string bytes = io.str();
    const unsigned char want[12] = {2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F};
    // A record is written as exactly 12 bytes and reads back to the same status and value.
    ASSERT_EQ(bytes.size(), 12u);
    EXPECT_EQ(std::memcmp(bytes.data(), want, 12), 0);
    real_data_rec r;
    io.seekg(0);
    r.read_real_rec(io);
    EXPECT_EQ(r.status, 2);
    EXPECT_EQ(r.value, 1.5);

    // Six bytes are only half a record, so read_real_rec must throw with this context and message.
    std::stringstream shortfile(std::string("\x01\x00\x00\x00\x00\x00", 6));
    try {
        r.read_real_rec(shortfile);
        FAIL();
    } catch (const TError& e) {
        EXPECT_EQ(S(e.context), "real_data_rec");
        EXPECT_EQ(S(e.message), "record reading error.");
    }
}

TEST(Constants, Derived)
{
    EXPECT_EQ(T_REF, 298.15);
    EXPECT_EQ(R_GAS, 8.31451);
    // Each derived constant must equal its double expression exactly, with no rounding of its own.
    EXPECT_EQ(T_REF2, 298.15 * 298.15);
    EXPECT_EQ(LN10, std::log(10.0));
    EXPECT_EQ(LN_T_REF, std::log(298.15));
    EXPECT_EQ(LOG10_T_REF, std::log(298.15) / std::log(10.0));
    EXPECT_EQ(R_LN10, std::log(10.0) * 8.31451);
    EXPECT_EQ(CALORIE, 4.184);
}

TEST(CNumbers, IgnoreProcessLocale)
{
    // A locale with a decimal comma, when the machine has one.
    const char* found = nullptr;
    // If none of these locales can be set, the checks below still run under the current locale.
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name)) {
            found = name;
            break;
        }
    EXPECT_EQ(S(c_format("%g", 2.5)), "2.5");
    double v = 0;
    EXPECT_EQ(c_sscanf("3.25", "%lg", &v), 1);
    EXPECT_EQ(v, 3.25);
    real_data_rec r;
    r.parse_value("1.75");
    EXPECT_EQ(r.value, 1.75);
    EXPECT_EQ(S(real_data_rec(1, 0.5).value_text()), "0.5");
    // Puts "C" back so that later tests are not affected by the locale set here.
    std::setlocale(LC_NUMERIC, "C");
    (void)found;
}

TEST(CNumbers, LongTextsAndFixedFields)
{
    gstring g = c_format("%300.1f", 1.0);
    EXPECT_EQ(g.Length(), 300u);
    char field[5];
    // "ABCDEFG" fills all 5 bytes with no terminator, so field_text is given the length; "AB"
    // leaves a zero in the last byte.
    bounded_copy(field, sizeof field, "ABCDEFG");
    EXPECT_EQ(std::memcmp(field, "ABCDE", 5), 0);
    EXPECT_EQ(S(field_text(field, 5)), "ABCDE");
    bounded_copy(field, sizeof field, "AB");
    EXPECT_EQ(S(field_text(field, 5)), "AB");
    EXPECT_EQ(field[4], '\0');
}
