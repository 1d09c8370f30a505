/*
 * Checks how time controls turn into the radio choice and two texts of a dialog record, how such a
 * record is read back with its numbers clamped, and how a primary and a secondary record join into
 * confirmed limits. A flag selects between two numberings of the choices, so one choice number can
 * mean different search types. The tests share no state and can run in any order.
 */
#include "ui/search_limits_record.h"

#include <gtest/gtest.h>

namespace {

TEST(SearchLimitsRecord, ControlsBecomeRecords)
{
    struct Case {
        TimeControl control;
        bool secondary;
        SearchLimitsRecord record;
    };
    // Game in fixed time keeps its minutes in the second number but shows them in the first text,
    // so {0, 5} gives "5" and "". The secondary numbering has no choice for fixed ply or fixed
    // time per move: both fall to choice 0, yet their number is still written.
    const Case cases[] = {
        {{6, 0, FixedPly}, false, {0, "6", ""}},
        {{15, 0, FixedTimePerMove}, false, {1, "15", ""}},
        {{0, 5, GameInFixedTime}, false, {2, "5", ""}},
        {{40, 90, Tournament}, false, {3, "40", "90"}},
        {{0, 0, NoSearchType}, false, {4, "", ""}},
        {{6, 0, FixedPly}, true, {0, "6", ""}},
        {{15, 0, FixedTimePerMove}, true, {0, "15", ""}},
        {{0, 5, GameInFixedTime}, true, {1, "5", ""}},
        {{40, 90, Tournament}, true, {2, "40", "90"}},
        {{3, 4, NoSearchType}, true, {0, "", ""}},
    };
    for (const Case& c : cases) {
        // The stale values expose a field left unwritten: a fixed ply of 6 must also turn the
        // second "old" into "".
        SearchLimitsRecord record{7, "old", "old"};
        ToDialogRecord(c.control, c.secondary, record);
        EXPECT_EQ(record, c.record) << Describe(c.control) << (c.secondary ? " secondary" : "");
    }
    // A type of no dialog leaves the record alone.
    SearchLimitsRecord record{2, "8", "9"};
    ToDialogRecord({5, 5, 9}, false, record);
    ToDialogRecord({5, 5, -1}, true, record);
    // The extra parentheses keep the macro from splitting the braced value at its commas.
    EXPECT_EQ(record, (SearchLimitsRecord{2, "8", "9"}));
}

TEST(SearchLimitsRecord, RecordsBecomeClampedControls)
{
    struct Case {
        SearchLimitsRecord record;
        bool secondary;
        TimeControl control;
    };
    // The two conversions are not exact inverses. A secondary fixed ply of 6 is written as choice
    // 0 with "6", but secondary choice 0 reads as no search and drops its texts.
    const Case cases[] = {
        // Fixed Ply: empty or 0 is 2, above 20 or negative is 20.
        {{0, "", ""}, false, {2, 0, FixedPly}},
        {{0, "0", ""}, false, {2, 0, FixedPly}},
        {{0, "7", "33"}, false, {7, 0, FixedPly}},
        {{0, "25", ""}, false, {20, 0, FixedPly}},
        {{0, "-3", ""}, false, {20, 0, FixedPly}},
        // Fixed Time per Move: 0 is 1, above 100 or negative is 100.
        {{1, "0", ""}, false, {1, 0, FixedTimePerMove}},
        {{1, "1000", ""}, false, {100, 0, FixedTimePerMove}},
        {{1, "-1", ""}, false, {100, 0, FixedTimePerMove}},
        {{1, "30", ""}, false, {30, 0, FixedTimePerMove}},
        // Game in Fixed Time: the minutes come from PLY; 0 or less is 10, above 500 is 500.
        {{2, "5", "99"}, false, {0, 5, GameInFixedTime}},
        {{2, "-5", ""}, false, {0, 10, GameInFixedTime}},
        {{2, "501", ""}, false, {0, 500, GameInFixedTime}},
        // Tournament: moves 1 to 200, minutes 1 to 500, 10 for nothing usable.
        {{3, "40", "120"}, false, {40, 120, Tournament}},
        {{3, "", "abc"}, false, {10, 10, Tournament}},
        {{3, "201", "9999"}, false, {200, 500, Tournament}},
        // No radio checked: the first choice.
        {{4, "8", ""}, false, {8, 0, FixedPly}},
        {{-2000, "8", ""}, false, {8, 0, FixedPly}},
        // The secondary's choices are None, Game in Fixed Time and Tournament.
        {{0, "8", "9"}, true, {0, 0, NoSearchType}},
        {{1, "0", ""}, true, {0, 10, GameInFixedTime}},
        {{2, "20", "30"}, true, {20, 30, Tournament}},
        {{3, "20", "30"}, true, {0, 0, NoSearchType}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FromDialogRecord(c.record, c.secondary), c.control)
            << c.record.choice << " '" << c.record.text1 << "' '" << c.record.text2 << "'"
            << (c.secondary ? " secondary" : "");
    }
}

TEST(SearchLimitsRecord, TextsReadAsTheirLeadingNumber)
{
    struct Case {
        const char* text;
        int number;
    };
    // The lowest int is spelled as a subtraction because 2147483648 does not fit an int literal.
    const Case cases[] = {{"", 0}, {"abc", 0}, {"12", 12}, {"  12", 12}, {"12abc", 12}, {"-7", -7},
        {"+7", 7}, {"-", 0}, {"99999999999999999999", 2147483647},
        {"-99999999999999999999", -2147483647 - 1}};
    for (const Case& c : cases)
        EXPECT_EQ(ReadDialogNumber(c.text), c.number) << "'" << c.text << "'";
    // Huge numbers still clamp to the largest limit, never wrap to a small one.
    EXPECT_EQ(FromDialogRecord({0, "99999999999999999999", ""}, false).value, 20);
    // 4294967297 is 2^32 + 1, so a 32-bit wrap would give a believable 1 move instead of 200.
    EXPECT_EQ(FromDialogRecord({3, "4294967297", "-99999999999"}, false),
        (TimeControl{200, 10, Tournament}));
}

TEST(SearchLimitsRecord, TypedTextsOfTwentyCharactersOrMoreAreNotTaken)
{
    std::string stored = "6";
    SearchLimitsRecord::StoreText(stored, std::string(19, '9'));
    EXPECT_EQ(stored, std::string(19, '9'));
    // A different digit tells a refused text from one cut to 19 characters.
    SearchLimitsRecord::StoreText(stored, std::string(20, '1'));
    EXPECT_EQ(stored, std::string(19, '9'));
    SearchLimitsRecord::StoreText(stored, "");
    EXPECT_EQ(stored, "");
}

TEST(SearchLimitsRecord, OnlyATournamentKeepsItsSecondary)
{
    const SearchLimitsRecord secondary{1, "15", ""};
    EXPECT_EQ(ConfirmedLimits({3, "40", "10"}, secondary),
        (SearchLimits{{40, 10, Tournament}, {0, 15, GameInFixedTime}}));
    EXPECT_EQ(ConfirmedLimits({2, "5", ""}, secondary),
        (SearchLimits{{0, 5, GameInFixedTime}, {0, 5, NoSearchType}}));
    // Clamping comes before the copy: 25 becomes 20, and the unused secondary repeats 20, not the
    // typed number or its own 15.
    EXPECT_EQ(ConfirmedLimits({0, "25", ""}, secondary),
        (SearchLimits{{20, 0, FixedPly}, {20, 0, NoSearchType}}));
}

}  // namespace
