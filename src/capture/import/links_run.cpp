#include "capture/import/links_run.h"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/nocase.h"
#include "app/program_state.h"
#include "app/records_view.h"
#include "app/ref_kinds.h"
#include "app/url_forms.h"
#include "app/waits.h"
#include "capture/fetch/fetch_cache.h"
#include "capture/fetch/fetch_prefetch.h"
#include "capture/fetch/fetch_resource.h"
#include "capture/parse/parse.h"
#include "capture/parse/parse_prefetch.h"
#include "capture/import/import_engine.h"
#include "capture/import/import_steps.h"
#include "capture/common/import_prog.h"
#include "capture/common/import_state.h"
#include "capture/common/leaf_name.h"
#include "capture/common/markup_spans.h"
#include "capture/fetch/links_collect.h"
#include "capture/fetch/links_dialog.h"
#include "capture/parse/parse_state.h"
#include "capture/fetch/url_quick.h"
#include "capture/common/write_file.h"
#include "child/frmchild.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/form1a.h"
#include "platform/inet/file_address.h"
#include "platform/os/sound.h"
#include "platform/vb/files.h"
#include "platform/web/web_browser.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"

namespace capture {

std::vector<std::pair<std::string, std::string>> gsSavedLinkMap;
std::string msFileOrig;
bool gbNoLinksSaved = false;

namespace fs = std::filesystem;
using nocase::Begins;
using nocase::Has;
using nocase::ReplaceAll;

namespace {

// Two social networks whose pages are never opened (their logins unsettle
// the browser), with the names the message gives them.
struct Social {
    const char* fragment;
    const char* name;
};
constexpr Social kSocial[] = {
    {"facebook.com", "Facebook"}, {"fb.com", "Facebook"}, {"twitter.com", "Twitter"}, {"x.com/", "Twitter"}};

std::string Trimmed(const std::string& s) {
    std::size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
}

std::string WithoutFragment(const std::string& url) { return url.substr(0, url.find('#')); }

// The record's row: edited, set and updated.
void SetRecordField(const std::string& name, const vb::Variant& value) {
    try {
        if (app::RecordsView* r = app::Records()) r->SetField(name, value);
    } catch (const vb::Error& e) {
        LogErr("GetLinks", e.Number(), e.Description(), 0, "Field: " + name);
    }
}

// The progress window's stage line and resource box, taken at most once a
// frame: a run of small pages changes them several times a page, and laying
// out each text cost the desktop window more than the page's import.
void Status(const std::string& text) {
    if (frmImportProg.IsLoaded()) {
        ShowStage(*frmImportProg, text);
        ShowResourceName(*frmImportProg, "");
        frmImportProg->Refresh();
    }
}

// Asked for at every page: the button is drawn again only when it comes or
// goes.
void SkipButton(bool visible) {
    if (!frmImportProg.IsLoaded() || frmImportProg->cmdSkipPage.Visible() == visible) return;
    frmImportProg->cmdSkipPage.Visible(visible);
    frmImportProg->cmdSkipPage.Refresh();
}

void CloseProgress() {
    if (frmImportProg.IsLoaded()) frmImportProg->Unload();
}

// Line ends: a line feed that no carriage return precedes gets one.
std::string CrLf(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 20);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return out;
}

bool NeedsCrLf(const std::string& text) {
    for (std::size_t i = 1; i < text.size(); ++i)
        if (text[i] == '\n' && text[i - 1] != '\r' && std::string_view(";>,}etrs \n.").find(text[i - 1]) != std::string_view::npos)
            return true;
    return false;
}

// One href attribute value: its place and quote.
struct Href {
    std::size_t start = 0, end = 0;  // the value, [start, end)
    char quote = 0;                   // '"', '\'' or 0
};

// The href values of the anchors (and image-map areas) of a page, in order:
// those of its tags alone, never an address its words show.
std::vector<Href> Hrefs(const std::string& html) {
    std::vector<Href> out;
    if (!nocase::Has(html, "href")) return out;
    const MarkupSpans spans(html);
    for (const MarkupSpans::TagSpan& t : spans.Tags()) {
        if (t.endTag || (t.name != "a" && t.name != "area")) continue;
        const auto a = MarkupSpans::AttributeOf(html, t, "href");
        if (!a || !a->hasValue) continue;
        out.push_back({a->valueBegin, a->valueEnd, a->quote});
    }
    return out;
}

// The text with each href value changed by `change` (which answers "" to
// leave it).
template <typename Change>
std::string RewriteHrefs(const std::string& html, Change change) {
    std::string out;
    std::size_t from = 0;
    for (const Href& h : Hrefs(html)) {
        std::string value = html.substr(h.start, h.end - h.start);
        std::string with = change(value);
        if (with.empty() || with == value) continue;
        out.append(html, from, h.start - from);
        out += with;
        from = h.end;
    }
    out.append(html, from, std::string::npos);
    return out;
}

}  // namespace

