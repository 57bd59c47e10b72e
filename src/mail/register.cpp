#include "mail/register.h"

#include "child/main_hooks.h"
#include "mail/frm_email.h"
#include "mail/print.h"
#include "mail/support.h"
#include "mainwin/links.h"

namespace mail {

void Register() {
    mainwin::Hooks& h = mainwin::Links();
    h.PrintDocument = [] { PrintDocument(); };
    h.ShowEmail = [] { ShowEmail(); };
    h.EmailSupport = [] { EmailSupport(); };
    // The child's File > Print goes where the main window's does.
    child::Main().Commands["mnuFilePrint_Click"] = [] { mnuFilePrint_Click(); };
}

}  // namespace mail
