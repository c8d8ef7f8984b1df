// The field-description table: one row per record field, with its value
// type, data id, label keyword, short key for WRITE and a description.
#ifndef VELDRIX_TYPEINFO_H
#define VELDRIX_TYPEINFO_H

#include "gstring.h"

// Value types of a row.
enum { FT_TEXT = 0, FT_FLAG = 1, FT_REAL = 2, FT_STOICH = 3, FT_TEXT_BLOCK = 4 };

// Positions the record editors address rows by.
enum { FT_POS_NAME = 0, FT_POS_STOICH = 53, FT_POS_COMMENT = 54, FT_POS_REFERENCE = 55 };

const int FIELD_TABLE_ROWS = 56;

class TypeInfo
{
public:
    int type;
    int id;
    gstring short_key;
    gstring keyword;
    gstring description;

    TypeInfo(int value_type, int data_id, const char* keyword_text,
             const char* short_key_text, const char* description_text);

    // The row's data id when the word begins with its short key, else -1.
    int match_short_key(const char* word) const;
};

extern TIArray<TypeInfo> field_table;

void build_field_table();
// Data id of a WRITE field word that is no keyword, or -1.
int field_id_by_key(const char* word);

#endif
