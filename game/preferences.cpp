/*
 * Carries the switches, the two time controls and the level between the fields of Preferences and
 * a registry key: the constructor loads them and the destructor saves them. One table ties each
 * switch's stored name and default to its field, and loading, saving and the dialog's copies all
 * walk it. Numbers read from the key are clamped or replaced by a default, while saving writes the
 * fields as they stand.
 */
#include "game/preferences.h"

#include <algorithm>

namespace {

constexpr char SwitchPrefix[] = "Preferences/";

struct SwitchValue {
    const char* name;
    bool fallback;
    // A pointer to member, so that a single loop can reach each switch of an object through
    // this->*field.
    bool Preferences::*field;
};

// Field order: CopyOut, CopyIn and the dialog's check boxes index this table.
constexpr SwitchValue SwitchValues[Preferences::SwitchCount] = {
    {"Beep After Move", true, &Preferences::beepAfterMove},
    {"Beep On Error", true, &Preferences::beepOnError},
    {"Can Resign", false, &Preferences::canResign},
    {"Use Book", true, &Preferences::useBook},
    {"Think When Idle", true, &Preferences::thinkWhenIdle},
    {"Randomize Moves", true, &Preferences::randomizeMoves},
    {"Show Comp. Move", true, &Preferences::showCompMove},
    {"MP3 Music", true, &Preferences::mp3Music},
    {"Resume Game", true, &Preferences::resumeGame},
};

// A value at or below low becomes lowValue, which may be larger than low. With 0, 10 and 500, a
// stored 0 or -5 gives 10, 7 stays 7 and 900 gives 500.
std::int32_t Clamp(std::int32_t v, std::int32_t low, std::int32_t lowValue, std::int32_t high)
{
    return v <= low ? lowValue : std::min(v, high);
}

}  // namespace

Preferences::Preferences(platform::RegistryKey& registryKey)
    : key(registryKey)
{
    Load();
}

Preferences::~Preferences()
{
    Save();
}

// fallback.type must be 0 to 4, as it picks the default name out of SearchTypeNames.
TimeControl Preferences::LoadTimeControl(
    platform::RegistryKey& key, const std::string& group, const TimeControl& fallback)
{
    const std::string g = group + "/";
    // A name outside the list, the lower-case "game" too, gives the default type:
    // the registry is outside input, and a control no other code treats as a limit
    // would leave the engine without one.
    std::string name = key.ReadString(g + "Search Type", SearchTypeNames[fallback.type]);
    std::int32_t type = fallback.type;
    for (int t = 0; t < 5; ++t)
        if (name == SearchTypeNames[t])
            type = t;
    // What each type reads, and the load's own limits.
    TimeControl control = fallback;
    // The other fields start from fallback, so what a type does not read keeps its value there: a
    // game in fixed time read over {2, 0, FixedPly} still has the value 2.
    control.type = type;
    switch (type) {
    case FixedPly:
        control.value = Clamp(key.ReadNumber(g + "ply", 2), 0, 1, 10);
        break;
    case FixedTimePerMove:
        control.value = Clamp(key.ReadNumber(g + "Seconds", 60), 0, 1, 100);
        break;
    case GameInFixedTime:
        control.minutes = Clamp(key.ReadNumber(g + "Minutes", 60), 0, 10, 500);
        break;
    case Tournament:
        control.value = Clamp(key.ReadNumber(g + "Moves", 60), 0, 10, 500);
        control.minutes = Clamp(key.ReadNumber(g + "Minutes", 60), 0, 10, 500);
        break;
    default:
        break;
    }
    return control;
}

void Preferences::SaveTimeControl(
    platform::RegistryKey& key, const std::string& group, const TimeControl& control)
{
    const std::string g = group + "/";
    // Keeps a type outside 0 to 4 from reading past the table of names.
    bool named = control.type >= 0 && control.type < 5;
    key.WriteString(g + "Search Type", named ? SearchTypeNames[control.type] : "");
    // Only the numbers this type uses are written; the group's other numbers are not touched here.
    switch (control.type) {
    case FixedPly:
        key.WriteNumber(g + "ply", control.value);
        break;
    case FixedTimePerMove:
        key.WriteNumber(g + "Seconds", control.value);
        break;
    case GameInFixedTime:
        key.WriteNumber(g + "Minutes", control.minutes);
        break;
    case Tournament:
        key.WriteNumber(g + "Moves", control.value);
        key.WriteNumber(g + "Minutes", control.minutes);
        break;
    default:
        break;
    }
}

void Preferences::Load()
{
    primary = LoadTimeControl(key, PrimaryGroup, TimeControl{2, 0, FixedPly});
    secondary = LoadTimeControl(key, SecondaryGroup, TimeControl{2, 0, NoSearchType});
    for (const SwitchValue& s : SwitchValues)
        this->*s.field =
            key.ReadNumber(std::string(SwitchPrefix) + s.name, s.fallback ? 1 : 0) != 0;
    level = key.ReadNumber(LevelValue, OriginalLevel);
    if (level < 0 || level >= LevelCount)
        level = OriginalLevel;
}

void Preferences::Save()
{
    SaveTimeControl(key, PrimaryGroup, primary);
    SaveTimeControl(key, SecondaryGroup, secondary);
    for (const SwitchValue& s : SwitchValues)
        key.WriteNumber(std::string(SwitchPrefix) + s.name, this->*s.field ? 1 : 0);
    key.WriteNumber(LevelValue, level);
}

Preferences::Switches Preferences::CopyOut() const
{
    Switches values{};
    for (int i = 0; i < SwitchCount; ++i)
        values[i] = this->*SwitchValues[i].field;
    return values;
}

// Changes the fields alone; the key gets the new values at the next Save.
void Preferences::CopyIn(const Switches& values)
{
    for (int i = 0; i < SwitchCount; ++i)
        this->*SwitchValues[i].field = values[i];
}

// Each switch is flipped by itself, so when one is on and the other off they trade places.
void Preferences::ToggleSoundEffects()
{
    beepOnError = !beepOnError;
    beepAfterMove = !beepAfterMove;
}
