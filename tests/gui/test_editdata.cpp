// The record editors' display-free part, by tables of cases: the layout of
// each kind, which fields it shows, and the text forms of values and
// stoichiometry terms.
#include <QtTest>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "editdata.h"

namespace {

// Renders a layout plan as one string, in plan order: COMPOSITION and SYMBOL, then the id of each
// shown value, then STOICH. One QCOMPARE can then check everything a kind shows.
std::string shown_ids(int kind, char hkf)
{
    const LayoutPlan plan = plan_layout(kind, hkf);
    std::string out;
    if (plan.composition)
        out += "COMPOSITION ";
    if (plan.symbol)
        out += "SYMBOL ";
    for (const ValuePlace& v : plan.values)
        if (v.shown)
            out += std::to_string(v.id) + " ";
    if (plan.stoich)
        out += "STOICH";
    return out;
}

// Gives each id from first to last, each followed by a blank, in the same form as shown_ids. For
// example, ids(28, 34) is "28 29 30 31 32 33 34 ".
std::string ids(int first, int last)
{
    std::string out;
    for (int id = first; id <= last; ++id)
        out += std::to_string(id) + " ";
    return out;
}

} // namespace

// Table-driven checks of plan_layout, field visibility, value positions and the text forms of
// values and terms. Nothing here opens a window, so the test runs without an application object.
class TestEditData : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void window_size_of_each_layout();
    void fields_of_each_kind();
    void visibility_table_by_column();
    void field_positions();
    void stoich_block_positions();
    void unknown_kind_is_an_internal_error();
    void value_positions();
    void value_text_fits_the_field();
    void zero_shows_without_sign();
    void value_read_back();
    void coefficient_text_is_shortest_exact_form();
    void coefficient_text_round_trips();
    void coefficient_parsing();
    void term_lines();
    void buffer_terms_hold_full_names();
};

// Every layout is 810 wide. For primary, product and secondary kinds, 'Y' adds 50 to the height,
// as in 425 against 475 for a primary.
void TestEditData::window_size_of_each_layout()
{
    struct Case
    {
        int kind;
        char hkf;
        int height;
    };
    const Case cases[] = {
        {KIND_ELEMENT, 'N', 275},   {KIND_ELEMENT, 'Y', 275},   {KIND_PRIMARY, 'N', 425},
        {KIND_PRIMARY, 'Y', 475},   {KIND_PRODUCT, 'N', 630},   {KIND_PRODUCT, 'Y', 680},
        {KIND_SECONDARY, 'N', 630}, {KIND_SECONDARY, 'Y', 680}, {KIND_MINERAL, 'N', 555},
        {KIND_MINERAL, 'Y', 555},   {KIND_GAS, 'N', 555},       {KIND_GAS, 'Y', 555},
        // Only an upper-case Y brings the HKF coefficients.
        {KIND_PRODUCT, 'y', 630},
    };
    // The failure message names the kind, the hkf flag and the height got, so a failing row can be
    // identified.
    for (const Case& c : cases) {
        const LayoutPlan plan = plan_layout(c.kind, c.hkf);
        QCOMPARE(plan.width, 810);
        QVERIFY2(plan.height == c.height,
                 qPrintable(QStringLiteral("kind %1 hkf %2: %3").arg(c.kind).arg(c.hkf).arg(plan.height)));
    }
}

// The HKF coefficients are ids 28 to 34. They appear for primary, product and secondary kinds with
// 'Y', while mineral and gas lists jump from 27 to 35.
void TestEditData::fields_of_each_kind()
{
    const std::string hkf = ids(28, 34);
    struct Case
    {
        int kind;
        char hkf;
        std::string fields;
    };
    const std::vector<Case> cases = {
        {KIND_ELEMENT, 'Y', "SYMBOL 55 56 57 10 11 13 "},
        {KIND_PRIMARY, 'N', "COMPOSITION " + ids(5, 27)},
        {KIND_PRIMARY, 'Y', "COMPOSITION " + ids(5, 34)},
        {KIND_PRODUCT, 'N', "COMPOSITION " + ids(5, 27) + ids(35, 49) + "STOICH"},
        {KIND_PRODUCT, 'Y', "COMPOSITION " + ids(5, 49) + "STOICH"},
        {KIND_SECONDARY, 'Y', "COMPOSITION " + ids(5, 49) + "STOICH"},
        {KIND_MINERAL, 'Y', "COMPOSITION 6 10 11 12 13 " + ids(17, 27) + ids(35, 49) + "STOICH"},
        {KIND_GAS, 'N', "COMPOSITION 6 10 11 12 13 " + ids(17, 27) + ids(35, 49) + "STOICH"},
    };
    for (const Case& c : cases)
        QCOMPARE(shown_ids(c.kind, c.hkf), c.fields);
}

