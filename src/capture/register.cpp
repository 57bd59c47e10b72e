#include "capture/register.h"

#include "capture/droptarget/cmd_register.h"
#include "capture/droptarget/ext_register.h"
#include "capture/import/import_engine.h"
#include "capture/parse/fetch_register.h"
#include "capture/wizard/wizard.h"

namespace capture {

// Each capture subsystem adds its hook entries here as it arrives; an entry
// left empty keeps its menu item disabled.
void Register() {
    RegisterFetching();
    RegisterImport();
    // The other programs' capture before the commands: a command shows only
    // when what it calls is there.
    RegisterExternal();
    RegisterCommands();
    RegisterWizard();
}

}  // namespace capture
