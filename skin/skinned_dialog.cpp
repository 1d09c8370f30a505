/*
 * Runs a modal dialog built from a layout script. The constructor reads the face line and prepares
 * the template, DoModal opens the window, and OnDialogOpen builds the controls through Relayout
 * and BuildElement before it fills in texts and stored scroller positions. Control clicks reach
 * OnCommand, which asks the subclass hook first and then steps a scroller, toggles a button or
 * ends the dialog. A hook may call Relayout in the middle of a click, so no button pointer is
 * trusted across it. OnDestroy stores the scroller positions, which has an effect only while the
 * scrollers still exist.
 */
#include "skin/skinned_dialog.h"

#include <array>
#include <cstdio>

#include "platform/registry/registry_key.h"
#include "platform/text/translation.h"
#include "skin/error_report.h"

using platform::Point;
using platform::Rect;

SkinnedDialog::SkinnedDialog(std::string scriptName, Point origin, platform::Window* parent,
    const platform::ResourceModule* module)
    : scriptName_(std::move(scriptName))
    , origin_(origin)
    , parent_(parent)
    , module_(module)
{
    faceLine_ = ReadDialogFace(scriptName_, module_);
    if (!faceLine_)
        return;  // no template: the dialog cannot be shown
    face_.LoadJpegResource(faceLine_->picture, module_);
    platform::DialogTemplate t;
    t.framed = false;
    t.caption = scriptName_;
    SetTemplate(std::move(t));
    // The client area takes the face's size, so drawing the whole face on erase covers it.
    SetClientPixels(face_.GetSize());
}

// Controls go before the dialog's window, whose children they are.
SkinnedDialog::~SkinnedDialog()
{
    ClearControls();
    // Called here and not left to the base destructor, because virtual calls still reach this
    // class's OnDestroy at this point.
    Destroy();
}

Point SkinnedDialog::FacePosition() const
{
    return faceLine_ ? Point{faceLine_->x, faceLine_->y} : Point{};
}

int SkinnedDialog::DoModal()
{
    if (!faceLine_)
        return -1;
    return Dialog::DoModal(parent_, origin_ + FacePosition());
}

void SkinnedDialog::ClearControls()
{
    DestroyOldest(buttons_, buttons_.size());
    DestroyOldest(scrollers_, scrollers_.size());
    DestroyOldest(textPanes_, textPanes_.size());
    DestroyOldest(editFields_, editFields_.size());
    DestroyOldest(images_, images_.size());
    DestroyOldest(listBoxes_, listBoxes_.size());
    DestroyOldest(statics_, statics_.size());
    DestroyOldest(progressBars_, progressBars_.size());
}

// The order matters: the later steps act on the controls Relayout has just built. Texts are
// matched to statics by place and stop at the shorter list, so surplus texts or statics are left
// alone.
bool SkinnedDialog::OnDialogOpen()
{
    // The framework has made the window at origin + the face's position, of
    // the face's size.
    // The controls.
    Relayout(scriptName_);
    // The statics' first texts.
    for (std::size_t i = 0; i < initialStaticTexts.size() && i < statics_.size(); ++i)
        statics_[i]->SetStaticText(platform::Translate(initialStaticTexts[i]));
    // The scrollers where they were left.
    LoadScrollerPositions();
    return true;
}

// New controls are appended behind the old ones, then the old ones are taken from the front. With
// 3 buttons before and 5 in the new script the list briefly holds 8, of which the first 3 go.
// scriptName_ does not change, so the scrollers' registry names still use the name given to the
// constructor.
bool SkinnedDialog::Relayout(std::string_view scriptName)
{
    const std::optional<std::vector<DialogElement>> elements =
        ReadDialogElements(scriptName, module_);
    if (!elements) {
        ReportSkinError("Cant find resourse " + std::string(scriptName) + ",type TXT");
        return false;
    }
    // How many controls of each kind there are now.
    const std::array<std::size_t, 8> before{buttons_.size(), scrollers_.size(), textPanes_.size(),
        editFields_.size(), images_.size(), listBoxes_.size(), statics_.size(),
        progressBars_.size()};
    // The new script's controls.
    for (const DialogElement& element : *elements)
        BuildElement(element);
    // The old ones go, from the front of each list.
    DestroyOldest(buttons_, before[0]);
    DestroyOldest(scrollers_, before[1]);
    DestroyOldest(textPanes_, before[2]);
    DestroyOldest(editFields_, before[3]);
    DestroyOldest(images_, before[4]);
    DestroyOldest(listBoxes_, before[5]);
    DestroyOldest(statics_, before[6]);
    DestroyOldest(progressBars_, before[7]);
    if (Exists())
        Invalidate(true);
    return true;
}