void TestEditData::visibility_table_by_column()
{
    // NAME, COMMENT and REFERENCE in every kind; the flags where a record
    // has them.
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        QCOMPARE(int(field_visibility[kind][ROW_NAME]), 1);
        QCOMPARE(int(field_visibility[kind][ROW_COMMENT]), 1);
        QCOMPARE(int(field_visibility[kind][ROW_REFERENCE]), 1);
        // The flag rows are expected only for primary, product and secondary kinds. The bool
        // becomes 1 or 0 to match the table entry.
        const int flags = (kind == KIND_PRIMARY || kind == KIND_PRODUCT || kind == KIND_SECONDARY);
        QCOMPARE(int(field_visibility[kind][ROW_PS_FLAG]), flags);
        QCOMPARE(int(field_visibility[kind][ROW_HKF_FLAG]), flags);
    }
    // field_row maps ids 50 to 57 onto rows 0 to 7, and ids 5 to 49 onto rows 8 to 52, so 10 gives
    // 13. Ids 58, 60 and 61 go to named rows, and 59 has no row and gives -1.
    QCOMPARE(field_row(50), 0);
    QCOMPARE(field_row(57), 7);
    QCOMPARE(field_row(5), 8);
    QCOMPARE(field_row(10), 13);
    QCOMPARE(field_row(49), 52);
    QCOMPARE(field_row(58), ROW_STOICH);
    QCOMPARE(field_row(60), ROW_COMMENT);
    QCOMPARE(field_row(61), ROW_REFERENCE);
    QCOMPARE(field_row(59), -1);
    // field_shown takes both the kind and the flag: id 28 shows for a product only with 'Y', and
    // not for a mineral even with 'Y'.
    QVERIFY(!field_shown(KIND_PRODUCT, 'N', 28));
    QVERIFY(field_shown(KIND_PRODUCT, 'Y', 28));
    QVERIFY(!field_shown(KIND_MINERAL, 'Y', 28));
}

