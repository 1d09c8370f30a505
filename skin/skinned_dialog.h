#pragma once
// The game's dialogs: a modal window without a frame whose look is one face picture
// and whose controls come from a layout script of the same name. Clicks become
// results by the buttons' picture names; subclasses give them meaning through three
// hooks.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/dialog.h"
#include "platform/resources/resource_module.h"
#include "skin/image_button.h"
#include "skin/picture_view.h"
#include "skin/layout_script.h"
#include "skin/relayout.h"
#include "skin/scroller.h"
#include "skin/program_key.h"
#include "skin/skin_edit.h"
#include "skin/skin_image.h"
#include "skin/skin_list_box.h"
#include "skin/skin_progress.h"
#include "skin/skin_static.h"
#include "skin/skin_text.h"


// Command ids from 2000 to 2100 are the dialogs' controls.
inline constexpr int FirstControlId = 2000;
inline constexpr int LastControlId = 2100;

struct ScrollerEntryInfo {
    int position = 0;
    std::string first;
    std::string rest;
};

class SkinnedDialog : public platform::Dialog {
public:
    // Reads the script's face line and decodes the face; shows nothing yet. A missing
    // script shows "Cant find resourse NAME,type TXT" and the dialog can never open.
    // origin is the opener's origin on the desktop (the main face's top-left corner).
    SkinnedDialog(std::string scriptName, platform::Point origin, platform::Window* parent,
        const platform::ResourceModule* module = nullptr);
    ~SkinnedDialog() override;

    // The modal run at origin + the face line's position; the result the dialog ended
    // with, or -1 at once when the script is missing.
    int DoModal();
    // Lays the open dialog out again from another script: the old controls go (a
    // button whose click asked for this, once its handler has returned), the new
    // script's are built. False, and the controls kept, when the script is missing.
    bool Relayout(std::string_view scriptName);

    bool HasTemplate() const { return faceLine_.has_value(); }
    const std::string& ScriptName() const { return scriptName_; }
    const SkinImage& Face() const { return face_; }
    platform::Point FacePosition() const;

    // The first control of that name; unknown names do nothing (GetEditText then
    // leaves text as it was and gives false).
    void SetEditText(std::string_view name, std::string_view text);
    bool GetEditText(std::string_view name, std::string& text) const;
    // Takes effect at the static's next repaint.
    void SetStaticText(std::string_view name, std::string_view text);

    // The id of the first checked button in script order; the number of buttons when
    // none is checked.
    int CheckedButtonId() const;
    bool SetButtonState(int id, int state);
    // The first button whose picture name is name or whose id is id.
    ImageButton* FindButton(std::string_view name, int id) const;
    // Scroller index's position and the two parts of its entry.
    std::optional<ScrollerEntryInfo> ScrollerEntry(int index) const;

    // Given to the statics in order when the dialog opens.
    std::vector<std::string> initialStaticTexts;

    const ControlList<ImageButton>& Buttons() const { return buttons_; }
    const ControlList<Scroller>& Scrollers() const { return scrollers_; }
    const ControlList<SkinEdit>& EditFields() const { return editFields_; }
    const ControlList<SkinText>& TextPanes() const { return textPanes_; }
    const ControlList<PictureView>& Images() const { return images_; }
    const ControlList<SkinListBox>& ListBoxes() const { return listBoxes_; }
    const ControlList<SkinStatic>& Statics() const { return statics_; }
    const ControlList<SkinProgress>& ProgressBars() const { return progressBars_; }
    // The registry value of scroller index: "SCRIPT\scrollerN".
    std::string ScrollerValueName(int index) const;

protected:
    // The three hooks. Escape or cancel: true keeps the dialog open.
    virtual bool OnCancelHook() { return false; }
    // A control's click: true when the subclass has dealt with it.
    virtual bool OnButtonHook(std::string_view pictureName, int id)
    {
        (void)pictureName;
        (void)id;
        return false;
    }
    // The rest of a view line.
    virtual void OnViewLine(std::string_view line) { (void)line; }

    bool OnDialogOpen() override;
    bool OnCommand(int commandId, int code, platform::Window* from) override;
    bool OnEraseBackground(platform::Surface& surface) override;
    void OnPaint(platform::Surface& surface, const platform::Rect& dirty) override;
    void OnKeyDown(platform::Key key, std::uint32_t modifiers) override;
    void OnDestroy() override;

    const platform::ResourceModule* Module() const { return module_; }
    platform::Window* Opener() const { return parent_; }
    platform::Point Origin() const { return origin_; }

private:
    void BuildElement(const DialogElement& element);
    void ClearControls();
    void LoadScrollerPositions();
    void SaveScrollerPositions();

    std::string scriptName_;
    platform::Point origin_;
    platform::Window* parent_ = nullptr;
    const platform::ResourceModule* module_ = nullptr;
    std::optional<FaceLine> faceLine_;
    SkinImage face_;
    ControlList<ImageButton> buttons_;
    ControlList<Scroller> scrollers_;
    ControlList<SkinText> textPanes_;
    ControlList<SkinEdit> editFields_;
    ControlList<PictureView> images_;
    ControlList<SkinListBox> listBoxes_;
    ControlList<SkinStatic> statics_;
    ControlList<SkinProgress> progressBars_;
};
