// A mouse button pressed in a child's page: what the program does with the
// click before the browser acts on it. The link under the mouse is read from
// the status bar (the browser shows its address there on the way in); a
// link of a saved copy opens the live page in the online browser child.
#include <string>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/flowlog.h"
#include "app/url_forms.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/ref_kinds.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/live_link.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "child/page_internal.h"
#include "child/showchild.h"
#include "child/steps.h"
#include "platform/inet/file_address.h"
#include "platform/ui/loop.h"
#include "platform/vb/datetime.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

namespace child {

namespace {

using nav::BeginsWeb;
using nav::Same;

std::string Panel() { return Main().StatusPanelText ? Main().StatusPanelText() : std::string(); }

std::string DecodeBlanks(std::string s) {
    s = vb::Replace(s, "%2520", " ", 1, -1, vb::vbTextCompare);
    return vb::Replace(s, "%20", " ", 1, -1, vb::vbTextCompare);
}

bool BeginsHttpOrFtp(const std::string& s) { return Begins(s, "http") || Begins(s, "ftp:"); }

bool SlotOpen(int slot) { return slot >= 1 && slot <= UBoundMDI() && MDI(slot) && !fState(slot).Deleted; }

// The record folder of the current record, where a saved copy may go in place.
std::string CurrentRecordFolder() {
    CurrentRecord r = Rec();
    return r.exists ? nav::RecordFolder(r.DocNum) : std::string();
}

// The current child shows the online browser's icon when it shows the web.
void MarkOnlineChild() {
    if (!SlotOpen(giMDI)) return;
    const std::string at = MDI(giMDI)->WebBrowser1.LocationURL();
    if (Begins(at, "http") || Begins(at, "ftp:") || Has(at, "feed:")) {
        giLastBrowser = giMDI;
        nav::SetIcon(MDI(giMDI), 4);
    }
}

void OpenLive(const std::string& address) {
    gsTxtAddress = address;
    gsTxtAddressSave = address;
    Step([] { ShowNewChild("onmousedown"); });
    gfClickChild = true;
    ArmTimer("Timer28", 4000);
    MarkOnlineChild();
}

void RunFixDisplayProblem() {
    auto it = Main().Commands.find("FixDisplayProblem");
    if (it != Main().Commands.end() && it->second) Step([&] { it->second(); });
}

}  // namespace

void frmChildForm::Doc_onmousedown() {
    if (gfRtbDropPadDrop) return;
    gfDontRunActivate = false;
    if (gfDontRunMouseDown) return;
    web::EventObject* ev = PageEvent(*this);
    // Only the left button follows links; the others are the browser's.
    if (ev && ev->button != 1 && ev->button != 0) return;
    gfDontRunMouseDown = true;
    ArmTimer("Timer14", 2000);
    const int n = SlotOf(ActiveChild());
    frmChildForm* active = n ? MDI(n) : nullptr;
    std::string sStatusText = Panel();
    try {
        if (!BeginsHttpOrFtp(sStatusText)) {
            if (::IsImageFile(sStatusText) || ::IsVideo(sStatusText) || ::IsDownloadFile(sStatusText)) return;
        } else if (::IsVideo(sStatusText)) {
            if (active) active->WebBrowser1.Navigate(sStatusText);
            return;
        }
        std::string sLink = Begins(sStatusText, "file://") ? BuildUrl(sStatusText) : sStatusText;
        if (!sLink.empty() && active) {
            const std::string kind = Lower(fState(n).Icon);
            if (kind == "web") {
                // A file saved with the page opens in place, but only from the
                // record's own folder: a saved page picks no other file of the disk.
                const std::string folder = CurrentRecordFolder();
                if (::FileExist(sLink) && !folder.empty() && inet::PathWithin(sLink, folder)) {
                    active->WebBrowser1.Navigate(sLink);
                    RunFixDisplayProblem();
                    return;
                }
                if (BeginsHttpOrFtp(sLink) && (::IsVideo(sLink) || ::IsImageFile(sLink) || ::IsDownloadFile(sLink))) {
                    active->WebBrowser1.Navigate(sLink);
                    return;
                }
            } else if (kind == "online") {
                if (BeginsHttpOrFtp(sLink)) active->WebBrowser1.Navigate(sLink);
                return;
            }
        }
        sStatusText = DecodeBlanks(sStatusText);
        ui::DoEvents();
        if (giDebug != 0) Log("Doc_onmousedown", "s", RedactForLog(" sStatusText: " + sStatusText), 0, 0, "", "");
        if ((Has(sStatusText, "res://") || Has(gsStatusText, "res://")) &&
            (Has(sStatusText, "dnserror") || Has(gsStatusText, "dnserror"))) {
            Log("Doc_onmousedown", "s", " res:// and  dnserror, EXITING", 0, 0, "", "");
            return;
        }
        const bool loading =
            Begins(gsStatusText, "Waiting ") || Begins(gsStatusText, "Downloading ") || Has(gsStatusText, " remaining");
        if (SlotOpen(giMDI)) MDI(giMDI)->Enabled(true);
        if (active) active->Enabled(true);
        if (loading) return;
        if (active && !active->Doc && Main().SetDoc) Main().SetDoc();
        CurrentRecord r = Rec();
        if ((Has(sStatusText, "eNotra\\Web") || Has(sStatusText, "eNotra/Web")) && r.exists &&
            vb::HasValue(r.LastMsgNum) && vb::CLng(r.LastMsgNum) > 0) {
            const std::string folder = CurrentRecordFolder();
            const std::string path = Begins(sStatusText, "file://") ? FileUrlToPath(sStatusText) : sStatusText;
            if (active && !folder.empty() && inet::PathWithin(path, folder)) {
                active->WebBrowser1.Navigate(sStatusText);
                RunFixDisplayProblem();
            }
            return;
        }
        if (gfDBNav || gfClickChild) return;
        if (Has(sStatusText, "flash_tutorials.htm")) {
            ShowNewChild("flash");
            gfClickChild = true;
            ArmTimer("Timer28", 4000);
            if (SlotOpen(giMDI)) MarkOnlineChild();
            return;
        }
        if (sStatusText.empty() || Same(sStatusText, "Done")) return;
        if (!Has(sStatusText, ".") && !Has(sStatusText, "\\") && !Has(sStatusText, "/")) return;
        if (giMDI == 0 || gfPageDblClick) return;
        if (gfPageShift) {
            if (active) nav::gsLastLocation = active->WebBrowser1.LocationURL();
            ArmTimer("Timer9", 5000);
            // The popup allowance of the child that raised the event, with its timer.
            nav::UserClick(*this) = true;
            Timer2.Interval(1500);
            Timer2.Enabled(true);
            return;
        }
        ui::DoEvents();
    } catch (const vb::Error& e) {
        if (std::to_string(e.Number()).rfind("-2", 0) != 0)
            ::LogErr("doc_onmousedown", e.Number(), e.Description(), 0,
                        "gsTxtAddress = " + RedactForLog(gsTxtAddress) + "\r\nsStatusText = " + RedactForLog(sStatusText));
        return;
    }
    FollowPageLink(sStatusText);
}

void frmChildForm::FollowPageLink(std::string link) {
    web::EventObject* ev = PageEvent(*this);
    const int n = SlotOf(ActiveChild());
    frmChildForm* active = n ? MDI(n) : nullptr;
    auto closing = [&] {
        MarkOnlineChild();
        nav::gbLinkClickNav = false;
        nav::gbLinkClicked = false;
    };
    try {
        // A selection in the page is the browser's to keep.
        if (active && active->Doc) {
            std::string sel = vb::Trim(active->Doc->selection()->createRange()->text());
            if (!sel.empty()) return;
        }
        // This system's paths show as themselves: the link as its file address.
        if (!link.empty() && link[0] == '/') link = inet::PathToFileAddress(link);
        if (Has(link, "#") && !Has(link, "http")) {
            nav::gbAnchorNav = true;
            if (n) fState(n).AnchorNav = true;
            if (active) active->WebBrowser1.Navigate(link);
            return;
        }
        if (!nav::DropPadShown() || nav::StatusLabelText() == "  Offline  (saved)") Cancel(ev);
        if (Has(link, "Downloading picture")) return;
        if (Has(link, "Opening page")) {
            if (Has(gsStatusText, "Opening page")) {
                gsStatusText.clear();
                nav::gbLinkClicked = false;
                return;
            }
            link = gsStatusText;
        }
        nav::gbLinkClicked = true;
        msMouseDownText = link;
        if (Same(link, "Done") || link.empty()) {
            nav::gbLinkClicked = false;
            CloseBlankChildren();
            return;
        }
        nav::UserClick(*this) = true;
        Timer2.Interval(1500);
        Timer2.Enabled(true);
        ui::DoEvents();
        if (nav::DropPadShown() || nav::StatusLabelText() == "   eNotra   Browser") {
            nav::gbLinkClicked = false;
            if (BeginsWeb(link) && SlotOpen(giMDI)) MDI(giMDI)->WebBrowser1.Navigate(link);
            return;
        }
        if (nav::gbPopupPending) {
            nav::gbLinkClicked = false;
            return;
        }
        // On a link: the element or one of its three parents is an A.
        web::ElementPtr el = ev ? ev->srcElement : nullptr;
        bool onLink = false;
        web::ElementPtr p = el;
        for (int level = 0; p && level < 4 && !onLink; ++level, p = p->parentElement()) onLink = p->tagName() == "A";
        if (!onLink) {
            nav::gbLinkClicked = false;
            return;
        }
        giLastBrowser = FindOnlineChild(0);
        if (Has(link, "http") || Has(link, "ftp:") || Has(link, "feed:")) {
            const std::string title = el ? el->title() : std::string();
            // A second click on the same titled link within 4 s does nothing.
            const double now = vb::Timer();
            if (!vb::Trim(msLastLinkTitle).empty() && title == msLastLinkTitle && now - mdLastLinkTime < 4.0 &&
                now >= mdLastLinkTime) {
                nav::gbLinkClicked = false;
                return;
            }
            nav::gbLinkClicked = false;
            msLastLinkTitle = title;
            mdLastLinkTime = now;
            if (!BeginsWeb(link) || !IsOpenableWebAddress(link)) return;
            OpenLive(link);
            nav::gbLinkClicked = false;
            return;
        }
        const std::string outer = el ? el->outerHTML() : std::string();
        if (!Same(link, "done") && !Has(link, "file:///")) {
            if (!Has(outer, "window.defaultStatus")) {
                // A script link: the navigation it starts is held back a moment.
                nav::gbLinkClickNav = true;
                nav::UserClick(*this) = true;
                return;
            }
        }
        if (nav::gbLinkChildPending || link.empty()) return closing();
        const std::string source = Main().GetSourceUrl ? Main().GetSourceUrl() : std::string();
        CurrentRecord r = Rec();
        const std::string dataPath = ::gsDataPath;
        const std::string webRoot = inet::PathToFileAddress(dataPath + "/Web/");
        if (Has(link, "eNotra/Web") || Has(link, webRoot)) {
            if (!Has(link, "file:///")) return closing();
            // A record whose count of linked pages has no value counts as holding them.
            const bool linked = r.exists && (!vb::IsNumeric(r.LastMsgNum) || vb::CLng(r.LastMsgNum) >= 1);
            // The record holds its linked pages: a saved one opens in place,
            // from the record's folder only. A page that was not saved with
            // it is opened live, like the links of a record without them.
            const std::string path = FileUrlToPath(link);
            const std::string folder = CurrentRecordFolder();
            const bool kept = !folder.empty() && inet::PathWithin(path, folder) && FileExist(path);
            if (!linked || !kept) {
                const std::string live = RecordLinkToLiveUrl(link, source, dataPath, r.exists ? r.DocNum : 0);
                if (IsOpenableWebAddress(live)) OpenLive(live);
            } else if (SlotOpen(giMDI)) {
                MDI(giMDI)->WebBrowser1.Navigate(path);
            }
            return closing();
        }
        if (Has(link, "file:///")) {
            LiveLink live = FileLinkToLiveUrl(link, source, dataPath);
            gsTxtAddress = live.address;
            if (!BeginsWeb(live.base) || !IsOpenableWebAddress(live.address)) return closing();
            giLastBrowser = FindOnlineChild(0);
            OpenLive(live.address);
            return closing();
        }
        LiveLink live = ScriptLinkToLiveUrl(link, source, outer);
        nav::gbLinkClickNav = false;
        if (!live.address.empty()) gsTxtAddress = live.address;
        if (!live.address.empty() && BeginsWeb(live.base) && IsOpenableWebAddress(live.address)) OpenLive(live.address);
        return closing();
    } catch (const vb::Error& e) {
        if (std::to_string(e.Number()).rfind("-2", 0) != 0)
            ::LogErr("doc_onmousedown", e.Number(), e.Description(), 0,
                        "gsTxtAddress = " + RedactForLog(gsTxtAddress) + "\r\nsStatusText = " + RedactForLog(link));
        if (e.Number() == 91) CloseBlankChildren();
        closing();
    }
}

}  // namespace child
