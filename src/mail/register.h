// Printing and mail join the main window's and the child windows' commands.
#pragma once

namespace mail {

void Register();

}  // namespace mail
