/*
 * Exercises the shared global_units object. set_units picks joules or calories and kilo or one,
 * which fixes the energy and entropy factors and the unit labels. to_internal and from_internal
 * scale record values by those factors. read_units, parse_units, write_units and edit_units read,
 * print and change that choice from a stream, script text or a dialog seam.
 */
#include <gtest/gtest.h>

#include <sstream>

#include "gstring_text.h"
#include "keywords.h"
#include "scripted_seam.h"
#include "units.h"

namespace {
using testutil::S;

// Every test starts and ends in kilojoules.
struct Units : ::testing::Test
{
    void SetUp() override { global_units.set_units(true, true); }
    void TearDown() override { global_units.set_units(true, true); }
};
} // namespace

TEST_F(Units, DefaultsAreKilojoules)
{
    EXPECT_EQ(S(global_units.unit_label(K_GF)), "kJ");
    EXPECT_EQ(S(global_units.unit_label(K_S0)), "J/K");
    EXPECT_EQ(S(global_units.unit_label(K_V0)), "CM3");
    EXPECT_EQ(S(global_units.unit_label(K_CHARGE)), "");
    // 1.5 kJ times the energy factor 1000 gives 1500 internal; the status field is carried through
    // unchanged.
    real_data_rec r(1, 1.5);
    global_units.to_internal(K_GF, r);
    EXPECT_DOUBLE_EQ(r.value, 1500.0);
    EXPECT_EQ(r.status, 1);
}

TEST_F(Units, FactorTableAndConversions)
{
    struct Case
    {
        bool joules, kilo;
        double energy, entropy;
        const char *elabel, *slabel;
    } cases[] = {
        {true, true, 1000, 1, "kJ", "J/K"},
        {true, false, 1, 1, "J", "J/K"},
        {false, true, 4184, 4.184, "kC", "C/K"},
        {false, false, 4.184, 4.184, "C", "C/K"},
    };
    for (const Case& c : cases) {
        // Calories scale by 4.184, and kilo multiplies only the energy factor by 1000, so entropy
        // stays at 1 or 4.184.
        global_units.set_units(c.joules, c.kilo);
        EXPECT_DOUBLE_EQ(global_units.energy_factor, c.energy);
        EXPECT_DOUBLE_EQ(global_units.entropy_factor, c.entropy);
        EXPECT_EQ(S(global_units.unit_label(K_HF)), c.elabel);
        EXPECT_EQ(S(global_units.unit_label(K_D25CPR)), c.slabel);
    }
    global_units.set_units(false, true);
    // With kilocalories, HF 1 becomes 4184, CP0 uses the entropy factor 4.184, and from_internal
    // divides DGR 4184 back to 1; volume and log K values are left unscaled.
    real_data_rec hf(1, 1), cp(1, 1), dgr(1, 4184), vf(1, 2), lgk(1, 3);
    global_units.to_internal(K_HF, hf);
    global_units.to_internal(K_CP0, cp);
    global_units.from_internal(K_DGR, dgr);
    global_units.to_internal(K_VF, vf);
    global_units.to_internal(K_LGK25, lgk);
    EXPECT_DOUBLE_EQ(hf.value, 4184);
    EXPECT_DOUBLE_EQ(cp.value, 4.184);
    EXPECT_DOUBLE_EQ(dgr.value, 1);
    EXPECT_DOUBLE_EQ(vf.value, 2);
    EXPECT_DOUBLE_EQ(lgk.value, 3);
    bool j, k;
    global_units.get_units(j, k);
    EXPECT_FALSE(j);
    EXPECT_TRUE(k);
}

TEST_F(Units, ReadUnitsFromBackupText)
{
    std::istringstream a("CALORIES one ELEMENT ");
    // Words are read until one is not a unit word, and that word's id is returned; "one" in lower
    // case still clears kilo.
    EXPECT_EQ(global_units.read_units(a), K_ELEMENT);
    EXPECT_FALSE(global_units.joules);
    EXPECT_FALSE(global_units.kilo);
    EXPECT_DOUBLE_EQ(global_units.energy_factor, 4.184);

    global_units.set_units(false, false);
    std::istringstream b("KILO bogus ");
    // An unknown word returns -1, but the KILO read before it is already applied, while joules
    // keeps its earlier false.
    EXPECT_EQ(global_units.read_units(b), -1);
    EXPECT_FALSE(global_units.joules);
    EXPECT_TRUE(global_units.kilo);
    EXPECT_DOUBLE_EQ(global_units.energy_factor, 4184);
}

TEST_F(Units, ParseScriptUnits)
{
    // Empty and all-blank input both raise the same error, with the input as its context.
    for (const char* bad : {"", "   "}) {
        try {
            global_units.parse_units(bad);
            FAIL() << bad;
        } catch (const TError& e) {
            EXPECT_EQ(S(e.message), "no/insufficient data for command UNITS");
            EXPECT_EQ(S(e.context), bad);
        }
    }
    EXPECT_THROW(global_units.parse_units(nullptr), TError);
    // A single word changes only its own setting; kilo keeps the true set in SetUp.
    global_units.parse_units("calories");
    EXPECT_FALSE(global_units.joules);
    EXPECT_TRUE(global_units.kilo);
    global_units.set_units(false, false);
    // Joined by a comma, only JOULES takes effect here and kilo stays false.
    global_units.parse_units("JOULES,KILO");
    EXPECT_TRUE(global_units.joules);
    EXPECT_FALSE(global_units.kilo);
    // Leading blanks are skipped, and the trailing UNITS word does not disturb the two settings
    // read before it.
    global_units.parse_units("  one   calories UNITS");
    EXPECT_FALSE(global_units.joules);
    EXPECT_FALSE(global_units.kilo);
    EXPECT_DOUBLE_EQ(global_units.energy_factor, 4.184);
}

TEST_F(Units, WriteUnitsLine)
{
    std::ostringstream a;
    global_units.write_units(a);
    // The units line is followed by an empty line.
    EXPECT_EQ(a.str(), "UNITS JOULES KILO\n\n");
    global_units.set_units(false, false);
    std::ostringstream b;
    global_units.write_units(b);
    EXPECT_EQ(b.str(), "UNITS CALORIES ONE\n\n");
}

TEST_F(Units, EditUnitsThroughTheDialog)
{
    ScriptedSeam seam;
    // The seam answers false to the first dialog and true to the second. Only the accepted call
    // applies unit_joules and unit_kilo, and both calls are logged as "units" events.
    seam.unit_answers = {false, true};
    seam.unit_joules = false;
    seam.unit_kilo = false;
    EXPECT_FALSE(global_units.edit_units());
    EXPECT_TRUE(global_units.joules);
    EXPECT_DOUBLE_EQ(global_units.energy_factor, 1000);
    EXPECT_TRUE(global_units.edit_units());
    EXPECT_FALSE(global_units.joules);
    EXPECT_FALSE(global_units.kilo);
    EXPECT_DOUBLE_EQ(global_units.energy_factor, 4.184);
    EXPECT_EQ(seam.of_kind("units").size(), 2u);
}
