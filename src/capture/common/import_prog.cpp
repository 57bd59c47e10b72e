#include "capture/common/import_prog.h"

#include <cmath>
#include <memory>
#include <optional>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/geometry.h"
#include "app/waits.h"
#include "db/recstore.h"
#include "mainwin/form1.h"
#include "platform/ui/loop.h"
#include "platform/vb/format.h"
#include "platform/web/web_browser.h"

namespace capture {

ui::FormRef<frmImportProgForm> frmImportProg;

namespace {
constexpr std::int32_t kWindowColour = ui::RGB(217, 232, 244);
}

frmImportProgForm::frmImportProgForm()
    : ui::Form("frmImportProg"),
      Picture1(this, "Picture1"),
      Label1(this, "Label1"),
      txtImage(this, "txtImage"),
      lblAnalyzing(this, "lblAnalyzing"),
      Label2(this, "Label2"),
      lblFilesSaved(this, "lblFilesSaved"),
      cmdSkipPage(this, "cmdSkipPage"),
      cmdCancelImport(this, "cmdCancelImport") {
    Caption("       eNotra Import Progress");
    BorderStyle(ui::vbFixedToolWindow);
    ControlBox(false);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUpPosition(3);
    BackColor(kWindowColour);
    Move(0, 0, 4230, 2400);

    Picture1.Move(240, 120, 3735, 375);
    Picture1.BackColor(ui::RGB(255, 255, 255));
    Label1.Move(120, 600, 3975, 735);
    Label1.BorderStyle(0);
    Label1.MultiLine(true);
    Label1.BackColor(kWindowColour);
    txtImage.Move(120, 1320, 3975, 435);
    txtImage.BorderStyle(0);
    txtImage.MultiLine(true);
    txtImage.BackColor(kWindowColour);
    lblAnalyzing.Move(120, 1800, 1665, 255);
    lblAnalyzing.BackStyle(0);
    lblAnalyzing.ForeColor(ui::RGB(0, 0, 128));
    Label2.Move(120, 2070, 915, 255);
    Label2.BackStyle(0);
    Label2.Caption("Files saved :");
    Label2.ForeColor(ui::RGB(64, 64, 64));
    lblFilesSaved.Move(1035, 2070, 495, 255);
    lblFilesSaved.BackStyle(0);
    lblFilesSaved.ForeColor(ui::RGB(0, 0, 255));
    cmdSkipPage.Caption("&Skip this link");
    cmdSkipPage.Move(2040, 2000, 1095, 280);
    cmdSkipPage.Visible(false);
    cmdCancelImport.Caption("&Cancel");
    cmdCancelImport.Move(3360, 2000, 735, 280);

    cmdCancelImport.Click = [this] { cmdCancelImport_Click(); };
    cmdSkipPage.Click = [this] { cmdSkipPage_Click(); };
    cmdCancelImport.MouseMove = [this](int, int, float, float) {
        cmdCancelImport.ToolTipText("Click this to stop the import");
    };
    cmdSkipPage.MouseMove = [this](int, int, float, float) {
        cmdSkipPage.ToolTipText("Click this if a page fails to finish loading");
    };
}

namespace {
int gShowings = 0;
}  // namespace

int ProgressShowings() { return gShowings; }

void frmImportProgForm::Form_Load() {
    ++gShowings;
    mbDone = false;
    try {
        RestoreFormGeometry(*this);
    } catch (...) {
        app::PassOver();
    }
}

void frmImportProgForm::Form_Unload(int&) {
    try {
        SaveFormGeometry(*this);
    } catch (...) {
        app::PassOver();
    }
}

void PaintProgBar(ui::PictureBox& box, double percent) {
    auto step = [](auto&& f) {
        try {
            f();
        } catch (...) {
            app::PassOver();
        }
    };
    step([&] {
        if (!box.AutoRedraw()) box.AutoRedraw(true);
    });
    step([&] { box.Cls(); });
    step([&] { box.ScaleWidth(100); });
    step([&] { box.DrawMode(10); });  // not-xor pen: the covered figure shows inverted
    std::string text;
    step([&] { text = vb::Format(vb::Variant(percent), "###") + "%"; });
    step([&] {
        box.CurrentX(50 - box.TextWidth(text) / 2);
        box.CurrentY((box.ScaleHeight() - box.TextHeight(text)) / 2);
        box.Print(text);
    });
    step([&] { box.Line(0, 0, static_cast<float>(percent), box.ScaleHeight(), box.ForeColor(), "BF"); });
    step([&] { box.Refresh(); });
}

void frmImportProgForm::CustProgBar(double percent) { PaintProgBar(Picture1, percent); }

void frmImportProgForm::cmdCancelImport_Click() {
    if (mbDone) return;
    int line = 1;
    auto step = [&](int l, auto&& f) {
        line = l;
        try {
            f();
        } catch (const vb::Error& e) {
            LogErr("cmdCancelImport", e.Number(), e.Description(), line, "");
        } catch (...) {
            app::PassOver();
        }
    };
    step(1, [&] { Visible(false); });
    int answer = app::vbCancel;
    step(2, [&] {
        answer = app::Box("Do you want to delete the record you just added ?\r\rIf you answer \"No\",  eNotra will "
                          "try to salvage what  \rhas already been saved.  ",
                          app::vbYesNoCancel + app::vbQuestion, "                   Cancel Import Request ");
    });
    if (answer == app::vbYes) {
        StopImportLettingItsRecordGo();
    } else if (answer == app::vbNo) {
        gbCancelImport = true;
        gbSalvageImport = true;
    } else {
        step(5, [&] { Visible(true); });
    }
}

void StopImportLettingItsRecordGo() {
    // The capture stops at its next check; its command then removes the
    // record it made together with that record's folder, and only those.
    // Nothing is removed here while the capture may still be writing.
    try {
        if (records::ChildWindow a = records::Children().ActiveChild ? records::Children().ActiveChild()
                                                                     : records::ChildWindow{};
            a.WebBrowser1)
            a.WebBrowser1->Silent(true);
    } catch (const vb::Error& e) {
        LogErr("cmdCancelImport", e.Number(), e.Description(), 3, "");
    }
    gbCancelImport = true;
    gbSalvageImport = false;
    gsLinksPageUrl.clear();
    gsLinksPageHtml.clear();
}

void frmImportProgForm::cmdSkipPage_Click() {
    if (mbDone) return;
    gbSkipLink = true;
    try {
        ui::DoEvents();
    } catch (...) {
        app::PassOver();
    }
}

namespace {
// A frame of the window's drawing, in milliseconds.
constexpr std::uint32_t kFrameMs = 15;

// A text of the window (a box's or a label's) that takes a new text at most
// once a frame: the first text of a frame shows at once, the last that came
// meanwhile when the frame is up (unless the box was given another text
// since). Headlines
// (a linked page's "Saving link n of m") take the same rule among
// themselves, and outrank the other texts: the first headline of a frame
// shows at once, the newest of those that came meanwhile ends the frame,
// and the last text after it shows a frame later.
class FramedBox {
public:
    // The box's text as the window has it, and how a new one is put there.
    using Get = std::string (*)(frmImportProgForm&);
    using Put = void (*)(frmImportProgForm&, const std::string&);
    FramedBox(Get get, Put put) : get_(get), put_(put) {}

