// Small pieces the main window's capture commands share.
#pragma once

#include <functional>
#include <string>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/boxes.h"
#include "app/url_forms.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/picture.h"
#include "platform/vb/strings.h"

namespace capture::cmd {

// One statement of a command: an error is passed over and the next one runs.
inline void Step(const std::function<void()>& statement) { mainwin::Skip(statement); }

// A capture's first step stores the edits pending in the windows, as a move
// to another record does: an edit the database refused stays with its record
// unless the user lets it go when asked (No by default), and then the
// capture does not start, so nothing typed there lands in its new record.
inline bool PendingEditsStored() {
    bool stored = true;
    Step([&] { stored = records::SaveBeforeLeaving(); });
    return stored && !records::EditRefused();
}

inline bool BeginsWebAddress(const std::string& s) {
    const std::string head = vb::LCase(vb::Left(s, 4));
    return head == "http" || head == "ftp:";
}

// A slot that holds a child window.
inline bool ValidSlot(int slot) { return slot >= 1 && slot <= child::UBoundMDI() && child::MDI(slot); }
// A slot whose child the user can still see.
inline bool OpenSlot(int slot) { return ValidSlot(slot) && !child::fState(slot).Deleted; }

// Picture `index` of the main window's child icons (1 saved page, 2 word
// processor, 4 live browser); none when the list lacks it.
inline ui::PicturePtr ChildIcon(mainwin::Form1Form& f, int index) {
    try {
        return f.ChildImageList.ListImages(vb::Variant(index)).Picture;
    } catch (const vb::Error&) {
        return nullptr;
    }
}
inline void SetChildIcon(int slot, int index) {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (f && OpenSlot(slot)) Step([&] { child::MDI(slot)->Icon(ChildIcon(*f, index)); });
}

// The main window's status light: green, "  Offline  (saved)".
inline void ShowSavedStatus(mainwin::Form1Form& f) {
    Step([&] { f.Picture1.Picture(ui::LoadPicture(gsAppPath + "/greenled.gif")); });
    Step([&] { f.lblImportStatus.Caption("  Offline  (saved)"); });
}

// The page's address for the capture (gUrl, gUrlCheck, without its
// fragment): the live browser's in `slot`, else the address box's; gUrl is
// left as it was when neither is a web address.
inline void TakeLivePageAddress(mainwin::Form1Form& f, int slot) {
    Step([&] {
        std::string at;
        if (ValidSlot(slot)) at = child::MDI(slot)->WebBrowser1.LocationURL();
        if (BeginsWebAddress(at)) gUrl = at;
        else if (BeginsWebAddress(f.txtAddress.Text())) gUrl = f.txtAddress.Text();
        if (!gUrl.empty()) {
            gUrl = StripUrlFragment(gUrl);
            gUrlCheck = gUrl;
        }
    });
}

// The live page in `slot` did not load (the server answered with an error,
// or nothing answered): what the browser shows is its error page, not the
// page, so the user is told why and no record is made of it. True when the
// command ends here.
inline bool RefusePageNotLoaded(int slot) {
    if (!ValidSlot(slot)) return false;
    const web::WebBrowser& b = child::MDI(slot)->WebBrowser1;
    const web::Engine::LoadFailure& failure = b.LoadFailure();
    if (failure.status == 0) return false;
    std::string why;
    if (failure.status >= 100 && failure.status < 1000) {
        why = "The server answered " + std::to_string(failure.status);
        if (!failure.text.empty()) why += " (" + failure.text + ")";
    } else {
        why = "The server could not be reached";
        if (!failure.text.empty()) why += " (" + failure.text + ")";
    }
    app::Box(app::Lines({"This page did not load, so it was not saved:", b.LocationURL(), "", why + ".", "",
                         "Check the address or reload the page,", "then save it again."}),
             app::vbOKOnly + app::vbExclamation, "Page Not Saved");
    return true;
}

}  // namespace capture::cmd
