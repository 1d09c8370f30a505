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
//   goes to the opener when it is a web address (http: or https:); a shortcut to
//   anything else (file:, javascript:, a scheme some program registered) is refused
//   with a message on the standard error, since opening it runs whatever handles it;
// - a program file (executable) is started by itself, with no arguments;
// - any other file goes to the opener by its absolute path.
// Nothing when the file is missing or a shortcut holds no proper address.
std::optional<std::vector<std::string>> ShellOpenCommand(std::string_view target);

// Starts that command without waiting for it. False when there is nothing to start;
// what the started program does afterwards is not reported.
bool ShellOpen(std::string_view target, ShowCommand show = ShowCommand::Show);

// The program at path started by itself, with no arguments and never through the
// opener: only a regular file (not a link) that may be executed and belongs to the
// user or to root, so that a file another user put there is not run. Nothing, with
// the reason on the standard error when the file is there, otherwise.
std::optional<std::vector<std::string>> ProgramFileCommand(std::string_view path);
bool StartProgramFile(std::string_view path, ShowCommand show = ShowCommand::ShowRestored);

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
