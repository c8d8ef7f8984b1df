// What the record editors need without a display: the record buffer that an
// editor shows, which fields each kind of record shows, where every widget of
// a layout goes and how large the window becomes, and the text forms of
// values and stoichiometry terms. The windows (editwindow.h, fieldedit.h,
// stoichdialog.h) only carry these out.
#ifndef VELDRIX_GUI_EDITDATA_H
#define VELDRIX_GUI_EDITDATA_H

#include "element.h"
#include "gstring.h"
#include "master.h"
#include "terror.h"

// ---- record kinds ---------------------------------------------------------

// The layouts of the edit window. 0 to 4 equal the keyword codes ELEMENT to
// GAS; a master species shown with PS_FLAG 'S' uses KIND_SECONDARY. Kinds
// above KIND_PRIMARY have a stoichiometry.
enum record_kind
{
    KIND_ELEMENT = 0,
    KIND_PRIMARY = 1,
    KIND_PRODUCT = 2,
    KIND_MINERAL = 3,
    KIND_GAS = 4,
    KIND_SECONDARY = 5
};
const int KIND_COUNT = 6;

// ---- the record buffer ----------------------------------------------------

// Values of an editor: data ids 5 to 49 in data[], the three element values
// apart. The element editor keeps V0, S0 and CP0 of an element in data[].
const int ELEMENT_VALUE_COUNT = 3; // ATOMIC_NO, ATOMIC_MASS, VALENCE: ids 55 to 57
const int FIRST_ELEMENT_ID = 55;
// Value fields of the edit window: positions 0 to 2 ids 55 to 57, 3 to 47
// ids 5 to 49.
const int VALUE_FIELD_COUNT = ELEMENT_VALUE_COUNT + VALUE_COUNT;

// The record an editor shows: each editor owns one, copies its data
// object's edit record into it (in the user's units) before showing it, and
// copies it back after the window has read it.
struct EditData
{
    gstring NAME;
    gstring COMPOSITION;
    gstring SYMBOL;
    char PS_FLAG;  // 'P' primary or 'S' secondary master species
    char HKF_FLAG; // 'Y' when the HKF coefficients apply, else 'N'
    real_data_rec ATOMIC_NO;
    real_data_rec ATOMIC_MASS;
    real_data_rec VALENCE;
    real_data_rec data[VALUE_COUNT]; // data id k at k - FIRST_VALUE_ID
    short STOICH_count;              // terms in use, 0 to MAX_STOICH
    double coef[MAX_STOICH];
    // A master species name of up to NAME_LEN characters, NUL-terminated.
    char species[MAX_STOICH][NAME_LEN + 1];
    gstring COMMENT;
    gstring REFERENCE;

    // Empty texts, PS_FLAG 'P', HKF_FLAG 'N', no value set, no terms.
    EditData();
    void clear();

    // The value of a data id (5 to 49 or 55 to 57).
    real_data_rec& value(int id);
    const real_data_rec& value(int id) const;

    // Term k (below MAX_STOICH); the name is cut to NAME_LEN characters.
    void set_term(int k, const char* name, double coefficient);
    // Sets the count, kept within 0 to MAX_STOICH.
    void set_term_count(int count);
};

// ---- which fields a kind shows -------------------------------------------

// Rows of field_table that the window addresses by position.
const int FIELD_COUNT = 56;
const int ROW_NAME = 0;
const int ROW_COMPOSITION = 1;
const int ROW_SYMBOL = 2;
const int ROW_PS_FLAG = 3;
const int ROW_HKF_FLAG = 4;
const int ROW_STOICH = 53;
const int ROW_COMMENT = 54;
const int ROW_REFERENCE = 55;

// 1 where a kind shows the field of a field_table row, else 0. The HKF
// coefficients (A1 to WB) also need the buffer's HKF_FLAG 'Y'.
extern const unsigned char field_visibility[KIND_COUNT][FIELD_COUNT];

// The field_table row of a data id (NAME 50 .. REFERENCE 61), -1 for none.
int field_row(int id);
// Whether a layout of kind with HKF_FLAG hkf shows the field of a data id.
bool field_shown(int kind, char hkf, int id);