// In most branches a control joins its list only when its Build succeeds; otherwise its unique_ptr
// frees it and the remaining elements are still built. A scroller is kept whatever its Build does.
void SkinnedDialog::BuildElement(const DialogElement& element)
{
    // Children are placed in the dialog's client area, which starts at the face's top-left corner,
    // so layout coordinates need no shift.
    const Point origin{};
    if (const auto* line = std::get_if<ButtonElement>(&element)) {
        auto button = std::make_unique<ImageButton>();
        if (button->Build(*line, this, origin, false, module_))
            buttons_.push_back(std::move(button));
    } else if (const auto* editLine = std::get_if<EditElement>(&element)) {
        auto edit = std::make_unique<SkinEdit>();
        if (edit->Build(*editLine, this, origin))
            editFields_.push_back(std::move(edit));
    } else if (const auto* staticLine = std::get_if<StaticElement>(&element)) {
        auto text = std::make_unique<SkinStatic>();
        if (text->Build(*staticLine, this, face_, origin))
            statics_.push_back(std::move(text));
    } else if (const auto* imageLine = std::get_if<ImageElement>(&element)) {
        auto view = std::make_unique<PictureView>();
        if (view->Build(imageLine->picture, this, Point{imageLine->x, imageLine->y}, 100, module_))
            images_.push_back(std::move(view));
    } else if (const auto* listLine = std::get_if<ListBoxElement>(&element)) {
        auto list = std::make_unique<SkinListBox>();
        if (list->Build(*listLine, this, face_, module_))
            listBoxes_.push_back(std::move(list));
    } else if (const auto* progressLine = std::get_if<ProgressElement>(&element)) {
        auto bar = std::make_unique<SkinProgress>();
        if (bar->Build(*progressLine, this, module_))
            progressBars_.push_back(std::move(bar));
    } else if (const auto* textLine = std::get_if<TextElement>(&element)) {
        auto pane = std::make_unique<SkinText>();
        if (pane->Build(*textLine, this, origin, module_))
            textPanes_.push_back(std::move(pane));
    } else if (const auto* viewLine = std::get_if<ViewElement>(&element)) {
        OnViewLine(viewLine->line);
    } else if (const auto* block = std::get_if<ScrollerElement>(&element)) {
        auto scroller = std::make_unique<Scroller>();
        // The block's buttons are the dialog's; a button that does not load has no role.
        for (const ButtonElement& b : block->buttons) {
            auto button = std::make_unique<ImageButton>();
            if (!button->Build(b, this, origin, false, module_))
                continue;
            // The scroller gets a plain pointer, while buttons_ becomes the owner on the next
            // line. Moving the unique_ptr does not move the button, so the pointer stays good.
            scroller->AddButton(b, button.get());
            buttons_.push_back(std::move(button));
        }
        scroller->Build(*block, this, module_);
        scrollers_.push_back(std::move(scroller));
    }
}

void SkinnedDialog::SetEditText(std::string_view name, std::string_view text)
{
    for (const auto& edit : editFields_) {
        if (edit->Name() == name) {
            edit->SetEditText(text);
            return;
        }
    }
}

bool SkinnedDialog::GetEditText(std::string_view name, std::string& text) const
{
    for (const auto& edit : editFields_) {
        if (edit->Name() == name) {
            text = edit->EditText();
            return true;
        }
    }
    return false;
}

void SkinnedDialog::SetStaticText(std::string_view name, std::string_view text)
{
    for (const auto& item : statics_) {
        if (item->Name() == name) {
            // The text is translated here, whereas SetEditText puts its text in as given.
            item->SetStaticText(platform::Translate(text));
            return;
        }
    }
}

int SkinnedDialog::CheckedButtonId() const
{
    // State 1 means checked; push buttons carry -1 and are passed over.
    for (const auto& button : buttons_) {
        if (button->State() == 1)
            return button->Id();
    }
    return static_cast<int>(buttons_.size());
}

bool SkinnedDialog::SetButtonState(int id, int state)
{
    for (const auto& button : buttons_) {
        if (button->Id() == id) {
            button->SetState(state);
            return true;
        }
    }
    return false;
}

ImageButton* SkinnedDialog::FindButton(std::string_view name, int id) const
{
    for (const auto& button : buttons_) {
        // Either match is enough and list order decides: an earlier button with the id wins over a
        // later one with the name.
        if (button->PictureName() == name || button->Id() == id)
            return button.get();
    }
    return nullptr;
}

std::optional<ScrollerEntryInfo> SkinnedDialog::ScrollerEntry(int index) const
{
    // A negative index must be caught before the cast to size_t, which would turn it into a huge
    // number.
    if (index < 0 || index >= static_cast<int>(scrollers_.size()))
        return std::nullopt;
    const Scroller& scroller = *scrollers_[static_cast<std::size_t>(index)];
    auto [first, rest] = scroller.EntryParts(scroller.Position());
    return ScrollerEntryInfo{scroller.Position(), std::move(first), std::move(rest)};
}

