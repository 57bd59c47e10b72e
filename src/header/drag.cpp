#include "header/drag.h"

#include <string>

#include "app/boxes.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "child/child_globals.h"
#include "db/recstore.h"
#include "header/header_internal.h"
#include "mainwin/form1.h"
#include "mainwin/wp_commands.h"
#include "platform/ui/data_object.h"
#include "platform/ui/loop.h"
#include "platform/vb/error.h"

namespace header {

using namespace detail;

namespace {

// The drag offers the box's selected text, plain, to be copied: the box
// never loses its text to a drop elsewhere.
void OfferSelection(ui::TextBox& box, ui::DataObject& Data, int& AllowedEffects) {
    Step([&] { AllowedEffects = ui::vbDropEffectCopy; });
    Step([&] {
        Data.Clear();
        Data.SetText(box.SelText(), ui::vbCFText);
    });
}

void DebugBox(const vb::Error& e, const char* title) {
    if (giDebug > 0) app::Box(std::to_string(e.Number()) + ":  " + e.Description(), app::vbCritical, title);
}

// The end of a drag from a header box, dropped or not: a pending edit of the
// record the header shows is stored as the Source and Notes boxes hold it (an
// empty box leaves its column alone), the combined column with the notes, as
// leaving the Notes box stores them. The flags stay for the leave or the
// record switch, which store the title.
void StoreAfterDrag(const char* title) {
    mainwin::Form1Form* f = MainWindow();
    if (!f || !gfRecChanged || child::giChangedMDI == 0 || !OnShownRecord()) return;
    try {
        const std::string source = f->txtURL.Text(), notes = f->txtSource.Text();
        if (source.empty() && notes.empty()) return;
        StoreSourceAndNotes(source.empty() ? nullptr : &source, notes.empty() ? nullptr : &notes, f->txtDate.Text());
    } catch (const vb::Error& e) {
        if (title) DebugBox(e, title);
    }
}

}  // namespace

void txtTitle_OLECompleteDrag() {
    records::mfLegitChange = true;
    StoreAfterDrag("txtTitle_OleCompleteDrag");
}

void txtURL_OLECompleteDrag() { StoreAfterDrag("txtUrl_OleCompleteDrag"); }

void txtSource_OLECompleteDrag() { StoreAfterDrag(nullptr); }

void txtTitle_OLEStartDrag(ui::DataObject& Data, int& AllowedEffects) {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    ui::TextBox& box = f->txtTitle;
    auto steps = [&](auto&& run) {
        int s = 0;
        run([&] { s = box.SelStart(); });
        run([&] { AllowedEffects = ui::vbDropEffectCopy; });
        run([&] {
            if (box.SelLength() == 0) txtTitle_OLECompleteDrag();
        });
        run([&] {
            Data.Clear();
            Data.SetText(box.SelText(), ui::vbCFText);
        });
        // A selection that begins left of where the press was, by more
        // than two characters, is being made, not dragged.
        run([&] {
            if (s < mainwin::giSelStart - 2) {
                AllowedEffects = ui::vbDropEffectNone;
                Data.Clear();
            }
        });
    };
    if (giDebug > 0) {
        try {
            steps([](auto&& step) { step(); });
        } catch (const vb::Error& e) {
            DebugBox(e, "txtTitle_OLEStartDrag");
        }
    } else {
        steps([](auto&& step) { Step(step); });
    }
}

void txtURL_OLEStartDrag(ui::DataObject& Data, int& AllowedEffects) {
    if (mainwin::Form1Form* f = MainWindow()) OfferSelection(f->txtURL, Data, AllowedEffects);
}

void txtSource_OLEStartDrag(ui::DataObject& Data, int& AllowedEffects) {
    mainwin::Form1Form* f = MainWindow();
    if (!f) return;
    if (giDebug > 0) {
        ui::Sleep(150);
        PlaySnd(7);
        ui::Sleep(360);
        PlaySnd(8);
        ui::Sleep(30);
    }
    OfferSelection(f->txtSource, Data, AllowedEffects);
}

void AttachDrag(ui::Form& form) {
    auto* f = dynamic_cast<mainwin::Form1Form*>(&form);
    if (!f) return;
    for (ui::TextBox* b : {&f->txtTitle, &f->txtURL, &f->txtSource}) {
        b->OLEDragMode(ui::vbOLEDragAutomatic);
        b->OLEDropMode(ui::vbOLEDropAutomatic);
    }
    f->txtTitle.OLEStartDrag = [](ui::DataObject& d, int& e) { txtTitle_OLEStartDrag(d, e); };
    f->txtURL.OLEStartDrag = [](ui::DataObject& d, int& e) { txtURL_OLEStartDrag(d, e); };
    f->txtSource.OLEStartDrag = [](ui::DataObject& d, int& e) { txtSource_OLEStartDrag(d, e); };
    f->txtTitle.OLECompleteDrag = [](int&) { txtTitle_OLECompleteDrag(); };
    f->txtURL.OLECompleteDrag = [](int&) { txtURL_OLECompleteDrag(); };
    f->txtSource.OLECompleteDrag = [](int&) { txtSource_OLECompleteDrag(); };
}

}  // namespace header
