// gallery [--sdl] FOLDER: opens every dialog script of the program over the main face
// and its BUTTONS layout and writes one PNG a screen into FOLDER (BUTTONS.png for the
// main face alone, then NAME.png for each dialog script). It runs on the offscreen
// desktop, or with --sdl in real windows on the SDL desktop. It prints a line per
// screen with the controls the script lists and those that were built with their
// pictures, and every message the skin would have shown; it exits with 1 when any
// control or picture is missing. The template dialogs (promotion, game moves) and a
// message box follow (dialog_NUMBER.png; message_box.png offscreen only). The texts
// are in the language of the locale, as the program shows them.

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/clock/clock.h"
#include "platform/controls/dialog.h"
#include "platform/controls/message_box.h"
#include "platform/files/program_folders.h"
#include "platform/text/translation.h"
#include "platform/window/desktop_services.h"
#include "platform/resources/resource_module.h"
#include "platform/window/window.h"
#include "skin/error_report.h"
#include "skin/image_button.h"
#include "skin/layout_script.h"
#include "skin/skinned_dialog.h"

namespace {

using platform::Point;
using platform::Rect;

std::vector<std::string> messages;

void Record(std::string_view text) { messages.emplace_back(text); }

bool SameText(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::toupper(static_cast<unsigned char>(x)) ==
            std::toupper(static_cast<unsigned char>(y));
    });
}

// The main window as far as the skin draws it: the face centred on the desktop and
// the picture buttons of BUTTONS.
class MainFace : public platform::Window {
public:
    bool Build()
    {
        const std::optional<MainLayout> layout = ReadMainLayout("buttons");
        if (!layout || !face_.LoadJpegResource(layout->face))
            return false;
        const Rect desktop = platform::DesktopRect();
        corner_ =
            Point{(desktop.Width() - face_.Width()) / 2, (desktop.Height() - face_.Height()) / 2};
        if (!Create(nullptr, desktop, platform::style::Visible))
            return false;
        for (const MainElement& element : layout->elements) {
            const auto* line = std::get_if<ButtonElement>(&element);
            if (line == nullptr)
                continue;
            ++listed;
            auto button = std::make_unique<ImageButton>();
            if (button->Build(*line, this, corner_, true))
                buttons_.push_back(std::move(button));
        }
        return true;
    }
    Point Corner() const { return corner_; }
    int listed = 0;
    std::size_t Built() const { return buttons_.size(); }

protected:
    bool OnEraseBackground(platform::Surface& surface) override
    {
        surface.Fill(ClientRect(), platform::Rgb(0, 0, 0));
        face_.DrawPart(surface, Rect::FromSize(corner_, face_.GetSize()),
            Rect::FromSize(Point{}, face_.GetSize()), platform::RasterOp::Copy);
        return true;
    }

private:
    SkinImage face_;
    Point corner_;
    std::vector<std::unique_ptr<ImageButton>> buttons_;
};

// What a script lists against what the dialog holds, with pictures.
struct Census {
    int listed = 0;
    int built = 0;
};

Census Count(const SkinnedDialog& dialog, const std::vector<DialogElement>& elements)
{
    Census c;
    for (const DialogElement& e : elements) {
        if (std::holds_alternative<ViewElement>(e))
            continue;
        ++c.listed;
        if (const auto* block = std::get_if<ScrollerElement>(&e))
            c.listed += static_cast<int>(block->buttons.size() + block->images.size());
    }
    // Buttons exist only with both pictures; images, list boxes and progress bars
    // are made without theirs, so those count only with a picture.
    c.built += static_cast<int>(dialog.Buttons().size() + dialog.EditFields().size() +
        dialog.Statics().size() + dialog.TextPanes().size() + dialog.Scrollers().size());
    for (const auto& image : dialog.Images())
        c.built += image->Image().IsEmpty() ? 0 : 1;
    for (const auto& list : dialog.ListBoxes())
        c.built += list->Exists() ? 1 : 0;
    for (const auto& bar : dialog.ProgressBars())
        c.built += bar->ClientRect().Width() > 0 ? 1 : 0;
    for (const auto& scroller : dialog.Scrollers()) {
        for (const auto& image : scroller->Images())
            c.built += image->Image().IsEmpty() ? 0 : 1;
    }
    return c;
}

// A dialog that takes its own picture: a timer on it saves the screenshot once the
// dialog is drawn and on the screen, counts its controls and ends it. The window
// system paints everything that waits before it gives out a timer, so at the first
// tick the dialog and its controls are drawn.
class GalleryDialog : public SkinnedDialog {
public:
    GalleryDialog(const std::string& name, MainFace& main, std::filesystem::path shot)
        : SkinnedDialog(name, main.Corner(), &main)
        , shot_(std::move(shot))
    {
    }
    Census census;

protected:
    bool OnDialogOpen() override
    {
        const bool focusFirst = SkinnedDialog::OnDialogOpen();
        if (!StartTimer(ShotTimerId, ShotDelayMs,
                [this](platform::Window&, std::uint32_t) { TakePicture(); }))
            FinishDialog(0);
        return focusFirst;
    }

private:
    static constexpr std::uint32_t ShotTimerId = 7001;
    static constexpr std::uint32_t ShotDelayMs = 50;

