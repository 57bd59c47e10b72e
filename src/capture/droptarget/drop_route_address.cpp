/*
 * Handles dropped addresses. An image's address is opened in the program's own browser, from where
 * the user can drag the picture; any other address, once the user confirms it, becomes a record of
 * its page. That second route makes the record first, then loads the page in the active child,
 * waits for it and saves it. record_ holds the new record's number, and a set of flags marks the
 * capture until it is saved or given up. An error in one step does not stop the next, so later
 * steps test for what they need.
 */
#include "capture/droptarget/drop_router.h"

#include <optional>

#include "app/files.h"
#include "app/program_state.h"
#include "app/text.h"
#include "app/waits.h"
#include "capture/droptarget/cmd_common.h"
#include "capture/droptarget/cmd_save_page.h"
#include "capture/droptarget/cmd_wait.h"
#include "capture/common/cmd_state.h"
#include "capture/droptarget/drop_images.h"
#include "capture/droptarget/drop_route.h"
#include "capture/droptarget/drop_notes.h"
#include "capture/droptarget/dropped_files.h"
#include "capture/droptarget/form4.h"
#include "capture/import/import_engine.h"
#include "capture/quicksave/quick_save.h"
#include "capture/droptarget/source_app.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/capture_mark.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "platform/os/shell.h"
#include "platform/rtf/document.h"
#include "platform/ui/data_object.h"
#include "platform/ui/loop.h"
#include "platform/ui/picture.h"
#include "platform/vb/strings.h"