std::string RewriteAnchorHrefs(const std::string& html, const std::function<std::string(const std::string&)>& change) {
    return RewriteHrefs(html, change);
}

std::string ReplaceHrefValue(const std::string& html, const std::string& value, const std::string& with,
                             int* matched) {
    std::string v = Trimmed(StripQuotes(value));
    return RewriteHrefs(html, [&](const std::string& found) {
        if (!nocase::Same(Trimmed(found), v)) return std::string();
        if (matched) ++*matched;
        return with;
    });
}

// ---- The run's own state ----

namespace {

// A chosen anchor: its href as the page wrote it, cleaned, and absolute.
struct Chosen {
    std::string sLinkOrig, sLink, sLinkSelected;
};

// Links the run never follows.
bool Followed(const std::string& sLink) {
    if (sLink == "#") return false;
    return !(Has(sLink, "mailto:") || Has(sLink, "javascript:") || Has(sLink, "file://") || Has(sLink, "vbscript:"));
}

bool IsFileLink(const std::string& sLink) { return IsVideo(sLink) || IsImageFile(sLink) || IsDownloadFile(sLink); }

// A page link to the main page itself (`sLink` without its "#" part, `page`
// the absolute address without it).
bool IsMainPage(const std::string& sLink, const std::string& page) {
    return nocase::Same(page, gsLinksPageUrl) || nocase::Same(page, gsLinksPageUrl + "/") ||
           nocase::Same(sLink, msFileOrig) || nocase::Same(sLink, gsLinksPageUrl + "/" + msFileOrig);
}

// The network whose pages are never opened that `address` leads to.
const Social* SocialOf(const std::string& address) {
    for (const Social& s : kSocial)
        if (Has(address, s.fragment)) return &s;
    return nullptr;
}

// Linked pages asked for beyond the last one read: enough to keep the
// connections busy, few enough that the files of the pages read are not
// queued behind all the others.
constexpr std::size_t kLinkedPagesAsked = 12;

// The linked pages fetched ahead of their imports, and the files each names
// asked for as soon as it is read: they come in the background while the
// pages are saved, a few pages ahead of the one being saved, and each
// page's import waits only for those of its files still on their way.
class PagesAhead {
public:
    PagesAhead(std::string docNum, std::vector<std::string> pages, PagesPrefetched& listed)
        : docNum_(std::move(docNum)), listed_(listed), pages_(std::move(pages)) {
        if (pages_.empty() || gbCancelImport) return;
        for (std::size_t i = 0; i < pages_.size(); ++i) at_.emplace(vb::bytes::LCase(pages_[i]), i);
        Status("Searching for selected links ...");
        AskForMore();
    }

    // Before the page's import: every page before it is read (once each has
    // come), the page itself once it has come (at once when `awaitIt`, as
    // when the browser has loaded it; else only if it is there), and the
    // pages after it that have come already.
    void Before(const std::string& page, bool awaitIt) {
        auto it = at_.find(vb::bytes::LCase(page));
        if (it == at_.end()) return;
        // What came since the batch last turned counts as come.
        TakeArrived();
        const std::string pageUrl = gUrl;
        const std::size_t at = it->second;
        while (read_ < at && !gbCancelImport) ReadNext();
        if (read_ == at && !gbCancelImport && (awaitIt || !UnderWay(pages_[at]))) ReadNext();
        if (read_ > at)
            while (read_ < pages_.size() && read_ <= at + kReadAhead && !UnderWay(pages_[read_]) && !gbCancelImport)
                ReadNext();
        gUrl = pageUrl;
    }

