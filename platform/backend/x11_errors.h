#pragma once
// On an X desktop: SDL wakes a thread that waits for events by sending an event to
// the window over a second connection to the X server. The server may take that
// request after the window has been closed over the first one, and Xlib's default
// answer to the error it then reports is to end the program, a game that was
// closing normally among them. Letting that one error pass, and every other one
// on to the handler that was there before, keeps the close a normal one.

namespace platform {

// Before SDL's video starts: SDL's X driver keeps the handler it finds and puts it
// back as it closes its connections, when such an error is read, so ours must be
// the one it finds. Off X no Xlib connection reports to it; without the X library
// it does nothing.
void PassLateWakeupsOnX11();

}  // namespace platform