void TestEditData::field_positions()
{
    struct Case
    {
        int kind;
        char hkf;
        int id;
        PlanRect label, editor, units;
    };
    // Ids 55 to 57 take a 130-wide label in two columns. Other values take a 65-wide label in
    // columns at x 20, 280 and 540, with rows 25 apart, such as y 160 and 185.
    const Case cases[] = {
        // Element values: two columns of a wide label.
        {KIND_ELEMENT, 'N', 55, {20, 60, 130, 20}, {150, 60, 140, 20}, {290, 60, 40, 20}},
        {KIND_ELEMENT, 'N', 56, {370, 60, 130, 20}, {500, 60, 140, 20}, {640, 60, 40, 20}},
        {KIND_ELEMENT, 'N', 57, {20, 85, 130, 20}, {150, 85, 140, 20}, {290, 85, 40, 20}},
        // The partly filled row ends the group.
        {KIND_ELEMENT, 'N', 10, {20, 110, 65, 20}, {85, 110, 140, 20}, {230, 110, 40, 20}},
        {KIND_ELEMENT, 'N', 13, {540, 110, 65, 20}, {605, 110, 140, 20}, {750, 110, 40, 20}},
        {KIND_PRIMARY, 'N', 5, {20, 60, 65, 20}, {85, 60, 140, 20}, {230, 60, 40, 20}},
        {KIND_PRIMARY, 'N', 17, {20, 160, 65, 20}, {85, 160, 140, 20}, {230, 160, 40, 20}},
        {KIND_PRIMARY, 'N', 18, {20, 185, 65, 20}, {85, 185, 140, 20}, {230, 185, 40, 20}},
        {KIND_MINERAL, 'N', 6, {20, 60, 65, 20}, {85, 60, 140, 20}, {230, 60, 40, 20}},
        {KIND_MINERAL, 'N', 10, {280, 60, 65, 20}, {345, 60, 140, 20}, {490, 60, 40, 20}},
        {KIND_MINERAL, 'N', 27, {20, 185, 65, 20}, {85, 185, 140, 20}, {230, 185, 40, 20}},
        {KIND_MINERAL, 'N', 35, {280, 185, 65, 20}, {345, 185, 140, 20}, {490, 185, 40, 20}},
    };
    for (const Case& c : cases) {
        // value_position gives the id's index in plan.values. The place found there must be shown
        // and carry the same id.
        const ValuePlace& v = plan_layout(c.kind, c.hkf).values[value_position(c.id)];
        QVERIFY(v.shown);
        QCOMPARE(v.id, c.id);
        const PlanRect* got[] = {&v.name_label, &v.editor, &v.units_label};
        const PlanRect* want[] = {&c.label, &c.editor, &c.units};
        for (int k = 0; k < 3; ++k) {
            QVERIFY2(got[k]->x == want[k]->x && got[k]->y == want[k]->y && got[k]->w == want[k]->w
                         && got[k]->h == want[k]->h,
                     qPrintable(QStringLiteral("id %1 rect %2").arg(c.id).arg(k)));
        }
    }
    // Nothing right of the window's edge.
    for (int kind = 0; kind < KIND_COUNT; ++kind) {
        const LayoutPlan plan = plan_layout(kind, 'Y');
        for (const ValuePlace& v : plan.values)
            if (v.shown)
                QVERIFY(v.units_label.x + v.units_label.w <= plan.width);
    }
}

// Without a stoichiometry block, comment and reference share the row at y 305. With one, the list
// (y 430, height 120) ends at y 550, as does the reference. Its three buttons stand 40 apart at x
// 290, and the comment moves to x 430.
void TestEditData::stoich_block_positions()
{
    const LayoutPlan primary = plan_layout(KIND_PRIMARY, 'N');
    QVERIFY(!primary.stoich);
    QCOMPARE(primary.comment_edit.x, 20);
    QCOMPARE(primary.comment_edit.y, 305);
    QCOMPARE(primary.comment_edit.w, 370);
    QCOMPARE(primary.reference_edit.x, 420);
    QCOMPARE(primary.reference_edit.h, 100);

    const LayoutPlan product = plan_layout(KIND_PRODUCT, 'N');
    QVERIFY(product.stoich);
    QCOMPARE(product.stoich_label.y, 410);
    QCOMPARE(product.stoich_list.y, 430);
    QCOMPARE(product.stoich_list.w, 250);
    QCOMPARE(product.stoich_list.h, 120);
    const int button_y[] = {440, 480, 520};
    for (int b = 0; b < 3; ++b) {
        QCOMPARE(product.stoich_buttons[b].x, 290);
        QCOMPARE(product.stoich_buttons[b].y, button_y[b]);
    }
    QCOMPARE(product.comment_label.y, 405);
    QCOMPARE(product.comment_edit.y, 425);
    QCOMPARE(product.comment_edit.x, 430);
    QCOMPARE(product.comment_edit.w, 360);
    QCOMPARE(product.reference_label.y, 480);
    QCOMPARE(product.reference_edit.y, 500);
    QCOMPARE(product.reference_edit.y + product.reference_edit.h, 550);
}

void TestEditData::unknown_kind_is_an_internal_error()
{
    // Kinds -1, 6 and 99 must each throw a TError with this context and message. Reaching QFAIL
    // means nothing was thrown.
    for (int kind : {-1, 6, 99}) {
        try {
            plan_layout(kind, 'N');
            QFAIL("no error");
        } catch (TError& e) {
            QCOMPARE(e.context.CStr(), "Init Edit Window");
            QCOMPARE(e.message.CStr(), " internal error ");
        }
    }
}

