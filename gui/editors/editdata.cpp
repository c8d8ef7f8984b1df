/*
 * Holds the editor's record buffer, decides from a kind-by-row table which fields each record kind
 * shows, turns that into pixel positions for every widget, and converts value and stoichiometry
 * texts in both directions. plan_layout walks the value ids group by group, asks field_shown
 * (which goes through field_row and the HKF test), and stores each place at value_position(id),
 * the same index the edit window uses for its value fields. read_value_text and read_stoich_line
 * both rest on parse_number, and stoich_line builds the line that term_name_part and
 * term_coefficient_part take apart again.
 */
#include "editdata.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "cnum.h"

// ---- the record buffer ----------------------------------------------------

EditData::EditData()
{
    // Construction and clear() give the same empty state, so a reused buffer and a new one cannot
    // differ.
    clear();
}

void EditData::clear()
{
    NAME = "";
    COMPOSITION = "";
    SYMBOL = "";
    PS_FLAG = 'P';
    HKF_FLAG = 'N';
    ATOMIC_NO = real_data_rec();
    ATOMIC_MASS = real_data_rec();
    VALENCE = real_data_rec();
    for (real_data_rec& v : data)
        v = real_data_rec();
    STOICH_count = 0;
    for (int k = 0; k < MAX_STOICH; ++k) {
        coef[k] = 0.0;
        // The whole name buffer is zeroed, not only its first byte, so every unused slot holds an
        // empty, terminated name.
        std::memset(species[k], 0, sizeof species[k]);
    }
    COMMENT = "";
    REFERENCE = "";
}

// Ids 55 to 57 are the three element values; any other id is taken as a data id and indexed at id
// - FIRST_VALUE_ID, so it must be 5 to 49.
real_data_rec& EditData::value(int id)
{
    switch (id) {
    case FIRST_ELEMENT_ID:
        return ATOMIC_NO;
    case FIRST_ELEMENT_ID + 1:
        return ATOMIC_MASS;
    case FIRST_ELEMENT_ID + 2:
        return VALENCE;
    default:
        return data[id - FIRST_VALUE_ID];
    }
}

const real_data_rec& EditData::value(int id) const
{
    // Shares the switch of the non-const overload, which only picks a reference and changes
    // nothing.
    return const_cast<EditData*>(this)->value(id);
}

void EditData::set_term(int k, const char* name, double coefficient)
{
    bounded_copy(species[k], NAME_LEN, name);
    // Terminates the last slot as well, so a name that fills all NAME_LEN characters still ends in
    // a NUL.
    species[k][NAME_LEN] = '\0';
    coef[k] = coefficient;
}

void EditData::set_term_count(int count)
{
    // Clamped rather than refused: -2 stores 0, and MAX_STOICH + 5 stores MAX_STOICH.
    STOICH_count = short(count < 0 ? 0 : count > MAX_STOICH ? MAX_STOICH : count);
}

// ---- which fields a kind shows -------------------------------------------

// Columns in field_table order, grouped as: NAME, COMPOSITION, SYMBOL, PS_FLAG HKF_FLAG, ATOMIC_NO..VALENCE, CHARGE, OPV, ALK DHA DHB, VO S0, US0, CP0, SIT1..SIT3, GFW..CP25FE, A1..WB, ALGK..DVR, STOICH, COMMENT REFERENCE.
const unsigned char field_visibility[KIND_COUNT][FIELD_COUNT] = {
    {1,  0,  1,  0,0,  1,1,1,  0,  0,  0,0,0,  1,1,  0,  1,  0,0,0,  0,0,0,0,0,0,0,0,0,0,0,  0,0,0,0,0,0,0,  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,  0,  1,1}, // element
    {1,  1,  0,  1,1,  0,0,0,  1,  1,  1,1,1,  1,1,  1,  1,  1,1,1,  1,1,1,1,1,1,1,1,1,1,1,  1,1,1,1,1,1,1,  0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,  0,  1,1}, // primary
    {1,  1,  0,  1,1,  0,0,0,  1,  1,  1,1,1,  1,1,  1,  1,  1,1,1,  1,1,1,1,1,1,1,1,1,1,1,  1,1,1,1,1,1,1,  1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,  1,  1,1}, // product
    {1,  1,  0,  0,0,  0,0,0,  0,  1,  0,0,0,  1,1,  1,  1,  0,0,0,  1,1,1,1,1,1,1,1,1,1,1,  0,0,0,0,0,0,0,  1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,  1,  1,1}, // mineral
    {1,  1,  0,  0,0,  0,0,0,  0,  1,  0,0,0,  1,1,  1,  1,  0,0,0,  1,1,1,1,1,1,1,1,1,1,1,  0,0,0,0,0,0,0,  1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,  1,  1,1}, // gas
    {1,  1,  0,  1,1,  0,0,0,  1,  1,  1,1,1,  1,1,  1,  1,  1,1,1,  1,1,1,1,1,1,1,1,1,1,1,  1,1,1,1,1,1,1,  1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,  1,  1,1}, // secondary
};

