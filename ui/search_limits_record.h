#pragma once
// The text form of a search limit that the search-limit dialogs edit, and its
// conversions to and from the TimeControl, with the clamps that keep every stored
// control usable whatever was typed.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/time_control.h"

// choice: the radio button checked, 0 first (the primary dialog: the search type;
// the secondary: None, Game in Fixed Time, Tournament). text1 is shown in the edit
// field PLY, text2 in MINUTES.
struct SearchLimitsRecord {
    // A typed text of this many characters or more is not taken.
    static constexpr std::size_t TextCapacity = 20;

    int choice = 0;
    std::string text1;
    std::string text2;

    // Takes typed text into text1 or text2 only when it fits; a longer text leaves
    // the stored one as it was.
    static void StoreText(std::string& stored, std::string_view typed);

    friend bool operator==(const SearchLimitsRecord&, const SearchLimitsRecord&) = default;
};

// The record of a control: secondary picks the secondary dialog's choices. A control
// of a type other than 0 to 4 leaves the record as it was.
void ToDialogRecord(const TimeControl& control, bool secondary, SearchLimitsRecord& record);

// The control of a record, clamped. A text that is not a number reads 0. A choice
// no radio button has (none was checked) reads as the first: Fixed Ply for the
// primary, None for the secondary.
TimeControl FromDialogRecord(const SearchLimitsRecord& record, bool secondary);

// Both controls a confirmed primary dialog stores: the secondary only counts under a
// tournament primary; otherwise it is the primary's numbers with the type None.
struct SearchLimits {
    TimeControl primary;
    TimeControl secondary;

    friend bool operator==(const SearchLimits&, const SearchLimits&) = default;
};
SearchLimits ConfirmedLimits(
    const SearchLimitsRecord& primary, const SearchLimitsRecord& secondary);

// The number a text reads as: optional blanks, an optional sign and the decimal
// digits that follow, saturated at the limits of int; 0 when there are none.
int ReadDialogNumber(std::string_view text);