// Ids 55 to 57 take positions 0 to 2, and ids from 5 onward follow from position 3, so 17 is at 15
// and 49 at 47. 50 gives -1, and the loop checks that value_id undoes value_position.
void TestEditData::value_positions()
{
    QCOMPARE(value_position(55), 0);
    QCOMPARE(value_position(57), 2);
    QCOMPARE(value_position(5), 3);
    QCOMPARE(value_position(17), 15);
    QCOMPARE(value_position(18), 16);
    QCOMPARE(value_position(49), 47);
    QCOMPARE(value_position(50), -1);
    for (int p = 0; p < VALUE_FIELD_COUNT; ++p)
        QCOMPARE(value_position(value_id(p)), p);
    // value(id) returns a reference into EditData: id 56 is the ATOMIC_MASS member, and id 12 is
    // data[7], since data starts at id 5.
    EditData d;
    d.value(56).value = 3.5;
    d.value(12).value = 7.0;
    QCOMPARE(d.ATOMIC_MASS.value, 3.5);
    QCOMPARE(d.data[12 - 5].value, 7.0);
}

void TestEditData::value_text_fits_the_field()
{
    // These values give long printed forms, through extreme exponents and repeating fractions.
    // Each text must still fit within VALUE_TEXT_LENGTH.
    const double values[] = {-1.23456789012345e-308, -9.87654321098765e+300, 0.1 + 0.2, -1.0 / 3.0};
    for (double v : values) {
        const gstring text = real_data_rec(1, v).value_text();
        QVERIFY2(int(text.Length()) <= VALUE_TEXT_LENGTH, text.CStr());
    }
}

// Negative zero prints as "0" under statuses 1 and 2, and status 0 prints "---". A tiny negative
// such as -1e-300 keeps its sign.
void TestEditData::zero_shows_without_sign()
{
    struct Case
    {
        real_data_rec v;
        const char* text;
    };
    const Case cases[] = {
        {{2, -0.0}, "0"},
        {{1, -0.0}, "0"},
        {{2, 0.0}, "0"},
        {{0, -0.0}, "---"},
        {{2, -1e-300}, "-1e-300"},
        {{2, -2.5}, "-2.5"},
    };
    for (const Case& c : cases) {
        const gstring text = c.v.value_text();
        QCOMPARE(text.CStr(), c.text);
        // Untouched, the field gives back the very value it shows.
        real_data_rec back;
        // When the typed text equals the shown one, back is expected to be the shown record
        // itself, so the status and the sign bit of -0.0 survive.
        QVERIFY(read_value_text(text.CStr(), text, c.v, back));
        QCOMPARE(back.status, c.v.status);
        QCOMPARE(std::signbit(back.value), std::signbit(c.v.value));
    }
}

