// The keyword vocabulary and the free-format word reader and writer.
//
// A keyword's position in the table is its code; codes 5 to 61 double as the
// data ids of record fields.
#ifndef VELDRIX_KEYWORDS_H
#define VELDRIX_KEYWORDS_H

#include <iosfwd>

#include "gstring.h"

const int KEYWORD_COUNT = 97;
const int KEYWORD_WIDTH = 14;

enum keyword_code_t {
    K_ELEMENT = 0,
    K_MASTER = 1,
    K_PRODUCT = 2,
    K_MINERAL = 3,
    K_GAS = 4,
    K_CHARGE = 5,
    K_OPV = 6,
    K_ALK = 7,
    K_DHA = 8,
    K_DHB = 9,
    K_V0 = 10,
    K_S0 = 11,
    K_US0 = 12,
    K_CP0 = 13,
    K_SIT1 = 14,
    K_SIT2 = 15,
    K_SIT3 = 16,
    K_GFW = 17,
    K_GF = 18,
    K_HF = 19,
    K_SF = 20,
    K_SFE = 21,
    K_CPAF = 22,
    K_CPBF = 23,
    K_CPCF = 24,
    K_VF = 25,
    K_CP25F = 26,
    K_CP25FE = 27,
    K_A1 = 28,
    K_A2 = 29,
    K_A3 = 30,
    K_A4 = 31,
    K_C1 = 32,
    K_C2 = 33,
    K_WB = 34,
    K_ALGK = 35,
    K_BLGK = 36,
    K_CLGK = 37,
    K_DLGK = 38,
    K_ELGK = 39,
    K_LGK25 = 40,
    K_ULGK = 41,
    K_DGR = 42,
    K_DHR = 43,
    K_DSR = 44,
    K_D25CPR = 45,
    K_DACPR = 46,
    K_DBCPR = 47,
    K_DCCPR = 48,
    K_DVR = 49,
    K_NAME = 50,
    K_COMPOSITION = 51,
    K_SYMBOL = 52,
    K_PS_FLAG = 53,
    K_HKF_FLAG = 54,
    K_ATOMIC_NO = 55,
    K_ATOMIC_MASS = 56,
    K_VALENCE = 57,
    K_STOICH = 58,
    K_ENDST = 59,
    K_COMMENT = 60,
    K_REFERENCE = 61,
    K_ENDTXT = 62,
    K_ENDDATA = 63,
    K_UNITS = 64,
    K_JOULES = 65,
    K_CALORIES = 66,
    K_KILO = 67,
    K_ONE = 68,
    K_FORMAT = 69,
    K_DELFORMAT = 70,
    K_REAL = 71,
    K_OUTDEV = 72,
    K_CLOSE = 73,
    K_WRITE = 74,
    K_BACKUP = 75,
    K_NAMES = 76,
    K_SCRIPT = 77,
    K_OFFSET = 78,
    K_LINELEN = 79,
    K_SCREEN = 80,
    K_PRINTER = 81,
    K_FILE = 82,
    K_ENTERED = 83,
    K_CALCULATED = 84,
    K_NULL = 85,
    K_DEFAULT = 86,
    K_BLANK = 87,
    K_STAR = 88,
    K_TYPE = 89,
    K_INDEX = 90,
    K_PRNT_VALENCE = 91,
    K_YES = 92,
    K_NO = 93,
    K_PRI_MAST = 94,
    K_SEC_MAST = 95,
    K_ALL = 96
};

extern const char keyword_table[KEYWORD_COUNT][KEYWORD_WIDTH];

// Next word of the stream (in its case as read) and its code, or -1.
int read_keyword(std::istream& in, gstring& word);
// Code of the first word of a string, or -1.
int keyword_index(const char* text);
// Writes the keyword of a code from 0 to 68; other codes write nothing and
// come back unchanged; 1 when written.
int write_keyword(std::ostream& out, int code);
// A comment or reference text up to its closing ENDTXT.
gstring read_text_block(std::istream& in);
// Cuts trailing blanks and line feeds in place.
void trim_text_end(char* text);
// The text as a backup block carries it: without the carriage returns that
// stand before a line feed, which the block reader drops, and without the
// blanks, tabs and line ends at its end. Written between a line end and the
// indented ENDTXT, it reads back as itself followed by that line end and
// indent.
gstring backup_text_body(const char* text);
// Number of lines of a text as the output counts them.
int count_text_lines(const char* text);

#endif
