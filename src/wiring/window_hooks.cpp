// What the navigation handlers and the record store read and do on the main
// window beyond the child-window hooks: the header's record number and
// keyword box, the browser bar's status label and drop pad, the Back and
// Forward buttons, the timers, the information window, and the saved main
// file of any record. Entries already filled by their owners are kept.
#include "wiring/wiring.h"

#include "app/startup.h"
#include "app/settings.h"
#include "child/main_hooks.h"
#include "child/nav_state.h"
#include "db/recstore.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/commands_built.h"
#include "mainwin/form1a.h"
#include "mainwin/links.h"
#include "platform/ui/form.h"

namespace wiring {

namespace {

mainwin::Form1Form* F1() { return mainwin::Form1.IfLoaded(); }

template <class Hook, class Fn>
void Fill(Hook& hook, Fn fn) {
    if (!hook) hook = fn;
}

}  // namespace

void ConnectWindowHooks() {
    nav::Hooks& n = nav::Hook();
    // Without the main window the handlers fall back on the current record
    // and on what they set themselves, as they do with an empty hook.
    Fill(n.RecNumText, [] {
        if (F1()) return F1()->txtRecNum.Text();
        child::CurrentRecord r = child::Rec();
        return r.exists ? std::to_string(r.DocNum) : std::string();
    });
    Fill(n.KeywordBoxText, [] { return F1() ? F1()->txtAddKey.Text() : std::string(); });
    Fill(n.StatusLabel, [] { return F1() ? F1()->lblImportStatus.Caption() : std::string(); });
    Fill(n.ShowStatusLabel, [](bool on) {
        if (F1()) F1()->lblImportStatus.Visible(on);
    });
    Fill(n.DropPadVisible, [] { return F1() && F1()->rtbDropPad.Visible(); });
    Fill(n.RecordWebRoot, [](std::int32_t doc) { return records::WebRootOf(doc); });
    // The image viewer closed less than three seconds ago (Form1a's Timer21
    // clears it): the filter refuses the navigation its close set off.
    Fill(n.ImageViewerClosed, [] { return gbImageViewerClosed; });
    // The update check's own page, whatever address the settings give it.
    Fill(n.UpdatePage, [] {
        const std::string address = app::UpdateCheckAddress();
        const std::string page = address.substr(address.find_last_of('/') + 1);
        return page.empty() ? std::string("update.htm") : page;
    });

    // The workspace for the browser: the header goes and the navigation
    // pane shrinks to a strip the user can drag open again.
    Fill(child::Main().HideHeader, [](bool) {
        mainwin::Form1Form* f = F1();
        if (!f) return;
        f->HideHeader();
        f->picNav.Width(420);
        f->picSplitter.Left(420);
        f->picSearchBar.Width(f->picSplitter.Left() + f->picSplitter.Width());
    });

    records::OtherHooks& o = records::Others();
    Fill(o.SetDoc, [] {
        if (child::Main().SetDoc) child::Main().SetDoc();
    });
    Fill(o.ArmTimer, [](const std::string& name, long ms) { nav::ArmTimer(name, ms); });
    // A timer is the navigation's own or the timer form's.
    Fill(o.TimerEnabled, [](const std::string& name) {
        if (nav::TimerEnabled(name)) return true;
        mainwin::Form1aForm* a = mainwin::Form1a.IfLoaded();
        auto* t = a ? dynamic_cast<ui::Timer*>(a->FindControl(name)) : nullptr;
        return t && t->Enabled();
    });
    Fill(o.EnableBack, [](bool on) {
        if (F1()) F1()->cmdBackWB.Enabled(on);
    });
    Fill(o.EnableForward, [](bool on) {
        if (F1()) F1()->cmdForwardWB.Enabled(on);
    });
    Fill(o.EnableBackForward, [](bool back, bool forward) {
        if (!F1()) return;
        F1()->cmdBackWB.Enabled(back);
        F1()->cmdForwardWB.Enabled(forward);
    });
    Fill(o.ShowMessage, [](const std::string& text, bool bold) {
        if (app::Startup().ShowMessage) app::Startup().ShowMessage(text, bold);
    });
    Fill(o.CloseMessage, [] {
        if (ui::Form* m = ui::FindForm("frmMessage")) {
            m->Hide();
            m->Unload();
        }
    });

    // The child windows' menu items that forward to a command of the main
    // window whose routine is missing show disabled, as the main window's
    // own do: every subsystem has filled its hooks by now.
    auto& commands = child::Main().Commands;
    for (auto it = commands.begin(); it != commands.end();)
        it = mainwin::IsCommand(it->first) && !mainwin::CommandBuilt(it->first) ? commands.erase(it) : std::next(it);
}

}  // namespace wiring