// Each case gives the text in the field and the record it showed. A refused text returns false and
// leaves got as it was (status 1, 99.0).
void TestEditData::value_read_back()
{
    struct Case
    {
        const char* text;
        real_data_rec shown;
        bool read;  // false: refused, the value left as it was
        int status;
        double value;
    };
    const double third = 1.0 / 3.0; // "%.15g" cannot give all its digits
    const real_data_rec before(1, 99.0);
    // The trailing blank in the fifth row is enough to count as typed, so that row reads back
    // status 1 and the 15-digit value, not the full third.
    const Case cases[] = {
        // Untouched: the very value shown, calculated or entered.
        {"0.333333333333333", {2, third}, true, 2, third},
        {"0.333333333333333", {1, third}, true, 1, third},
        {"---", {0, 0.0}, true, 0, 0.0},
        // Typed over: entered, whatever the mark said.
        {"1.50", {2, third}, true, 1, 1.5},
        {"0.333333333333333 ", {2, third}, true, 1, 0.333333333333333},
        {"-2e3", {0, 0.0}, true, 1, -2000.0},
        {"+.5E+2", {0, 0.0}, true, 1, 50.0},
        {"7.", {0, 0.0}, true, 1, 7.0},
        // No value: "---" or nothing, blanks around allowed.
        {"---", {2, 4.0}, true, 0, 0.0},
        {" --- ", {2, 4.0}, true, 0, 0.0},
        {"", {2, 4.0}, true, 0, 0.0},
        {"  ", {2, 4.0}, true, 0, 0.0},
        // Texts the key filter lets through that are no number.
        {"e", {2, 4.0}, false, 1, 99.0},
        {"E", {2, 4.0}, false, 1, 99.0},
        {"+", {2, 4.0}, false, 1, 99.0},
        {"-", {2, 4.0}, false, 1, 99.0},
        {"+-", {2, 4.0}, false, 1, 99.0},
        {"--", {2, 4.0}, false, 1, 99.0},
        {"1e", {2, 4.0}, false, 1, 99.0},
        {"1e-", {2, 4.0}, false, 1, 99.0},
        {".", {2, 4.0}, false, 1, 99.0},
        {"1.2.3", {2, 4.0}, false, 1, 99.0},
        {"1-2", {2, 4.0}, false, 1, 99.0},
        {"---5", {2, 4.0}, false, 1, 99.0},
        {"----", {2, 4.0}, false, 1, 99.0},
        {"1e999", {2, 4.0}, false, 1, 99.0},
        {"-1e400", {2, 4.0}, false, 1, 99.0},
    };
    for (const Case& c : cases) {
        real_data_rec got = before;
        // The second argument is what the field displayed for the shown record. Typed text is
        // compared against it.
        QVERIFY2(read_value_text(c.text, c.shown.value_text(), c.shown, got) == c.read, c.text);
        QCOMPARE(got.status, c.status);
        QCOMPARE(got.value, c.value);
    }
    // The refusal message quotes the field name and the refused text, and suggests what to type.
    QCOMPARE(value_refusal_text("GF", "1e").CStr(),
             "The value of GF is not a number: \"1e\"\n"
             "Type a number such as -553.58 or 1.5e-3, or --- for no value.");
}

// The text always carries a sign, drops trailing zeros, and keeps enough digits to read back
// exactly. 1/3 needs 16 digits while 0.3333333333 keeps 10, and both zeros print "+0".
void TestEditData::coefficient_text_is_shortest_exact_form()
{
    struct Case
    {
        double c;
        const char* text;
    };
    const Case cases[] = {
        {2.0, "+2"},
        {-0.5, "-0.5"},
        {1.0, "+1"},
        {0.0, "+0"},
        {-0.0, "+0"},
        {0.3333333333, "+0.3333333333"},
        {1.0 / 3.0, "+0.3333333333333333"},
        {-12.25, "-12.25"},
        {1e-20, "+1e-20"},
        {1234567.0, "+1234567"},
    };
    for (const Case& c : cases)
        QCOMPARE(coefficient_text(c.c).CStr(), c.text);
}

// Walks 2000 pseudo-random coefficients and checks that parse_number reads each coefficient_text
// back to the identical double.
void TestEditData::coefficient_text_round_trips()
{
    double c = 0.1;
    for (int k = 0; k < 2000; ++k) {
        // Each step multiplies, adds and takes fmod by 50. Odd steps also subtract 25, so negative
        // values occur as well.
        c = std::fmod(c * 7.3 + 0.137, 50.0) - (k % 2 ? 25.0 : 0.0);
        double back = 0.0;
        QVERIFY(parse_number(coefficient_text(c).CStr(), back));
        QCOMPARE(back, c);
    }
}

// Blanks around the number, a sign, a leading dot and exponents are accepted. Empty, partial,
// infinite, NaN, overflowing, hexadecimal and comma forms are refused, and a refusal must leave
// the 42.0 sentinel untouched.
void TestEditData::coefficient_parsing()
{
    struct Case
    {
        const char* text;
        bool ok;
        double value;
    };
    const Case cases[] = {
        {"+2", true, 2.0},       {"-0.5", true, -0.5},  {" 3 ", true, 3.0},
        {"1.5e3", true, 1500.0}, {"1E-2", true, 0.01},  {".5", true, 0.5},
        {"", false, 0},          {"+", false, 0},       {"-", false, 0},
        {"e", false, 0},         {"E", false, 0},       {"1e", false, 0},
        {"2x", false, 0},        {"+-2", false, 0},     {"1 2", false, 0},
        {"inf", false, 0},       {"nan", false, 0},     {"1e999", false, 0},
        {"0x10", false, 0},      {"1,5", false, 0},     {"1e+", false, 0},
    };
    for (const Case& c : cases) {
        double v = 42.0;
        QVERIFY2(parse_number(c.text, v) == c.ok, c.text);
        QCOMPARE(v, c.ok ? c.value : 42.0);
    }
}

