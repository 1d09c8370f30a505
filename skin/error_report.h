#pragma once
// The skin's failure messages ("Error opening JPEG resource (%s)", a missing layout
// script) go to the user in a message box. Tests and fuzz targets put a reporter of
// their own in its place.

#include <string_view>

using SkinErrorReporter = void (*)(std::string_view text);

// Shows text in a plain information box with an OK button (or hands it to the
// reporter that took its place).
void ReportSkinError(std::string_view text);

// Replaces the reporter and gives back the one before; null restores the message box.
SkinErrorReporter SetSkinErrorReporter(SkinErrorReporter reporter);