std::string SkinnedDialog::ScrollerValueName(int index) const
{
    char suffix[32];
    // The longest suffix is 9 characters of text, 11 for an int with its sign and the terminator,
    // 21 in all, so 32 is enough.
    std::snprintf(suffix, sizeof suffix, "\\scroller%i", index);
    return scriptName_ + suffix;
}

void SkinnedDialog::LoadScrollerPositions()
{
    if (scrollers_.empty())
        return;
    platform::RegistryKey key;
    key.OpenUserKey(ProgramKeyPath);
    // Positions belong to a scroller's place in the list, so reordering the scroller blocks in a
    // script hands each the position stored for another.
    for (std::size_t i = 0; i < scrollers_.size(); ++i)
        scrollers_[i]->SetPosition(key.ReadNumber(ScrollerValueName(static_cast<int>(i)), 0));
}

void SkinnedDialog::SaveScrollerPositions()
{
    if (scrollers_.empty())
        return;
    platform::RegistryKey key;
    key.OpenUserKey(ProgramKeyPath);
    for (std::size_t i = 0; i < scrollers_.size(); ++i)
        key.WriteNumber(ScrollerValueName(static_cast<int>(i)), scrollers_[i]->Position());
}

bool SkinnedDialog::OnCommand(int commandId, int code, platform::Window* from)
{
    // Cancel (Escape comes here through the dialog manager).
    if (commandId == platform::CommandCancel && code == platform::notify::Clicked) {
        if (!OnCancelHook())
            FinishDialog(platform::CommandCancel);
        return true;
    }
    // Anything but a control's click: the framework's handling.
    if (commandId < FirstControlId || commandId > LastControlId ||
        code != platform::notify::Clicked) {
        return Dialog::OnCommand(commandId, code, from);
    }
    // A control's click. The button that sent it, else the first of its id.
    ImageButton* button = nullptr;
    for (const auto& b : buttons_) {
        if (b.get() == from) {
            button = b.get();
            break;
        }
    }
    if (button == nullptr)
        button = FindButton({}, commandId);
    // A copy, because the hook may destroy the button while its name is still needed below.
    const std::string name = button != nullptr ? button->PictureName() : std::string();
    // The hook may also close the dialog. The handle is kept in a local so that the check after
    // the hook can be made without touching a member.
    const platform::WindowHandle self = Handle();
    if (OnButtonHook(name, commandId))
        return true;
    // The hook may have laid the dialog out again: look the button up anew.
    if (platform::Window::FromHandle(self) != this)
        return true;
    button = nullptr;
    for (const auto& b : buttons_) {
        // The sender may be gone by now, so from is only compared here, never followed. If a new
        // layout has replaced it, nothing matches and the click ends there.
        if (b.get() == from || (from == nullptr && b->Id() == commandId)) {
            button = b.get();
            break;
        }
    }
    if (button == nullptr)
        return true;
    // State -1 marks a push button. Its picture name is searched for "OK", then "CANCEL", anywhere
    // in it. Failing both, the first scroller whose Step accepts the id takes the click; if none
    // does, the id itself, such as 2005, becomes the dialog's result.
    if (button->State() == -1) {
        if (name.find("OK") != std::string::npos) {
            FinishDialog(platform::CommandOk);
        } else if (name.find("CANCEL") != std::string::npos) {
            FinishDialog(platform::CommandCancel);
        } else {
            for (const auto& scroller : scrollers_) {
                if (scroller->Step(commandId))
                    return true;
            }
            FinishDialog(commandId);
        }
        return true;
    }
    // A check box or radio button toggles; checking or unchecking any radio button
    // unchecks every other radio button of the dialog.
    button->SetState(1 - button->State());
    for (const auto& other : buttons_) {
        if (other.get() != button && other->IsRadio())
            other->SetState(0);
    }
    return true;
}

bool SkinnedDialog::OnEraseBackground(platform::Surface& surface)
{
    face_.DrawWhole(surface, platform::RasterOp::Copy);
    return true;
}

void SkinnedDialog::OnPaint(platform::Surface&, const Rect&)
{
    // The face is all there is to the dialog itself; the list boxes draw over it.
    for (const auto& list : listBoxes_)
        list->Invalidate(false);
}

void SkinnedDialog::OnKeyDown(platform::Key key, std::uint32_t modifiers)
{
    // An Escape that reaches the window itself (the dialog manager did not take it).
    if (key == platform::Key::Escape)
        FinishDialog(0);
    Dialog::OnKeyDown(key, modifiers);
}

void SkinnedDialog::OnDestroy()
{
    // Saved before the base class handles the destruction. The dialog's result is not looked at,
    // so a cancelled dialog stores its positions too.
    SaveScrollerPositions();
    Dialog::OnDestroy();
}
