#pragma once
// The game kept at exit and taken up again at the next start: its moves (taken-back
// ones too) with the place in the record, whose side the computer plays, both clocks
// and periods, and the search limits in force. It lives in a file of its own in the
// state folder, never in a slot, and a switch under the program's key turns it off.

#include <string>

inline constexpr char ResumeFile[] = "resume.txt";
// The Resume Game preference's value under the program's key: 0 starts every run
// with a new game.
inline constexpr char ResumeValue[] = "Preferences/Resume Game";
inline constexpr char ResumeHeader[] = "pallomar resume 1";
