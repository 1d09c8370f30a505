#pragma once
// The program's registry key: every setting, saved game and scroller position lives
// directly under it. One definition for every layer that reads or writes settings.

inline constexpr char ProgramKeyPath[] = "Software\\Quillfen\\Pallomar";
