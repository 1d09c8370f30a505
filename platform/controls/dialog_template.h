#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

enum class ControlKind { Button, Radio, CheckBox, GroupBox, Static, Edit, ListBox };

// Item flags of a dialog template.
enum DialogItemFlag : std::uint32_t {
    ItemDefault = 1u << 0,  // the default push button (Enter)
    ItemGroup = 1u << 1,    // starts a group of radio buttons
    ItemBorder = 1u << 2,
    ItemTabStops = 1u << 3,  // list box expands tabs to its tab stops
    ItemNotify = 1u << 4,    // list box reports selection changes and double clicks
    ItemVScroll = 1u << 5,   // list box always shows its vertical scroll bar
    ItemReadOnly = 1u << 6,
    ItemOwnerDraw = 1u << 7,  // button or list items drawn by the parent
};

// One control of a dialog; position and size in dialog units.
struct DialogItem {
    ControlKind kind = ControlKind::Static;
    int id = -1;
    int x = 0, y = 0, width = 0, height = 0;
    std::string text;
    std::uint32_t flags = 0;
};

// A dialog described in dialog units: its size, caption, font and controls.
// Read from a DIALOG resource or built in code.
struct DialogTemplate {
    int width = 0, height = 0;
    std::string caption;
    std::string fontFamily = "MS Sans Serif";
    int fontPoints = 8;
    // A border and a caption bar around the client area; templates built in code
    // may leave them out (the text form always has them).
    bool framed = true;
    std::vector<DialogItem> items;

    DialogTemplate& Add(ControlKind kind, int id, int x, int y, int width, int height,
        std::string_view text = {}, std::uint32_t flags = 0);
};

// Limits of the text form: coordinates fit the desktop's 16-bit dialog units.
inline constexpr int DialogUnitLimit = 32767;
inline constexpr std::size_t DialogItemLimit = 1024;

// Reads the text form of a dialog template (one line for the dialog, one per
// control). On failure returns false, leaves out unchanged and puts a message
// naming the line and the fault into error.
bool ParseDialogTemplate(std::string_view text, DialogTemplate& out, std::string& error);
bool ParseDialogTemplate(
    std::span<const std::uint8_t> bytes, DialogTemplate& out, std::string& error);

}  // namespace platform
