#pragma once

#include <cstdint>

namespace platform {

// Waits that hold the desktop thread without handling any message: the window does
// not repaint or answer meanwhile, and timers that fall due tick once the loop runs
// again. What has been drawn so far is put on the screen first, so a picture shown
// just before the wait is seen during it (on the desktop thread; any other thread
// may wait too, it only waits). On the virtual clock the wait moves the
// clock on instead of sleeping, so tests do not wait and never hang.

// Blocks for ms milliseconds.
void BlockFor(std::uint32_t ms);

// Blocks until the wall-clock seconds counter has moved on by seconds from its value
// at the call: with 2, between one and two seconds, as a wait on whole seconds gives.
// The thread sleeps in short steps rather than spinning.
void BlockForWallSeconds(int seconds);

}  // namespace platform
