/*
 * Looks up a bitmap resource by name and decodes it into the caller's bitmap, recording a readable
 * error when decoding fails.
 */
#include "platform/resources/bitmap_resource.h"

#include <string>

#include "platform/gfx/image_io.h"

namespace platform {

bool LoadBitmapResource(ResourceName name, Bitmap& out, const ResourceModule* module)
{
    out.Clear();
    const Resource* resource = FindResourceIn(module, "BITMAP", name);
    if (resource == nullptr)
        return false;  // the finder has said what is missing
    std::string why;
    if (DecodeBmp(resource->bytes, out, &why))
        return true;
    // Drops whatever the failed decode left, so false always comes with a cleared bitmap.
    out.Clear();
    // A null module is reported as the program itself.
    std::string where =
        module != nullptr ? "the library " + module->Origin() : std::string("the program");
    SetLastErrorText(
        "The bitmap " + name.Text() + " of " + where + " cannot be read: " + why + ".");
    return false;
}

}  // namespace platform
