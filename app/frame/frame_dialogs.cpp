/*
 * Wraps each dialog in one call that keeps its objects on the stack until the dialog call returns.
 * The search-limit dialogs report through an interface, so a small adapter passes their pair on to
 * the caller's function.
 */
#include "app/frame/frame_dialogs.h"

#include <string>

#include "skin/fading_message.h"
#include "skin/skinned_dialog.h"
#include "ui/search_limits_dialog.h"

namespace {

class AppliedLimits : public SearchLimitsTarget {
public:
    explicit AppliedLimits(LimitsApplier apply)
        : apply_(std::move(apply))
    {
    }
    void ApplySearchLimits(const TimeControl& primary, const TimeControl& secondary) override
    {
        // Calling an empty std::function throws, so without an applier the pair is dropped.
        if (apply_)
            apply_(primary, secondary);
    }

private:
    LimitsApplier apply_;
};

}  // namespace

int RunFrameDialog(std::string_view script, platform::Window* owner, platform::Point corner)
{
    SkinnedDialog dialog(std::string(script), corner, owner);
    return dialog.DoModal();
}

void RunFadingMessage(std::string_view text, platform::Window* owner, platform::Point corner)
{
    FadingMessage message(std::string(text), corner, owner);
    message.DoModal();
}

void RunSearchLimitsDialog(platform::Window* owner, platform::Point corner,
    const TimeControl& primary, const TimeControl& secondary, LimitsApplier apply)
{
    // Passed by reference below, so it has to live until RunSearchLimits returns.
    AppliedLimits target(std::move(apply));
    RunSearchLimits(owner, corner, primary, secondary, target);
}
