// The comment and reference text store (".jtx").
//
// A record keeps, for its comment and for its reference, the key (file
// offset) of a text record here; key 0 means no text. Each text record names
// its owner (name, record kind, comment or reference), so that a wrong key is
// reported instead of followed. A text of unchanged length is rewritten in
// place; any other text is appended and the old record marked replaced.
#ifndef VELDRIX_TXTDATA_H
#define VELDRIX_TXTDATA_H

#include <vector>

#include "tfile.h"

const int TXT_NAME_LEN = 30;
const int TXT_FIXED_SIZE = 40; // bytes before the text of a text record

class TTXTdata : public TFile
{
public:
    // The one text record buffer, fields as on disk.
    unsigned char valid;        // 1 current, 0 replaced or dropped
    char owner[TXT_NAME_LEN];   // owner's name, NUL-padded
    int owner_kind;             // 0 element, 1 master, 2 product, 3 mineral, 4 gas
    unsigned char comment_flag; // 1 comment, 0 reference
    int length;                 // number of text characters
    std::vector<char> text;     // the characters and a NUL; empty when none

    TTXTdata();
    ~TTXTdata() override;

    // Checks the header's counts on open.
    void load_index() override;

    void set_text(const char* t);
    void read_txt_record();
    void write_txt_record();

    // The stored text of key, checked against its owner; null when the
    // stored text is empty. Valid until the next operation on the store.
    const char* get_text(int key, int kind, const char* owner_name, bool comment);
    // The same checks as get_text, with the same errors, where the text
    // itself is not wanted.
    void check_text(int key, int kind, const char* owner_name, bool comment);
    // False when the store does not hold the text of key whole: the key
    // lies at or behind its end, or the text of its owner runs past it, as a
    // stop while the store grew leaves it. True otherwise, also when the
    // key leads to damage, which check_text then reports.
    bool holds_text(int key, int kind, const char* owner_name, bool comment);
    // Stores a record's text; returns the new key, also left in key.
    int put_text(const char* t, int kind, const char* owner_name, bool comment, int& key);

    // While the record files load their indexes, the whole store is read
    // once into memory and get_text reads from there instead of seeking for
    // every text. Any write ends it, and so does end_bulk_read.
    void begin_bulk_read();
    void end_bulk_read();

private:
    std::vector<char> bulk; // the store's bytes during a bulk read
    bool bulk_active = false;
    // Appends a current text; returns its key.
    int append_text(const char* t, int kind, const char* owner_name, bool comment);
    // The buffer's fields from the 40 fixed bytes of a text record; no text.
    void decode_fixed(const unsigned char* bytes);
    // read_txt_record for the record at offset at, from the bulk bytes;
    // the text itself only when keep.
    void read_txt_from_bulk(long at, bool keep);
    void fetch_text(int key, int kind, const char* owner_name, bool comment, bool keep);
};

extern TTXTdata* txt_file;

// The text store of the database, for the record files; "file is not open"
// when there is none.
TTXTdata& text_store();

#endif