int field_row(int id)
{
    // Value ids 5 to 49 follow the eight leading rows: id 5 (CHARGE) is row 8, and id 49 is row
    // 52.
    if (id >= FIRST_VALUE_ID && id <= LAST_VALUE_ID)
        return id + 3;
    // Ids 50 to 57 (NAME to VALENCE) are rows 0 to 7; id 59, and any id outside these ranges and
    // the three cases below, has no row.
    if (id >= 50 && id <= 57)
        return id - 50;
    switch (id) {
    case 58:
        return ROW_STOICH;
    case 60:
        return ROW_COMMENT;
    case 61:
        return ROW_REFERENCE;
    default:
        return -1;
    }
}

namespace {
bool is_hkf_id(int id)
{
    // Ids 28 to 34 are rows 31 to 37, the A1 to WB columns of field_visibility.
    return id >= 28 && id <= 34;
}
} // namespace

bool field_shown(int kind, char hkf, int id)
{
    const int row = field_row(id);
    // An unknown kind or an id without a row is never shown, so callers need no range check of
    // their own.
    if (kind < 0 || kind >= KIND_COUNT || row < 0)
        return false;
    // Example: a product record (kind 2) with HKF_FLAG 'N' hides id 28, although its table entry
    // is 1.
    if (is_hkf_id(id) && hkf != 'Y')
        return false;
    return field_visibility[kind][row] != 0;
}

int value_position(int id)
{
    // Positions run 55 → 0 and 57 → 2, then 5 → 3 up to 49 → 47; any other id gives -1.
    if (id >= FIRST_ELEMENT_ID && id < FIRST_ELEMENT_ID + ELEMENT_VALUE_COUNT)
        return id - FIRST_ELEMENT_ID;
    if (id >= FIRST_VALUE_ID && id <= LAST_VALUE_ID)
        return ELEMENT_VALUE_COUNT + id - FIRST_VALUE_ID;
    return -1;
}

int value_id(int position)
{
    // The inverse of value_position for positions 0 to 47; there is no range check.
    if (position < ELEMENT_VALUE_COUNT)
        return FIRST_ELEMENT_ID + position;
    return FIRST_VALUE_ID + position - ELEMENT_VALUE_COUNT;
}

// ---- the layout plan ------------------------------------------------------

namespace {

// One block of value fields, laid out in rows with a fixed number of columns.
struct ValueGroup
{
    int first_id, last_id;
    int columns;
    int label_width; // name label; the editor starts right of it
    int step;        // from one column to the next
    int units_at;    // units label, from the column's x
};

// Element values, properties, formation and reaction values.
const ValueGroup VALUE_GROUPS[] = {
    {55, 57, 2, 130, 350, 270},
    {5, 17, 3, 65, 260, 210},
    {18, 49, 3, 65, 260, 210},
};

// Value rows start below the first row and the composition or symbol row, which both sit at y 30.
const int FIRST_VALUE_Y = 60;
const int ROW_STEP = 25;
const int COLUMN_X = 20;
const int WINDOW_WIDTH = 810;

} // namespace

LayoutPlan plan_layout(int kind, char hkf)
{
    // Checked before field_visibility is indexed with the kind.
    error_if(kind < 0 || kind >= KIND_COUNT, "Init Edit Window", " internal error ");
    LayoutPlan plan;
    plan.kind = kind;
    plan.hkf = hkf;
    plan.composition = field_visibility[kind][ROW_COMPOSITION] != 0;
    plan.symbol = field_visibility[kind][ROW_SYMBOL] != 0;
    plan.stoich = field_visibility[kind][ROW_STOICH] != 0;
    if (plan.composition) {
        plan.composition_label = {360, 30, 120, 20};
        plan.composition_edit = {490, 30, 300, 20};
    }
    if (plan.symbol) {
        plan.symbol_label = {380, 30, 100, 20};
        plan.symbol_edit = {480, 30, 160, 20};
    }

    int y = FIRST_VALUE_Y;
    for (const ValueGroup& g : VALUE_GROUPS) {
        int column = 0;
        for (int id = g.first_id; id <= g.last_id; ++id) {
            // Every id of the groups gets its place and id, shown or not, so all 48 positions are
            // filled; only shown ones get rectangles.
            ValuePlace& place = plan.values[value_position(id)];
            place.id = id;
            if (!field_shown(kind, hkf, id))
                continue;
            const int x = COLUMN_X + column * g.step;
            place.shown = true;
            place.name_label = {x, y, g.label_width, 20};
            place.editor = {x + g.label_width, y, 140, 20};
            place.units_label = {x + g.units_at, y, 40, 20};
            // Example for an element: ATOMIC_NO and ATOMIC_MASS fill the two columns at x 20 and
            // 370 on y 60, and VALENCE wraps to x 20 on y 85.
            if (++column == g.columns) {
                column = 0;
                y += ROW_STEP;
            }
        }
        // A partly filled row still takes its step, so the next group starts on a new row: for an
        // element, VALENCE leaves y at 110, where VO, S0 and CP0 fill x 20, 280 and 540, and y
        // ends at 135.
        if (column != 0)
            y += ROW_STEP;
    }

    if (!plan.stoich) {
        // Comment and reference side by side, wide.
        plan.comment_label = {20, y, 100, 20};
        plan.comment_edit = {20, y + 20, 370, 100};
        plan.reference_label = {420, y, 100, 20};
        plan.reference_edit = {420, y + 20, 370, 100};
        y += 120;
    } else {
        // The list with its buttons, comment and reference beside them. A
        // term line is 33 characters for a usual name, so the list is wide
        // enough to show it whole; buttons and texts move right to make room.
        plan.stoich_label = {20, y, 160, 20};
        plan.stoich_list = {20, y + 20, 250, 120};
        for (int b = 0; b < 3; ++b)
            plan.stoich_buttons[b] = {290, y + 30 + 40 * b, 110, 25};
        plan.comment_label = {430, y - 5, 100, 20};
        plan.comment_edit = {430, y + 15, 360, 50};
        plan.reference_label = {430, y + 70, 100, 20};
        plan.reference_edit = {430, y + 90, 360, 50};
        // The list block is taller than the texts beside it, so the plan ends 200 below its label.
        y += 200;
    }
    plan.width = WINDOW_WIDTH;
    // Example: the element layout reaches y 255 after its comment block, so its window is 275
    // high.
    plan.height = y + 20;
    return plan;
}