    // The page is taken as the browser shows it, or given up, while its own
    // copy is still coming: it is not read, and no later page waits for it.
    void Passed(const std::string& page) {
        auto it = at_.find(vb::bytes::LCase(page));
        if (it != at_.end() && read_ == it->second) ++read_;
    }

private:
    static constexpr std::size_t kPagesAsked = kLinkedPagesAsked;
    // Pages read beyond the one being saved, when they have come.
    static constexpr std::size_t kReadAhead = 10;

    void AskForMore() {
        const std::size_t upTo = std::min(pages_.size(), read_ + kPagesAsked);
        if (asked_ >= upTo) return;
        StartPrefetchPages(std::vector<std::string>(pages_.begin() + static_cast<std::ptrdiff_t>(asked_),
                                                    pages_.begin() + static_cast<std::ptrdiff_t>(upTo)));
        asked_ = upTo;
    }

    void ReadNext() {
        const std::string& page = pages_[read_++];
        AskForMore();
        AwaitUnderWay(page);
        if (gbCancelImport) return;
        const std::string file = FetchedFileOf(page);
        if (file.empty()) return;
        // As the page's import will read it.
        std::string html;
        try {
            html = vb::ReadFileBytes(file);
        } catch (const vb::Error&) {
            return;
        }
        if (html.empty()) return;
        gUrl = page;
        StartPrefetch(PageReferences(html, docNum_, ""), docNum_);
        // The page's import then does not list its files again to fetch
        // them: it finds them at hand or on their way.
        listed_.Add(docNum_, page, html);
        AskForMore();
        app::DoEventsBetweenSteps();
    }

    std::string docNum_;
    PagesPrefetched& listed_;
    std::vector<std::string> pages_;
    std::map<std::string, std::size_t> at_;
    std::size_t asked_ = 0, read_ = 0;
};

struct Run {
    PagesAhead* pagesAhead = nullptr;
    std::string sHtml, sHtmlNew, sDocNum, sRecFolder, sBaseUrl, sFullBaseUrl, sPageDomain;
    std::string sLinksDone = " ", sFilesDone = " ";
    std::map<std::string, std::string> pagesSaved;  // page address (no fragment) -> its file
    // Every page opened in the run, saved or not (in lower case): a page
    // that failed or was skipped is not opened and waited for again at the
    // next link that leads to it.
    std::set<std::string> pagesOpened;
    std::int32_t lCurLink = 0, lCurSelected = 0, lSaved = 0, lNotSaved = 0;
    bool salvage = false, cancelled = false, stopLoop = false;

    bool CancelChecks() {
        if (!gbCancelImport) return false;
        if (gbSalvageImport) {
            salvage = true;
        } else {
            cancelled = true;
            CloseProgress();
            gbLinksImport = false;
            gsLinksPageHtml.clear();
            gsLinksPageUrl.clear();
        }
        return true;
    }

    void FileLink(const std::string& sLinkOrig, std::string sLink) {
        if (Has(sFilesDone, " " + sLinkOrig + " ")) {
            std::string name = LeafName(ConvertToMpegFileName(TrimSubdir(sLink)));
            sHtmlNew = ReplaceHrefValue(sHtmlNew, sLinkOrig,
                                        FileExist(RecordPath(sDocNum, name)) ? name : BuildUrlQuick(sDocNum, sLink));
            return;
        }
        sLink = ReplaceAll(sLink, "\"", "");
        if (!Has(sLink, "youtube.")) sLink = ReplaceAll(sLink, "'", "");
        if (frmImportProg.IsLoaded()) {
            frmImportProg->txtImage.Text("");
            frmImportProg->Refresh();
        }
        gsCurLinkFile = gUrl = ResolveUrl(gsLinksPageUrl, sLink);
        std::string host = GetDomain(gUrl);
        std::string local;
        bool refused = false;
        bool ok = GetWebCache(gUrl, sDocNum, !host.empty() && !nocase::Same(host, sPageDomain) ? host : "", local,
                              refused);
        if (ok) {
            sHtmlNew = ReplaceHrefValue(sHtmlNew, sLinkOrig, local);
            ++lSaved;
        } else {
            ++lNotSaved;
            sHtmlNew = ReplaceHrefValue(sHtmlNew, sLinkOrig, BuildUrlQuick(sDocNum, gUrl));
        }
        Status("Searching for selected links ...");
        sFilesDone += " " + sLinkOrig + " ";
    }

