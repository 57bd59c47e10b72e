#include "mainwin/register.h"

#include "app/startup.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"

namespace mainwin {

namespace {

// Which settings row holds a column: the second table when it has it.
bool InSecond(const std::string& column) {
    try {
        Prefs2().Fields(column);
        return true;
    } catch (...) {
        app::PassOver();
        return false;
    }
}

}  // namespace

void Register() {
    app::StartupRoutines& s = app::Startup();
    s.LoadMainWindow = [] { Form1.Get(); };
    s.LoadTimerForm = [] {
        Form1aForm& a = Form1a.Get();
        a.txtHtml.Enabled(true);
        a.txtPlain.Enabled(true);
        a.txtTmp.Enabled(true);
    };
    s.HideHeader = [] { Form1->HideHeader(); };
    // The settings rows, while the database's own entries are not there.
    if (!s.Pref)
        s.Pref = [](const std::string& column) -> vb::Variant {
            try {
                return PrefValue(column, InSecond(column));
            } catch (...) {
                app::PassOver();
                return vb::Variant();
            }
        };
    if (!s.SetPref)
        s.SetPref = [](const std::string& column, const vb::Variant& value) { StorePref(column, value, InSecond(column)); };
    if (!s.CurrentWebRoot)
        s.CurrentWebRoot = []() -> vb::Variant {
            try {
                return Rst().Fields("WebRoot").Value();
            } catch (...) {
                app::PassOver();
                return vb::Variant::Null();
            }
        };
}

}  // namespace mainwin
