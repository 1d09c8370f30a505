#pragma once
// A search host for the tests: a clock that the test moves, a timer that fires when
// the clock passes a second, and a message queue of scripted actions.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/search_engine.h"
#include "engine/search_host.h"

class TestHost : public SearchHost {
public:
    TestHost() { SetSearchHost(this); }
    ~TestHost() override { SetSearchHost(nullptr); }

    std::uint32_t StartTimer(HostWindow, std::uint32_t id, HostTimerCallback callback) override
    {
        if (!timersAvailable)
            return 0;
        timers.push_back({id, callback, now});
        ++timersStarted;
        return id;
    }
    void StopTimer(HostWindow, std::uint32_t id) override
    {
        ++timersKilled;
        std::erase_if(timers, [id](const Timer& t) { return t.id == id; });
    }

    // Every pump advances the clock by secondsPerPump (whole seconds are counted
    // in thousandths) and fires the timers for each second passed; then the next
    // scripted action, if any, runs as the dispatched message.
    PumpResult PumpOneMessage() override
    {
        ++pumps;
        millis += millisPerPump;
        while (millis >= 1000) {
            millis -= 1000;
            ++now;
            std::vector<Timer> due = timers;
            for (const Timer& t : due)
                t.callback(t.id);
        }
        if (actions.empty())
            return PumpResult::Idle;
        std::function<PumpResult()> action = actions.front();
        actions.erase(actions.begin());
        return action();
    }
    void PostCloseToMainWindow() override { ++closesPosted; }
    void ShowWarning(HostWindow, const char* text, const char* caption) override
    {
        warnings.push_back(text);
        warningCaption = caption;
    }
    std::int64_t Now() override { return now; }

    struct Timer {
        std::uint32_t id;
        HostTimerCallback callback;
        std::int64_t started;
    };

    std::int64_t now = 1000000;
    int millis = 0;
    int millisPerPump = 0;
    bool timersAvailable = true;
    std::vector<Timer> timers;
    int timersStarted = 0;
    int timersKilled = 0;
    int pumps = 0;
    int closesPosted = 0;
    std::vector<std::function<PumpResult()>> actions;
    std::vector<std::string> warnings;
    std::string warningCaption;
};
