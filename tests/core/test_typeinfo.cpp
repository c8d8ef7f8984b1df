/*
 * Checks the global field table that build_field_table fills. It covers the fixed row order and
 * the data id, type, keyword and description at known positions. It also covers how
 * field_id_by_key maps a typed keyword, whether full, abbreviated or in another case, to a data id
 * or to -1. The fixture rebuilds the table before each test.
 */
#include <gtest/gtest.h>

#include "gstring_text.h"
#include "keywords.h"
#include "typeinfo.h"

namespace {
using testutil::S;
struct FieldTable : ::testing::Test
{
    void SetUp() override { build_field_table(); }
};
} // namespace

TEST_F(FieldTable, FixedOrder)
{
    ASSERT_EQ(field_table.Count(), FIELD_TABLE_ROWS);
    // Rebuilding clears the table first, so the count stays at 56 instead of doubling.
    build_field_table(); // a second build starts empty
    ASSERT_EQ(field_table.Count(), 56);
    EXPECT_EQ(field_table[FT_POS_NAME]->id, K_NAME);
    EXPECT_EQ(field_table[FT_POS_STOICH]->id, K_STOICH);
    EXPECT_EQ(field_table[FT_POS_STOICH]->type, FT_STOICH);
    EXPECT_EQ(field_table[FT_POS_COMMENT]->id, K_COMMENT);
    EXPECT_EQ(field_table[FT_POS_REFERENCE]->id, K_REFERENCE);
    // Row 13's keyword is spelled with the letter O, while its id is K_V0.
    EXPECT_EQ(S(field_table[13]->keyword), "VO");
    EXPECT_EQ(field_table[13]->id, K_V0);
    EXPECT_EQ(S(field_table[0]->description), "Name of species ");
    EXPECT_EQ(S(field_table[55]->description), "references for record data source  ");
    // every real row from CHARGE on carries its keyword's data id
    for (int pos = 8; pos <= 52; ++pos)
        EXPECT_EQ(field_table[pos]->id, pos - 3);
}

TEST_F(FieldTable, ShortKeys)
{
    struct Case
    {
        const char* word;
        int id;
    } cases[] = {
        {"cp25", K_CP25F}, {"cp25e", K_CP25FE}, {"cp25x", -1}, {"CP25", K_CP25F},
        {"o", K_OPV}, {"oxyz", K_OPV}, {"r", K_REFERENCE}, {"rubbish", K_REFERENCE},
        {"co", K_COMMENT}, {"com", K_COMMENT}, {"comp", K_COMPOSITION}, {"compo", K_COMPOSITION},
        {"ty", K_TYPE}, {"inde", K_INDEX}, {"nul", K_NULL}, {"vo", -1}, {"v0", K_V0},
        {"lk25,gf", K_LGK25}, {"dcpr", K_D25CPR}, {"zz", -1}, {"", -1},
    };
    // Per the table, matching ignores case and accepts prefixes: "co" and "com" resolve to comment
    // and "comp" to composition. Some longer words still resolve ("oxyz", "rubbish"), while
    // "cp25x", "vo" and the empty string give -1.
    for (const Case& c : cases)
        EXPECT_EQ(field_id_by_key(c.word), c.id) << c.word;
}
