/*
 * Runs a modal dialog described by a template: it converts dialog units to pixels, creates the
 * window and its controls, loops until a result is recorded, then tears the window down and hands
 * activation and focus back. LoadTemplate or LoadTemplateOr fills template_, from which RunDialog
 * takes the caption, font and size and BuildItems takes the controls. FilterMessage turns Tab, the
 * arrows, Enter and Escape into focus moves or commands, and OnCommand routes OK and Cancel to
 * their handlers. FinishDialog and RunDialog communicate through ended_ and result_, which also
 * works before the modal loop has started.
 */
#include "platform/controls/dialog.h"

#include <algorithm>
#include <cstdio>

#include "platform/controls/button.h"
#include "platform/controls/edit_field.h"
#include "platform/controls/list_box.h"
#include "platform/controls/static_text.h"
#include "platform/text/text_draw.h"
#include "platform/text/translation.h"
#include "platform/window/desktop_services.h"

namespace platform {

namespace {

// The three border pixels are the two of the raised edge plus the face-coloured frame that OnPaint
// draws inside it. The caption height includes one pixel left free below the caption bar.
constexpr int BorderWidth = 3;
constexpr int CaptionHeight = 18;

}  // namespace

// The controls (members) go before the window (the base) does.
Dialog::~Dialog() = default;

bool Dialog::LoadTemplate(ResourceName name, std::string& error)
{
    const Resource* resource = FindResourceIn(nullptr, "DIALOG", name);
    if (resource == nullptr) {
        error = "dialog template " + name.Text() + " not found: " + LastErrorText();
        return false;
    }
    // Parsed into a local first, so a malformed resource leaves the current template_ untouched.
    DialogTemplate parsed;
    if (!ParseDialogTemplate(resource->bytes, parsed, error))
        return false;
    template_ = std::move(parsed);
    return true;
}

void Dialog::LoadTemplateOr(ResourceName name, DialogTemplate (*builtIn)(), std::string_view what)
{
    std::string error;
    if (LoadTemplate(name, error))
        return;
    // The view need not end in a null character, so its length is passed as the precision.
    std::fprintf(stderr, "%s; %.*s is built in\n", error.c_str(), static_cast<int>(what.size()),
        what.data());
    template_ = builtIn();
}

Size Dialog::BaseUnits() const
{
    const FontMetrics& m = DialogFont().Metrics();
    // Kept at one or more, so that a font reporting zero metrics cannot collapse the whole layout
    // to nothing.
    return Size{std::max(1, m.averageCharWidth), std::max(1, m.height)};
}

Rect Dialog::DialogUnitsToPixels(int x, int y, int width, int height) const
{
    const Size base = BaseUnits();
    // Rounded the way the desktop does: x * base / 4 and y * base / 8, to nearest.
    const auto mx = [&](int v) { return (v * base.width + (v >= 0 ? 2 : -2)) / 4; };
    // Integer division truncates towards zero, so the bias takes the sign of the value and halves
    // round away from zero. With a base width of 6, x = 7 gives (42 + 2) / 4 = 11 and x = -7 gives
    // -11.
    const auto my = [&](int v) { return (v * base.height + (v >= 0 ? 4 : -4)) / 8; };
    // The far edges are converted from the sums, not from a rounded width, so items that touch in
    // dialog units also touch in pixels. With a base width of 6, x = 1 and width = 1 give edges 2
    // and 3.
    return Rect{mx(x), my(y), mx(x + width), my(y + height)};
}

Point Dialog::ClientOrigin() const
{
    return Framed() ? Point{BorderWidth, BorderWidth + CaptionHeight} : Point{0, 0};
}

Rect Dialog::CaptionRect() const
{
    if (!Framed())
        return Rect{};
    const Rect r = ClientRect();
    // The bar spans y 3 to 20 (exclusive), while the controls' origin is at y 21.
    return Rect{BorderWidth, BorderWidth, r.right - BorderWidth, BorderWidth + CaptionHeight - 1};
}

int Dialog::DoModal(Window* owner) { return RunDialog(owner, std::nullopt); }

int Dialog::DoModal(Window* owner, Point desktopTopLeft)
{
    return RunDialog(owner, desktopTopLeft);
}

int Dialog::RunDialog(Window* owner, std::optional<Point> desktopTopLeft)
{
    if (!PlatformStarted()) {
        std::fprintf(stderr, "pallomar: dialog \"%s\" cannot be shown before the desktop starts\n",
            template_.caption.c_str());
        return -1;
    }
    if (Exists())
        return -1;  // already running
    font_ = Font::CreatePoint(template_.fontFamily, template_.fontPoints * 10);
    captionFont_ =
        Font::CreatePoint(template_.fontFamily, template_.fontPoints * 10, FontWeightBold);
    // Reset on each run, since the same object can be shown again after an earlier result.
    ended_ = false;
    result_ = -1;

    // 1. Size: the client area from the template (or as set), plus the frame.
    Size client = clientPixels_
        ? *clientPixels_
        : DialogUnitsToPixels(0, 0, template_.width, template_.height).GetSize();
    // A framed client area of 200 x 100 needs a window of 206 x 124.
    const Size outer{client.width + (Framed() ? 2 * BorderWidth : 0),
        client.height + (Framed() ? 2 * BorderWidth + CaptionHeight : 0)};
    // 2. Place: at the point given, else centred over the owner's top-level window (or
    // the desktop) and kept on the desktop.
    Window* top = owner != nullptr ? owner->TopLevel() : nullptr;
    Point place;
    if (desktopTopLeft) {
        place = *desktopTopLeft;
    } else {
        const Rect over = top != nullptr ? top->ScreenRect() : DesktopRect();
        const Rect desktop = DesktopRect();
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // requires; a dialog wider than the desktop is pinned to its left edge. On a desktop
        // spanning 0 to 800, a 206 wide dialog over an owner at 700 to 800 would start at 647 and
        // is pulled back to 594.
        place.x = std::clamp(over.left + (over.Width() - outer.width) / 2, desktop.left,
            std::max(desktop.left, desktop.right - outer.width));
        place.y = std::clamp(over.top + (over.Height() - outer.height) / 2, desktop.top,
            std::max(desktop.top, desktop.bottom - outer.height));
    }
    // Kept as a handle rather than a pointer, because the window may be destroyed while the dialog
    // runs; FromHandle is then checked for null.
    const WindowHandle previousFocus = Focus() != nullptr ? Focus()->Handle() : 0;
    // The owner is disabled from before the dialog's initialisation to its end.
    const WindowHandle disabledOwner = top != nullptr && top->IsEnabled() ? top->Handle() : 0;
    // An owner that was already disabled has left disabledOwner at 0, so this dialog will not
    // enable a window that something else disabled.
    if (top != nullptr)
        top->Enable(false);
    if (!Create(top, Rect::FromSize(place, outer), style::DoubleClicks, 0,
            Translate(template_.caption))) {
        // There will be no modal loop to end, so the owner has to be enabled again here.
        if (Window* w = FromHandle(disabledOwner))
            w->Enable(true);
        return -1;
    }
    // 3. Controls, then the dialog's own initialisation.
    BuildItems();
    // A true result asks for focus on the first usable tab stop; false leaves the focus as the
    // initialisation set it.
    const bool focusFirst = OnDialogOpen();
    if (Exists() && !ended_) {
        Show(true);
        Activate();
    }
    // Checked again because code run while showing and activating may have finished or destroyed
    // the dialog.
    if (Exists() && !ended_ && focusFirst) {
        Window* first = nullptr;
        for (const auto& item : items_) {
            if (item->Exists() && item->IsTabStop() && item->IsVisible() && item->IsEnabled()) {
                first = item.get();
                break;
            }
        }
        if (first != nullptr)
            first->TakeFocus();
    }
    // 4. The modal loop; FinishDialog during initialisation ends it before it shows.
    int result = ended_ ? result_ : -1;
    // When FinishDialog came earlier, the loop is skipped and its recorded result is returned.
    if (Exists() && !ended_)
        result = RunModal();
    // The owner is enabled before the dialog's window goes and activated after it, so it is able
    // to receive input by the time it becomes active.
    if (Window* w = FromHandle(disabledOwner))
        w->Enable(true);
    Destroy();
    // The control objects are released after Destroy, so they are still there while their windows
    // are being taken down.
    items_.clear();
    if (Window* w = FromHandle(disabledOwner))
        w->Activate();
    // Comes after the owner's activation so that the earlier focus has the last word, unless that
    // window is now gone, hidden or disabled.
    if (Window* w = FromHandle(previousFocus)) {
        if (w->IsVisible() && w->IsEnabled())
            w->TakeFocus();
    }
    return result;
}

void Dialog::FinishDialog(int result)
{
    // Recorded before the loop is checked: during initialisation there is no loop to end, and
    // RunDialog reads these two fields instead.
    ended_ = true;
    result_ = result;
    if (InModalLoop())
        EndModal(result);
}

std::unique_ptr<Control> Dialog::CreateItem(const DialogItem& item)
{
    switch (item.kind) {
    case ControlKind::Button:
        return std::make_unique<Button>(
            (item.flags & ItemOwnerDraw) ? ButtonKind::OwnerDraw : ButtonKind::Push);
    case ControlKind::Radio:
        return std::make_unique<Button>(ButtonKind::Radio);
    case ControlKind::CheckBox:
        return std::make_unique<Button>(ButtonKind::CheckBox);
    case ControlKind::GroupBox:
        return std::make_unique<Button>(ButtonKind::GroupBox);
    case ControlKind::Static:
        return std::make_unique<StaticText>();
    case ControlKind::Edit:
        return std::make_unique<EditField>();
    case ControlKind::ListBox:
        return std::make_unique<ListBox>();
    }
    // Reached for a kind outside the enumeration; BuildItems skips such an item.
    return nullptr;
}

// For radio buttons, Tab stops at the one that starts a group, and MoveInGroup reaches the rest
// with the arrows. A radio button without ItemGroup is therefore not a stop itself.
bool ItemIsTabStop(const DialogItem& item)
{
    switch (item.kind) {
    case ControlKind::Button:
    case ControlKind::CheckBox:
    case ControlKind::Edit:
    case ControlKind::ListBox:
        return true;
    case ControlKind::Radio:
        return (item.flags & ItemGroup) != 0;  // the group is one stop
    case ControlKind::GroupBox:
    case ControlKind::Static:
        break;
    }
    return false;
}

void ApplyItemFlags(Control& control, const DialogItem& item)
{
    control.SetTabStop(ItemIsTabStop(item));
    control.SetGroupStart((item.flags & ItemGroup) != 0);
    // The casts test the object that was really created rather than item.kind, so a flag reaches a
    // control whose class supports it.
    if (auto* button = dynamic_cast<Button*>(&control))
        button->SetDefault((item.flags & ItemDefault) != 0);
    if (auto* edit = dynamic_cast<EditField*>(&control)) {
        edit->SetReadOnly((item.flags & ItemReadOnly) != 0);
        edit->SetBorder((item.flags & ItemBorder) != 0);
    }
    if (auto* list = dynamic_cast<ListBox*>(&control)) {
        list->SetBorder((item.flags & ItemBorder) != 0);
        list->SetNotify((item.flags & ItemNotify) != 0);
        list->SetScrollBarAlways((item.flags & ItemVScroll) != 0);
        list->SetOwnerDraw((item.flags & ItemOwnerDraw) != 0);
    }
}

void Dialog::BuildItems()
{
    items_.clear();
    const Point origin = ClientOrigin();
    for (const DialogItem& item : template_.items) {
        std::unique_ptr<Control> control = CreateItem(item);
        if (!control)
            continue;
        // The template's flags reach the control whatever class CreateItem chose.
        ApplyItemFlags(*control, item);
        control->SetFont(font_, false);
        // Template positions count from the client area, so the origin moves them past the border
        // and caption: by (3, 21) when framed.
        const Rect r = DialogUnitsToPixels(item.x, item.y, item.width, item.height).Offset(origin);
        // A control that cannot be created is dropped at the end of this pass, and the remaining
        // items are still built.
        if (!control->Create(this, r, style::Child | style::Visible | style::DoubleClicks, item.id,
                Translate(item.text)))
            continue;
        items_.push_back(std::move(control));
    }
}

// If several buttons are marked as default, the first in child order wins; null means there is
// none.
Button* Dialog::DefaultButton() const
{
    for (Window* w = FirstChild(); w != nullptr; w = w->NextSibling()) {
        auto* button = dynamic_cast<Button*>(w);
        if (button != nullptr && button->IsDefault())
            return button;
    }
    return nullptr;
}

// Both ends of the range are included, and ids that belong to no button are passed over. The
// lowest checked id is returned, or -1.
int Dialog::CheckedRadio(int firstId, int lastId) const
{
    for (int id = firstId; id <= lastId; ++id) {
        auto* button = dynamic_cast<Button*>(Item(id));
        if (button != nullptr && button->IsChecked())
            return id;
    }
    return -1;
}

// A checkId outside the range unchecks the whole range. SetCheck sends no notification, so the
// parent hears nothing of this.
void Dialog::CheckRadio(int firstId, int lastId, int checkId)
{
    for (int id = firstId; id <= lastId; ++id) {
        if (auto* button = dynamic_cast<Button*>(Item(id)))
            button->SetCheck(id == checkId);
    }
}

// Collects the usable tab stops in child order, finds where the focus stands among them, and steps
// one place with wraparound.
void Dialog::MoveFocus(bool backwards)
{
    std::vector<Control*> stops;
    for (Window* w = FirstChild(); w != nullptr; w = w->NextSibling()) {
        auto* control = dynamic_cast<Control*>(w);
        if (control != nullptr && control->IsTabStop() && control->IsVisible() &&
            control->IsEnabled()) {
            stops.push_back(control);
        }
    }
    if (stops.empty())
        return;
    Window* focus = Focus();
    auto it = std::find(stops.begin(), stops.end(), focus);
    // A radio button that the arrows reached stands for its group's tab stop.
    if (auto* radio = dynamic_cast<Button*>(focus);
        it == stops.end() && radio != nullptr && radio->Kind() == ButtonKind::Radio) {
        const std::vector<Button*> group = RadioGroupOf(*radio);
        it = std::find_if(stops.begin(), stops.end(), [&](Control* stop) {
            return std::find(group.begin(), group.end(), stop) != group.end();
        });
    }
    // With the focus on none of the stops, Tab goes to the first and Shift+Tab to the last.
    std::size_t next = 0;
    if (it != stops.end()) {
        const std::size_t at = static_cast<std::size_t>(it - stops.begin());
        // The size is added before subtracting because the index is unsigned. With three stops,
        // going back from 0 gives (0 + 3 - 1) % 3 = 2.
        next = backwards ? (at + stops.size() - 1) % stops.size() : (at + 1) % stops.size();
    } else if (backwards) {
        next = stops.size() - 1;
    }
    // Tabbing onto a group of radio buttons lands on the checked one.
    Control* target = stops[next];
    if (auto* radio = dynamic_cast<Button*>(target);
        radio != nullptr && radio->Kind() == ButtonKind::Radio) {
        // When no member is checked, the target stays the group's own tab stop.
        for (Button* member : RadioGroupOf(*radio)) {
            if (member->IsChecked()) {
                target = member;
                break;
            }
        }
    }
    target->TakeFocus();
}

// Walks the children once, starting the list afresh at each group start until the member has been
// met, and stopping at the next start after it. For A (start), B, C (start), D, asking about B
// yields A and B, and asking about D yields C and D. Hidden and disabled buttons are left out, so
// the member itself may be missing from the result.
std::vector<Button*> Dialog::RadioGroupOf(const Window& member)
{
    std::vector<Button*> group;
    bool passed = false;
    for (Window* w = FirstChild(); w != nullptr; w = w->NextSibling()) {
        auto* control = dynamic_cast<Control*>(w);
        if (control != nullptr && control->IsGroupStart()) {
            if (passed)
                break;
            group.clear();
        }
        // Set after the group-start test, so a member that starts a group does not end the walk at
        // itself.
        if (w == &member)
            passed = true;
        auto* button = dynamic_cast<Button*>(w);
        if (button != nullptr && button->Kind() == ButtonKind::Radio && button->IsVisible() &&
            button->IsEnabled()) {
            group.push_back(button);
        }
    }
    // The window is not a direct child of this dialog, so whatever was gathered belongs to some
    // other group.
    if (!passed)
        group.clear();
    return group;
}

void Dialog::MoveInGroup(Button& from, bool backwards)
{
    const std::vector<Button*> group = RadioGroupOf(from);
    const auto it = std::find(group.begin(), group.end(), &from);
    // Nothing moves when the button is alone, or is missing from its group because it is hidden or
    // disabled.
    if (it == group.end() || group.size() < 2)
        return;
    const std::size_t at = static_cast<std::size_t>(it - group.begin());
    Button* next =
        group[backwards ? (at + group.size() - 1) % group.size() : (at + 1) % group.size()];
    next->TakeFocus();
    // Click checks the button, unchecks the others in its group and notifies the parent, just as a
    // mouse click would.
    next->Click();
}

// Returning true means the dialog has used the key; false leaves it for the focused control.
bool Dialog::FilterMessage(const Message& m)
{
    if (m.id != msg::KeyDown || !Exists())
        return Window::FilterMessage(m);
    const Key key = static_cast<Key>(m.first);
    const auto modifiers = static_cast<std::uint32_t>(m.second);
    const bool arrow = key == Key::Up || key == Key::Down || key == Key::Left || key == Key::Right;
    if (key != Key::Escape && key != Key::Enter && key != Key::Tab && !arrow)
        return false;
    Window* focus = Focus();
    // Focus outside this dialog counts as no focus, so Enter then falls back to the default
    // button.
    if (focus != nullptr && focus != this && !focus->IsDescendantOf(this))
        focus = nullptr;
    if (arrow) {
        // The arrows move through a group of radio buttons, checking as they go.
        auto* radio = dynamic_cast<Button*>(focus);
        // For other controls the arrows are passed on, so an edit field or list box can use them.
        if (radio == nullptr || radio->Kind() != ButtonKind::Radio)
            return false;
        MoveInGroup(*radio, key == Key::Up || key == Key::Left);
        return true;
    }
    // Asked before Tab, Escape and Enter are interpreted, so a control that wants one of these
    // keys keeps it from the dialog.
    if (auto* control = dynamic_cast<Control*>(focus);
        control != nullptr && control->WantsDialogKey(key)) {
        return false;
    }
    if (key == Key::Tab) {
        MoveFocus((modifiers & modifier::Shift) != 0);
        return true;
    }
    if (key == Key::Escape) {
        // The code 0 equals notify::Clicked, so OnCommand treats the key like a click on the
        // Cancel button.
        SendCommand(CommandCancel, 0, Item(CommandCancel));
        return true;
    }
    // Enter: the focused push button, else the default button, else OK.
    auto* button = dynamic_cast<Button*>(focus);
    // A focused check box or radio button does not answer Enter itself; the default button does.
    if (button == nullptr ||
        (button->Kind() != ButtonKind::Push && button->Kind() != ButtonKind::OwnerDraw)) {
        button = DefaultButton();
    }
    // Enter is used up without effect here, rather than falling through to OK while the chosen
    // button is disabled.
    if (button != nullptr && !button->IsEnabled())
        return true;
    SendCommand(button != nullptr ? button->ControlId() : CommandOk, 0, button);
    return true;
}

bool Dialog::OnCommand(int commandId, int code, Window*)
{
    // Other notifications, such as an edit field's Changed, must not trigger OK or Cancel even if
    // they carry the same id.
    if (code != notify::Clicked)
        return false;
    if (commandId == CommandOk) {
        OnOkCommand();
        return true;
    }
    if (commandId == CommandCancel) {
        OnCancelCommand();
        return true;
    }
    return false;
}

// Closing the window takes the same path as Cancel, so both end in one handler.
void Dialog::OnClose() { OnCancelCommand(); }

bool Dialog::OnEraseBackground(Surface& surface)
{
    surface.Fill(ClientRect(), control_color::Face);
    return true;
}

void Dialog::OnPaint(Surface& surface, const Rect&)
{
    if (!Framed())
        return;
    const Rect r = ClientRect();
    DrawRaisedEdge(surface, r);
    // Fills the third border pixel, just inside the two-pixel raised edge.
    DrawFrame(surface, Rect{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, control_color::Face);
    const Rect caption = CaptionRect();
    surface.Fill(caption, active_ ? control_color::ActiveCaption : control_color::Shadow);
    // The bold font is created by RunDialog; until then the dialog font stands in.
    const Font& font = captionFont_ ? *captionFont_ : DialogFont();
    surface.SetFont(font.shared_from_this());
    surface.SetInkColor(control_color::CaptionText);
    surface.SetBackgroundMode(BackgroundMode::Transparent);
    surface.SetTextAlignment(TextAlign::Left);
    Surface& s = surface;
    // Keeps a long title from running over the border.
    s.IntersectClip(caption);
    // The bar is 17 pixels high, so a 13 pixel font starts 2 pixels below its top.
    DrawTextLine(
        s, caption.left + 3, caption.top + (caption.Height() - font.Metrics().height) / 2, Text());
}

void Dialog::OnActivate(bool active, Window*)
{
    active_ = active;
    // In this class's painting, the caption colour is what depends on active_, so repainting that
    // strip is enough.
    if (Exists() && Framed())
        Invalidate(CaptionRect(), false);
}

void Dialog::OnMouseDown(MouseButton button, Point p, std::uint32_t)
{
    // The caption bar moves the dialog.
    if (button != MouseButton::Left || !CaptionRect().Contains(p))
        return;
    dragging_ = true;
    // Held in desktop coordinates, because client coordinates shift along with the dialog as it
    // moves.
    dragFrom_ = ClientToDesktop(p);
    dragRect_ = RectInParent();
    CaptureMouse();
}

void Dialog::OnMouseMove(Point p, std::uint32_t, std::uint32_t)
{
    if (!dragging_)
        return;
    const Point now = ClientToDesktop(p);
    // Measured from the start of the drag rather than from the last move, so errors cannot add up.
    // A press at (100, 50) with the mouse now at (110, 45) puts the dialog 10 right and 5 up from
    // where it began.
    Move(dragRect_.Offset(now - dragFrom_));
}

void Dialog::OnMouseUp(MouseButton button, Point, std::uint32_t)
{
    if (button != MouseButton::Left || !dragging_)
        return;
    dragging_ = false;
    // The capture may already belong to another window, which must not lose it here.
    if (MouseCapture() == this)
        ReleaseMouse();
}

// Without this, a drag whose capture was taken away would resume on the next mouse move, with no
// button held.
void Dialog::OnCaptureLost() { dragging_ = false; }

}  // namespace platform
