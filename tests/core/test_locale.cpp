// Keywords, field keys and format items under a Turkish locale, whose case
// mapping of 'i' and 'I' is not ASCII. The machine may have no such locale:
// the test builds one with localedef into its own folder, and skips only
// when that cannot be done.
#include <gtest/gtest.h>

#include <cctype>
#include <clocale>
#include <cstdlib>
#include <sstream>
#include <string>

#include "dbfile_util.h"
#include "format.h"
#include "keywords.h"
#include "script_util.h"
#include "typeinfo.h"
#include "units.h"

namespace {

const char* const TURKISH[] = { "tr_TR.ISO-8859-9", "tr_TR.iso88599", "tr_TR.UTF-8",
                                "tr_TR.utf8", "tr_TR" };

bool set_turkish()
{
    for (const char* name : TURKISH)
        if (std::setlocale(LC_ALL, name))
            return true;
    return false;
}

// Builds the single-byte Turkish locale under dir and points the C library
// at it; true when it could be switched on.
bool build_turkish(const std::string& dir)
{
    std::string command = "localedef -c -i tr_TR -f ISO-8859-9 '" + dir +
                          "/tr_TR.ISO-8859-9' >/dev/null 2>&1";
    if (std::system(command.c_str()) == -1)
        return false;
    ::setenv("LOCPATH", dir.c_str(), 1);
    return std::setlocale(LC_ALL, "tr_TR.ISO-8859-9") != nullptr;
}

struct TurkishLocale : ::testing::Test
{
    dbtest::TempDir tmp;
    std::string saved;
    bool had_locpath = false;
    std::string locpath;

    void SetUp() override
    {
        saved = std::setlocale(LC_ALL, nullptr);
        if (const char* p = std::getenv("LOCPATH")) {
            had_locpath = true;
            locpath = p;
        }
        if (!set_turkish() && !build_turkish(tmp.path("")))
            GTEST_SKIP() << "no Turkish locale here, and localedef could not make one";
    }

    void TearDown() override
    {
        std::setlocale(LC_ALL, saved.c_str());
        if (had_locpath)
            ::setenv("LOCPATH", locpath.c_str(), 1);
        else
            ::unsetenv("LOCPATH");
        global_units.set_units(true, true);
    }
};

} // namespace

TEST_F(TurkishLocale, KeywordsFieldKeysAndFormatItemsMatchAsAscii)
{
    // the locale in force maps the letter i otherwise than ASCII does
    EXPECT_TRUE(std::toupper('i') != 'I' || std::tolower('I') != 'i');

    gstring w;
    std::istringstream words("units joules kilo write prnt_valence lgk25 ");
    EXPECT_EQ(read_keyword(words, w), K_UNITS);
    EXPECT_EQ(read_keyword(words, w), K_JOULES);
    EXPECT_EQ(read_keyword(words, w), K_KILO);
    EXPECT_EQ(read_keyword(words, w), K_WRITE);
    EXPECT_EQ(read_keyword(words, w), K_PRNT_VALENCE);
    EXPECT_EQ(read_keyword(words, w), K_LGK25);
    EXPECT_EQ(keyword_index("outdev file x"), K_OUTDEV);
    EXPECT_EQ(keyword_index("Kilo"), K_KILO);

    // the units line of a backup: calories one, then joules kilo
    global_units.set_units(false, false);
    std::istringstream units("joules kilo master ");
    EXPECT_EQ(global_units.read_units(units), K_MASTER);
    EXPECT_TRUE(global_units.joules);
    EXPECT_TRUE(global_units.kilo);
    global_units.set_units(false, false);
    global_units.parse_units(" joules kilo");
    EXPECT_TRUE(global_units.joules);
    EXPECT_TRUE(global_units.kilo);

    build_field_table();
    EXPECT_EQ(field_id_by_key("INDEX"), K_INDEX);
    EXPECT_EQ(field_id_by_key("SIT1"), K_SIT1);
    EXPECT_EQ(field_id_by_key("LK25"), K_LGK25);
    EXPECT_EQ(field_id_by_key("NAME"), field_id_by_key("name"));
    EXPECT_GE(field_id_by_key("NAME"), 0);

    TFormat lower("f", "i5,a4,f8.2,e10.3");
    TFormat upper("g", "I5,A4,F8.2,E10.3");
    EXPECT_EQ(scripttest::item_texts(lower), scripttest::item_texts(upper));
}
