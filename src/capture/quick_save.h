// Quick Save: a capture's new record finished without the import wizard,
// by the choices the wizard remembered (the eWiz columns of the settings
// row): its title, size and date; then the capture state is reset.
#pragma once

#include <functional>
#include <string>

namespace capture {

void SkipWizard();

// How a capture that has made its record ends: the import wizard when it is
// asked for (Pref31) and the program has one (ImportWizard() set: it shows
// the wizard modeless, owned by the main window), else Quick Save.
void FinishCapture();
std::function<void()>& ImportWizard();

// The first line of a text that holds a visible character, trimmed.
std::string FirstTextLine(const std::string& text);

}  // namespace capture