    void TakePicture()
    {
        StopTimer(ShotTimerId);
        platform::PresentNow();
        platform::SaveScreenshot(shot_.string());
        census = Count(*this, *ReadDialogElements(ScriptName()));
        FinishDialog(1);
    }

    std::filesystem::path shot_;
};

// A dialog of a template resource that takes its own picture, as GalleryDialog does.
class TemplateDialog : public platform::Dialog {
public:
    explicit TemplateDialog(std::filesystem::path shot)
        : shot_(std::move(shot))
    {
    }

protected:
    bool OnDialogOpen() override
    {
        if (!StartTimer(7002, 50, [this](platform::Window&, std::uint32_t) {
                StopTimer(7002);
                platform::PresentNow();
                platform::SaveScreenshot(shot_.string());
                FinishDialog(1);
            }))
            FinishDialog(0);
        return true;
    }

private:
    std::filesystem::path shot_;
};

}  // namespace

int main(int argc, char** argv)
{
    const bool sdl = argc == 3 && std::string_view(argv[1]) == "--sdl";
    if (argc != 2 && !sdl) {
        std::fprintf(stderr, "usage: gallery [--sdl] FOLDER\n");
        return 2;
    }
    const std::filesystem::path folder = argv[argc - 1];
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    SetSkinErrorReporter(&Record);
    const platform::FolderEnvironment environment = platform::FolderEnvironment::Current();
    platform::UseLanguage(platform::PlayerLanguage(platform::LocaleVariables::Current()),
        platform::LocaleFolders(environment));
    if (!platform::StartPlatform(
            sdl ? platform::BackendKind::Sdl : platform::BackendKind::Offscreen))
        return 2;
    // Offscreen the dialogs' timers come due at once; on SDL they take real time.
    if (!sdl)
        platform::UseVirtualClock();

    bool complete = true;
    MainFace main;
    if (!main.Build()) {
        std::printf("BUTTONS: the main face cannot be built\n");
        return 1;
    }
    platform::ProcessPending();
    platform::PresentNow();
    platform::SaveScreenshot((folder / "BUTTONS.png").string());
    std::printf("BUTTONS: %d listed, %zu built\n", main.listed, main.Built());
    complete = complete && static_cast<std::size_t>(main.listed) == main.Built();

    // Every TXT resource is a dialog script but the main layout and the digit font.
    std::vector<std::string> scripts;
    for (const platform::Resource& r : platform::ResourceModule::Program().All()) {
        if (SameText(r.type, "TXT") && !SameText(r.name, "BUTTONS") && !SameText(r.name, "DIGITS"))
            scripts.emplace_back(r.name);
    }
    for (const std::string& name : scripts) {
        messages.clear();
        GalleryDialog dialog(name, main, folder / (name + ".png"));
        // The message's text, as a game event would put it.
        dialog.initialStaticTexts = {"Шах!"};
        const int result = dialog.DoModal();
        const Census& census = dialog.census;
        const bool whole = result == 1 && census.listed == census.built &&
            !dialog.Face().IsEmpty() && messages.empty();
        std::printf("%s: %d listed, %d built%s\n", name.c_str(), census.listed, census.built,
            whole ? "" : " (incomplete)");
        for (const std::string& m : messages)
            std::printf("  %s\n", m.c_str());
        complete = complete && whole;
    }
    for (int id : {124, 133}) {
        TemplateDialog dialog(folder / ("dialog_" + std::to_string(id) + ".png"));
        std::string why;
        const bool loaded = dialog.LoadTemplate(id, why);
        const bool shown = loaded && dialog.DoModal(&main) == 1;
        std::printf("dialog %d: %s\n", id, shown ? "shown" : why.c_str());
        complete = complete && shown;
    }
    if (!sdl) {
        bool taken = false;
        platform::offscreen::SetIdleHandler([&] {
            if (taken)
                return false;
            platform::PresentNow();
            platform::SaveScreenshot((folder / "message_box.png").string());
            platform::offscreen::PressKey(platform::Key::Enter);
            taken = true;
            return true;
        });
        platform::ShowMessageBox(&main,
            "Нет файла skin/skin01.dll\nИскали в: " + environment.startFolder +
                ", /usr/share/pallomar",
            "", platform::MessageBoxIcon::Information);
        platform::offscreen::SetIdleHandler(nullptr);
        std::printf("message box: %s\n", taken ? "shown" : "not shown");
        complete = complete && taken;
    }
    platform::StopPlatform();
    return complete ? 0 : 1;
}