    // The page just asked of `wb`, waited for: first the time the browser
    // is given to begin it, then the time it may load before the user is
    // asked whether to take it as it is. Each wait ends as soon as the
    // page's load has ended. False when the link is given up (Skip) or the
    // run is over (Cancel).
    bool WaitForPage(web::WebBrowser& wb) {
        auto ended = [&] { return !wb.Busy() && wb.ReadyState() == web::READYSTATE_COMPLETE; };
        auto over = [&] { return ended() || gbCancelImport || gbSkipLink; };
        // Both waits are ceilings, so a page whose load has ended is saved
        // at once; the question about a page that never ends comes after
        // its thirty seconds, the user's time to judge a page by, whoever
        // runs the program.
        WaitUntil(1000, over);
        if (frmImportProg.IsLoaded()) frmImportProg->CustProgBar(0);
        for (;;) {
            if (!over()) WaitUntil(30000, over);
            if (CancelChecks()) {
                stopLoop = true;
                return false;
            }
            if (ended()) return true;
            if (gbSkipLink) {
                gbSkipLink = false;
                ++lNotSaved;
                return false;
            }
            if (ui::MsgBox("This page  MAY  not have finished  \rloading after 30 seconds. \r\rIf you want to  go on to "
                           "the next  \rpage, click  \"Skip this link.\"\r\rDo you want to try  to process this   \r"
                           "page anyway ? If you answer \"No,\"  \reNotra will continue  waiting for the \rpage to "
                           "load.",
                           ui::vbQuestion | ui::vbYesNo, "        Page May Not be Fully Loaded") == ui::vbYes)
                return true;
        }
    }

    void PageLink(const std::string& sLinkOrig, std::string sLink, std::string sLinkSelected) {
        std::string sFragment;
        std::size_t hash = sLink.find('#');
        if (hash != std::string::npos) {
            sFragment = sLink.substr(hash);
            sLink = sLink.substr(0, hash);
        }
        std::string page = WithoutFragment(sLinkSelected);
        if (IsMainPage(sLink, page)) return;
        std::string savedAs;
        auto seen = pagesSaved.find(page);
        if (seen != pagesSaved.end()) {
            savedAs = seen->second;
        } else if (pagesOpened.count(vb::bytes::LCase(page))) {
            // Met before and not saved: the link stays as the page wrote it.
            return;
        } else {
            app::DoEventsBetweenSteps();
            SkipButton(true);
            if (const Social* s = SocialOf(sLinkSelected)) {
                ++lNotSaved;
                ui::MsgBox(std::string("Skipping this link since it will \rtry to navigate to ") + s->name +
                               ".\r\rThis can cause instability due \rto login and other issues. ",
                           ui::vbInformation, "      This Link Is Being Skipped");
                return;
            }
            child::frmChildForm* shown = child::ActiveChild();
            if (!shown) {
                ++lNotSaved;
                return;
            }
            web::WebBrowser& wb = shown->WebBrowser1;
            // A completion left from the page before must not end the wait.
            gbIndexDocComplete = false;
            wb.Navigate(sLinkSelected);
            pagesOpened.insert(vb::bytes::LCase(page));
            if (CancelChecks()) {
                stopLoop = true;
                return;
            }
            app::DoEventsOnce();
            ++lCurSelected;
            if (lCurSelected > glTotalSelectedLinks + 1) glTotalSelectedLinks = lCurSelected;
            if (lCurLink > glTotalLinks + 2000 || lCurSelected >= glTotalSelectedLinks + 1) {
                stopLoop = true;
                return;
            }
            if (frmImportProg.IsLoaded()) {
                // The page's headline: the first of a frame shows at once,
                // the newest of the rest when the frame is up; what the
                // page's steps say after it a frame later.
                ShowStage(*frmImportProg,
                          "Saving link " + std::to_string(lCurSelected) + " of " +
                              std::to_string(glTotalSelectedLinks) + ": " + sLink,
                          true);
                // What changed draws itself again; the rest of the window
                // is not drawn anew for every page.
                ShowResourceName(*frmImportProg, "");
            }
            // While the browser loads the page, the pages up to it are read
            // and the files they name asked for, so that its import finds
            // them come or on their way.
            if (pagesAhead) pagesAhead->Before(page, false);
            const bool waited = WaitForPage(wb);
            const bool loaded = !wb.Busy() && wb.ReadyState() == web::READYSTATE_COMPLETE;
            if (pagesAhead) {
                if (waited && loaded) pagesAhead->Before(page, true);
                else pagesAhead->Passed(page);
            }
            if (!waited) return;
            // The server answered with an error or nothing answered: the
            // window shows an error page, not the page, and the link is a
            // broken one, as Save Web Page refuses such a page.
            if (loaded && wb.LoadFailure().status != 0) {
                ++lNotSaved;
                return;
            }
            gUrl = StripUrlFragment(sLinkSelected);
            if (CancelChecks()) {
                stopLoop = true;
                return;
            }
            SkipButton(false);
            app::DoEventsOnce();
            bool saved = GetWebDataWB();
            if (gbSkipLink) {
                gbSkipLink = false;
                return;
            }
            if (mbLinkFailed) {
                mbLinkFailed = false;
                return;
            }
            Status("Searching for selected links ...");
            if (!saved) {
                ++lNotSaved;
                return;
            }
            ++lSaved;
            savedAs = msFile;
            pagesSaved[page] = savedAs;
            RememberAddressName(sDocNum, page, savedAs);
        }
        std::string name = savedAs + (Has(gsLinksPageUrl, ".php") ? "" : sFragment);
        if (!sLinkOrig.empty()) gsSavedLinkMap.emplace_back(sLinkOrig, name);
        if (sLink.empty()) return;
        if (Has(sLink, ".pdf") || Has(sLink, ":pdf")) {
            sHtmlNew = ReplaceHrefValue(sHtmlNew, sLinkOrig, TrimSubdir(StripQuotes(sLinkOrig)));
            return;
        }
        // A link that already reads as its local name (a relative link to a
        // page saved under its own name) is found, not missed: count the
        // anchors found, not the text changed.
        int found = 0;
        sHtmlNew = ReplaceHrefValue(sHtmlNew, sLinkOrig, name, &found);
        sHtmlNew = ReplaceHrefValue(sHtmlNew, sLinkSelected, name, &found);
        if (found == 0 && seen == pagesSaved.end()) {
            ++lNotSaved;
            --lSaved;
        }
    }

