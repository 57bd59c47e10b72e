// The import wizard's pages: Next and Back, the finishing writes of the
// chosen title, date and keywords, the keyword lists and their sources,
// the favourites panel and help buttons, Cancel, and the window's own
// events.
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/flowlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/ref_kinds.h"
#include "app/sounds.h"
#include "app/text.h"
#include "app/waits.h"
#include "capture/text/page_dates.h"
#include "capture/common/page_text.h"
#include "capture/quicksave/quick_save.h"
#include "capture/text/text_common.h"
#include "capture/text/text_dates.h"
#include "capture/text/text_keys.h"
#include "capture/wizard/wizard.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "child/showchild.h"
#include "db/recstore.h"
#include "dialogs/html_help.h"
#include "favorites/nodes.h"
#include "favorites/sync.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/keys.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"
#include "platform/web/web_browser.h"

namespace capture {

namespace {

using text::Has;

// Runs a three-page wizard (title, date, keywords) over the record that is current in
// records::Rst(), which already exists when the pages are used. Next walks forward and stores the
// active child window's text at each move; on the last page it writes the chosen title, date and
// keywords and unloads the window. The keyword options offer words from the title, the page or
// both, the user moves entries between List1 and List2, and the finish reads List2 alone. Most
// statements run under their own guard, so a later step must cope with an earlier one having
// failed. The selected favourites folder is shared with the main window through gsKey.
mainwin::Form1Form& F() { return ui::Need(mainwin::Form1.IfLoaded()); }

// Opens and closes its own edit, so it must not be called inside another one. If the assignment or
// Update throws, the edit is left pending, and a caller that wants to write again must cancel it
// first.
void WriteColumn(const char* column, const vb::Variant& value) {
    auto& rs = records::Rst();
    rs->Edit();
    rs->Fields(column) = value;
    rs->Update();
}

// One group of remembered choices: its own column True, the others False,
// in one edit of the settings row.
void RememberGroup(std::initializer_list<const char*> group, const char* chosen) {
    dao::Recordset& prefs = mainwin::Prefs();
    prefs.Edit();
    // The std::string makes this a comparison of characters; two const char* would compare
    // addresses. With "eWizSubject" chosen, the title group becomes False, False, True, False.
    for (const char* c : group) prefs.Fields(c) = vb::Variant(std::string(c) == chosen);
    prefs.Update();
}
// These are column names of the settings row. The chosen name passed to RememberGroup has to be
// spelled as in its group, or the whole group ends up False.
constexpr std::initializer_list<const char*> kTitleGroup = {"eWizWebTitle", "eWizLineNum", "eWizSubject",
                                                            "eWizTitleLater"};
constexpr std::initializer_list<const char*> kDateGroup = {"eWizLastDate", "eWizCurrentDate", "eWizLastModified",
                                                           "eWizFindDate"};
constexpr std::initializer_list<const char*> kKeyGroup = {"eWizTitleKeys", "eWizHtmlKeys", "eWizBothKeys"};

void Skip(const std::function<void()>& f) { mainwin::Skip(f); }

}  // namespace

// ---- Next, Back and the finishing ----

void eWizForm::cmdNext_Click() {
    // Every statement under the handler: a failure is logged (a value too
    // long for its field never) and the next statement runs.
    auto step = [this](int line, const std::function<void()>& statement) {
        // The number logged is the step's label, not a source line. The logged length is that of
        // the first-line box, whichever title was chosen.
        mainwin::Guard(statement, [&](const vb::Error& e) {
            if (e.Number() == vb::err::FieldTooSmall) return;
            LogErr("cmdNext", e.Number(), e.Description(), line,
                   "Tab1.Tab = " + std::to_string(Tab1.Tab()) + "\r\nLen(title} = " +
                       std::to_string(vb::Len(txtLineNum.Text())));
        });
    };
    step(1, [this] { cmdBack.Enabled(true); });
    const int tab = Tab1.Tab();
    if (tab == 2) {
        // ---- Finish ----
        step(100, [] { ui::DoEvents(); });
        // With the box ticked and no folder selected, the first Finish warns and returns, leaving
        // the wizard open to pick one. mbNoFolderWarned makes the next Finish say that the record
        // is not being added and then carry on.
        if (chkAddToFavs.Value() == ui::vbChecked) {
            bool selected = false;
            // If this test throws, selected stays false and the user gets the same warning as for
            // no folder.
            step(101, [&] { selected = favorites::IsNodeSelected() && !gsKey.empty(); });
            if (!selected) {
                if (!mbNoFolderWarned) {
                    mbNoFolderWarned = true;
                    ui::MsgBox("\"Add this record to the current   \rFavorites  folder\"  is  checked,\rbut no Favorites "
                               "folder is now  \rselected.\r\rLeft-click a folder in the Import \rWizard to select it.",
                               ui::vbInformation | ui::vbOKOnly, "           No Folder Is Selected");
                    return;
                }
                ui::MsgBox("Not  adding  this  record  to    \rFavorites.   You  may  want   \rto  add it manually  by  "
                           "first \rselecting  or creating a new \rfolder and then  clicking the \rAdd  to  Favorites  "
                           "button \r(plus sign) above Favorites.",
                           ui::vbInformation | ui::vbOKOnly);
            }
        }
        step(103, [this] {
            Visible(false);
            records::gfRecSwitching = true;
        });

        // F4. The title.
        ui::TextBox* box = nullptr;
        // Box and column name are set together by the comma operator, so they always belong to the
        // same option. With no option on, box stays null, and no title is written or remembered.
        const char* chosen = nullptr;
        if (oWebTitle.Value()) box = &txtWebTitle, chosen = "eWizWebTitle";
        else if (oLineNum.Value()) box = &txtLineNum, chosen = "eWizLineNum";
        else if (oSubject.Value()) box = &txtSubject, chosen = "eWizSubject";
        else if (oTitleLater.Value()) box = &txtEnterTitle, chosen = "eWizTitleLater";
        // Nothing typed: the title the box offered in grey is the record's.
        if (box == &txtEnterTitle && !text::HasValue(txtEnterTitle.Text()))
            Skip([this] { txtEnterTitle.Text(txtEnterTitle.HintText()); });
        if (box) {
            step(104, [&] {
                box->Text(vb::Replace(box->Text(), "|", " "));
                // Keeps the text as it was before the cut below. For a 300-character subject the
                // box is cut to 245, the main window's title field shows all 300, and the Title
                // column gets 245. A first line shows its cut text in the main window too, and a
                // web title is not cut in its box at all.
                const std::string before = box->Text();
                if (box != &txtWebTitle && vb::Len(box->Text()) >= 245) {
                    std::string cut = vb::Left(box->Text(), 245);
                    if (box != &txtLineNum) cut = vb::LTrim(cut);
                    box->Text(cut);
                }
                F().txtTitle.Text(vb::LTrim(box == &txtLineNum ? box->Text() : before));
            });
            // Guarded by itself rather than through step, because a value too long for the column
            // needs a second attempt here instead of being passed over.
            mainwin::Guard([&] { WriteColumn("Title", vb::Variant(vb::Left(vb::LTrim(box->Text()), 245))); },
                           [&](const vb::Error& e) {
                               if (e.Number() != vb::err::FieldTooSmall) {
                                   LogErr("cmdNext", e.Number(), e.Description(), 105,
                                          "Tab1.Tab = 2\r\nLen(title} = " + std::to_string(vb::Len(txtLineNum.Text())));
                                   return;
                               }
                               // The failed write left its edit open; it has to be cancelled
                               // before WriteColumn starts another.
                               Skip([] { records::Rst()->CancelUpdate(); });
                               if (box != &txtLineNum) return;
                               // The retry is for a first line only, at 120 characters. For the
                               // other boxes a too-long error leaves the column as it was.
                               txtLineNum.Text(vb::Left(txtLineNum.Text(), 120));
                               Skip([&] { WriteColumn("Title", vb::Variant(vb::LTrim(txtLineNum.Text()))); });
                           });
            // A first line chosen while no web title was there to choose
            // keeps an earlier remembered choice, unless it was "Enter a title".
            const bool remember =
                box != &txtLineNum || txtWebTitle.Enabled() || PrefIsTrue("eWizTitleLater");
            if (remember) step(106, [&] { RememberGroup(kTitleGroup, chosen); });
        }
        // Debug runs put the record number before the title in the main window's field. This comes
        // after the Title column was written, but step 112 below reads the field with the number
        // in it.
        step(107, [] {
            if (giDebug != 0)
                F().txtTitle.Text(vb::CStr(records::Rst()->Value("DocNum")) + "  " + F().txtTitle.Text());
        });

        // F6. The date.
        ui::TextBox* dateBox = nullptr;
        const char* dateChosen = nullptr;
        if (oLastDate.Value()) dateBox = &txtLastDate, dateChosen = "eWizLastDate";
        else if (oCurrentDate.Value()) dateBox = &txtCurrentDate, dateChosen = "eWizCurrentDate";
        else if (oLastModified.Value()) dateBox = &txtLastModified, dateChosen = "eWizLastModified";
        else if (oFindDate.Value()) dateBox = &txtDateFromText, dateChosen = "eWizFindDate";
        if (dateBox) {
            // A box without a readable date ends this step with the field and column untouched.
            // The choice of source is still remembered by the separate step after it.
            step(108, [&] {
                // Every box was written in the user's order: read back by it,
                // never by a guess that may swap day and month.
                const auto d = records::ReadShownDate(dateBox->Text());
                if (!d) return;
                F().txtDate.Text(dateBox == &txtLastDate ? records::FormatLongDateValue(*d)
                                                         : records::FormatShowDateValue(*d));
                // The column takes the date as the main window's field now shows it, so the two
                // agree; if that text cannot be read back, the date from the wizard's box is
                // stored.
                const auto shown = records::ReadShownDate(F().txtDate.Text());
                WriteColumn("File Date", vb::Variant(shown ? *shown : *d));
            });
            // The current date may be chosen merely because the page offered neither of the other
            // two. So if eWizFindDate was remembered and both those options are disabled, the old
            // choice stays; if either was enabled, the current date is remembered as the new one.
            const bool keep = dateBox == &txtCurrentDate &&
                              (PrefIsTrue("eWizLastModified") || PrefIsTrue("eWizFindDate")) &&
                              !oLastModified.Enabled() && !oFindDate.Enabled();
            if (!keep) step(109, [&] { RememberGroup(kDateGroup, dateChosen); });
        }

        // F7. The keywords chosen in "Selected Keywords".
        step(110, [this] {
            const int n = List2.ListCount();
            for (int i = 0; i < n; ++i) {
                std::string k = List2.List(i);
                // Entries that are empty or begin with '@' or '*' are not stored as keywords. The
                // empty test must come first, since k[0], front() and back() need at least one
                // character.
                if (k.empty() || k[0] == '@' || k[0] == '*') continue;
                if (k.front() == '\'' || k.back() == '\'') {
                    k = StripQuotes(k);
                    List2.List(i, k);
                }
                // The ending decides, in either case, but the replacement then covers the whole
                // keyword: "Bob's dog's" becomes "Bob dog". The list entry is changed in place, so
                // n stays right.
                if (vb::LCase(vb::Right(k, 2)) == "'s") {
                    k = vb::Replace(k, "'s", "", 1, -1, vb::vbTextCompare);
                    List2.List(i, k);
                }
                // The answer tells whether the keyword was already there: one starting with
                // "dupe", in any case, keeps it from being listed a second time in the main
                // window.
                const std::string answer = records::AddKeywords(k);
                if (vb::LCase(vb::Left(answer, 4)) != "dupe") F().lstKeys.AddItem(StripQuotes(k));
            }
        });
        // F8. No keyword source chosen: the title's words next time.
        if (!oTitleKeywords.Value() && !oHtmlKeywords.Value() && !oBothKeywords.Value())
            step(111, [] { RememberGroup(kKeyGroup, "eWizTitleKeys"); });
        step(112, [] {
            if (!text::HasValue(F().txtTitle.Text())) return;
            records::ChangeDupeTitle(F().txtTitle.Text());
            records::SyncNavBox(true);
        });
        // The SectionName column receives the address from the URL field.
        step(113, [] { WriteColumn("SectionName", vb::Variant(F().txtURL.Text())); });
        step(114, [this] { Unload(); });
        // Finish leaves here, so the text-storing step at the end of the method belongs to the two
        // forward moves only.
        return;
    }
    if (tab == 0) {
        step(2, [this] {
            Tab1.Tab(1);
            cmdNext.TabIndex(0);
        });
    } else if (tab == 1) {
        // The page can be entered again after Back, so the offered words are cleared and gathered
        // anew. List2 is not touched, and keywords already selected survive the trip.
        step(3, [this] {
            Tab1.Tab(2);
            List1.Clear();
        });
        step(4, [] { ui::DoEvents(); });
        step(5, [this] {
            cmdNext.Caption("&Finish");
            // Must be set before oTitleKeywords is switched on below. The next
            // oTitleKeywords_Click then only clears the flag, so presetting the option neither
            // fills List1 nor changes the remembered choice.
            mbSkipTitleKeysClick = true;
        });
        step(6, [this] {
            auto htmlOptions = [this](bool on) {
                oBothKeywords.Enabled(on);
                oHtmlKeywords.Enabled(on);
            };
            // The first remembered column that is True decides; if none is, no source is preset.
            // The two options that need the page's keywords are enabled according to
            // mbHasHtmlKeys, which CheckHtmlKeys must have set before this page is reached.
            if (PrefIsTrue("eWizTitleKeys")) {
                oTitleKeywords.Enabled(true);
                oTitleKeywords.Value(true);
                htmlOptions(mbHasHtmlKeys);
                GetTitleKeys();
            } else if (PrefIsTrue("eWizHtmlKeys")) {
                oTitleKeywords.Enabled(true);
                oTitleKeywords.Value(true);
                htmlOptions(mbHasHtmlKeys);
                if (mbHasHtmlKeys) oHtmlKeywords.Value(true);
                GetHtmlKeys();
            } else if (PrefIsTrue("eWizBothKeys")) {
                oTitleKeywords.Enabled(true);
                oTitleKeywords.Value(true);
                htmlOptions(mbHasHtmlKeys);
                // The title's words are gathered before the page is considered, so they remain as
                // the offer when it has no keywords and the two other options are turned off.
                GetTitleKeys();
                if (mbHasHtmlKeys) {
                    oBothKeywords.Value(true);
                    GetBothKeywords();
                } else {
                    for (ui::OptionButton* o : {&oHtmlKeywords, &oBothKeywords}) {
                        o->Value(false);
                        o->Enabled(false);
                    }
                }
            }
        });
    }
    // 4. The record keeps the window's text at each step forward.
    step(7, [] {
        child::frmChildForm* c = child::ActiveChild();
        if (!c) return;
        // Rich text is stored with its formatting unless gfNoRichText is set, in which case the
        // plain text goes into the same column.
        WriteColumn("Text1", vb::Variant(records::gfNoRichText ? c->Text1.Text() : c->Text1.TextRTF()));
    });
    records::gfRecSwitching = false;
}

void eWizForm::cmdBack_Click() {
    auto step = [](const std::function<void()>& statement) {
        mainwin::Guard(statement,
                       [](const vb::Error& e) { LogErr("cmdBack_Click", e.Number(), e.Description(), 0, ""); });
    };
    if (Tab1.Tab() == 1) {
        step([this] {
            Tab1.Tab(0);
            cmdBack.Enabled(false);
        });
    } else if (Tab1.Tab() == 2) {
        step([this] {
            Tab1.Tab(1);
            // Undoes the "&Finish" caption set on entering the keyword page. The caption is only a
            // label: cmdNext_Click decides by the tab number.
            cmdNext.Caption("&Next >");
        });
    }
    step([this] { wizTV.SetFocus(); });
}

// ---- Cancel ----

void eWizForm::cmdCancel_Click() {
    // Yes deletes the record and closes the wizard, No closes it and keeps the record as it
    // stands, and Cancel returns to the page.
    const int answer =
        ui::MsgBox("Do you want to delete the record you just added ?", ui::vbYesNoCancel | ui::vbQuestion);
    if (answer == ui::vbCancel) return;
    if (answer == ui::vbYes) {
        LetTheRecordGo();
        return;
    }
    Skip([this] { Unload(); });
}

void eWizForm::LetTheRecordGo() {
    Skip([] {
        // DocNum has to be read before DelRec, while the recordset still stands on this record.
        // Record 57 loses the folder Web/57; an empty number would make the path the Web folder
        // itself, which is why it is ruled out.
        const std::string doc = vb::CStr(records::Rst()->Value("DocNum"));
        // Only the record's own folder under the data folder goes.
        if (!doc.empty() && vb::IsNumeric(vb::Variant(doc))) RmTree(gsDataPath + "/Web/" + doc);
    });
    // Set ahead of the deletion and the unload, so whatever they set off already sees the import
    // as cancelled.
    gbCancelImport = true;
    // The record's window goes with it, and the bar and header follow
    // the window that is active then.
    Skip([] { records::DelRec(false); });
    Skip([] { records::EnableFields(); });
    Skip([this] { Unload(); });
    Skip([] { child::FinalIconCheck(); });
}

void eWizForm::Form_KeyDown(int& KeyCode, int Shift) {
    (void)Shift;
    // Esc asks the Cancel question; in a label edit or the tree's popup it
    // belongs to them.
    if (KeyCode != ui::vbKeyEscape || wizTV.EditingNode()) return;
    // A zeroed KeyCode uses up the key, so the focused control does not act on Esc as well.
    KeyCode = 0;
    cmdCancel_Click();
}

void eWizForm::Form_QueryUnload(int& Cancel, int UnloadMode) {
    // The window's close button asks as Cancel does; the unloads of the
    // program (Finish, Quick Save, the main window's close) go ahead.
    if (UnloadMode != ui::vbFormControlMenu) return;
    Cancel = 1;
    // Posted, so the question comes up after this event has returned and the refused unload is
    // over. The answer may call Unload itself, which would otherwise start inside the one being
    // refused.
    ui::Post([this] { cmdCancel_Click(); });
}

// ---- Favourites panel and help ----

void eWizForm::cmdChangeImage_Click() {
    // The button's caption is the panel's state: "Show Favorites" means the browser is in view. A
    // changed wording must be changed in each place that sets or compares it.
    if (vb::bytes::EqualsNoCase(cmdChangeImage.Caption(), "Show Favorites")) {
        Skip([this] {
            wizTV.Visible(true);
            WebBrowser1.Visible(false);
            cmdChangeImage.Caption("Hide Favorites");
        });
        Skip([] { mainwin::StorePref("PrefText14", vb::Variant("True")); });
        // The tree is filled the first time it is shown and kept afterwards. The flag is set even
        // when loading fails, so hiding and showing the panel does not load it again.
        if (!mbTreeLoaded) {
            Skip([this] { LoadFromTableWizTV(); });
            mbTreeLoaded = true;
            // The node last chosen in either tree: by its key, which both
            // trees share (their node numbers need not agree).
            Skip([this] {
                // giIndex serves only when there is no key, because a position may point to
                // another node in this tree.
                if (!gsKey.empty()) wizTV.SelectedItem(&wizTV.Nodes()(gsKey));
                else if (giIndex != 0) wizTV.SelectedItem(&wizTV.Nodes()(giIndex));
            });
        }
        return;
    }
    Skip([this] {
        wizTV.Visible(false);
        WebBrowser1.Visible(true);
        cmdChangeImage.Caption("Show Favorites");
    });
    Skip([] { mainwin::StorePref("PrefText14", vb::Variant("False")); });
}

void eWizForm::cmdHelp_Click() {
    Skip([this] {
        // The help object is made on the first call and kept in help_ for later ones.
        if (!help_) help_ = std::make_unique<HTMLHelp>();
        help_->CHMFile(help_->HHSetHelpFile(1));
        help_->HHWindow("Main");
        // Indexed by the tab number, so the order must follow the pages: 0 title, 1 date, 2
        // keywords. For another tab no topic is set.
        static const char* const kTopics[] = {"SelectTitle.htm", "SelectDate.htm", "SelectKeyword.htm"};
        const int tab = Tab1.Tab();
        if (tab >= 0 && tab <= 2) help_->HHTopicURL(kTopics[tab]);
        help_->HHDisplayTopicURL(0);
    });
}

// ---- Keyword lists ----

void eWizForm::MoveEntries(ui::ListBox& source, ui::ListBox& target, bool all, const char* logName) {
    // Declared outside the loops so that the log function can report the selection of the entry
    // that failed.
    int i = 0;
    auto log = [&](const vb::Error& e, int line) {
        std::string extra;
        if (std::string(logName) == "cmdSelectAll_Click" && i < source.ListCount())
            extra = std::string("List1.Selected(I) = ") + (source.Selected(i) ? "True" : "False");
        LogErr(logName, e.Number(), e.Description(), line, extra);
    };
    const int n = source.ListCount();
    // Copying and removing are separate passes, and each entry has its own guard, so one bad entry
    // does not stop the others.
    for (i = 0; i < n; ++i) {
        mainwin::Guard(
            [&] {
                if ((all || source.Selected(i)) && target.FindStringExact(source.List(i)) < 0)
                    target.AddItem(source.List(i));
            },
            [&](const vb::Error& e) { log(e, 1); });
    }
    // Runs backwards because a removal moves later entries up: with entry 1 of four removed, the
    // old entry 2 becomes 1, and a forward loop would step over it.
    for (i = source.ListCount() - 1; i >= 0; --i) {
        mainwin::Guard(
            [&] {
                // An entry leaves the source only once the target holds its text. One that could
                // not be added stays where it was, and one the target already had is simply
                // removed here.
                if ((all || source.Selected(i)) && target.FindStringExact(source.List(i)) >= 0) source.RemoveItem(i);
            },
            [&](const vb::Error& e) { log(e, 2); });
    }
}

void eWizForm::cmdSelect_Click() {
    MoveEntries(List1, List2, false, "cmdSelect_Click");
    Skip([this] { List2.SetFocus(); });
}
void eWizForm::cmdSelectAll_Click() {
    MoveEntries(List1, List2, true, "cmdSelectAll_Click");
    Skip([this] { List2.SetFocus(); });
}
void eWizForm::cmdDeselect_Click() {
    MoveEntries(List2, List1, false, "cmdDeselect_Click");
    Skip([this] { List1.SetFocus(); });
}
void eWizForm::cmdDeselectAll_Click() {
    MoveEntries(List2, List1, true, "cmdDeselectAll_Click");
    Skip([this] { List1.SetFocus(); });
}
// Moves every selected entry, not just the one under the mouse.
void eWizForm::List1_DblClick() { MoveEntries(List1, List2, false, "List1_DblClick"); }
void eWizForm::List2_DblClick() {
    // Errors of the give-back are passed over unlogged.
    Skip([this] {
        // Copies first and removes backwards, as MoveEntries does, but a single Skip covers both
        // passes: the first error ends the whole transfer.
        for (int i = 0; i < List2.ListCount(); ++i)
            if (List2.Selected(i) && List1.FindStringExact(List2.List(i)) < 0) List1.AddItem(List2.List(i));
        for (int i = List2.ListCount() - 1; i >= 0; --i)
            if (List2.Selected(i) && List1.FindStringExact(List2.List(i)) >= 0) List2.RemoveItem(i);
    });
}

// The typed keyword goes straight into List2 as it stands, unless it is already there. Its text is
// then selected, so the next keyword typed replaces it.
void eWizForm::cmdAddKeyword_Click() {
    const std::string k = txtKeyword.Text();
    if (!k.empty()) {
        Skip([&] {
            if (List2.FindStringExact(k) < 0) List2.AddItem(k);
        });
        Skip([this] {
            txtKeyword.SelStart(0);
            txtKeyword.SelLength(static_cast<int>(vb::Len(txtKeyword.Text())));
        });
    }
    Skip([this] { txtKeyword.SetFocus(); });
}

void eWizForm::txtKeyword_GotFocus() {
    Skip([this] {
        txtKeyword.SelStart(0);
        txtKeyword.SelLength(static_cast<int>(vb::Len(txtKeyword.Text())));
    });
}

// Enter adds the keyword as the button does, but an empty box is ignored. Calling the focus
// handler at the end selects the text for overtyping.
void eWizForm::txtKeyword_KeyUp(int& KeyCode, int) {
    if (KeyCode != ui::vbKeyReturn || txtKeyword.Text().empty()) return;
    const std::string k = txtKeyword.Text();
    Skip([&] {
        if (List2.FindStringExact(k) < 0) List2.AddItem(k);
    });
    txtKeyword_GotFocus();
}

void eWizForm::GetTitleKeys() {
    // Declared outside the guard so that the error handler can log the title's length.
    std::string title;
    mainwin::Guard(
        [&] {
            const std::pair<ui::OptionButton*, ui::TextBox*> options[] = {
                {&oWebTitle, &txtWebTitle}, {&oLineNum, &txtLineNum}, {&oSubject, &txtSubject},
                {&oTitleLater, &txtEnterTitle}};
            bool any = false;
            for (auto [o, box] : options) {
                if (!o->Value()) continue;
                any = true;
                title = box->Text();
                if (o == &oWebTitle && title.empty() && giDebug != 0)
                    ui::MsgBox("GetTitleKeys doesn't show value of title", ui::vbExclamation, "GetTitleKeys");
                break;
            }
            // With no title option on, the words come from the web title, or from the first line
            // if that is empty.
            if (!any) {
                if (giDebug != 0)
                    ui::MsgBox("GetTitleKeys doesn't show selected title", ui::vbExclamation, "GetTitleKeys");
                title = !txtWebTitle.Text().empty() ? txtWebTitle.Text() : txtLineNum.Text();
            }
            if (title.empty()) return;
            // The trailing space gives the last word a separator like the others: "Red Fox" is
            // passed on as "Red Fox ".
            GetKeys(text::Trim(title) + " ", " ");
        },
        [&](const vb::Error& e) { LogErr("GetTitleKeys", e.Number(), e.Description(), 0, "Len(Title) = " + std::to_string(title.size())); });
}

void eWizForm::GetHtmlKeys() {
    Skip([this] {
        oHtmlKeywords.Value(true);
        oHtmlKeywords.Enabled(true);
    });
    std::string html;
    // A failed read leaves html empty, which is then treated like a page without keywords: both
    // options that depend on them are turned off and disabled.
    Skip([&] { html = GetHtmlKeywords(); });
    if (vb::Len(text::Trim(html)) < 2) {
        for (ui::OptionButton* o : {&oHtmlKeywords, &oBothKeywords}) {
            o->Value(false);
            o->Enabled(false);
        }
        return;
    }
    html = vb::LTrim(html);
    // The closing comma is added only to a list that already has one: "cats,dogs" becomes
    // "cats,dogs,", while a lone "cats" goes on unchanged.
    if (html.find(',') != std::string::npos) html += ",";
    Skip([&] { GetKeys(html, ","); });
}

void eWizForm::GetBothKeywords() {
    std::string html;
    Skip([&] { html = GetHtmlKeywords(); });
    if (html.empty()) {
        for (ui::OptionButton* o : {&oHtmlKeywords, &oBothKeywords}) {
            o->Value(false);
            o->Enabled(false);
        }
        return;
    }
    // Both texts are passed with their separator at the end, a comma here and a space for the
    // title, since GetBothKeys receives them in one call.
    html = vb::LTrim(html) + ",";
    std::string title;
    if (oWebTitle.Value()) title = txtWebTitle.Text();
    else if (oLineNum.Value()) title = txtLineNum.Text();
    else if (oSubject.Value()) title = txtSubject.Text();
    // "Enter a title": the words typed so far, and the page's own keywords
    // whether or not anything was typed.
    else if (oTitleLater.Value()) {
        title = txtEnterTitle.Text();
        if (!text::HasValue(title)) {
            Skip([&] { GetKeys(html, ","); });
            return;
        }
    }
    title = vb::LTrim(title) + " ";
    if (text::HasValue(title)) {
        Skip([&] { GetBothKeys(html, title); });
        return;
    }
    // Reached when the chosen title is blank or no title option is on. Both sources that need
    // title words are then withdrawn, while the page's own keywords stay on offer.
    for (ui::OptionButton* o : {&oBothKeywords, &oTitleKeywords}) {
        o->Value(false);
        o->Enabled(false);
    }
}

// Decides whether the page has keywords of its own and keeps the answer in mbHasHtmlKeys for
// cmdNext_Click. At least two characters must remain after trimming, the same limit as in
// GetHtmlKeys, so " a " counts as none.
void eWizForm::CheckHtmlKeys() {
    std::string html;
    Skip([&] { html = GetHtmlKeywords(); });
    mbHasHtmlKeys = vb::Len(text::Trim(html)) >= 2;
    oHtmlKeywords.Enabled(mbHasHtmlKeys);
    oBothKeywords.Enabled(mbHasHtmlKeys);
    if (!mbHasHtmlKeys) {
        oHtmlKeywords.Value(false);
        oBothKeywords.Value(false);
    }
}

void eWizForm::oTitleKeywords_Click() {
    // The flag holds for one click; clearing it here lets the user's own next click fill the list.
    if (mbSkipTitleKeysClick) {
        mbSkipTitleKeysClick = false;
        return;
    }
    List1.Clear();
    GetTitleKeys();
    // A keyword source is remembered at the click, so it lasts even if the import is cancelled;
    // title and date choices are remembered only at Finish.
    Skip([] { RememberGroup(kKeyGroup, "eWizTitleKeys"); });
}

void eWizForm::oHtmlKeywords_Click() {
    List1.Clear();
    GetHtmlKeys();
    Skip([] { RememberGroup(kKeyGroup, "eWizHtmlKeys"); });
}

void eWizForm::oBothKeywords_Click() {
    List1.Clear();
    GetBothKeywords();
    Skip([] { RememberGroup(kKeyGroup, "eWizBothKeys"); });
}

void eWizForm::oTitleLater_Click() {
    Skip([this] { txtEnterTitle.Enabled(true); });
    Skip([this] { txtEnterTitle.BackColor(kBoxWhite); });
    OfferTitleToEnter();
    Skip([this] {
        if (Visible()) txtEnterTitle.SetFocus();
    });
}

// Offers the first non-empty text among web title, first line and subject, and failing those the
// page's title. It is set as the hint, not as the text, so the box still counts as untouched;
// Finish copies the hint in if nothing was typed.
void eWizForm::OfferTitleToEnter() {
    Skip([this] {
        std::string offer;
        for (ui::TextBox* box : {&txtWebTitle, &txtLineNum, &txtSubject})
            if (offer.empty()) offer = text::Trim(box->Text());
        if (offer.empty()) offer = text::Trim(records::gsPageTitle);
        txtEnterTitle.HintText(vb::Left(offer, kMostTitle));
    });
}

// Entries of 19 characters or more get their full text as a tip. In other cases the tip is set to
// empty, which clears the one left by the entry the mouse was over before.
void eWizForm::List_MouseMove(ui::ListBox& list, int Button, float X, float Y) {
    if (Button != 0) return;
    const int i = list.ItemFromPoint(X, Y);
    std::string tip;
    if (i >= 0 && vb::Len(list.List(i)) >= 19) tip = list.List(i);
    list.ToolTipText(tip);
}

// A tip needs the preference Pref11 to read "True" and a title longer than 48 characters. If the
// preference cannot be read, the tip is cleared.
void eWizForm::TitleBox_MouseMove(ui::TextBox& box) {
    std::string tip;
    Skip([&] {
        const vb::Variant v = mainwin::PrefValue("Pref11");
        if (!vb::IsNull(v) && vb::CStr(v) == "True" && vb::Len(box.Text()) > 48) tip = box.Text();
    });
    box.ToolTipText(tip);
}

// ---- Window events ----

void eWizForm::Form_Activate() {
    Skip([] {
        const std::string html = GetHtmlWB();
        const std::string t = GetOuterTextWB(html);
        // The plain text is searched, or the HTML when no text came back. Only a page carrying
        // this error message goes on to be refreshed.
        if (!Has(t.empty() ? html : t, "Page cannot be displayed")) return;
        if (giDebug != 0) {
            ClickThrice();
            SleepMs(400);
            ClickThrice();
        }
        if (web::WebBrowser* b = CurrentChildBrowser()) b->Refresh();
    });
    Skip([this] { txtWebTitle.Text(text::Trim(txtWebTitle.Text())); });
    bool selected = false;
    Skip([&] { selected = favorites::IsNodeSelected(); });
    if (selected || !gsKey.empty()) {
        // Three separate guards: if the key is not in this tree, the node that is selected already
        // is still marked and scrolled into view.
        Skip([this] { wizTV.Nodes()(gsKey).Selected(true); });
        Skip([this] { ui::Need(wizTV.SelectedItem()).Selected(true); });
        Skip([this] { ui::Need(wizTV.SelectedItem()).EnsureVisible(); });
    }
    Skip([this] { favorites::RestoreTVSelection(wizTV, 4); });
}

void eWizForm::Form_Paint() {
    if (giDebug != 0) Skip([] { Log("eWiz_Paint", "s", ""); });
    // Painting happens often, so the tests come before any work on the trees, and nothing more is
    // done unless a web page is being saved.
    if (!gfSaveWebPage) return;
    bool go = false;
    // If reading the preference or the selection fails, go stays false and the trees are left
    // alone. PrefText14 holds the text "True" or "False" stored by cmdChangeImage_Click.
    Skip([&] {
        const vb::Variant v = mainwin::PrefValue("PrefText14");
        go = !vb::IsNull(v) && vb::bytes::EqualsNoCase(vb::CStr(v), "True") && favorites::IsNodeSelected() &&
             !gsKey.empty();
    });
    if (!go) return;
    // Puts both trees on the folder in gsKey. A tree without that key keeps its own selection,
    // which is then marked and brought into view.
    for (ui::TreeView* tree : {&F().TreeView1, &wizTV}) {
        Skip([&] { tree->Nodes()(gsKey).Selected(true); });
        Skip([&] { ui::Need(tree->SelectedItem()).Selected(true); });
        Skip([&] { ui::Need(tree->SelectedItem()).EnsureVisible(); });
    }
    Skip([this] { favorites::RestoreTVSelection(wizTV, 4); });
}

}  // namespace capture