    void Show(frmImportProgForm& f, const std::string& text, bool headline = false) {
        if (showing_ != ProgressShowings()) {
            // A new showing of the window: nothing of the last one is due.
            shown_.clear();
            Drop();
            at_ = headAt_ = 0;
            showing_ = ProgressShowings();
        }
        const std::uint32_t now = app::TickCount();
        if (get_(f) != shown_ || (headline && now - headAt_ >= kFrameMs)) {
            // The box was given another text (nothing waiting comes over
            // it), or the frame's first headline.
            Drop();
            Place(f, text, headline);
            return;
        }
        if (headline) {
            head_ = text;
            tail_.reset();
        } else {
            tail_ = text;
        }
        if (now - at_ >= kFrameMs) PutNext(f);
        if (head_ || tail_) Queue();
    }

private:
    void Drop() {
        head_.reset();
        tail_.reset();
    }
    // The headline waiting, else the last text.
    void PutNext(frmImportProgForm& f) {
        const bool headline = head_.has_value();
        std::optional<std::string>& next = headline ? head_ : tail_;
        if (!next) return;
        const std::string text = std::move(*next);
        next.reset();
        Place(f, text, headline);
    }
    void Queue() {
        if (queued_) return;
        queued_ = true;
        const std::uint32_t since = app::TickCount() - at_;
        ui::PostAfter(since < kFrameMs ? kFrameMs - since : 1, [this] {
            queued_ = false;
            frmImportProgForm* g = frmImportProg.IfLoaded();
            if (!g || showing_ != ProgressShowings()) return;
            if (get_(*g) != shown_) {
                Drop();
                return;
            }
            PutNext(*g);
            if (head_ || tail_) Queue();
        });
    }
    void Place(frmImportProgForm& f, const std::string& text, bool headline) {
        put_(f, text);
        shown_ = get_(f);
        at_ = app::TickCount();
        if (headline) headAt_ = at_;
    }