    // Whether the anchor's href is one the user chose, with its value as
    // written, cleaned and made absolute.
    bool Qualifies(const Href& h, Chosen& c) const {
        std::size_t lt = sHtml.rfind('<', h.start);
        if (lt == std::string::npos) return false;
        std::string_view tag(sHtml.data() + lt + 1, std::min<std::size_t>(4, sHtml.size() - lt - 1));
        if (!(nocase::Begins(tag, "a ") || nocase::Begins(tag, "a\r") || nocase::Begins(tag, "a\n") ||
              nocase::Begins(tag, "a\t")))
            return false;
        c.sLinkOrig = sHtml.substr(h.start, h.end - h.start);
        c.sLink = Trimmed(c.sLinkOrig);
        if (c.sLink.empty() || c.sLink == "/" || c.sLink == "./" || c.sLink == "../") return false;
        std::size_t gt = sHtml.find('>', h.end);
        std::string wholeTag = sHtml.substr(lt, gt == std::string::npos ? std::string::npos : gt - lt + 1);
        if (!Has(wholeTag, "Xjavascript") &&
            (Has(wholeTag, " +") || Has(wholeTag, "'+") || Has(wholeTag, "+ ") || Has(wholeTag, "+'")))
            return false;
        for (char ch : {'\r', '\n', '\0'}) c.sLink.erase(std::remove(c.sLink.begin(), c.sLink.end(), ch), c.sLink.end());
        c.sLink = StripQuotes(c.sLink);
        std::size_t onPage = nocase::Find(c.sLink, sPageDomain);
        if (!sPageDomain.empty() && onPage != std::string::npos && onPage + 1 > 30) return false;
        c.sLinkSelected = ResolveUrl(gsLinksPageUrl, c.sLink);
        if (c.sLinkSelected.empty()) return false;
        return Has(gsSelLinks, " " + c.sLinkSelected + " ") || Has(gsSelLinks, " " + CanonUrl(c.sLinkSelected) + " ");
    }

    // Whether a chosen page link would be opened: not the main page, not a
    // network whose pages are never opened.
    bool Opened(const Chosen& c) const {
        return !IsMainPage(c.sLink.substr(0, c.sLink.find('#')), WithoutFragment(c.sLinkSelected)) &&
               !SocialOf(c.sLinkSelected);
    }