// A term line pads the name with blanks to 31 characters and appends the signed coefficient. Each
// case must also read back to the same name and coefficient.
void TestEditData::term_lines()
{
    struct Case
    {
        const char* name;
        double c;
        const char* line;
    };
    const std::string name29(29, 'n');
    const std::string name30(30, 'm');
    const std::string name31(31, 'k');
    const std::vector<Case> cases = {
        {"H2O", 2.0, "H2O                            +2"},
        {"Ca+2", 2.0, "Ca+2                           +2"},
        {"OH-", -0.5, "OH-                            -0.5"},
    };
    for (const Case& c : cases) {
        QCOMPARE(stoich_line(c.name, c.c).CStr(), c.line);
        gstring name;
        double back = 0.0;
        QVERIFY(read_stoich_line(c.line, name, back));
        QCOMPARE(name.CStr(), c.name);
        QCOMPARE(back, c.c);
    }
    // A four-character name: 27 blanks, then the sign.
    QCOMPARE(std::string(stoich_line("Ca+2", 2.0).CStr()), "Ca+2" + std::string(27, ' ') + "+2");
    // 29 characters leave two blanks and 30 leave one. A 31-character name runs straight into the
    // sign.
    QCOMPARE(std::string(stoich_line(name29.c_str(), 1.0).CStr()), name29 + "  +1");
    QCOMPARE(std::string(stoich_line(name30.c_str(), 1.0).CStr()), name30 + " +1");
    QCOMPARE(std::string(stoich_line(name31.c_str(), 1.0).CStr()), name31 + "+1");
    gstring name;
    double back = 0.0;
    // A 30-character name with a 10-digit coefficient still reads back whole.
    QVERIFY(read_stoich_line(stoich_line(name30.c_str(), 0.3333333333).CStr(), name, back));
    QCOMPARE(std::string(name.CStr()), name30);
    QCOMPARE(back, 0.3333333333);

    // The parts as the term dialog splits them.
    QCOMPARE(term_name_part("Na+ blank  +3").CStr(), "Na+");
    // The name part stops at the first blank, and the coefficient part is the text after the last
    // blank. "alone" has no blank, so both parts are the whole text.
    QCOMPARE(term_coefficient_part("Na+ blank  +3").CStr(), "+3");
    QCOMPARE(term_name_part("alone").CStr(), "alone");
    QCOMPARE(term_coefficient_part("alone").CStr(), "alone");
    name = "kept";
    // A coefficient of just "+" is refused, and name keeps its earlier value.
    QVERIFY(!read_stoich_line("H2O    +", name, back));
    QCOMPARE(name.CStr(), "kept");
}

// set_term keeps at most 30 characters of a name, so "yz" is dropped. set_term_count clamps 11 to
// MAX_STOICH and -3 to 0, and clear() empties the name and values and resets the flags to 'P' and
// 'N'.
void TestEditData::buffer_terms_hold_full_names()
{
    EditData d;
    const std::string name30(30, 'x');
    d.set_term(9, name30.c_str(), -1.5);
    QCOMPARE(std::string(d.species[9]), name30);
    d.set_term(0, (name30 + "yz").c_str(), 1.0);
    QCOMPARE(std::string(d.species[0]), name30);
    QCOMPARE(d.coef[9], -1.5);
    d.set_term_count(11);
    QCOMPARE(int(d.STOICH_count), MAX_STOICH);
    d.set_term_count(-3);
    QCOMPARE(int(d.STOICH_count), 0);
    d.NAME = "n";
    d.data[3] = real_data_rec(1, 2.0);
    d.clear();
    QVERIFY(d.NAME.Empty());
    QCOMPARE(d.data[3].status, 0);
    QCOMPARE(d.PS_FLAG, 'P');
    QCOMPARE(d.HKF_FLAG, 'N');
}

QTEST_APPLESS_MAIN(TestEditData)
#include "test_editdata.moc"
