// The whole program started in an empty home, with what the preference and
// help tests do to it: open the preferences as the menu does, end the
// program and start it again, read a setting from the database file.
#pragma once

#include <functional>
#include <string>

#include "dialogs/frm_prefs.h"
#include "mainwin/form1.h"
#include "program_fixture.h"

namespace dialogstest {

class DialogsTest : public programtest::ProgramStart {
protected:
    // The first start (or a later one): the main window is up.
    void Start();
    // The user closes the main window; the program ends.
    void Exit();
    void Restart() {
        Exit();
        Start();
    }
    mainwin::Form1Form& F1() { return *mainwin::Form1.IfLoaded(); }
    // Options > Preferences; `action` is what the user does in the dialog
    // (it closes it with OK unless it says otherwise).
    void InPrefs(const std::function<void(frmPrefsForm&)>& action, bool close = true);
    // A setting as the database file holds it (the program must have ended).
    vb::Variant Stored(const std::string& table, const std::string& column);
    // The setting through the running program's settings rows.
    vb::Variant Live(const std::string& column, bool second = false);
    // Whether a box whose text or title contains `text` was shown since the
    // last ForgetBoxes.
    bool BoxShown(const std::string& text) const;
    void ForgetBoxes() { boxesSeen_ = Boxes().size(); }

private:
    bool firstStart_ = true;
    std::size_t boxesSeen_ = 0;
};

}  // namespace dialogstest
