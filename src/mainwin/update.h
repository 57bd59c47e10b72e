// What the update page announces, read as the Help menu's check reads it.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace mainwin {

struct UpdatePage {
    int build = 0;
    std::string version;
    std::vector<std::string> items;  // the "What's New" items, in order
};

// Nothing when the page holds no "Build 1" marker.
std::optional<UpdatePage> ReadUpdatePage(const std::string& page);

}  // namespace mainwin
