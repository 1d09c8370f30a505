#pragma once

#include "platform/gfx/bitmap.h"
#include "platform/resources/resource_module.h"

namespace platform {

// A BITMAP resource (a complete .bmp file) of the module, null meaning the program.
// False, with the last error saying why, when it is missing or does not decode; out
// is then empty.
bool LoadBitmapResource(ResourceName name, Bitmap& out, const ResourceModule* module = nullptr);

}  // namespace platform
