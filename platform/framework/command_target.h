#pragma once

namespace platform {

// Something a command can be routed to: the active view, the document, the frame
// and the application, in that order. HandleCommand answers true when it took the
// command, which ends the route.
class CommandTarget {
public:
    virtual ~CommandTarget() = default;
    virtual bool HandleCommand(int commandId, int code);
};

inline bool CommandTarget::HandleCommand(int, int) { return false; }

}  // namespace platform
