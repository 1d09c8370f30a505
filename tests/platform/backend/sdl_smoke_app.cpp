// A tiny program on the real SDL backend for the smoke test: a grey desktop-sized
// window titled "Pallomar smoke" with a blue square at (100, 100)-(200, 200). A press on the
// square paints it red and puts it on the screen, writes where the press landed (client
// coordinates, scale, desktop size) to OUT/click.txt, a screenshot to OUT/shot.png, retitles
// the window "Pallomar smoke clicked" and then writes OUT/painted. A second press ends the
// program.

#include <cstdio>
#include <fstream>
#include <string>

#include "platform/backend/desktop.h"
#include "platform/window/window.h"

using namespace platform;

namespace {

std::string outDir;

class Square : public Window {
protected:
    void OnMouseDown(MouseButton, Point p, std::uint32_t) override
    {
        if (clicked_) {
            PostQuit(0);
            return;
        }
        clicked_ = true;
        SetBackground(Rgb(255, 0, 0));
        Invalidate();
        UpdateNow();
        PresentNow();
        Rect desktop = DesktopRect();
        std::ofstream(outDir + "/click.txt") << p.x << " " << p.y << " " << DisplayScalePercent() << " "
                                             << desktop.Width() << " " << desktop.Height() << "\n";
        SaveScreenshot(outDir + "/shot.png");
        TopLevel()->SetText("Pallomar smoke clicked");
        std::ofstream(outDir + "/painted") << "painted\n";
    }

private:
    bool clicked_ = false;
};

class Desk : public Window {
protected:
    void OnTimer(std::uint32_t id) override
    {
        if (id == 1) {
            // Painted and on the screen: the test may click now.
            PresentNow();
            std::ofstream(outDir + "/ready") << "ready\n";
            StopTimer(1);
        } else {
            PostQuit(3);  // nobody clicked
        }
    }
    // Closed by the desktop (or a SIGTERM, which SDL turns into a close): the program ends
    // instead of running on without a window.
    void OnClose() override { PostQuit(4); }
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: sdl_smoke_app OUTPUT-FOLDER\n");
        return 2;
    }
    outDir = argv[1];
    if (!StartPlatform(BackendKind::Sdl))
        return 2;
    Desk desk;
    Square square;
    desk.SetBackground(Rgb(60, 60, 60));
    square.SetBackground(Rgb(0, 0, 255));
    if (!desk.Create(nullptr, DesktopRect(), style::Visible, 0, "Pallomar smoke") ||
        !square.Create(&desk, {100, 100, 200, 200}, style::Child | style::Visible))
        return 2;
    desk.StartTimer(1, 200);
    desk.StartTimer(2, 300000);  // longer than the test waits for anything
    int code = RunLoop();
    StopPlatform();
    return code;
}