namespace capture {
namespace droproute {

namespace {

// Joins lines gathered at run time with a carriage return between them and none at either end: "a"
// and "b" become "a\rb".
std::string Join(const std::vector<std::string>& lines) {
    std::string text;
    for (std::size_t i = 0; i < lines.size(); ++i) text += (i ? "\r" : "") + lines[i];
    return text;
}

}  // namespace

// ---- Addresses ----

void Drop::ImageAddressRoute() {
    Do(101, [this] {
        effect_ = ui::vbDropEffectNone;
        Release();
    });
    gbSkipNextMaximize = true;
    Do(103, [] {
        const std::string& app = records::LastApp;
        std::initializer_list<std::string> rest = {"",
                                                   "eNotra will now attempt to load ",
                                                   "the  image  URL  in  the  eNotra ",
                                                   "browser, where it can then be",
                                                   "dragged  to the  internal  Drop ",
                                                   "Target  to  the  right  of  the ",
                                                   "Address Bar."};
        std::vector<std::string> lines;
        std::string title;
        if (Is(app, "Firefox") || Is(app, "Chrome")) {
            title = Is(app, "Firefox") ? "    Saving Images in Firefox" : "     Saving Images in Chrome";
            lines = {"Images can't be dragged from ",
                     Is(app, "Firefox") ? "Firefox.  Instead,  the URL of   " : "Chrome.  Instead,  the URL of   ",
                     "the image is dragged."};
        } else {
            title = "Saving Images by Drag/Drop";
            lines = {"Images can't be dragged from ", "some browsers.  Instead,  the   ", "image URL will be dragged."};
        }
        lines.insert(lines.end(), rest.begin(), rest.end());
        app::Box(Join(lines), app::vbInformation + app::vbSystemModal, title);
    });
    Do(104, [] { RaiseMainWindow(); });
    // ShowNewChild is told just the kind of window, so the address and the two flags are set
    // before it is called.
    gsTxtAddress = text_;
    gbDropImageUrl = true;
    gbImageDragPage = true;
    Do(106, [] { child::ShowNewChild("web"); });
    // The picture's page is given its second to load before the window is
    // named, and no more than it takes.
    Do(107, [] {
        WaitUntil(1000, [] {
            child::frmChildForm* a = child::ActiveChild();
            // Not being busy is not enough, because a browser that has not begun loading is not
            // busy either; it must also have an address. With no child left there is nothing to
            // wait for, and the wait ends.
            return !a || (!a->WebBrowser1.Busy() && !a->WebBrowser1.LocationURL().empty());
        });
    });
    Do(108, [] {
        if (child::frmChildForm* a = child::ActiveChild())
            a->Caption(" This image can be saved by dragging it to the Drop Target (dizevoz)");
    });
    Do(109, [] { UnloadDropTarget(); });
}

void Drop::AddressRoute() {
    // A copy, because the boxes and waits below let other events run, and the whole route should
    // go by the program the drop came from.
    const std::string app = records::LastApp;
    Do(201, [this] {
        ui::DoEvents();
        effect_ = ui::vbDropEffectNone;
        Release();
    });
    auto question = [](bool usad) {
        return app::Lines({"Did you just drag a URL to the ", "eNotra Drop Target ?", "",
                           "If you answer " + kQuote + "No," + kQuote + "  eNotra will  ", "assume you dragged an image ",
                           usad ? "that is usad as a link." : "that is used as a link."});
    };
    // No is the starting value, so if the step fails before the question is answered, the user
    // gets the advice and no record is made.
    int answer = app::vbNo;
    Do(202, [&] {
        if (Is(app, "Chrome")) {
            WaitMs(1000);
            app::Box(app::Lines({"You may have to click the ", "Drop Target to continue. "}),
                     app::vbInformation + app::vbSystemModal);
        }
        const bool usad = Is(app, "IE") || Is(app, "Firefox");
        answer = app::Box(question(usad), app::vbYesNo + app::vbQuestion + app::vbSystemModal);
    });
    if (answer != app::vbYes) {
        Do(203, [&] {
            std::string title;
            std::vector<std::string> lines;
            if (Is(app, "IE")) {
                title = " Saving Internet Explorer Images";
                lines = {"Images that are used as links cannot   ", "be dragged from Internet Explorer. ", "",
                         "To save this image: ", "    1. Right-click the image ",
                         "    2. Select " + kQuote + "Save Picture As..." + kQuote, "    3. Save the image to a location ",
                         "        where you store images ", "    4. Go to this location with ", "        Windows Explorer ",
                         "    5. Drag the image to the eNotra   ", "        Drop Target. "};
            } else if (Is(app, "Firefox")) {
                title = "    Saving Mozilla Firefox Images";
                lines = {"Images that are used as links cannot ", "be dragged from Firefox. ", "", "To save this image: ",
                         "    1. Right-click the image ", "    2. Select " + kQuote + "Save Image As..." + kQuote,
                         "    3. Save the image to the Firefox ", "        Downloads folder ",
                         "    4. Drag the image from the Firefox   ", "        Downloads window to the eNotra ",
                         "        Drop Target. "};
            } else if (Is(app, "Chrome")) {
                title = "   Saving Google Chrome Images";
                lines = {"Images that are used as links cannot  ", "be dragged from Chrome. ", "", "To save this image: ",
                         "    1. Right-click the image", "    2. Select " + kQuote + "Save image as..." + kQuote,
                         "    3. Save the image to Chrome's ", "        default location",
                         "    4. Drag the image from the lower ", "        left box in Chrome to the eNotra ",
                         "        Drop Target "};
            } else {
                title = "Saving Images by Drag and Drop";
                lines = {"Images that are used as links cannot ", "be dragged from certain browsers.", "",
                         "To save this image: ", "    1. Right-click the image",
                         "    2. Select " + kQuote + "Save image as..." + kQuote, "    3. Save the image to a location ",
                         "        where you store images ", "    4. Go to this location with ",
                         "        your file manager ", "    5. Drag the image to the eNotra ", "        Drop Target "};
            }
            app::Box(Join(lines), app::vbInformation + app::vbSystemModal, title);
        });
        return;
    }
    Do(204, [] {
        records::UnloadOtherForms();
        RaiseMainWindow();
    });
    // Run before the record is made and again after the load has begun, so both addresses stand
    // for this drop at either point. The text test comes first, and IsPdfUrl has the last word on
    // an address that merely contains ".pdf".
    auto addressState = [this] {
        gUrl = StripUrlFragment(text_);
        gUrlCheck = gUrl;
        if ((Holds(gUrl, ".pdf") || Holds(gUrl, ":pdf")) && IsPdfUrl(gUrl)) gbPdfCapture = true;
    };
    Do(205, addressState);
    // The page is loaded and saved by the program's own browser, whatever
    // browser the address came from.
    records::gfOtherBrowser = false;
    // giveUp lowers these three again, so a flag added here needs its line there too.
    // gbRecAlreadyAdded stays up through SaveWebPageWB, because the record already exists by then.
    gbBrowserCapture = true;
    gfWebImport = true;
    gbRecAlreadyAdded = true;
    // Both numbers describe the state before this drop, so they must be read before AddRec adds a
    // record and moves to it.
    Do(206, [] {
        glLastDocNum = records::GetLastDBRecord();
        glLastCurRec = vb::CLng(records::Rst()->Value("DocNum"));
    });
    Do(207, [this] {
        records::AddRec("");
        // If AddRec made nothing, this is the number of the record that was shown before, which is
        // why it is compared with glAppendedDocNum below.
        record_ = vb::CLng(records::Rst()->Value("DocNum"));
    });
    // Half made until the page is in it: a kill while the page still loads
    // leaves it for the next start to remove, as one during the import.
    // The drop ends with nothing saved; a Cancel during the load is done
    // with too.
    auto giveUp = [this] {
        // Used by both early ends: the record refused by the database, and the load cancelled by
        // the user.
        gbBrowserCapture = false;
        gfWebImport = false;
        gbRecAlreadyAdded = false;
        gfDropPadDrop = false;
        gbCancelImport = false;
        gbSalvageImport = false;
        gUrlCheck.clear();
        gUrl.clear();
        Do(214, [] { child::FinalIconCheck(); });
    };
    // Both numbers must name the same new record. With 42 in each the route goes on; with record
    // 41 still shown and glAppendedDocNum at 0 it gives up.
    if (records::glAppendedDocNum <= 1 || record_ != records::glAppendedDocNum) {
        // The database refused the record (the box said why): the page is
        // not loaded for nothing, and the record shown is no drop's.
        record_ = 0;
        giveUp();
        return;
    }
    // Held in an optional so the mark can be taken off as soon as the page is saved. On an early
    // return it goes when the function ends, after the clean-up.
    std::optional<records::CaptureMarkScope> marked(std::in_place, record_, text_);
    // Kept for both the load and the wait, so that they concern the same browser even if another
    // window becomes active meanwhile.
    child::frmChildForm* live = child::ActiveChild();
    Do(208, [&] {
        if (live) live->WebBrowser1.Navigate(text_);
    });
    Do(209, addressState);
    Do(210, [this] {
        mainwin::Form1Form* f = Main();
        if (!f) return;
        f->txtURL.Text(text_);
        auto& rs = records::Rst();
        rs->Edit();
        // The column gets at most 255 characters: an address of 300 is cut there, while the
        // address box keeps it whole.
        rs->Fields("SectionName") = vb::Variant(vb::Left(f->txtURL.Text(), 255));
        rs->Update();
    });
    // Until the page has loaded.
    bool abandoned = false;
    // True just when the user chose to stop. An error in the wait leaves it false, and the route
    // goes on to save the page.
    Do(212, [&] {
        if (live)
            abandoned = !WaitForPageLoad(
                live->WebBrowser1, app::Lines({"This page is taking a long", "time to load.  Do you want ", "to continue? "}),
                LoadShown::ProgressStays);
    });
    if (abandoned) {
        // The record made for the page above holds nothing yet: it goes,
        // with any folder begun for it, so no empty record is left behind.
        Do(213, [this] {
            const std::int32_t doc = records::glAppendedDocNum;
            // Deletes only while the record added last is still this drop's own. If another was
            // added during the wait, the numbers differ and nothing is removed.
            if (doc > 1 && doc == record_) {
                // The folder is named after the record, so for record 42 it is Web/42 under the
                // data path.
                RmTree(gsDataPath + "/Web/" + std::to_string(doc));
                records::DelRec(true);
                record_ = 0;
            }
        });
        giveUp();
        return;
    }
    Do(215, [] { SaveWebPageWB(); });
    gbRecAlreadyAdded = false;
    // The mark comes off after the save and not before, so a program stopped during the save still
    // leaves the record marked as half made.
    marked.reset();
    Do(217, [] {
        mainwin::Form1Form* f = Main();
        // Looked up again, as the active child may have changed during the load and the save.
        child::frmChildForm* a = child::ActiveChild();
        if (!f || !a) return;
        a->Caption(f->txtTitle.Text());
        const int slot = child::giMDI;
        // The slot is tested before it is used as an index. The caption is written to the window
        // and to its stored state, so that the two agree.
        if (slot > 0 && slot <= child::UBoundMDI()) {
            child::fState(slot).Caption = f->txtTitle.Text();
            child::fState(slot).Icon = "web";
        }
        // The document is tagged with the number of the current record, which ties the window to
        // it.
        a->Text1.Tag(vb::CStr(records::Rst()->Value("DocNum")));
        f->rtbDropPad.Visible(false);
    });
    gfDropPadDrop = false;
    Do(218, [] { child::FinalIconCheck(); });
}

}  // namespace droproute
}  // namespace capture
