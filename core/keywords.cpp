#include "keywords.h"

#include "terror.h"

#include <cctype>
#include <cstring>
#include <istream>
#include <ostream>

const char keyword_table[KEYWORD_COUNT][KEYWORD_WIDTH] = {
    "ELEMENT",
    "MASTER",
    "PRODUCT",
    "MINERAL",
    "GAS",
    "CHARGE",
    "OPV",
    "ALK",
    "DHA",
    "DHB",
    "V0",
    "S0",
    "US0",
    "CP0",
    "SIT1",
    "SIT2",
    "SIT3",
    "GFW",
    "GF",
    "HF",
    "SF",
    "SFE",
    "CPAF",
    "CPBF",
    "CPCF",
    "VF",
    "CP25F",
    "CP25FE",
    "A1",
    "A2",
    "A3",
    "A4",
    "C1",
    "C2",
    "WB",
    "ALGK",
    "BLGK",
    "CLGK",
    "DLGK",
    "ELGK",
    "LGK25",
    "ULGK",
    "DGR",
    "DHR",
    "DSR",
    "D25CPR",
    "DACPR",
    "DBCPR",
    "DCCPR",
    "DVR",
    "NAME",
    "COMPOSITION",
    "SYMBOL",
    "PS_FLAG",
    "HKF_FLAG",
    "ATOMIC_NO",
    "ATOMIC_MASS",
    "VALENCE",
    "STOICH",
    "ENDST",
    "COMMENT",
    "REFERENCE",
    "ENDTXT",
    "ENDDATA",
    "UNITS",
    "JOULES",
    "CALORIES",
    "KILO",
    "ONE",
    "FORMAT",
    "DELFORMAT",
    "REAL",
    "OUTDEV",
    "CLOSE",
    "WRITE",
    "BACKUP",
    "NAMES",
    "SCRIPT",
    "OFFSET",
    "LINELEN",
    "SCREEN",
    "PRINTER",
    "FILE",
    "ENTERED",
    "CALCULATED",
    "NULL",
    "DEFAULT",
    "BLANK",
    "STAR",
    "TYPE",
    "INDEX",
    "PRNT_VALENCE",
    "YES",
    "NO",
    "PRI_MAST",
    "SEC_MAST",
    "ALL"
};

namespace {

const char* const CONTEXT = "free-formar text";

int lookup_upper(const char* word, size_t n)
{
    char up[KEYWORD_WIDTH];
    if (n >= KEYWORD_WIDTH)
        return -1;
    for (size_t k = 0; k < n; ++k)
        up[k] = char(std::toupper(static_cast<unsigned char>(word[k])));
    std::memset(up + n, 0, KEYWORD_WIDTH - n);
    for (int code = 0; code < KEYWORD_COUNT; ++code)
        if (std::memcmp(up, keyword_table[code], KEYWORD_WIDTH) == 0)
            return code;
    return -1;
}

// One character; the end of input or a failed read is an error.
int next_char(std::istream& in)
{
    int c = in.get();
    error_if(!in.good(), CONTEXT, "reading error.");
    return c;
}

// A carriage return that stands before a line feed belongs to the line end
// (texts written on other platforms): it is dropped.
bool cr_before_lf(std::istream& in, int c)
{
    return c == '\r' && in.peek() == '\n';
}

} // namespace

int read_keyword(std::istream& in, gstring& word)
{
    int c;
    do {
        c = next_char(in);
    } while (c == ' ' || c == '\n' || cr_before_lf(in, c));

    word = "";
    for (;;) {
        if (cr_before_lf(in, c))
            c = next_char(in);
        if (c == ' ' || c == '\n')
            break;
        word += char(c);
        c = next_char(in);
    }
    // the word may hold a NUL read from the stream: look at the part before it
    const char* w = word.CStr();
    int code = lookup_upper(w, std::strlen(w));
    if (code < 0)
        in.putback(char(c));
    return code;
}

int keyword_index(const char* text)
{
    size_t n = std::strcspn(text, " \n\t,");
    return lookup_upper(text, n);
}

int write_keyword(std::ostream& out, int code)
{
    if (code < 0 || code > K_ONE)
        return code;
    out << keyword_table[code];
    error_if(!out.good(), CONTEXT, "writting error.");
    return 1;
}

gstring read_text_block(std::istream& in)
{
    gstring text;
    for (;;) {
        for (;;) {
            int c = in.get();
            if (!in.good())
                break; // the word reader below reports the end of input
            if (cr_before_lf(in, c))
                continue;
            if (c == ' ' || c == '\n') {
                text += char(c);
                continue;
            }
            in.putback(char(c));
            break;
        }
        gstring word;
        int code = read_keyword(in, word);
        if (code == K_ENDTXT)
            break;
        text += word;
        if (code >= 0)
            text += ' ';
    }
    return text;
}

void trim_text_end(char* text)
{
    if (!text || !*text)
        return;
    size_t n = std::strlen(text);
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\n'))
        --n;
    text[n] = '\0';
}

int count_text_lines(const char* text)
{
    if (!text)
        return 0;
    int lines = 0;
    const char* p = text;
    for (;;) {
        const char* lf = std::strchr(p, '\n');
        if (!lf)
            break;
        ++lines;
        p = lf + 1;
    }
    for (; *p; ++p)
        if (*p != ' ')
            return lines + 1;
    return lines;
}
