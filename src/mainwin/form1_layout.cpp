// The main window's layout: the navigation pane against its splitter, the
// header and browser bar spread over the window's width, the splitter drag
// and the header toggle.
#include <algorithm>
#include <cmath>

#include "app/errlog.h"
#include "app/globals.h"
#include "app/sounds.h"
#include "app/waits.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "platform/ui/screen.h"
#include "platform/vb/strings.h"

namespace mainwin {

namespace {

// The narrowest window whose browser bar holds its controls side by side:
// the buttons and "Address" up to 3600 twips, an address box of 900, and
// the chain at the right (the explorer button, the status light and words,
// the drop pad, the count and the header's button, with their gaps).
constexpr double kNarrowestLaidOut = 3600 + 140 + 900 + 3765;

std::string Num(float v) { return vb::CStr(vb::Variant(static_cast<double>(v))); }

}  // namespace

void Form1Form::MDIForm_Resize() {
    int line = 0;
    auto step = [&line](int n, const std::function<void()>& f) {
        line = n;
        Guard(f, [&line](const vb::Error& e) { LogErr("Form1_Resize", e.Number(), e.Description(), line, ""); });
    };
    step(1, [this] { picSearchBar.Width(picSplitter.Left() + picSplitter.Width()); });
    step(2, [this] {
        picSplitter.Width(60);
        picSplitter.Left(picNav.Width());
    });
    if (WindowState() != ui::vbMaximized) {
        if (gfUnloading) return;
        step(3, [this] {
            Timer23.Interval(350);
            Timer23.Enabled(true);
        });
        return;
    }
    step(4, [this] { LayoutHeader(std::round(Width()), true); });
}

void Form1Form::LayoutHeader(double w, bool maximized) {
    auto F = [](double v) { return static_cast<float>(v); };
    const double fields = maximized ? 0.44125 : 0.44;
    const double keys = maximized ? 0.27167 : 0.27;
    Image1.Width(F(w));
    if (!maximized) Image1.Refresh();
    txtTitle.Width(F(w * fields));
    txtURL.Width(F(w * fields));
    txtSource.Width(F(w * fields));
    if (maximized) {
        Label4.Left(F(w * 0.52333));
        Label5.Left(F(w * 0.52333));
        Label6.Left(F(w * 0.52333));
    } else {
        Label4.Left(F(w * 0.52 + 125));
        Label5.Left(F(w * 0.52 + 200));
        Label6.Left(F(w * 0.52 + 200));
        // In a window narrower than the ratios were made for, a label ends
        // before its box instead of under it.
        for (ui::Label* label : {&Label4, &Label5, &Label6})
            label->Left(std::min(label->Left(), F(w * 0.59) - label->Width() - 30));
    }
    txtRecNum.Left(F(w * 0.59));
    if (!maximized) app::DoEventsOnce();
    txtRecNum.Width(F(w * 0.091));
    txtDate.Left(F(w * 0.59));
    txtDate.Width(F(w * 0.091));
    if (!maximized) app::DoEventsOnce();
    txtSize.Left(F(w * 0.59));
    txtSize.Width(F(w * 0.091));
    Label7.Left(F(w * 0.78));
    lstKeys.Left(F(w * 0.7));
    if (!maximized) app::DoEventsOnce();
    lstKeys.Width(F(w * keys));
    cmdAddKey.Left(F(w * 0.7));
    txtAddKey.Left(F(w * 0.74));
    txtAddKey.Width(F(w * 0.19));
    cmdDelKey.Left(lstKeys.Left() + lstKeys.Width() - cmdDelKey.Width());
    Shape3.Width(F(w - 30));
    cmdHideHeader.Left(F(w) - cmdHideHeader.Width() - 350);
    txtRecCount.Left(cmdHideHeader.Left() - txtRecCount.Width() - 100);
    lblSearchTotal.Left(cmdHideHeader.Left() - lblSearchTotal.Width() - 100);
    rtbDropPad.Left(txtRecCount.Left() - rtbDropPad.Width() - 20);
    lblImportStatus.Left(rtbDropPad.Left() - lblImportStatus.Width() - 100);
    Picture1.Left(lblImportStatus.Left() - Picture1.Width() - 50);
    cmdExplore.Left(Picture1.Left() - cmdExplore.Width() - 100);
    txtAddress.Width(cmdExplore.Left() - txtAddress.Left() - 140);
}

void Form1Form::Timer23_Timer() {
    Skip([this] {
        double w = std::round(Width());
        // Any width that still holds the browser bar's controls side by side
        // is laid out: a window of 11000 twips or less (a small screen, a
        // larger scale) kept the places of the design's wider window, and
        // the keyword list, the drop pad, Total and the address box were
        // cut off at its right edge.
        if (w >= kNarrowestLaidOut) LayoutHeader(w, false);
    });
    Timer23.Enabled(false);
}

void Form1Form::picSearchBar_Resize() {
    const float tpp = ui::Screen().TwipsPerPixelX();
    auto step = [this](const std::function<void()>& f) {
        Guard(f, [this](const vb::Error& e) {
            if (giDebug <= 1) return;
            std::string text = e.Description();
            text += kCr + std::string("picNav.Left: ") + Num(picNav.Left());
            text += kCr + std::string("TV.Left: ") + Num(TV.Left());
            text += kCr + std::string("picSplitter.Left: ") + Num(picSplitter.Left());
            text += kCr + std::string("picNav.Width: ") + Num(picNav.Width());
            text += kCr + std::string("TV.Width: ") + Num(TV.Width());
            text += kCr + std::string("picSplitter.Width: ") + Num(picSplitter.Width());
            text += kCr + std::string("picNav.Height: ") + Num(picNav.Height());
            text += kCr + std::string("TV.Height: ") + Num(TV.Height());
            app::Box(text, app::vbOKOnly | app::vbInformation, "picSearchBar_Resize");
        });
    };
    float L = 0, T = 0, W = 0, H = 0, B = 375;
    step([&] {
        L = picNav.Left();
        T = picNav.Top();
        picNav.Move(L, T, picSearchBar.ScaleWidth() - 2 * L - 4 * tpp, picSearchBar.ScaleHeight() - 2 * T);
    });
    step([&] {
        W = picNav.Width();
        H = picNav.Height();
        B = cmdAllRecs.Height();
    });
    ui::Control* views[] = {&lstAllRecs, &TreeView1, &lstSearchResults, &TV};
    step([&] {
        if (picSplitter.Left() > 45) {
            for (ui::Control* v : views) v->Move(L + 40, T + B + 140, W - 65, H - 535);
        } else {
            for (ui::Control* v : views) v->Move(picSplitter.Left() - 30, T + B + 140, W, H - 535);
        }
    });
    step([&] {
        picSplitter.Height(picSearchBar.Height());
        picSplitter.Top(T);
    });
}

void Form1Form::picSplitter_MouseDown(int, int, float X, float Y) {
    try {
        if (!Splitter) Splitter = std::make_unique<cSplitDDC>();
        Splitter->SplitterMouseDown(*this, std::lrint(X), std::lrint(Y));
    } catch (...) {
        app::PassOver();
        vb::Error e = vb::CurrentError();
        if (giDebug != 0) app::Box(e.Description(), app::vbOKOnly | app::vbInformation, "picSplitter_MouseDown");
    }
}

void Form1Form::MDIForm_MouseMove(int, int, float X, float Y) {
    auto report = [](const vb::Error& e) {
        if (giDebug > 1 && !(e.Number() == vb::err::SubscriptOutOfRange && gfStartup))
            app::Box(std::to_string(e.Number()) + ":  " + e.Description(), app::vbOKOnly | app::vbCritical,
                     "MDIForm_MouseMove");
    };
    Guard([&] {
        if (Splitter) Splitter->SplitterFormMouseMove(std::lround(X), std::lround(Y));
    }, report);
    Guard([this] {
        ui::Panel& p = StatusBar1.Panels(vb::Variant(1));
        if (ContainsText(p.Text(), "Left-Shift") || ContainsText(p.Text(), "key you just pressed")) {
            p.Text("");
            p.Picture(nullptr);
        }
    }, report);
}

void Form1Form::MDIForm_MouseUp(int, int, float X, float Y) {
    bool ended = false;
    Skip([&] { ended = Splitter && Splitter->SplitterFormMouseUp(std::lround(X), std::lround(Y)); });
    if (ended) MDIForm_Resize();
}

void Form1Form::cmdHideHeader_Click() {
    Skip([] { PlayClick(); });
    Skip([this] {
        if (HeaderShown())
            HideHeader();
        else
            ShowHeader();
    });
    Skip([this] { Picture1.SetFocus(); });
}

void Form1Form::cmdHideHeader_MouseMove(int, int, float, float) {
    Skip([this] { cmdHideHeader.ToolTipText(HeaderShown() ? "Hide InfoBox" : "Show InfoBox"); });
}

void Form1Form::Image1_MouseMove(int, int, float, float) {
    gfFocusByProgram = false;
    gbFocusReturnPending = false;
}

}  // namespace mainwin
