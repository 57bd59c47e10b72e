#include "mainwin/form1a.h"

#include "app/datafolder.h"
#include "app/files.h"
#include "app/flowlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "db/dblife.h"
#include "db/shown_page_check.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/navigation.h"
#include "platform/vb/files.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "platform/web/web_browser.h"

namespace mainwin {

ui::FormRef<Form1aForm> Form1a;

void Arm(ui::Timer& timer, long ms) {
    timer.Interval(ms);
    timer.Enabled(true);
}

namespace {

web::WebBrowser* BrowserOf(ui::Form* child) {
    return child ? dynamic_cast<web::WebBrowser*>(child->FindControl("WebBrowser1")) : nullptr;
}

ui::Form* SlotWindow(int slot) {
    ChildLink& c = Children();
    return c.MDI ? c.MDI(slot) : nullptr;
}

int CurrentSlot() { return Children().giMDI ? *Children().giMDI : 0; }

ui::Form* CurrentChildWindow() { return SlotWindow(CurrentSlot()); }

ui::Form* ActiveChild() {
    ui::MDIForm* frame = ui::TheMDIForm();
    return frame ? frame->ActiveForm() : nullptr;
}

// A one-shot timer whose handler only clears its flags.
void Clears(ui::Timer& t, std::function<void()> clear) {
    t.Tick = [&t, clear = std::move(clear)] {
        Skip(clear);
        t.Enabled(false);
    };
}

// The first record's saved page has loaded and shows: the start's check
// has nothing left to wait for. A record shown without a page keeps the
// whole time, the start's grace with it.
bool FirstPageShows() {
    web::WebBrowser* wb = BrowserOf(ActiveChild());
    if (!wb || !wb->Visible()) return false;
    return !wb->Busy() && wb->ReadyState() == web::READYSTATE_COMPLETE && records::CurrentPageShows();
}

std::string SizeText(double n) { return vb::Format(vb::Variant(n), "##,###,###"); }


}  // namespace

Form1aForm::Form1aForm()
    : ui::Form("Form1a"),
      Timer5(this, "Timer5"),
      Timer6(this, "Timer6"),
      Timer7(this, "Timer7"),
      Timer8(this, "Timer8"),
      Timer9(this, "Timer9"),
      Timer10(this, "Timer10"),
      Timer11(this, "Timer11"),
      Timer14(this, "Timer14"),
      Timer15(this, "Timer15"),
      Timer17(this, "Timer17"),
      Timer18(this, "Timer18"),
      Timer19(this, "Timer19"),
      Timer20(this, "Timer20"),
      Timer21(this, "Timer21"),
      Timer28(this, "Timer28"),
      Timer30(this, "Timer30"),
      Timer31(this, "Timer31"),
      Timer32(this, "Timer32"),
      Timer33(this, "Timer33"),
      Timer34(this, "Timer34"),
      // Idle until a Ctrl key arms it: its handlers arm it only while it is
      // not enabled, so an idle one left enabled would never clear the guard.
      Timer36(this, "Timer36", 0, false),
      Timer38(this, "Timer38"),
      Timer39(this, "Timer39"),
      Timer40(this, "Timer40"),
      Timer41(this, "Timer41"),
      txtHtml(this, "txtHtml"),
      txtTmp(this, "txtTmp"),
      txtPlain(this, "txtPlain"),
      Label1(this, "Label1") {
    ShowInTaskbar(false);
    // A move that outlasts the guard's two seconds keeps it up: it is still
    // filling its window, and arms the guard again as it ends.
    Clears(Timer5, [] {
        if (!MoveRunning()) gfDBNav = false;
    });
    Timer6.Tick = [this] {
        gfWaitTimedOut = true;
        gfImportTimeout = true;
        Timer6.Enabled(false);
    };
    Timer7.Tick = [this] { Timer7_Timer(); };
    Clears(Timer8, [] {
        gbDocShift = false;
        if (Form1Form* f = Form1.IfLoaded()) f->mfShift = false;
    });
    Clears(Timer9, [] { gsLastLocation.clear(); });
    Clears(Timer10, [] { gbDocKeyBusy = false; });
    Clears(Timer11, [] { gbChildJustOpened = false; });
    Clears(Timer14, [] { gfDontRunMouseDown = false; });
    Timer15.Tick = [this] { Timer15_Timer(); };
    Clears(Timer17, [] { gbDocDblClick = false; });
    Timer18.Tick = [this] { Timer18_Timer(); };
    Clears(Timer19, [] { gbPageMenuBlocked = false; });
    Clears(Timer20, [] {
        gbAddressNav = false;
        gbAddressSetByCode = false;
    });
    Clears(Timer21, [] {
        gbImageViewerClosed = false;
        if (Children().CloseBlankChildren) Children().CloseBlankChildren();
    });
    Clears(Timer28, [] { gbDocLinkHandled = false; });
    Clears(Timer30, [] { gfDontRunActivate = false; });
    Timer31.Tick = [this] { Timer31_Timer(); };
    Timer32.Tick = [this] { Timer32_Timer(); };
    Timer33.Tick = [this] { Timer33_Timer(); };
    Timer34.Tick = [this] { Timer34_Timer(); };
    Clears(Timer36, [] { gbCtrl = false; });
    Timer38.Tick = [this] { Timer38_Timer(); };
    Timer39.Tick = [this] { Timer39_Timer(); };
    Clears(Timer40, [] { gbNavToRecordBusy = false; });
    Timer41.Tick = [this] { Timer41_Timer(); };
    for (ui::Control* c : Controls())
        if (auto* t = dynamic_cast<ui::Timer*>(c)) database::RegisterStopTimer(t);
}

Form1aForm::~Form1aForm() {
    for (ui::Control* c : Controls())
        if (auto* t = dynamic_cast<ui::Timer*>(c)) database::UnregisterStopTimer(t);
}

void Form1aForm::StopAll() {
    for (ui::Control* c : Controls())
        if (auto* t = dynamic_cast<ui::Timer*>(c)) t->Enabled(false);
}

void Form1aForm::Timer7_Timer() {
    bool stop = false;
    Skip([&] {
        if (Form1Form* f = Form1.IfLoaded(); f && f->rtbDropPad.Visible()) stop = true;
    });
    if (!stop)
        Skip([&] {
            std::string panel;
            if (Form1Form* f = Form1.IfLoaded()) panel = f->StatusBar1.Panels(vb::Variant(1)).Text();
            if (SameText(gsStatusText, "Done") || SameText(panel, "Done")) stop = true;
        });
    if (!stop && !gUrlAlt.empty()) {
        std::string url = gUrlAlt;
        Skip([&] {
            if (Children().DocComplete_Alt) Children().DocComplete_Alt(url);
        });
        gUrlAlt.clear();
    }
    Timer7.Enabled(false);
}

void Form1aForm::Timer15_Timer() {
    Skip([] {
        if (Links().EndRecordSwitch) Links().EndRecordSwitch();
    });
    Skip([] {
        Form1Form* f = Form1.IfLoaded();
        if (!f) return;
        bool on = false;
        try {
            ui::Control* c = f->ActiveControl();
            on = c && !c->SelText().empty();
        } catch (...) {
            app::PassOver();
            on = false;
        }
        f->Toolbar1.Buttons(vb::Variant(7)).Enabled(on);
        f->Toolbar1.Buttons(vb::Variant(8)).Enabled(on);
    });
    Timer15.Enabled(false);
}

void Form1aForm::Timer18_Timer() {
    if (gbDocDblClick) {
        Skip([] {
            ui::Form* child = ActiveChild();
            if (!child || !child->Caption().empty()) return;
            int slot = ActiveSlot();
            if (Children().ChildNum && Children().ChildNum(slot) == 0) child->Visible(false);
        });
        Skip([] {
            if (Children().CloseBlankChildren) Children().CloseBlankChildren();
        });
    }
    Timer18.Enabled(false);
}

void Form1aForm::Timer31_Timer() {
    gbOpeningRecChild = false;
    Skip([] {
        if (Links().EndNewRecord) Links().EndNewRecord();
    });
    if (Children().giPrevMDI) *Children().giPrevMDI = giPrevMDISaved;
    giPrevMDISaved = 0;
    Timer31.Enabled(false);
}

void Form1aForm::Timer34_Timer() {
    gbChildUnloadBusy = false;
    Skip([] {
        ChildLink& c = Children();
        if (!c.giPrevMDI || *c.giPrevMDI <= 0 || !c.Closed) return;
        if (!c.Closed(*c.giPrevMDI)) return;
        if (ui::Form* w = SlotWindow(*c.giPrevMDI)) w->Visible(false);
        *c.giPrevMDI = 0;
    });
    Timer34.Enabled(false);
}

void Form1aForm::Timer38_Timer() {
    Skip([] {
        if (web::WebBrowser* wb = BrowserOf(CurrentChildWindow())) wb->SetFocus();
    });
    gbBackForwardClick = false;
    Skip([] {
        if (Form1Form* f = Form1.IfLoaded()) f->txtAddress.SelLength(0);
    });
    Timer38.Enabled(false);
}

void Form1aForm::Timer39_Timer() {
    gbFocusReturnPending = false;
    Skip([this] {
        if (IsImportBusy()) {
            if (ui::Form* w = ui::FindForm("eWiz"); w && w->Visible()) w->SetFocus();
            return;
        }
        if (SameText(vb::Left(gsLastFocus, 8), "Picture1")) return;
        // A control the user clicked or tabbed into since the return was
        // armed keeps the focus: taking it away would send their typing to
        // the status light, where it is lost.
        if (Timer39.UserGaveFocusSinceStart()) return;
        if (Form1Form* f = Form1.IfLoaded()) f->Picture1.SetFocus();
    });
    Timer39.Enabled(false);
}

void Form1aForm::Timer41_Timer() {
    if (giDebug > 0) {
        Skip([] {
            app::PauseMs(150);
            PlaySnd(7);
            app::PauseMs(500);
            PlaySnd(5);
        });
    }
    gbTextDragging = false;
    Timer41.Enabled(false);
}

// The start-up display check, two seconds after the first child opened.
void Form1aForm::Timer32_Timer() {
    if (!DueForDisplay(Timer32, FirstPageShows)) return;
    Skip([] {
        if (giDebug > 0) {
            web::WebBrowser* wb = BrowserOf(CurrentChildWindow());
            Log(" +++++++++ Timer32", "s", std::string("WB1.busy: ") + (wb && wb->Busy() ? "True" : "False"));
        }
    });
    gfStartup = false;
    vb::Variant webRoot = vb::Variant::Null();
    Skip([&] { webRoot = Rst().Fields("WebRoot").Value(); });
    Skip([&] {
        web::WebBrowser* wb = BrowserOf(CurrentChildWindow());
        if (!wb || wb->Busy() || webRoot.IsNull()) return;
        Form1->ShowAddress(PlainPathFromLocation(wb->LocationURL()));
        wb->SetFocus();
    });
    Skip([] {
        if (ui::Form* w = CurrentChildWindow()) w->Enabled(true);
    });
    Skip([&] {
        if (!ReadsFalse(PrefValue("Pref35", true))) return;
        // The update check's window took slot 1 and the record's slot 2.
        // A check that opened no window (no update address) left the
        // record's window in slot 1, current already.
        ChildLink& c = Children();
        if (ui::Form* w = SlotWindow(2)) {
            if (c.SetClosed) c.SetClosed(2, false);
            w->Visible(true);
            if (c.giMDI) *c.giMDI = 2;
        }
        if (webRoot.IsNull()) return;
        std::string root = vb::CStr(webRoot);
        if (ContainsText(root, ".pdf")) {
            Skip([&] {
                std::string path = app::SavedPagePath(vb::CStr(Rst().Fields("DocNum").Value()), root);
                double len = static_cast<double>(vb::FileLen(path));
                Form1->txtSize.Text(SizeText(len));
            });
        } else {
            Skip([] {
                ui::Form* child = SlotWindow(ActiveSlot());
                auto* text = child ? dynamic_cast<rtf::RichTextBox*>(child->FindControl("Text1")) : nullptr;
                if (!text) return;
                std::string s = SizeText(static_cast<double>(vb::Len(text->Text())));
                Form1->txtSize.Text(s.empty() || s == "1" ? "0" : s);
            });
        }
    });
    // A page the user opened in the live browser while the start was still
    // under way ended its load by the start's rules: the main window kept
    // the saved record's look (no drop pad, "Offline (saved)") and was not
    // brought in line with the window, as the start's own steps are not.
    // With the start over it is, as after any change of window: left alone,
    // that look would stay until the live window loads another page.
    Skip([] {
        const int slot = ActiveSlot();
        ChildLink& c = Children();
        if (slot > 0 && c.Icon && SameText(c.Icon(slot), "online") && app::Startup().FinalIconCheck)
            app::Startup().FinalIconCheck(false);
    });
    bool visible = false;
    Skip([&] {
        web::WebBrowser* wb = BrowserOf(ActiveChild());
        visible = wb && wb->Visible();
    });
    if (visible) {
        if (gfUnloading) return;  // the shutdown stops every timer
        // The same repair as after Back and Forward, at once.
        Skip([] { Form1->FixDisplayProblem(0); });
    }
    Timer32.Enabled(false);
}

// Back and Forward buttons from the active child's state.
void Form1aForm::Timer33_Timer() {
    if (!ActiveChild() || ActiveSlot() <= 0) return;  // fires again in a second
    int step = 0;
    try {
        ChildLink& c = Children();
        const int slot = ActiveSlot();
        step = 2;
        std::string icon = c.Icon ? c.Icon(slot) : std::string();
        std::string bf = c.BF ? c.BF(slot) : std::string();
        if (giDebug > 0) Log("Timer33", "s", ".BF = " + bf + "  " + " .Icon: " + icon);
        step = 4;
        vb::Variant lastMsg = Rst().Fields("LastMsgNum").Value();
        double links = vb::HasValue(lastMsg) || vb::IsNumeric(lastMsg) ? vb::CDbl(lastMsg) : 0;
        bool inPage = c.InPageNav ? c.InPageNav(slot) : false;
        if (!SameText(icon, "online") && links < 1 && !inPage) {
            bf.clear();
            if (c.SetBF) c.SetBF(slot, bf);
            if (giDebug > 0) Log("Timer33", "s", "  DISABLING Back/Forward and .BF  ");
        }
        step = 6;
        if (giDebug > 0) Log("Timer33", "s", "  Assigning Back/Forward and .BF  ");
        Form1->cmdBackWB.Enabled(ContainsText(bf, "b"));
        Form1->cmdForwardWB.Enabled(ContainsText(bf, "f"));
        gbInPageNav = false;
        gbBFUpdatePending = false;
        gbAnchorNav = false;
        step = 8;
        vb::Variant root = Rst().Fields("WebRoot").Value();
        // A record without a saved page never shows its own main page.
        if (links > 0 && vb::HasValue(root)) {
            web::WebBrowser* wb = BrowserOf(ActiveChild());
            if (wb && ContainsText(wb->LocationURL(), vb::CStr(root))) {
                Form1->cmdBackWB.Enabled(false);
                bf = vb::Replace(bf, "b", "", 1, -1, vb::vbTextCompare);
                if (c.SetBF) c.SetBF(slot, bf);
            }
        }
        Timer33.Enabled(false);
    } catch (...) {
        app::PassOver();
        vb::Error e = vb::CurrentError();
        if (giDebug > 0)
            app::Box(std::to_string(e.Number()) + ":  " + e.Description() + kCr + "Line " + std::to_string(step),
                     app::vbOKOnly | app::vbCritical, "Timer33");
    }
}

}  // namespace mainwin
