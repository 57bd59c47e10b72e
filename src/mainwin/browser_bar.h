// The browser bar of the main window: the rules its buttons and its address
// box follow that need no window, kept apart so that they can be checked on
// their own; the handlers are members of Form1Form (browser_bar.cpp,
// address_box.cpp).
#pragma once

#include <string>

namespace mainwin {

class Form1Form;

// The Back/Forward letters of a child after a press: the opposite
// direction's letter moved to the end, exactly once ("b" -Back-> "bf").
std::string BFAfterPress(const std::string& bf, bool back);

// The address box's display rules for a text the box is about to show
// (file addresses as paths, slashes of web addresses, the letter case of
// the well-known folder names). The saved-page rule needs the record and
// is the handler's.
std::string AddressDisplayText(const std::string& text);

// The Go button's tooltip for the box text.
std::string GoToolTip(const std::string& boxText);

// How the address box opens what it holds.
enum class AddressEntry { Go, Enter, ListChoice };
struct AddressDecision {
    bool local = false;    // a local or network path, opened in the explorer
    bool found = true;     // false: "Path Not Found"
    std::string folder;    // the folder text handed to the explorer
    bool intoHistory = false;
};
// The path decision: a web address goes to the online browser; a folder
// (or, from Go and Enter, the folder part of a path) to the explorer.
// `keepFolders` is the setting that puts opened folders into the history.
AddressDecision DecideAddress(const std::string& address, AddressEntry entry, bool keepFolders);

// Hooks the browser bar's handlers to the main window's controls (called
// while the window is made).
void AttachBrowserBar(Form1Form& f);
// Fills the main window's hooks of the address history and the document
// hook.
void RegisterBrowserBar();

}  // namespace mainwin
