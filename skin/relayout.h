#pragma once
// Laying a dialog out again in place, from another script: the controls the old
// script built go, the new script's stay. A dialog keeps one list per kind of
// control (ControlKind); before it reads the script it notes how long each list is,
// and after building the new controls it destroys that many from the front of each.

#include <algorithm>
#include <array>
#include <cstddef>
#include <memory>
#include <type_traits>
#include <vector>

#include "platform/window/window.h"
#include "skin/layout_script.h"

// Controls of one kind in the order they were built.
template <class Control> using ControlList = std::vector<std::unique_ptr<Control>>;

// Destroys the first count controls of the list (all when it holds fewer). Windows
// go through the window layer's deferred delete: a button whose own click started
// the re-layout is deleted once its handler has returned.
template <class Control> void DestroyOldest(ControlList<Control>& list, std::size_t count)
{
    count = std::min(count, list.size());
    for (std::size_t i = 0; i < count; ++i) {
        if constexpr (std::is_base_of_v<platform::Window, Control>)
            platform::Window::DestroyAndDelete(std::move(list[i]));
        else
            list[i].reset();
    }
    list.erase(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(count));
}
