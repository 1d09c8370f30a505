/*
 * Converts between a TimeControl and the text record a dialog edits. ToDialogRecord prints the
 * numbers as they stand; FromDialogRecord parses the texts and then clamps them by the control's
 * type, so the ranges are enforced on the way back. ConfirmedLimits converts the primary record
 * first, because its type decides whether the secondary record is read at all.
 */
#include "ui/search_limits_record.h"

#include <climits>
#include <cstdint>

namespace {

// The secondary dialog's three choices.
constexpr std::int32_t SecondaryTypes[] = {NoSearchType, GameInFixedTime, Tournament};

// Zero takes the default; a negative number (or one above the maximum) the maximum.
std::int32_t Clamp(int n, int whenZero, int maximum)
{
    // With the fixed-ply bounds, 0 becomes 2, while -3 and 50 both become 20.
    if (n == 0)
        return whenZero;
    return n < 0 || n > maximum ? maximum : n;
}

// Zero or less takes the default.
std::int32_t ClampPositive(int n, int whenNotPositive, int maximum)
{
    if (n <= 0)
        return whenNotPositive;
    return n > maximum ? maximum : n;
}

}  // namespace

void SearchLimitsRecord::StoreText(std::string& stored, std::string_view typed)
{
    // The longest text taken has 19 characters.
    if (typed.size() < TextCapacity)
        stored = typed;
}

int ReadDialogNumber(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+'))
        negative = text[i++] == '-';
    std::int64_t n = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        n = n * 10 + (text[i] - '0');
        // Capping after each digit keeps the 64-bit sum from overflowing on a long text. The cap
        // is one past INT_MAX so that INT_MIN can still be reached: 2147483648 with a minus fits
        // an int, without it the check below returns INT_MAX.
        if (n > std::int64_t{INT_MAX} + 1)
            n = std::int64_t{INT_MAX} + 1;
    }
    if (negative)
        n = -n;
    if (n > INT_MAX)
        return INT_MAX;
    return static_cast<int>(n);
}

void ToDialogRecord(const TimeControl& control, bool secondary, SearchLimitsRecord& record)
{
    switch (control.type) {
    case FixedPly:
        record = {0, std::to_string(control.value), {}};
        break;
    case FixedTimePerMove:
        // The secondary dialog has no choice for this type, so it turns into None and its number
        // is dropped when the record is read back.
        record = {secondary ? 0 : 1, std::to_string(control.value), {}};
        break;
    case GameInFixedTime:
        record = {secondary ? 1 : 2, std::to_string(control.minutes), {}};
        break;
    case Tournament:
        record = {
            secondary ? 2 : 3, std::to_string(control.value), std::to_string(control.minutes)};
        break;
    case NoSearchType:
        // For the primary, choice 4 lies above Tournament, so it reads back as Fixed Ply, and the
        // empty text gives 2.
        record = {secondary ? 0 : 4, {}, {}};
        break;
    default:
        break;
    }
}

TimeControl FromDialogRecord(const SearchLimitsRecord& record, bool secondary)
{
    TimeControl control;
    if (secondary)
        control.type =
            record.choice >= 0 && record.choice < 3 ? SecondaryTypes[record.choice] : NoSearchType;
    else
        control.type = record.choice >= 0 && record.choice <= Tournament ? record.choice : FixedPly;
    const int first = ReadDialogNumber(record.text1);
    const int second = ReadDialogNumber(record.text2);
    // A number the type does not use stays 0, whatever its text holds.
    control.value = 0;
    control.minutes = 0;
    switch (control.type) {
    case FixedPly:
        control.value = Clamp(first, 2, 20);
        break;
    case FixedTimePerMove:
        control.value = Clamp(first, 1, 100);
        break;
    case GameInFixedTime:
        control.minutes = ClampPositive(first, 10, 500);
        break;
    case Tournament:
        control.value = ClampPositive(first, 10, 200);
        control.minutes = ClampPositive(second, 10, 500);
        break;
    default:
        break;
    }
    return control;
}

SearchLimits ConfirmedLimits(const SearchLimitsRecord& primary, const SearchLimitsRecord& secondary)
{
    SearchLimits limits;
    limits.primary = FromDialogRecord(primary, false);
    if (limits.primary.type == Tournament) {
        limits.secondary = FromDialogRecord(secondary, true);
    } else {
        limits.secondary = limits.primary;
        limits.secondary.type = NoSearchType;
    }
    return limits;
}
