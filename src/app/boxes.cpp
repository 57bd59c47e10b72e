/*
 * Builds and shows the program's message boxes, and sorts exceptions for catch handlers into those
 * swallowed and those sent on.
 */
#include "app/boxes.h"

#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/fault.h"

namespace app {

int Box(const std::string& text, int buttons, const std::string& title) {
    return ui::MsgBox(text, buttons, title.empty() ? std::string(kAppTitle) : title);
}

std::string Lines(std::initializer_list<std::string> lines) { return Lines(std::vector<std::string>(lines)); }

std::string Lines(const std::vector<std::string>& lines) {
    std::string out;
    bool first = true;
    for (const auto& l : lines) {
        // The flag, not a test for empty output, keeps a leading empty line: "" and "a" give CR,
        // then "a".
        if (!first) out += '\r';
        out += l;
        first = false;
    }
    return out;
}

void TellTitleCut(int most, int dropped) {
    Box(Lines({"A title holds at most " + std::to_string(most) + " characters.  ", "",
               "The text you put in the Title box was cut:",
               "its last " + std::to_string(dropped) +
                   (dropped == 1 ? " character was left out." : " characters were left out.")}),
        vbOKOnly | vbInformation, kAppTitle);
}

void PassOver(vb::SourcePlace where) {
    try {
        // Rethrows the caller's exception so that its type can be matched below; with none being
        // handled, this ends the program.
        throw;
    } catch (const ui::Unscripted&) {
        throw;
    } catch (const ui::WouldBlock&) {
        throw;
    } catch (...) {
        vb::NoteIfFault(where);
    }
}

vb::Error Caught(vb::SourcePlace where) {
    PassOver(where);
    // The caller's catch is still active, so its exception is current again once PassOver returns.
    return vb::CurrentError();
}

}  // namespace app
