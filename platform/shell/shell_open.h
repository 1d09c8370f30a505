#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// How a window the opened thing makes should first appear. The desktop's opener
// decides for itself; the value is kept for the record.
enum class ShowCommand { Show, ShowRestored };

// What opening a file or an address runs, as a list of arguments for a direct
// start (never through a shell, so no name or address can change the command):
// - an address (scheme:...) goes to the desktop's opener, xdg-open;
// - an internet shortcut ".url" is read ([InternetShortcut] URL=...) and its address
//   goes to the opener;
// - a program file (executable) is started by itself, with no arguments;
// - any other file goes to the opener by its absolute path.
// Nothing when the file is missing or a shortcut holds no proper address.
std::optional<std::vector<std::string>> ShellOpenCommand(std::string_view target);

// Starts that command without waiting for it. False when there is nothing to start;
// what the started program does afterwards is not reported.
bool ShellOpen(std::string_view target, ShowCommand show = ShowCommand::Show);

// Tests record what would start instead of starting it; on the offscreen desktop
// (PALLOMAR_BACKEND=offscreen) recording is on from the start.
void RecordShellOpens(bool on);
std::vector<std::vector<std::string>> RecordedShellOpens();
void ClearRecordedShellOpens();

// The address of an internet shortcut's text: the first URL line of its
// [InternetShortcut] section. Nothing when there is none or it holds no proper
// address (a control character anywhere, a raw carriage return for one, refuses it).
std::optional<std::string> ReadInternetShortcut(std::string_view text);

}  // namespace platform
