#pragma once
// The real program on the offscreen desktop: a scratch run folder holding
// skin/skin01.dll (the current folder while the test runs), the registry in the same
// folder, the virtual clock, and the application started as pallomar starts it.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/frame/main_window.h"
#include "app/program.h"
#include "game/game_document.h"
#include "platform/backend/desktop.h"
#include "platform/backend/offscreen.h"
#include "platform/clock/clock.h"
#include "platform/shell/shell_open.h"
#include "platform/sound/audio.h"
#include "skin/board_skin.h"
#include "skin/error_report.h"
#include "tests/platform/scratch_folder.h"
#include "ui/board_view.h"

inline std::vector<std::string>& SkinMessages()
{
    static std::vector<std::string> messages;
    return messages;
}

class ProgramTest : public ::testing::Test {
protected:
    ProgramTest()
        : run_("app", true)
    {
        std::filesystem::create_directories(run_.Path() / "skin");
        std::filesystem::copy_file(std::filesystem::path(PALLOMAR_RUN_DIR) / "skin/skin01.dll",
            run_.Path() / "skin/skin01.dll");
        setenv("XDG_CONFIG_HOME", (run_.Path() / "config").c_str(), 1);
        // Each test keeps its games.pgn to itself.
        if (const char* data = std::getenv("XDG_DATA_HOME"))
            dataHome_ = data;
        setenv("XDG_DATA_HOME", (run_.Path() / "data").c_str(), 1);
        SkinMessages().clear();
        SetSkinErrorReporter([](std::string_view text) { SkinMessages().emplace_back(text); });
        SetSkinLibraryReporter(
            [](std::string_view text, std::string_view) { SkinMessages().emplace_back(text); });
    }
    ~ProgramTest() override
    {
        Stop();
        SetSkinErrorReporter(nullptr);
        SetSkinLibraryReporter(nullptr);
        unsetenv("XDG_CONFIG_HOME");
        if (dataHome_.empty())
            unsetenv("XDG_DATA_HOME");
        else
            setenv("XDG_DATA_HOME", dataHome_.c_str(), 1);
    }

    // Start-up as the program runs it, without its loop: the test drives the loop.
    bool Start()
    {
        if (!platform::StartPlatform(platform::BackendKind::Offscreen))
            return false;
        platform::UseVirtualClock();
        platform::SetAudioMode(platform::AudioMode::Recording);
        platform::ClearPlayedSounds();
        platform::RecordShellOpens(true);
        platform::ClearRecordedShellOpens();
        app_ = std::make_unique<PallomarApp>();
        started_ = app_->OnStartUp();
        platform::ProcessPending();
        return started_;
    }
    void Stop()
    {
        if (!app_)
            return;
        platform::offscreen::SetIdleHandler(nullptr);
        if (app_->Template() != nullptr)
            app_->Template()->CloseDocument();
        app_->OnExit();
        app_.reset();
        platform::StopPlatform();
    }

    MainWindow* Frame() const
    {
        return app_ ? dynamic_cast<MainWindow*>(app_->MainWindow()) : nullptr;
    }
    GameDocument& Game() const
    {
        return *dynamic_cast<GameDocument*>(app_->Template()->CurrentDocument());
    }
    platform::Point Corner() const { return Frame()->FaceCorner(); }
    // A point of the face, in desktop coordinates.
    platform::Point OnFace(int x, int y) const { return {Corner().x + x, Corner().y + y}; }
    // The middle of a face button.
    platform::Point ButtonPoint(int id) const
    {
        ImageButton* button = Frame()->FindButton(id);
        EXPECT_NE(button, nullptr) << "button " << id;
        if (button == nullptr)
            return {};
        const platform::Rect r = button->ScreenRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }
    // The centre of a board square (0 = a8, 63 = h1) on the desktop.
    platform::Point SquarePoint(int square) const
    {
        BoardView* board = Frame()->FindBoardView();
        return board->ClientToDesktop(board->ToWindow(board->SquareCentre(square)));
    }
    // A hand's drag: press, a few moves on the way, release.
    void Drag(int from, int to)
    {
        const platform::Point a = SquarePoint(from), b = SquarePoint(to);
        platform::offscreen::MouseMove(a);
        platform::offscreen::MouseDown(a);
        platform::ProcessPending();
        for (int i = 1; i <= 4; ++i) {
            platform::offscreen::MouseMove({a.x + (b.x - a.x) * i / 4, a.y + (b.y - a.y) * i / 4});
            platform::ProcessPending();
        }
        platform::offscreen::MouseUp(b);
        platform::ProcessPending();
    }
    void Touch(const std::string& file, const std::string& text = "")
    {
        std::filesystem::create_directories((run_.Path() / file).parent_path());
        std::ofstream(run_.Path() / file) << text;
    }

    // Runs the loop until done answers true, moving the virtual clock on in steps of
    // ms while nothing else waits; false when it took longer than limitMs.
    bool RunUntil(
        const std::function<bool()>& done, std::uint32_t limitMs = 120000, std::uint32_t ms = 50)
    {
        for (std::uint32_t spent = 0; spent <= limitMs; spent += ms) {
            platform::ProcessPending();
            if (done())
                return true;
            platform::offscreen::Advance(ms);
        }
        return done();
    }

    // Steps run one after another whenever a modal loop waits for input; a step that
    // answers false is tried again at the next wait.
    void WhenIdle(std::vector<std::function<bool()>> steps)
    {
        steps_ = std::move(steps);
        next_ = 0;
        platform::offscreen::SetIdleHandler([this] {
            if (next_ >= steps_.size())
                return false;
            const bool acted = steps_[next_]();
            if (acted)
                ++next_;
            return acted;
        });
    }
    bool StepsDone() const { return next_ >= steps_.size(); }

    ScratchFolder run_;
    std::string dataHome_;  // XDG_DATA_HOME as the test found it
    std::unique_ptr<PallomarApp> app_;
    bool started_ = false;
    std::vector<std::function<bool()>> steps_;
    std::size_t next_ = 0;
};
