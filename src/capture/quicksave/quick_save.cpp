#include "capture/quicksave/quick_save.h"

#include <filesystem>
#include <functional>
#include <optional>

#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "capture/quicksave/capture_reset.h"
#include "capture/common/cmd_state.h"
#include "capture/common/import_state.h"
#include "capture/common/leaf_name.h"
#include "capture/text/page_dates.h"
#include "capture/common/page_text.h"
#include "capture/text/quick_save_state.h"
#include "capture/text/text_common.h"
#include "capture/text/text_dates.h"
#include "capture/text/text_html.h"
#include "capture/text/text_keys.h"
#include "capture/text/text_subject.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "db/shown_page_check.h"
#include "favorites/commands.h"
#include "favorites/sync.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/inet/file_address.h"
#include "platform/ui/services.h"
#include "platform/vb/datetime.h"
#include "platform/vb/files.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"
#include "platform/web/dom.h"

namespace capture {

namespace {

using text::Has;

mainwin::Form1Form* F() { return mainwin::Form1.IfLoaded(); }

std::string TitleBox() {
    mainwin::Form1Form* f = F();
    return f ? f->txtTitle.Text() : std::string();
}

// One statement of Quick Save: a failure is logged and the run goes on.
// The log keeps the title's length, never the title itself.
void Step(const std::function<void()>& statement) {
    mainwin::Guard(statement, [](const vb::Error& e) {
        if (e.Number() == 3163) return;  // a value too long for its field: passed over
        LogErr("SkipWizard", e.Number(), e.Description(), 0, "Len(Title) = " + std::to_string(TitleBox().size()));
    });
}

bool Is(const char* column) { return PrefIsTrue(column); }

std::string ActiveText() { return text::ActiveText(); }

bool HasSubjectMarker(const std::string& t) {
    for (const char* m : {"subject:", "title:", "thread:", "subj:", "topic:", "subject :"})
        if (Has(t, m)) return true;
    return false;
}

bool IsWebAddress(const std::string& s) {
    return text::StartsWith(s, "http") || text::StartsWith(s, "ftp:") || text::StartsWith(s, "feed:");
}
bool HoldsWebAddress(const std::string& s) { return Has(s, "http") || Has(s, "ftp:") || Has(s, "feed:"); }

std::string SizeText(std::int64_t n) { return vb::Format(vb::Variant(static_cast<double>(n)), "##,###,###"); }

std::string DocNum() { return vb::CStr(records::Rst()->Value("DocNum")); }

// The record's saved file when it is a PDF: its size in bytes.
std::optional<std::int64_t> PdfSize() {
    const vb::Variant webRoot = records::Rst()->Value("WebRoot");
    if (vb::IsNull(webRoot) || !Has(vb::CStr(webRoot), ".pdf")) return std::nullopt;
    const std::string path = RecordPath(DocNum(), vb::CStr(webRoot));
    if (!InRecordFolder(path, DocNum())) return std::nullopt;
    std::error_code ec;
    const auto n = std::filesystem::file_size(path, ec);
    return ec ? std::int64_t{0} : static_cast<std::int64_t>(n);
}

void WriteColumn(const char* column, const vb::Variant& value) {
    auto& rs = records::Rst();
    rs->Edit();
    rs->Fields(column) = value;
    rs->Update();
}

// The source box shows `source`, not underlined, and the record keeps it.
void NewsSource(const std::string& source) {
    mainwin::Skip([&] {
        mainwin::Form1Form* f = F();
        f->txtURL.Text(source);
        f->txtURL.FontUnderline(false);
        WriteColumn("SectionName", vb::Variant(f->txtURL.Text()));
    });
}

// The title of a subject line, once the text shows a subject marker.
bool SubjectTitle(std::string& title) {
    if (!HasSubjectMarker(ActiveText())) return false;
    Step([] { FillTxtPlain(); });
    Step([] { GetSubject(); });
    if (gsSubjectLine.empty()) return false;
    title = gsSubjectLine;
    return true;
}

// The title as chosen, and as the title check left it: a title another
// record has gets the record's number, which is no word of the capture's
// and makes no keyword.
struct CheckedTitle {
    std::string chosen, checked;
};
CheckedTitle& LastCheckedTitle() {
    static CheckedTitle t;
    return t;
}

// The title passes the title check and the list and the tree follow it.
void SettleTitle() {
    mainwin::Form1Form* f = F();
    if (!f || f->txtTitle.Text().empty()) return;
    LastCheckedTitle().chosen = f->txtTitle.Text();
    Step([&] { records::ChangeDupeTitle(f->txtTitle.Text()); });
    LastCheckedTitle().checked = f->txtTitle.Text();
    Step([] { records::SyncNavBox(true); });
    Step([] { favorites::SyncTV(); });
}

void StoreTitle() {
    mainwin::Form1Form* f = F();
    Step([&] {
        std::string title = text::Trim(vb::Replace(f->txtTitle.Text(), "|", " "));
        if (title.empty()) title = "Record #" + f->txtRecNum.Text();
        f->txtTitle.Text(title);
    });
    mainwin::Guard([&] { WriteColumn("Title", vb::Variant(vb::Left(f->txtTitle.Text(), 245))); },
                   [&](const vb::Error& e) {
                       if (e.Number() != 3163) {
                           LogErr("SkipWizard", e.Number(), e.Description(), 0,
                                  "Len(Title) = " + std::to_string(TitleBox().size()));
                           return;
                       }
                       // Still too long for the field: a shorter title.
                       f->txtTitle.Text(vb::Left(f->txtTitle.Text(), 120));
                       LogErr("SW", e.Number(), e.Description(), 0,
                              "Len(Title) = " + std::to_string(TitleBox().size()));
                       Step([&] {
                           records::Rst()->CancelUpdate();
                           WriteColumn("Title", vb::Variant(vb::LTrim(f->txtTitle.Text())));
                       });
                   });
    SettleTitle();
}

void MakeKeywords() {
    mainwin::Form1Form* f = F();
    std::string key = f->txtTitle.Text();
    if (!key.empty() && key == LastCheckedTitle().checked) key = LastCheckedTitle().chosen;
    auto titleKeys = [&] {
        if (!Is("eWizTitleLater") && !key.empty()) Step([&] { GetKeys(text::Trim(key) + " ", " "); });
    };
    if (Is("eWizTitleKeys")) {
        titleKeys();
    } else if (Is("eWizHtmlKeys")) {
        std::string html;
        Step([&] { html = GetHtmlKeywords(); });
        if (html.empty()) titleKeys();
        else if (html.find(',') != std::string::npos) Step([&] { GetKeys(html + ",", ","); });
        else Step([&] { GetKeys(html + " ", " "); });
    } else if (Is("eWizBothKeys")) {
        std::string html;
        Step([&] { html = GetHtmlKeywords(); });
        Step([&] { GetBothKeys(html, key + " "); });
    }
}

}  // namespace

void RefreshShownPage(int ms) {
    mainwin::Skip([] {
        if (web::WebBrowser* b = CurrentChildBrowser()) b->Refresh();
    });
    WaitUntil(ms, [] {
        bool loading = false;
        mainwin::Skip([&] {
            if (web::WebBrowser* b = CurrentChildBrowser()) loading = b->Busy();
        });
        return !loading;
    });
}

// Phase 20: a saved page that shows blank is refreshed until it shows. The
// check is made after Quick Save has returned, a copy still loading from
// the disk once its load has ended: the capture is over by then (its state
// was reset), and the user may go on meanwhile.
void CheckDisplay(std::function<void()> then) {
    child::frmChildForm* a = child::ActiveChild();
    // A text record shows no page: there is nothing to repair.
    if (!a || !a->WebBrowser1.Visible()) return;
    records::ShownPageCheck how;
    how.then = std::move(then);
    how.defer = true;
    records::CheckShownPage(std::move(how));
}

void SkipWizard() {
    mainwin::Form1Form* f = F();
    if (!f) {
        ResetCaptureState();
        return;
    }
    gfQuickSave = true;
    bool bSubjectTitle = false;

    // 2. The captured text made ready.
    PreparedText prep;
    Step([&] { prep = PrepareCapturedText(); });
    const std::string& sSourceTitle = prep.sourceTitle;
    const std::string& sFirstLine = prep.firstLine;

    // 3. The subject line, when the text is no HTML source.
    if (Is("eWizSubject") || Is("eWizFindDate")) Step([] { FillTxtPlain(); });
    if (Is("eWizSubject")) {
        const std::string t = ActiveText();
        bool markup = false;
        for (const char* m : {"<h", "<!", "<t", "<a", "<i"}) markup = markup || Has(t, m);
        if (!markup && HasSubjectMarker(t)) Step([] { GetSubject(); });
    }

    // 4. The title, by the kind of capture and the remembered choice.
    Step([&] {
        std::string title = f->txtTitle.Text();
        const bool pdfTitle = Has(records::gsPageTitle, ".pdf");
        if (records::gbLocalText) {
            if (!Is("eWizSubject") && !Is("eWizWebTitle")) title = pdfTitle ? records::gsPageTitle : sFirstLine;
            else if (pdfTitle) title = records::gsPageTitle;
            else if (!gsSubjectLine.empty()) title = gsSubjectLine;
            else if (!sSourceTitle.empty()) title = sSourceTitle;
            else title = sFirstLine;
        } else if (prep.newsSource) {
            if (Is("eWizWebTitle") || Is("eWizLineNum")) {
                title = sFirstLine;
            } else if (Is("eWizSubject")) {
                if (text::HasValue(gsSubjectLine)) {
                    title = gsSubjectLine;
                    bSubjectTitle = true;
                } else {
                    title = sFirstLine;
                }
            }
        } else if (Is("eWizWebTitle") || Is("eWizLineNum")) {
            const bool web = Is("eWizWebTitle");
            const std::string& a = web ? sSourceTitle : sFirstLine;
            const std::string& b = web ? sFirstLine : sSourceTitle;
            if (!a.empty()) title = a;
            else if (!b.empty()) title = b;
            else bSubjectTitle = SubjectTitle(title) || bSubjectTitle;
        } else if (Is("eWizSubject")) {
            if (!gsSubjectLine.empty()) {
                title = gsSubjectLine;
                bSubjectTitle = true;
            } else if (!sSourceTitle.empty()) {
                title = sSourceTitle;
            } else if (!sFirstLine.empty()) {
                title = sFirstLine;
            }
        } else if (!Is("eWizTitleLater")) {
            LogErr("SkipWizard", 0, "", 0, "No default title in UserSelections");
            mainwin::StorePref("eWizWebTitle", vb::Variant(true));
            title = sSourceTitle;
        }
        f->txtTitle.Text(title);
    });

    // 5. At a raised debug level a text capture's number leads its title.
    if (giDebug != 0 && (gfAddSelection || gfSaveAllText || gfDropPadDrop || gfRtbDropPadDrop)) {
        Step([&] {
            const std::string n = f->txtRecNum.Text();
            f->txtTitle.Text(n + " " + f->txtTitle.Text());
            f->txtSource.Text(n + " " + f->txtSource.Text());
            WriteColumn("Title", vb::Variant(vb::Left(f->txtTitle.Text(), 245)));
            WriteColumn("ForumName", vb::Variant(f->txtSource.Text()));
            records::AddKeywords(n);
            f->lstKeys.AddItem(n);
        });
    }

    // 6. The title stored and checked.
    if (!Is("eWizTitleLater")) StoreTitle();

    // The record's columns and keywords from here to the header's save
    // reach the disk in one commit; a title stored again is shown in the
    // record list at once, so it ends what came before.
    std::optional<records::WritesTogether> together(std::in_place);

    // 7. The size: the record's text, or a PDF's file.
    Step([&] {
        const std::string t = ActiveText();
        const vb::Variant webRoot = records::Rst()->Value("WebRoot");
        if (!t.empty()) {
            const auto pdf = PdfSize();
            f->txtSize.Text(SizeText(pdf ? *pdf : vb::Len(t)));
        } else if (!vb::IsNull(webRoot)) {
            f->txtSize.Text("0");
        }
    });

    // 8. The page's dates and the date choice.
    if ((Has(gUrl, "groups") || Has(ActiveText(), "Newsgroups:")) && Has(gUrl, "google"))
        Step([] { FillTxtPlain(); });
    std::optional<vb::DateTime> pageDate;  // the value behind gsPageDate
    if (Is("eWizLastModified")) {
        if (records::gbLocalText || gfRtbDropPadDrop || ::gbNoSourceUrl || gbLocalFile) {
            const std::string local = CleanLocalPath(records::gsLocalFile);
            if (!::gbOwnBrowserDrag && !local.empty()) {
                Step([&] {
                    pageDate = vb::FileDateTime(local);
                    gsPageDate = MonthFirstDateText(*pageDate);
                });
            } else if (gfSaveAllText) {
                gsPageDate = gvAllTextDate;
            } else if (!records::gbLocalText) {
                Step([] { GetPageDateWB(); });
            }
        } else if (!Has(gLastAppFullCap, "MicroPlanet Gravity") && !Has(gLastAppFullCap, "[")) {
            Step([] { GetLastModSW(); });
        }
        if ((gfWebImport || gfRtbDropPadDrop || gfSaveAllText) && !records::gfLinksSave)
            Step([] { GetPageDateWB(); });
    }
    if (Is("eWizFindDate")) Step([] { GetDateFromText(); });
    Step([&] {
        std::optional<vb::DateTime> when;
        if (Is("eWizLastDate")) {
            when = text::HasValue(records::gsLastRecDate) ? records::ReadShownDate(records::gsLastRecDate)
                                                          : std::optional<vb::DateTime>(vb::Now());
            if (!when) when = vb::Now();
        } else if (Is("eWizCurrentDate")) {
            when = vb::Now();
        } else if (Is("eWizLastModified")) {
            // The page date was written month first when it came from a
            // file's own date, else in the user's order.
            if (!gsPageDate.empty()) when = pageDate ? pageDate : ReadPageDate(gsPageDate);
            if (!when) when = vb::Now();
        } else if (Is("eWizFindDate")) {
            if (!gsDateFromText.empty()) when = vb::ParseDateInOrder(gsDateFromText, vb::DateOrder::MDY);
            if (!when) when = vb::Now();
        }
        if (when) f->txtDate.Text(records::FormatShowDateValue(*when));
    });
    Step([&] {
        const auto date = records::ReadShownDate(f->txtDate.Text());
        if (!date) vb::Raise(13);
        WriteColumn("File Date", vb::Variant(*date));
    });

    // 9. A newsreader's or mail program's group or folder as the source.
    NewsSources({});

    // 10. A text capture's size, and HTML source offered for removal.
    if (gfDropPadDrop || gfRtbDropPadDrop || gfAddSelection || gfSaveAllText || records::gbLocalText) {
        Step([&] {
            const vb::Variant webRoot = records::Rst()->Value("WebRoot");
            if (vb::IsNull(webRoot)) f->txtSize.Text(SizeText(vb::Len(ActiveText())));
            else if (const auto pdf = PdfSize()) f->txtSize.Text(SizeText(*pdf));
        });
        if (ActiveText().find('<') != std::string::npos) {
            Step([] { RemHtml(); });
            Step([&] { f->txtSize.Text(SizeText(vb::Len(ActiveText()))); });
        }
    }

    // 11. Keywords; a subject title without mail headers gives way to the
    // source title, which is checked and its keywords made again.
    MakeKeywords();
    if (!gfHeaderKeysAdded && bSubjectTitle) {
        Step([&] {
            if (!sSourceTitle.empty()) f->txtTitle.Text(sSourceTitle);
            else if (!sFirstLine.empty()) f->txtTitle.Text(sFirstLine);
        });
        bSubjectTitle = false;
        together.reset();
        if (!Is("eWizTitleLater")) StoreTitle();
        together.emplace();
        MakeKeywords();
    }

    // 12. The source address the capture kept wins over a wrong one.
    Step([&] {
        if (HoldsWebAddress(f->txtURL.Text())) f->txtURL.FontUnderline(true);
    });
    if (IsWebAddress(gUrl)) {
        const std::string box = f->txtURL.Text();
        if (!gUrlCheck.empty() && !box.empty() && IsWebAddress(box) &&
            !vb::bytes::EqualsNoCase(box, gUrlCheck)) {
            Step([&] {
                f->txtURL.Text(gUrlCheck);
                WriteColumn("SectionName", vb::Variant(gUrlCheck));
                if (HoldsWebAddress(gUrlCheck)) f->txtURL.FontUnderline(true);
            });
            LogErr("SW unload ", 0, "", 0, "txtURL = " + app::AddressForLog(box) + "\rgUrlCheck = " +
                                                  app::AddressForLog(gUrlCheck));
        } else if (gUrlCheck.empty() && !records::gbLocalText &&
                   (text::StartsWith(gUrl, "http") || text::StartsWith(gUrl, "ftp:"))) {
            Step([&] {
                f->txtURL.Text(gUrl);
                WriteColumn("SectionName", vb::Variant(gUrl));
            });
        }
    }

    together.reset();

    // 13. The header saved.
    Step([&] {
        if (f->txtTitle.Text().empty()) f->txtTitle.Text("Record #" + DocNum());
    });
    gfRecChanged = true;
    Step([&] {
        if (child::frmChildForm* a = child::ActiveChild()) a->Caption(f->txtTitle.Text());
    });
    if (!records::gfRecDeleted) Step([] { records::SaveChanges(); });
    Step([&] { f->Toolbar1.Visible(true); });

    // 14. The saved page of a web capture shown from the record folder.
    bool showsSavedCopy = false;
    if (!gbCancelImport && (gfExternalSave || gfWebImport)) {
        gfExternalSave = false;
        gfWebImport = false;
        child::frmChildForm* a = child::ActiveChild();
        Step([&] {
            if (!a) return;
            a->WebBrowser1.Silent(true);
            const std::string webRoot = vb::CStr(records::Rst()->Value("WebRoot"));
            const std::string path = RecordPath(DocNum(), webRoot);
            // Only a file inside the record's own folder is shown.
            if (webRoot.empty() || !InRecordFolder(path, DocNum()) || !vb::FileExists(path)) return;
            showsSavedCopy = true;
            f->txtAddress.Text(path);
            app::DoEventsOnce();
            // The links run's end already sent the window to the saved
            // page; asking again would only start its load over.
            const std::string& asked = a->WebBrowser1.LastNavigated();
            const bool onItsWay = a->WebBrowser1.Busy() && (vb::bytes::EqualsNoCase(asked, path) ||
                                                            vb::bytes::EqualsNoCase(asked, inet::PathToFileAddress(path)));
            if (!onItsWay && !Has(a->WebBrowser1.LocationURL(), DocNum())) {
                app::DoEventsOnce();
                a->WebBrowser1.Navigate(path);
            }
            // The record's window shows the saved page, also where the
            // record was made as a text window before the page was saved.
            a->Text1.Visible(false);
            a->WebBrowser1.Visible(true);
            app::DoEventsOnce();
        });
        if (a && !IsPdfUrl(gUrl) && ActiveText().empty()) {
            Step([&] {
                app::DoEventsOnce();
                const std::string html = GetHtmlWB();
                std::string t = html.empty() ? GetOuterTextWB("") : GetOuterText3(html);
                if (!t.empty()) a->Text1.Text(t);
                else if (!html.empty()) a->Text1.Text(html);
                if (!a->Text1.Text().empty()) WriteColumn("Text1", vb::Variant(a->Text1.Text()));
            });
            if (ActiveText().empty()) {
                ui::MsgBox("Couldn't save Web page text in  \rthe eNotra database. \r\rIt  is  highly  recommended "
                           "that   \ryou add one or more keywords  \ror phrases  so you can find this\rrecord  with "
                           "a keyword search. \r\rIf you  see this  message often, \rit is recommended that you "
                           "use\rthe eNotra browser to save web\rpages.",
                           ui::vbOKOnly | ui::vbInformation);
                LogErr("SW", 0, "", 0, "Couldn't save HTML text in the database");
            }
        }
    }

    // 15. The record shows offline.
    Step([&] {
        child::frmChildForm* a = child::ActiveChild();
        if (a) a->Icon(records::Children().ChildIcon(a->WebBrowser1.Visible() ? 1 : 2));
    });
    Step([&] {
        f->Picture1.Picture(ui::LoadPicture(gsAppPath + "/greenled.gif"));
        f->lblImportStatus.Caption("  Offline  (saved)");
        f->rtbDropPad.Visible(false);
    });
    Step([&] {
        for (int b = 1; b <= 4; ++b) f->Toolbar1.Buttons(vb::Variant(b)).Enabled(true);
    });

    // 16. Filed in the selected favourites folder; the Quick Save tip.
    if (Is("Pref24")) {
        bool selected = false;
        Step([&] { selected = favorites::IsNodeSelected(); });
        if (selected) {
            Step([] { favorites::AddRecToTV(); });
        } else {
            ui::MsgBox("Your preferences call for adding\rimports to eNotra Favorites,  but \rno Favorites  folder is "
                       "selected.  \r\rTo  add  this  record  to  another  \rfolder, select the folder and then   "
                       "\rclick the  Add  button  (plus sign)  \rjust above  eNotra Favorites.",
                       ui::vbOKOnly | ui::vbInformation);
        }
    }
    bool tutorialOff = true;  // Null, as a fresh settings row holds it, asks nothing
    mainwin::Skip([&] {
        const vb::Variant v = mainwin::PrefValue("Pref32", true);
        tutorialOff = vb::IsNull(v) || vb::IsEmpty(v) || vb::CBool(v);
    });
    if (!gfFavTipShown && !tutorialOff && !gbCancelImport) {
        const int answer = ui::MsgBox(
            "You can  customize  imports with\rthe  Import  Wizard  or  you  can \rcontinue  using  Quick Save. "
            "\r\rTo   enable   this   feature,   click\rOptions > Preferences > Imports   \ron the menu.\r\rDo you "
            "want to see this message   \rin the future ?",
            ui::vbYesNo | ui::vbQuestion, "                 eNotra Mini-Tutorial");
        if (answer == ui::vbNo) mainwin::Skip([] { mainwin::StorePref("Pref32", vb::Variant(true), true); });
    }

    // 17. The capture ends.
    gsFirstTextLine.clear();
    gfQuickSave = false;
    gsDateFromText.clear();
    gsPageDate.clear();
    gsSubjectLine.clear();
    if (gfSaveAllText && records::gfOtherBrowser) Step([] { CloseLive(); });
    ResetCaptureState();
    records::gfRecDeleted = false;
    gfRecChanged = false;
    Step([&] { f->Toolbar1.Buttons(vb::Variant(17)).Enabled(false); });
    records::gfTitleChanged = false;

    // 18. A page that could not be reached is tried once more.
    Step([&] {
        // The saved copy put up in step 14 comes from its file: only a page
        // from the web can fail to come and come on a second try. Reading
        // the copy here would only wait for its pictures.
        if (showsSavedCopy) return;
        child::frmChildForm* a = child::ActiveChild();
        if (!a || !a->WebBrowser1.Visible()) return;
        const std::string html = GetHtmlWB();
        const std::string t = GetOuterTextWB(html);
        if ((!t.empty() && Has(t, "Page cannot be displayed")) || (t.empty() && Has(html, "Page cannot be displayed")))
            if (web::WebBrowser* b = CurrentChildBrowser()) b->Refresh();
    });

    // 19. A wizard left open goes quietly.
    if (IsFormLoaded("eWiz")) {
        gbSkipWizardUnload = true;
        mainwin::Skip([] {
            for (ui::Form* w : ui::Forms())
                if (vb::bytes::EqualsNoCase(w->Name(), "eWiz")) w->Unload();
        });
        gbSkipWizardUnload = false;
    }

    // 20. A saved page that shows blank is repaired.
    CheckDisplay();
}

void NewsSources(const std::function<void()>& titleGone) {
    const std::string cap = gLastAppFullCap;
    if ((text::StartsWith(cap, "Agent") || text::StartsWith(cap, "Free Agent")) && Has(cap, "[")) {
        const std::size_t a = cap.find('['), b = cap.find(']');
        if (b != std::string::npos && b > a) {
            if (!Has(ActiveText(), "Subject:")) {
                mainwin::Skip([] {
                    records::Others().ShowMessage(
                        "For best results with Forte Agent, use\r\nMessage > Show All Header Fields ", true);
                });
                SleepMs(5000);
                mainwin::Skip([] { records::Others().CloseMessage(); });
            }
            if (titleGone) titleGone();
            NewsSource(cap.substr(a + 1, b - a - 1));
        }
    }
    if (Has(cap, "MicroPlanet Gravity") && Has(cap, "[")) {
        if (titleGone) titleGone();
        const std::string t = ActiveText();
        const std::size_t groups = text::Find(t, "Newsgroups:");
        std::string source;
        if (groups != text::npos) {
            const std::size_t p = groups + 11;
            std::size_t e = t.find("\r\n", p + 2);
            std::string group = text::Trim(t.substr(p, e == std::string::npos ? std::string::npos : e - p));
            if (group.find(',') != std::string::npos) {
                e = t.find(',', p + 2);
                group = text::Trim(t.substr(p, e == std::string::npos ? std::string::npos : e - p));
            }
            if (!group.empty() && (group.back() == ',' || group.back() == ';')) group.pop_back();
            group = text::RemoveAll(text::RemoveAll(group, "\r\n"), "\\par");
            if (text::EndsWith(group, "From")) group.resize(group.size() - 4);
            source = group;
        } else {
            const std::size_t a = cap.find('/'), b = cap.find(']');
            if (a != std::string::npos && b != std::string::npos && b > a) source = cap.substr(a + 1, b - a - 1);
        }
        if (!source.empty()) NewsSource(source);
    }
    if (Has(cap, "Outlook Express")) {
        const std::size_t d = text::Find(cap, "- Outlook Express");
        if (d != text::npos && d >= 1) NewsSource(cap.substr(0, d - 1));
    }
}

std::function<void()>& ImportWizard() {
    static std::function<void()> show;
    return show;
}

void FinishCapture() {
    bool useWizard = false;
    mainwin::Skip([&] {
        const vb::Variant v = mainwin::PrefValue("Pref31", true);
        useWizard = !vb::IsNull(v) && vb::CBool(v);
    });
    if (useWizard && ImportWizard()) ImportWizard()();
    else SkipWizard();
}

}  // namespace capture
