/*
 * Installs, at most once, an Xlib error handler that swallows one kind of error and passes others
 * on.
 */
#include "platform/backend/x11_errors.h"

#ifdef PALLOMAR_HAVE_X11
#include <X11/Xlib.h>
#include <X11/Xproto.h>

#include <mutex>
#endif

namespace platform {

#ifdef PALLOMAR_HAVE_X11
namespace {

XErrorHandler previousHandler = nullptr;

int PassLateWakeups(Display* display, XErrorEvent* error)
{
    if (error->error_code == BadWindow && error->request_code == X_SendEvent)
        return 0;
    return previousHandler != nullptr ? previousHandler(display, error) : 0;
}

}  // namespace

void PassLateWakeupsOnX11()
{
    static std::once_flag once;
    // A second installation would save PassLateWakeups as its own predecessor and recurse without
    // end; Open's retry does call this twice.
    std::call_once(once, [] { previousHandler = XSetErrorHandler(&PassLateWakeups); });
}
#else
void PassLateWakeupsOnX11() { }
#endif

}  // namespace platform
