#pragma once
// On an X desktop: SDL wakes a thread that waits for events by sending an event to
// the window over a second connection to the X server. The server may take that
// request after the window has been closed over the first one, and Xlib's default
// answer to the error it then reports is to end the program, a game that was
// closing normally among them. Letting that one error pass, and every other one
// on to the handler that was there before, keeps the close a normal one.

namespace platform {

// Once the video driver is up; does nothing off X or without the X library.
void PassLateWakeupsOnX11(const char* videoDriver);

}  // namespace platform