    // The chosen pages to be opened, in the order the loop meets them.
    std::vector<std::string> PagesToOpen() const {
        std::vector<std::string> pages;
        std::set<std::string> seen;
        std::string done = " ";
        for (const Href& h : Hrefs(sHtml)) {
            if (static_cast<std::int32_t>(pages.size()) >= glTotalSelectedLinks) break;
            Chosen c;
            if (!Qualifies(h, c) || Has(done, " " + c.sLinkSelected + " ")) continue;
            done += " " + c.sLinkSelected + " ";
            if (!Followed(c.sLink) || IsFileLink(c.sLink) || !Opened(c)) continue;
            const std::string page = StripUrlFragment(c.sLinkSelected);
            if (seen.insert(vb::bytes::LCase(page)).second) pages.push_back(page);
        }
        return pages;
    }

    void Finish();
};

void Run::Finish() {
    if (cancelled) return;
    if (!salvage) {
        sHtmlNew = ReplaceAll(sHtmlNew, " target=", " Xtarget=");
        SkipButton(false);
        app::DoEventsOnce();
    }
    CloseProgress();
    lNotSaved = std::max<std::int32_t>(0, glTotalSelectedLinks - lSaved);
    // The main page first, so that the rewriting of the links between the
    // pages covers it too.
    // The main page file as Save Web Page writes it: the page's mis-decoded
    // quotation marks and dashes given back.
    sHtmlNew = importsteps::MendMisdecodedQuoteAndDash(sHtmlNew);
    std::string mainPath = RecordPath(sDocNum, msFileOrig);
    if (!mainPath.empty()) WriteFileQuick(mainPath, sHtmlNew);
    ReplaceLinks(static_cast<std::int32_t>(gsSavedLinkMap.size()));
    mainPath = RecordPath(sDocNum, msFileOrig);
    if (child::frmChildForm* c = child::ActiveChild(); c && !mainPath.empty()) {
        c->WebBrowser1.Navigate(inet::PathToFileAddress(mainPath));
        app::DoEventsOnce();
    }
    if (FileExist(gsAppPath + "/squawk1.wav")) os::PlaySound(gsAppPath + "/squawk1.wav");
    child::MainWindowHooks& m = child::Main();
    if (m.SetStatusLight) m.SetStatusLight("/greenled.gif");
    if (m.SetStatusLabel) m.SetStatusLabel("  Offline  (saved)");
    if (m.ShowDropPad) m.ShowDropPad(false);
    if (m.ChildIcon)
        if (child::frmChildForm* c = child::ActiveChild()) c->Icon(m.ChildIcon(1));
    // Each offered link is counted once: the ones not chosen are skipped,
    // and of the chosen ones those not saved are broken or failed. A page
    // that broke while loading is already among the chosen ones not saved,
    // so its own count is not added again.
    std::int32_t skipped = std::max<std::int32_t>(0, glTotalLinks - glTotalSelectedLinks);
    std::int32_t broken = lNotSaved;
    ui::MsgBox("Links Saved: " + std::to_string(lSaved) + "\r\rLinks Skipped: " + std::to_string(skipped) +
                   "\r\rBroken/Failed Links: " + std::to_string(broken),
               ui::vbInformation, "      Import Summary");
    std::string notes = std::to_string(lSaved) + " links saved, " + std::to_string(skipped) + " links skipped, " +
                        std::to_string(broken) + " broken/failed links";
    if (records::Header().txtSource) records::Header().txtSource->Text(notes);
    const records::WritesTogether together;
    SetRecordField("ForumName", vb::Variant(notes));
    if (lSaved == 0) gbNoLinksSaved = true;
    SetRecordField("LastMsgNum", vb::Variant(static_cast<std::int32_t>(lSaved)));
}

// The main page's HTML as the run reads its anchors.
std::string RunHtml(const std::string& html) {
    return ReplaceAll(ReplaceAll(ReplaceAll(html, "A\r\nHREF", "A HREF"), "&#91;", "["), "&#93;", "]");
}

// The pages asked for before the run, and what keeps them until it begins.
struct AskedEarly {
    KeepFetched keep;
    FetchingAhead ahead;
};
std::optional<AskedEarly> gAskedEarly;

void CleanUp() {
    msFile.clear();
    msFileOrig.clear();
    ForgetLinksRun();
    gsSelLinks.clear();
    gbLinksChosen = gbLinksCancel = false;
    glTotalSelectedLinks = glTotalLinks = 0;
    m_arrLinks.clear();
    mlArrLinksSize = 0;
    CloseProgress();
}

}  // namespace

