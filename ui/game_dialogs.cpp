#include "ui/game_dialogs.h"

#include "platform/framework/application.h"
#include "platform/window/desktop_services.h"

namespace {

// The main face's size; the frame centres it on the desktop.
constexpr int MainFaceWidth = 800;
constexpr int MainFaceHeight = 600;

}  // namespace

DialogPlace MainFacePlace()
{
    DialogPlace place;
    if (platform::Application* app = platform::Application::Current())
        place.parent = app->MainWindow();
    const platform::Rect desktop = platform::DesktopRect();
    place.origin = platform::Point{desktop.left + (desktop.Width() - MainFaceWidth) / 2,
        desktop.top + (desktop.Height() - MainFaceHeight) / 2};
    return place;
}
