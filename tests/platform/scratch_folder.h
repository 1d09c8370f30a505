#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>

// A fresh folder under /tmp for one test, removed with everything in it when the
// test ends. Entering it makes it the current folder until then, as the program's
// start folder is.
class ScratchFolder {
public:
    explicit ScratchFolder(const std::string& name, bool enter = false)
    {
        std::string pattern = "/tmp/pallomar-" + name + "-XXXXXX";
        path_ = mkdtemp(pattern.data());
        if (enter) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(path_);
        }
    }
    ~ScratchFolder()
    {
        if (!previous_.empty())
            std::filesystem::current_path(previous_);
        std::filesystem::remove_all(path_);
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
    std::filesystem::path previous_;
};