void ForgetLinksRun() {
    mlBrokenLinks = 0;
    mbLinkFailed = false;
    gsSavedLinkMap.clear();
    gsSavedLinkFiles.clear();
    glSavedLinkCount = 0;
}

void AskForLinkedPages(const std::string& sHtml) {
    gAskedEarly.reset();
    if (gbCancelImport || gsLinksPageUrl.empty()) return;
    Run r;
    r.sHtml = RunHtml(sHtml);
    r.sPageDomain = GetDomain(gsLinksPageUrl);
    std::vector<std::string> pages = r.PagesToOpen();
    if (pages.empty()) return;
    if (pages.size() > kLinkedPagesAsked) pages.resize(kLinkedPagesAsked);
    gAskedEarly.emplace();
    StartPrefetchPages(pages);
}

void LetGoOfLinkedPages() { gAskedEarly.reset(); }

void GetLinks(const std::string& sHtmlIn, const std::string& /*sPageUrl*/) {
    // Each linked page is loaded and imported under its own address and
    // leaves its markup in the page box; the record stays the saved page's,
    // so its address and markup come back for what finishes the record (its
    // Source, the page's own keywords) once the links are done.
    struct SavedPage {
        std::string url = gUrl, check = gUrlCheck, html = Markup();
        static std::string Markup() {
            mainwin::Form1aForm* a = mainwin::Form1a.IfLoaded();
            return a ? a->txtHtml.Text() : std::string();
        }
        ~SavedPage() {
            gUrl = url;
            gUrlCheck = check;
            if (mainwin::Form1aForm* a = mainwin::Form1a.IfLoaded()) mainwin::Skip([&] { a->txtHtml.Text(html); });
        }
    } savedPage;
    Run r;
    try {
        SkipButton(true);
        r.sDocNum = app::CurrentDocNumText();
        if (records::Header().txtRecNum && !records::Header().txtRecNum->Text().empty())
            r.sDocNum = records::Header().txtRecNum->Text();
        r.sRecFolder = RecordFolder(r.sDocNum);
        r.sHtml = RunHtml(sHtmlIn);
        r.sBaseUrl = GetBaseUrl(gsLinksPageUrl);
        r.sFullBaseUrl = GetFullBaseUrl(gsLinksPageUrl);
        r.sPageDomain = GetDomain(gsLinksPageUrl);
        msFileOrig = msFile;
        r.pagesSaved[WithoutFragment(gsLinksPageUrl)] = msFileOrig;
        if (child::frmChildForm* c = child::ActiveChild()) {
            c->Text1.Visible(false);
            c->WebBrowser1.Visible(true);
        }
        gfWebImport = true;
        r.sHtmlNew = r.sHtml;

        // The pages to be saved, and the files they name, come in the
        // background while the loop below saves one page after another;
        // what is still coming when it ends is stopped.
        KeepFetched fetched;
        // Each page's import lists the record folder (its scripts, its
        // pictures' types) as it grows by every page.
        KeepListing listing(r.sRecFolder);
        PagesPrefetched listed;
        std::optional<FetchingAhead> ahead(std::in_place);
        PagesAhead pagesAhead(r.sDocNum, r.PagesToOpen(), listed);
        r.pagesAhead = &pagesAhead;
        // The run's own batch carries on the pages asked for before it.
        LetGoOfLinkedPages();

        // Each anchor's href in the order of the page.
        for (const Href& h : Hrefs(r.sHtml)) {
            app::DoEventsBetweenSteps();
            if (static_cast<std::int32_t>(gsSavedLinkMap.size()) > glTotalLinks + 1 || r.lCurLink > glTotalLinks + 2000)
                break;
            if (r.CancelChecks()) break;
            if (r.lSaved + r.lNotSaved + mlBrokenLinks >= glTotalSelectedLinks) break;
            Chosen c;
            if (!r.Qualifies(h, c)) continue;
            if (Has(r.sLinksDone, " " + c.sLinkSelected + " ")) continue;
            r.sLinksDone += " " + c.sLinkSelected + " ";
            if (!Followed(c.sLink)) continue;
            // Style sheets saved for an earlier page count as not saved for
            // the next.
            gsDupes.EraseAll(".css");
            gsCssParsed.clear();
            gsCssImports.clear();
            gcolCssFiles.reset();
            ++r.lCurLink;
            if (IsFileLink(c.sLink))
                r.FileLink(c.sLinkOrig, c.sLink);
            else
                r.PageLink(c.sLinkOrig, c.sLink, c.sLinkSelected);
            gsCurLinkFile.clear();
            if (r.stopLoop || r.CancelChecks()) break;
        }
        r.pagesAhead = nullptr;
        ahead.reset();
        r.Finish();
    } catch (const vb::Error& e) {
        LogErr("GetLinks", e.Number(), e.Description(), 0,
               "Total links: " + std::to_string(glTotalLinks) + "\r\nmsFileOrig: " + msFileOrig);
    }
    if (!r.cancelled) CleanUp();
    // A run cancelled outright saved nothing that lasts (its record goes):
    // what it counted and named must not reach the next run, which would
    // stop early on its broken links and rewrite its pages by these names.
    else ForgetLinksRun();
}

