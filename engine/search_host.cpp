/*
 * Holds two unsynchronized global pointers, to the host and to the clock; the host pointer starts
 * at a built-in object and is never null, while the clock's may be.
 */
#include "engine/search_host.h"

#include <cstdio>
#include <ctime>

namespace {

class PlainHost final : public SearchHost {
public:
    std::uint32_t StartTimer(HostWindow, std::uint32_t timerId, HostTimerCallback) override
    {
        // Echoing a nonzero id reports success, since 0 would mean no timer.
        return timerId;
    }
    void StopTimer(HostWindow, std::uint32_t) override { }
    PumpResult PumpOneMessage() override { return PumpResult::Idle; }
    void PostCloseToMainWindow() override { }
    void ShowWarning(HostWindow, const char* text, const char*) override
    {
        std::fprintf(stderr, "%s\n", text);
    }
    std::int64_t Now() override { return static_cast<std::int64_t>(std::time(nullptr)); }
};

PlainHost plainHost;
SearchHost* currentHost = &plainHost;
SearchClock* currentClock = nullptr;

}  // namespace

SearchHost& CurrentSearchHost() { return *currentHost; }

// Only the pointer is kept, so the host must outlive its use here.
void SetSearchHost(SearchHost* host) { currentHost = host != nullptr ? host : &plainHost; }

SearchClock* CurrentSearchClock() { return currentClock; }

void SetSearchClock(SearchClock* clock) { currentClock = clock; }