// ---- field texts ----------------------------------------------------------

namespace {

// "---" or nothing, blanks around allowed: a value field left without value.
bool is_no_value_text(const char* p)
{
    // "", "   ", "---" and " --- " count as no value; "--" and "---5" do not.
    while (*p == ' ')
        ++p;
    if (std::strncmp(p, "---", 3) == 0)
        p += 3;
    while (*p == ' ')
        ++p;
    return *p == '\0';
}

} // namespace

bool read_value_text(const char* text, const gstring& shown_text, const real_data_rec& shown,
                     real_data_rec& value)
{
    // A field left untouched hands back exactly the value it showed, so a calculated value is not
    // rounded through its text.
    if (shown_text == text) {
        value = shown;
        return true;
    }
    if (is_no_value_text(text)) {
        value = real_data_rec();
        return true;
    }
    double v = 0.0;
    // When the text is refused, value is not touched and the caller reports the text.
    if (!parse_number(text, v))
        return false;
    value = real_data_rec(1, v);
    return true;
}

gstring value_refusal_text(const char* keyword, const char* text)
{
    return c_format("The value of %s is not a number: \"%s\"\n"
                    "Type a number such as -553.58 or 1.5e-3, or --- for no value.",
                    keyword, text);
}

// ---- stoichiometry terms --------------------------------------------------

gstring coefficient_text(double c)
{
    // A zero shows as "+0", also a negative one.
    if (c == 0.0)
        c = 0.0;
    // The fewest significant digits that give c back; 17 always do.
    gstring text;
    // Tries 1, 2, … significant digits until the text reads back equal: 2.0 stops at "+2" and 0.5
    // at "+0.5", while 1.0/3 needs many more. A value that no text reproduces ends with the
    // 17-digit form.
    for (int digits = 1; digits <= 17; ++digits) {
        text = c_format("%+.*g", digits, c);
        double back = 0.0;
        // The read-back is compared exactly, not within a tolerance.
        if (c_sscanf(text.CStr(), "%lg", &back) == 1 && back == c)
            break;
    }
    return text;
}

bool parse_number(const char* text, double& c)
{
    // blanks around the number are allowed
    while (*text == ' ')
        ++text;
    // The trimmed length is passed on instead of cutting the text, so trailing blanks are ignored
    // without a copy.
    size_t n = std::strlen(text);
    while (n > 0 && text[n - 1] == ' ')
        --n;
    double v = 0.0;
    // Infinities are refused even where the scan accepts them.
    if (!scan_decimal_text(text, n, v) || !std::isfinite(v))
        return false;
    c = v;
    return true;
}

gstring stoich_line(const char* name, double coefficient)
{
    gstring line(name);
    // Example: "H2O" gets 28 blanks and then "+2", giving a 33-character line; a longer name is
    // kept whole.
    while (int(line.Length()) < TERM_NAME_WIDTH)
        line += ' ';
    line += coefficient_text(coefficient);
    return line;
}

gstring term_name_part(const char* line)
{
    const char* blank = std::strchr(line, ' ');
    // The name ends at the first blank, so the padding never becomes part of it.
    return blank ? gstring(line, 0, unsigned(blank - line)) : gstring(line);
}

gstring term_coefficient_part(const char* line)
{
    // The coefficient starts after the last blank, which skips all the padding.
    const char* blank = std::strrchr(line, ' ');
    return gstring(blank ? blank + 1 : line);
}

bool read_stoich_line(const char* line, gstring& name, double& c)
{
    double v = 0.0;
    // The coefficient is read first, so a refused line leaves name and c untouched.
    if (!parse_number(term_coefficient_part(line).CStr(), v))
        return false;
    name = term_name_part(line);
    c = v;
    return true;
}