void ReplaceLinks(std::int32_t lSavedLinkCount) {
    if (gsSavedLinkFiles.empty()) return;
    std::string docNum = app::CurrentDocNumText();
    if (records::Header().txtRecNum && !records::Header().txtRecNum->Text().empty())
        docNum = records::Header().txtRecNum->Text();
    if (frmImportProg.IsLoaded()) {
        frmImportProg->Label1.Text("Rewriting saved HTML files");
        frmImportProg->Refresh();
    }
    int errors = 0;
    for (std::string file : gsSavedLinkFiles) {
        try {
            if (frmImportProg.IsLoaded()) {
                frmImportProg->txtImage.Text(file);
                frmImportProg->Refresh();
            }
            std::string path = RecordPath(docNum, file);
            if (path.empty()) continue;
            std::string text = ReadFileQuick(path);
            // A file that could not be read is left as it is.
            if (text.empty()) continue;
            std::string pageAddress = AddressOfName(docNum, file);
            if (nocase::Same(file, msFileOrig) && pageAddress.empty()) pageAddress = gsLinksPageUrl;
            std::string before = text;
            text = RewriteHrefs(text, [&](const std::string& value) -> std::string {
                std::string v = Trimmed(value);
                // Links to the site's home name the main page's file.
                if (v.empty() || v == "/" || v == "./" || v == "../") return msFileOrig;
                if (Has(v, ".pdf") || Has(v, ":pdf")) {
                    std::string name = TrimSubdir(StripQuotes(v));
                    return FileExist(RecordPath(docNum, LeafName(name))) ? LeafName(name) : std::string();
                }
                // A link to a page of the run names the file it was saved in.
                std::string absolute = ResolveUrl(pageAddress.empty() ? gsLinksPageUrl : pageAddress, v);
                std::string fragment;
                std::size_t hash = absolute.find('#');
                if (hash != std::string::npos) fragment = absolute.substr(hash);
                std::string saved = NameOfAddress(docNum, WithoutFragment(absolute));
                if (saved.empty()) {
                    for (std::int32_t t = 0; t < lSavedLinkCount && t < static_cast<std::int32_t>(gsSavedLinkMap.size()); ++t)
                        if (nocase::Same(StripQuotes(gsSavedLinkMap[static_cast<std::size_t>(t)].first), v))
                            return gsSavedLinkMap[static_cast<std::size_t>(t)].second;
                    return {};
                }
                return saved + (Has(gsLinksPageUrl, ".php") ? "" : fragment);
            });
            app::DoEventsBetweenSteps();
            if (NeedsCrLf(text)) text = CrLf(text);
            if (text == before) continue;
            if (!WriteFileQuick(path, text) && nocase::Same(file, msFileOrig)) {
                // The main page's file cannot be replaced: its text goes into
                // a file of its own, which the record then names.
                std::string other = RecordPath(docNum, "index-01.htm");
                if (!other.empty() && WriteFileQuick(other, text)) {
                    msFileOrig = "index-01.htm";
                    SetRecordField("WebRoot", vb::Variant(msFileOrig));
                }
            }
        } catch (const vb::Error& e) {
            if (++errors <= 9)
                LogErr("ReplaceLinks", e.Number(), e.Description(), 0,
                       "Total files: " + std::to_string(gsSavedLinkFiles.size()) + "\r\nsFile: " + file);
        }
    }
}

}  // namespace capture
