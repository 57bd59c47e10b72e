// What the child factory shares with the refresh of the active child and
// the workspace browser's navigation.
#pragma once

#include <string>

namespace child::detail {

// The icon number of a child's kind word ("web", "rtb", "online", "pdf").
int IconOfKind(const std::string& kind);
// A web address as the browser is sent it (a feed over http); anything else
// as it is.
std::string WebOrAsGiven(const std::string& address);

}  // namespace child::detail
