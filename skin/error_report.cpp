/*
 * Sends a failure text to the installed reporter function, or to a message box while none is set.
 */
#include "skin/error_report.h"

#include "platform/controls/message_box.h"

namespace {

SkinErrorReporter reporter = nullptr;

}  // namespace

void ReportSkinError(std::string_view text)
{
    if (reporter != nullptr) {
        reporter(text);
        return;
    }
    platform::ShowMessageBox(nullptr, text, "", platform::MessageBoxIcon::Information);
}

SkinErrorReporter SetSkinErrorReporter(SkinErrorReporter replacement)
{
    // Callers can pass this value back in later to undo their change.
    SkinErrorReporter before = reporter;
    reporter = replacement;
    return before;
}