// Position of a value field (0 to 47) and its data id.
int value_position(int id);
int value_id(int position);

// ---- the layout plan ------------------------------------------------------

struct PlanRect
{
    int x = 0, y = 0, w = 0, h = 0;
};

// One value field: the label with the keyword, the editor and the units
// label right of it.
struct ValuePlace
{
    int id = 0;
    bool shown = false;
    PlanRect name_label;
    PlanRect editor;
    PlanRect units_label;
};

// Where everything of one layout goes, in the window's pixels. The first
// row (record number and NAME) is the same in every layout.
struct LayoutPlan
{
    int kind = -1;
    char hkf = 'N';
    bool composition = false;
    bool symbol = false;
    bool stoich = false;
    PlanRect composition_label, composition_edit;
    PlanRect symbol_label, symbol_edit;
    ValuePlace values[VALUE_FIELD_COUNT];
    PlanRect comment_label, comment_edit;
    PlanRect reference_label, reference_edit;
    // Only with a stoichiometry: its label, the list and the three buttons
    // (edit, new, delete).
    PlanRect stoich_label, stoich_list;
    PlanRect stoich_buttons[3];
    // Size of the edit window; the editor adds its bars around it.
    int width = 0;
    int height = 0;
};

// The first row, which no layout changes.
const PlanRect REC_LABEL_RECT{20, 30, 40, 20};
const PlanRect REC_NUMBER_RECT{60, 30, 50, 20};
const PlanRect NAME_LABEL_RECT{110, 30, 50, 20};
const PlanRect NAME_EDIT_RECT{160, 30, 180, 20};

// The plan of a kind (0 to 5) whose buffer has HKF_FLAG hkf; another kind
// raises TError ("Init Edit Window", " internal error ").
LayoutPlan plan_layout(int kind, char hkf);

// ---- field texts ----------------------------------------------------------

// Longest text of a value field: "%.15g" needs up to 22 characters.
const int VALUE_TEXT_LENGTH = 24;
// Longest texts of the NAME, COMPOSITION and SYMBOL fields: the widths of
// the record fields, which keep no NUL when full.
const int NAME_TEXT_LENGTH = NAME_LEN;
const int COMPOSITION_TEXT_LENGTH = FORMULA_LEN;
const int SYMBOL_TEXT_LENGTH = SYMBOL_LEN;

// A whole number text in the C locale's decimal form: optional blanks, a
// finite number, optional blanks. False (c unchanged) for an empty text, a
// lone sign, a lone e, "1e", "0x10", "inf" and the like. Value fields and
// coefficients read their texts with it.
bool parse_number(const char* text, double& c);
// The value a value field gives back into value. shown_text and shown are
// what the field last showed: a text still equal to it gives that value
// exactly (a calculated value stays calculated, all its digits kept); a
// changed text is read as entered (parse_number), or as not set for "---"
// or an empty text, blanks around allowed. Any other text ("e", "+-",
// "1e", "---5") is no value: false, and value is left as it was.
bool read_value_text(const char* text, const gstring& shown_text, const real_data_rec& shown,
                     real_data_rec& value);
// Why a value field's text was refused: the field's keyword and the text.
gstring value_refusal_text(const char* keyword, const char* text);

// ---- stoichiometry terms --------------------------------------------------

// A term line: the name padded with blanks to this width (never cut), then
// the signed coefficient.
const int TERM_NAME_WIDTH = 31;
// Longest coefficient text of the term dialog.
const int COEFFICIENT_TEXT_LENGTH = 24;

// The shortest signed text that reads back as exactly c ("+2", "-0.5",
// "+0.3333333333").
gstring coefficient_text(double c);
// The line of a term.
gstring stoich_line(const char* name, double coefficient);
// The parts of a line: the name up to the first blank (the whole text when
// it has none), the coefficient after the last blank (likewise).
gstring term_name_part(const char* line);
gstring term_coefficient_part(const char* line);
// Reads a line back; false (name and c unchanged) when its coefficient is
// no number.
bool read_stoich_line(const char* line, gstring& name, double& c);

#endif