    Get get_;
    Put put_;
    std::string shown_;                       // what the box was last given here
    std::optional<std::string> head_, tail_;  // the headline and the text that came since, for the frame's end
    std::uint32_t at_ = 0, headAt_ = 0;   // when a text and a headline were last shown
    int showing_ = 0;                         // the window's showing the above belong to
    bool queued_ = false;
};

std::string TextOf(const ui::TextBox& b) { return b.Text(); }
std::string TextOf(const ui::Label& l) { return l.Caption(); }
void PutText(ui::TextBox& b, const std::string& text) { b.Text(text); }
void PutText(ui::Label& l, const std::string& text) { l.Caption(text); }

// The framed text of one of the window's boxes or labels.
template <auto control>
FramedBox Framed() {
    return FramedBox([](frmImportProgForm& f) { return TextOf(f.*control); },
                     [](frmImportProgForm& f, const std::string& text) {
                         PutText(f.*control, text);
                         (f.*control).Refresh();
                     });
}

FramedBox gResource = Framed<&frmImportProgForm::txtImage>();
FramedBox gStage = Framed<&frmImportProgForm::Label1>();
FramedBox gFilesSaved = Framed<&frmImportProgForm::lblFilesSaved>();
FramedBox gAnalyzing = Framed<&frmImportProgForm::lblAnalyzing>();
}  // namespace

void ShowResourceName(frmImportProgForm& f, const std::string& text) { gResource.Show(f, text); }

void ShowStage(frmImportProgForm& f, const std::string& text, bool headline) { gStage.Show(f, text, headline); }

void ShowImportProgress(const std::string& stage) {
    if (frmImportProg.IsLoaded() && frmImportProg->mbDone) frmImportProg->Unload();
    if (!frmImportProg.IsLoaded()) {
        frmImportProgForm& p = frmImportProg.Get();
        p.Show(ui::vbModeless, mainwin::Form1.IfLoaded());
        p.Label1.Text(stage);
    } else {
        ShowStage(*frmImportProg, stage);
    }
    ui::DoEvents();
}

void ShowFilesSaved(frmImportProgForm& f, std::int32_t count) { gFilesSaved.Show(f, std::to_string(count)); }

void ShowAnalyzing(frmImportProgForm& f, bool on) { gAnalyzing.Show(f, on ? "Analyzing..." : ""); }

void FlashVerdict(const std::string& word, int ms) {
    frmImportProgForm* f = frmImportProg.IfLoaded();
    if (!f) return;
    f->lblAnalyzing.Caption(word);
    f->lblAnalyzing.Refresh();
    // Cleared when its time is up, unless another verdict took its place.
    auto shown = std::make_shared<std::string>(word);
    ui::PostAfter(static_cast<std::uint32_t>(ms), [shown] {
        if (frmImportProgForm* g = frmImportProg.IfLoaded())
            if (g->lblAnalyzing.Caption() == *shown) {
                g->lblAnalyzing.Caption("");
                g->lblAnalyzing.Refresh();
            }
    });
}

}  // namespace capture
