// The game document as the engine's host on the window layer: the search's timers
// on the document's windows, the one-message pump a running search calls between
// nodes, the main window's close that ends it, and the engine's warnings.

#include "engine/search_host.h"
#include "game/game_document.h"
#include "platform/clock/clock.h"
#include "platform/controls/message_box.h"
#include "platform/framework/application.h"

namespace {

// The search timers' callbacks by id; the window layer's timer procedure carries
// no callback of its own.
constexpr std::uint32_t HostTimerSlots = 16;
HostTimerCallback hostTimerCallbacks[HostTimerSlots] = {};

void HostTimerTrampoline(platform::Window&, std::uint32_t timerId)
{
    if (timerId < HostTimerSlots && hostTimerCallbacks[timerId] != nullptr)
        hostTimerCallbacks[timerId](timerId);
}

platform::Window* MainWindow()
{
    platform::Application* app = platform::Application::Current();
    return app != nullptr ? app->MainWindow() : nullptr;
}

}  // namespace

std::uint32_t GameDocument::StartTimer(
    HostWindow window, std::uint32_t timerId, HostTimerCallback callback)
{
    auto* target = window != nullptr ? static_cast<platform::Window*>(window) : CommandTarget();
    if (timerId >= HostTimerSlots || target == nullptr)
        return 0;
    hostTimerCallbacks[timerId] = callback;
    return target->StartTimer(timerId, 1000, HostTimerTrampoline) ? timerId : 0;
}

void GameDocument::StopTimer(HostWindow window, std::uint32_t timerId)
{
    auto* target = window != nullptr ? static_cast<platform::Window*>(window) : CommandTarget();
    if (target != nullptr)
        target->StopTimer(timerId);
    if (timerId < HostTimerSlots)
        hostTimerCallbacks[timerId] = nullptr;
}

PumpResult GameDocument::PumpOneMessage()
{
    // The move budget to the millisecond: the engine's own timer looks once a second
    // and in whole seconds, so a second's budget would last two.
    if (searchDepth > 0 && engine->timeControl.type != FixedPly && !engine->timeUp &&
        platform::TickCount64() - searchStartMs >= 1000 * std::uint64_t{engine->budgetSeconds})
        engine->timeUp = 1;
    platform::Message m;
    if (!platform::TakeMessage(m))
        return PumpResult::Idle;
    // A quit, or the main window's close or destruction, ends the search; the close
    // is posted again once it has unwound.
    platform::Window* main = MainWindow();
    bool toMain = main != nullptr && m.window == main->Handle();
    bool systemClose = m.id == platform::msg::SystemCommand &&
        m.first == static_cast<std::uint64_t>(platform::SystemCommandKind::Close);
    if (m.id == platform::msg::Quit ||
        (toMain && (m.id == platform::msg::Close || m.id == platform::msg::Destroy || systemClose)))
        return PumpResult::CloseRequest;
    if (!platform::PreTranslate(m)) {
        platform::TranslateKeys(m);
        platform::Dispatch(m);
    }
    return PumpResult::Dispatched;
}

void GameDocument::PostCloseToMainWindow()
{
    if (platform::Window* main = MainWindow())
        main->Post(platform::msg::Close);
    else
        platform::PostQuit(0);
}

void GameDocument::ShowWarning(HostWindow window, const char* text, const char* caption)
{
    platform::ShowMessageBox(
        static_cast<platform::Window*>(window), text, caption, platform::MessageBoxIcon::Warning);
}
