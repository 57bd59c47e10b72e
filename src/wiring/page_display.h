// The display test of a saved page in the current child window.
#pragma once

namespace wiring {

// True when the page of the current child may count as displayed: always
// while the program closes, for a hidden browser and for a child that shows
// no saved web page; a saved page counts when it is a small page of at most
// one picture, or reaches 526 pixels in height. False when it cannot be read.
bool IsFullPage();
// IsFullPage and a browser that is not blank.
bool PageDisplays();

}  // namespace wiring
