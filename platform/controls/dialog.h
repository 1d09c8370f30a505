#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/control.h"
#include "platform/controls/dialog_template.h"
#include "platform/resources/resource_module.h"

namespace platform {

class Button;

// Whether the dialog manager's Tab reaches the control of a template line: push
// buttons, check boxes, edit fields and lists; of the radio buttons the first of each
// group.
bool ItemIsTabStop(const DialogItem& item);
// Gives the control the style of its template line: tab stop, group start, and what
// its class takes of border, read-only, default, notify, scroll bar and owner draw.
void ApplyItemFlags(Control& control, const DialogItem& item);

// Command ids every dialog knows.
inline constexpr int CommandOk = 1;
inline constexpr int CommandCancel = 2;

// A modal dialog built from a template: its size in dialog units (converted with
// the average character size of the dialog's font), a caption bar, a font and its
// controls. The dialog manager's keys: Escape is the cancel command (2), Enter the
// command of the focused push button, else of the default button, else OK (1);
// Tab and Shift+Tab walk the controls that are tab stops; the arrows move through
// a group of radio buttons. A focused control that wants one of these keys for
// itself gets it instead.
class Dialog : public Window {
public:
    Dialog() = default;
    explicit Dialog(DialogTemplate t)
        : template_(std::move(t))
    {
    }
    ~Dialog() override;

    void SetTemplate(DialogTemplate t) { template_ = std::move(t); }
    const DialogTemplate& Template() const { return template_; }
    // Reads the template from a DIALOG resource of the program. On failure returns
    // false, keeps the old template and says why in error.
    bool LoadTemplate(ResourceName name, std::string& error);
    // The same, or builtIn's template when the resource is missing or broken: the
    // dialog still opens, and the standard error stream says why, naming the dialog
    // by what.
    void LoadTemplateOr(ResourceName name, DialogTemplate (*builtIn)(), std::string_view what);

    // Sizes the client area in pixels instead of from the template (a dialog that
    // lays itself out).
    void SetClientPixels(Size size) { clientPixels_ = size; }

    // Creates the window (owned by owner's top-level window, centred over it, or over
    // the desktop without an owner), builds the controls, runs OnDialogOpen and the
    // modal loop, destroys the window and returns the result given to FinishDialog; -1
    // when the window cannot be made or the loop was broken off.
    int DoModal(Window* owner);
    // The same with the window's top-left corner at a desktop point, taken as it is
    // (a skinned dialog opens at its face's corner plus the script's offset).
    int DoModal(Window* owner, Point desktopTopLeft);
    void FinishDialog(int result);

    // The font of the template and its dialog-unit base: the average character
    // width and the line height in pixels.
    const Font& DialogFont() const { return font_ ? *font_ : *Font::Default(); }
    std::shared_ptr<Font> DialogFontShared() const { return font_; }
    Size BaseUnits() const;
    // Dialog units to pixels of the client area.
    Rect DialogUnitsToPixels(int x, int y, int width, int height) const;
    // Where the client area (what the template lays out) starts inside the window.
    Point ClientOrigin() const;

    Window* Item(int id) const { return ChildWithId(id); }
    Button* DefaultButton() const;
    // The id, from first to last, of the first checked radio button; -1 when none is.
    int CheckedRadio(int firstId, int lastId) const;
    void CheckRadio(int firstId, int lastId, int checkId);

    bool FilterMessage(const Message& m) override;

protected:
    // After the controls exist; return true to have the first tab stop focused.
    virtual bool OnDialogOpen() { return true; }
    virtual void OnOkCommand() { FinishDialog(CommandOk); }
    virtual void OnCancelCommand() { FinishDialog(CommandCancel); }
    // Makes the control of one template line; override to put a class of one's own in
    // place of the plain one. Null leaves the item out. The line's flags are applied to
    // whatever comes back (ApplyItemFlags), so they are the template's to decide.
    virtual std::unique_ptr<Control> CreateItem(const DialogItem& item);

    bool OnCommand(int commandId, int code, Window* from) override;
    void OnClose() override;
    bool OnEraseBackground(Surface& surface) override;
    void OnPaint(Surface& surface, const Rect& dirty) override;
    void OnActivate(bool active, Window* other) override;
    void OnMouseDown(MouseButton button, Point p, std::uint32_t modifiers) override;
    void OnMouseMove(Point p, std::uint32_t buttonsHeld, std::uint32_t modifiers) override;
    void OnMouseUp(MouseButton button, Point p, std::uint32_t modifiers) override;
    void OnCaptureLost() override;

private:
    bool Framed() const { return template_.framed; }
    Rect CaptionRect() const;
    int RunDialog(Window* owner, std::optional<Point> desktopTopLeft);
    void BuildItems();
    void MoveFocus(bool backwards);
    // The visible, enabled radio buttons of member's group, in creation order.
    std::vector<Button*> RadioGroupOf(const Window& member);
    void MoveInGroup(Button& from, bool backwards);

    DialogTemplate template_;
    std::optional<Size> clientPixels_;
    std::shared_ptr<Font> font_;
    std::shared_ptr<Font> captionFont_;
    std::vector<std::unique_ptr<Control>> items_;
    bool ended_ = false;
    int result_ = -1;
    bool active_ = false;
    bool dragging_ = false;
    Point dragFrom_;  // desktop point of the press that started a caption drag
    Rect dragRect_;
};

}  // namespace platform
