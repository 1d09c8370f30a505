/*
 * Reads a script into a list of steps and plays it from the idle handler, one step each time the
 * desktop has nothing left to do. The whole file is parsed first, so a bad line is reported at the
 * start and the steps before it still run. The handler shares ownership of the list and of the
 * position in it, which keeps both alive after RunScript returns.
 */
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "platform/backend/offscreen.h"
#include "platform/clock/clock.h"
#include "platform/gfx/image_io.h"
#include "platform/window/desktop_services.h"

namespace platform::offscreen {
namespace {

// The verb tells which of the other fields was filled.
struct ScriptStep {
    std::string verb;
    Point point;
    std::uint32_t ms = 0;
    std::string file;
};

bool ParseStep(const std::string& line, ScriptStep& step)
{
    std::istringstream words(line);
    if (!(words >> step.verb))
        return false;
    // A missing or unreadable number fails the stream, so "move 10" is no step.
    if (step.verb == "move" || step.verb == "down" || step.verb == "up")
        return static_cast<bool>(words >> step.point.x >> step.point.y);
    if (step.verb == "wait")
        return static_cast<bool>(words >> step.ms);
    if (step.verb == "screenshot")
        return static_cast<bool>(words >> step.file);
    return step.verb == "close";
}

// What the display shows when there is one, else the desktop.
bool SaveShown(const std::string& path)
{
    const Bitmap display = DisplayPicture();
    return display.IsEmpty() ? SaveScreenshot(path) : SavePng(display, path);
}

}  // namespace

bool RunScript(const std::string& path)
{
    std::ifstream in(path);
    if (!in) {
        std::fprintf(stderr, "offscreen script %s cannot be read\n", path.c_str());
        return false;
    }
    auto steps = std::make_shared<std::vector<ScriptStep>>();
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        ++number;
        if (line.find_first_not_of(" \t\r") == std::string::npos || line[0] == '#')
            continue;
        ScriptStep step;
        if (!ParseStep(line, step)) {
            std::fprintf(stderr, "offscreen script %s, line %d: \"%s\" is no step; the script "
                "ends before it\n", path.c_str(), number, line.c_str());
            break;
        }
        steps->push_back(std::move(step));
    }
    // Held by pointer because std::function may copy the handler; all copies then go on from the
    // same step.
    auto next = std::make_shared<std::size_t>(0);
    SetIdleHandler([steps, next] {
        if (*next >= steps->size())
            return false;
        // Counted on before the step runs, so an idle call made while it is handled takes the next
        // step and not this one again.
        const ScriptStep& step = (*steps)[(*next)++];
        if (step.verb == "move")
            MouseMove(step.point);
        else if (step.verb == "down")
            MouseDown(step.point);
        else if (step.verb == "up")
            MouseUp(step.point);
        else if (step.verb == "wait")
            AdvanceVirtualClock(step.ms);
        else if (step.verb == "screenshot" && !SaveShown(step.file))
            std::fprintf(stderr, "offscreen script: the screen could not be saved as %s\n",
                step.file.c_str());
        else if (step.verb == "close")
            CloseRequest();
        // A screenshot that could not be saved counts as done too, and the script goes on.
        return true;
    });
    return true;
}

}  // namespace platform::offscreen
