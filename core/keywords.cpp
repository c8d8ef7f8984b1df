#include "keywords.h"

#include "cnum.h"
#include "terror.h"

#include <cstring>
#include <istream>
#include <ostream>
#include <string>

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
        up[k] = ascii_upper(word[k]);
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

// Blanks, tabs, line feeds and carriage returns all separate words: a tab
// used as indentation, or a text written on another platform, reads as the
// words it shows.
bool is_separator(int c)
{
    return c == ' ' || c == '\n' || c == '\t' || c == '\r';
}

// A carriage return that stands before a line feed belongs to the line end.
bool cr_before_lf(std::istream& in, int c)
{
    return c == '\r' && in.peek() == '\n';
}

// The next word and its code; delimiter gets the separator that ended it
// ('\n' for a carriage return and line feed). A keyword's delimiter stays
// consumed, any other word's is put back.
int read_word(std::istream& in, gstring& word, int& delimiter)
{
    int c;
    do {
        c = next_char(in);
    } while (is_separator(c));

    word = "";
    for (;;) {
        if (cr_before_lf(in, c))
            c = next_char(in);
        if (is_separator(c))
            break;
        word += char(c);
        c = next_char(in);
    }
    delimiter = c;
    // a word that holds a NUL read from the stream is no keyword, whatever
    // stands before the NUL
    int code = -1;
    if (!std::memchr(word.CStr(), '\0', word.Length()))
        code = lookup_upper(word.CStr(), word.Length());
    if (code < 0)
        in.putback(char(c));
    return code;
}

} // namespace

int read_keyword(std::istream& in, gstring& word)
{
    int delimiter = 0;
    return read_word(in, word, delimiter);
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
            if (is_separator(c)) {
                text += char(c);
                continue;
            }
            in.putback(char(c));
            break;
        }
        gstring word;
        int delimiter = 0;
        int code = read_word(in, word, delimiter);
        if (code == K_ENDTXT)
            break;
        text += word;
        // the word reader consumed a keyword's delimiter: it belongs to the
        // text, a line feed above all
        if (code >= 0)
            text += char(delimiter);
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

gstring backup_text_body(const char* text)
{
    std::string body;
    for (const char* p = text ? text : ""; *p;) {
        const size_t n = *p == '\r' ? std::strspn(p, "\r") : 1;
        // a run of carriage returns before a line feed belongs to the line end
        if (*p != '\r' || p[n] != '\n')
            body.append(p, n);
        p += n;
    }
    while (!body.empty() && is_separator(static_cast<unsigned char>(body.back())))
        body.pop_back();
    return gstring(body.c_str(), 0, unsigned(body.size()));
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
