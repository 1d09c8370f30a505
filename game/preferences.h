#pragma once
// The nine switches and the two time controls of the program, kept as values
// directly under the program's registry key: loaded when the game document is
// made, saved when it goes.

#include <array>
#include <cstdint>
#include <string>

#include "engine/level.h"
#include "engine/time_control.h"
#include "platform/registry/registry_key.h"

inline constexpr char PrimaryGroup[] = "Primary Time Control";
inline constexpr char SecondaryGroup[] = "Secondary Time Control";
// The playing level's number, 0 to 7 (engine/level.h); anything else reads as
// "Original".
inline constexpr char LevelValue[] = "Level";

// The names of the time-control types 0 to 4, as the registry stores them.
inline constexpr const char* SearchTypeNames[5] = {"Ply", "Time", "Game", "Tournament", "None"};

// The nine switches of the preferences in field order (Preferences::CopyOut): what
// the preferences dialog edits.
using PreferenceSwitches = std::array<bool, 9>;

class Preferences {
public:
    static constexpr int SwitchCount = 9;
    using Switches = PreferenceSwitches;

    // Loads every field from key, which must outlive this object.
    explicit Preferences(platform::RegistryKey& key);
    // Saves every field to the key.
    ~Preferences();
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    void Load();
    void Save();

    // The switches in field order.
    Switches CopyOut() const;
    void CopyIn(const Switches& values);
    void ToggleSoundEffects();

    static TimeControl LoadTimeControl(
        platform::RegistryKey& key, const std::string& group, const TimeControl& fallback);
    static void SaveTimeControl(
        platform::RegistryKey& key, const std::string& group, const TimeControl& control);

    // Stored as the numbers 1 and 0; any other number reads as on.
    bool beepAfterMove = true;
    bool beepOnError = true;
    bool canResign = false;
    bool useBook = true;
    bool thinkWhenIdle = true;
    bool randomizeMoves = true;
    bool showCompMove = true;
    bool mp3Music = true;
    // The game at exit taken up at the next start (game/resume.h).
    bool resumeGame = true;
    TimeControl primary{2, 0, FixedPly};
    TimeControl secondary{2, 0, NoSearchType};
    int level = OriginalLevel;

private:
    platform::RegistryKey& key;
};
