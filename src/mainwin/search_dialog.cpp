/*
 * Runs the search dialog, whose two tabs look for records by keyword or by text, and shows the
 * hits in the main window's results list. Form_Load fills the controls from the stored
 * preferences, and the click handlers write most choices back at once. KeywordSearch and
 * GridSearch check their tab's input, hide the dialog and put a statement into gstrSearch;
 * ShowSearch then runs it and either unloads the dialog or, with no hits, shows it again. Both
 * tabs share one stored pair of dates and one stored date-range switch, and the searches take the
 * dates from that store, not from the boxes.
 */
#include "mainwin/search_dialog.h"

#include <optional>
#include <vector>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/waits.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "db/text_index.h"
#include "mainwin/common.h"
#include "mainwin/date_dialog.h"
#include "mainwin/form1.h"
#include "mainwin/multi_save.h"
#include "mainwin/nav_internal.h"
#include "mainwin/search_query.h"
#include "platform/ui/screen.h"
#include "platform/vb/datetime.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

namespace mainwin {

// True from the first step of Form_Load until Form_Unload, so also while a search has the dialog
// hidden.
bool gfSearchToolsOpen = false;
// Names the date box last clicked: "From" and "To" on the keyword tab, "GridFrom" and "GridTo" on
// the text tab.
std::string gsDateTarget;
ui::FormRef<frmSearchForm> frmSearch;

std::function<void(const std::string&)>& SearchHelp() {
    // A static inside the function is built at the first call, so the handler can be installed at
    // any time, even during program start. Until then it is empty, and Help tests for that.
    static std::function<void(const std::string&)> help;
    return help;
}

namespace {

constexpr char kQ = '"';

void Hourglass(bool on) {
    // Calls are not counted: a single false brings the normal pointer back, however many times
    // true was asked for before.
    Skip([on] { ui::Screen().MousePointer(on ? 11 : 0); });
}

void Info(const std::string& text) { app::Box(text, app::vbOKOnly | app::vbInformation, kTitle); }

// A stored search date: a date, or a text that reads as one; nothing for
// Null, an empty or blank text, or anything else.
std::optional<vb::DateTime> StoredDate(const char* field) {
    try {
        const vb::Variant v = PrefValue(field);
        if (!vb::HasValue(v)) return std::nullopt;
        if (v.IsDate()) return vb::CDate(v);
        if (v.IsString() && vb::IsDate(v)) return vb::CDate(v);
    } catch (...) {
        app::PassOver();
    }
    return std::nullopt;
}

std::optional<DateRange> StoredRange() {
    auto from = StoredDate("date1"), to = StoredDate("date2");
    // Both ends are needed. With only one of the two dates stored there is no range at all, and
    // the search runs without dates.
    if (!from || !to) return std::nullopt;
    return DateRange{*from, *to};
}

// Form_Unload reads this text back with records::ReadShownDate, so the two must keep to the same
// date order.
std::string ShownDate(vb::DateTime d) { return records::FormatLongDateValue(d); }

void ShowStoredDate(const char* field, ui::TextBox& box) {
    Skip([&] {
        const vb::Variant v = PrefValue(field);
        // Null leaves the box as it is, and so does a stored value that cannot be converted,
        // because the error ends the step before the text is set.
        if (v.IsNull()) return;
        box.Text(ShownDate(vb::CDate(v)));
    });
}

// Null while the main window is not loaded, so callers test the result before use.
Form1Form* Main() { return Form1.IfLoaded(); }

}  // namespace

// Lays out both tabs, assigns the controls to their pages and connects the events. No stored value
// is read here; Form_Load does that later, when the handlers are already in place and react to the
// values it sets.
frmSearchForm::frmSearchForm()
    : ui::Form("frmSearch"),
      SSTab1(this, "SSTab1", 2),
      Option1(this, "Option1", &SSTab1, "Search for &1 keyword"),
      Option2(this, "Option2", &SSTab1, "Search for &2 keywords"),
      Option3(this, "Option3", &SSTab1, "Search for &3 keywords"),
      lbl1st(this, "lbl1st", &SSTab1),
      lbl2nd(this, "lbl2nd", &SSTab1),
      lbl3rd(this, "lbl3rd", &SSTab1),
      cbo1stKeyword(this, "cbo1stKeyword", &SSTab1),
      cbo2ndKeyword(this, "cbo2ndKeyword", &SSTab1),
      cbo3rdKeyword(this, "cbo3rdKeyword", &SSTab1),
      chkDate(this, "chkDate", &SSTab1, "Use &Date range"),
      lblFrom(this, "lblFrom", &SSTab1),
      lblTo(this, "lblTo", &SSTab1),
      txtDate1(this, "txtDate1", &SSTab1),
      txtDate2(this, "txtDate2", &SSTab1),
      cmdStartSearch(this, "cmdStartSearch", &SSTab1, "&Search"),
      cmdHelp(this, "cmdHelp", &SSTab1, "&Help"),
      cmdClose(this, "cmdClose", &SSTab1, "&Close"),
      lblHint1(this, "lblHint1", &SSTab1),
      lblHint2(this, "lblHint2", &SSTab1),
      lblHint3(this, "lblHint3", &SSTab1),
      lblHint4(this, "lblHint4", &SSTab1),
      str1(this, "str1", &SSTab1),
      str2(this, "str2", &SSTab1),
      str3(this, "str3", &SSTab1),
      str4(this, "str4", &SSTab1),
      chkWholeWord(this, "chkWholeWord", &SSTab1, " Find &Whole words only"),
      chkGdate(this, "chkGdate", &SSTab1, "Use &Date range"),
      lblGFrom(this, "lblGFrom", &SSTab1),
      lblGTo(this, "lblGTo", &SSTab1),
      txtGDate1(this, "txtGDate1", &SSTab1),
      txtGDate2(this, "txtGDate2", &SSTab1),
      cmdStartGsearch(this, "cmdStartGsearch", &SSTab1, "&Search"),
      cmdG_Help(this, "cmdG_Help", &SSTab1, "&Help"),
      cmdGClose(this, "cmdGClose", &SSTab1, "&Close"),
      lblGHint1(this, "lblGHint1", &SSTab1),
      lblGHint2(this, "lblGHint2", &SSTab1),
      lblGHint3(this, "lblGHint3", &SSTab1) {
    Caption("eNotra Search Tools");
    BorderStyle(ui::vbFixedSingle);
    MinButton(false);
    MaxButton(false);
    Move(0, 0, 6600, 4500);
    SSTab1.Move(60, 60, 6360, 3960);
    SSTab1.TabCaption(0, "Keyword List");
    SSTab1.TabCaption(1, "Full-Text Search");

    // Keyword tab.
    Option1.Move(240, 480, 2400, 255);
    Option2.Move(240, 780, 2400, 255);
    Option3.Move(240, 1080, 2400, 255);
    ui::Label* kwLabels[] = {&lbl1st, &lbl2nd, &lbl3rd};
    ui::DBCombo* boxes[] = {&cbo1stKeyword, &cbo2ndKeyword, &cbo3rdKeyword};
    const char* kwCaptions[] = {"1st", "2nd", "3rd"};
    // Each row is 360 lower than the one before. The boxes start 30 above their labels because
    // they are 60 taller, which keeps the centres level: in the third row the label is at 1200 and
    // the box at 1170, and both are centred at 1327.5.
    for (int i = 0; i < 3; ++i) {
        kwLabels[i]->Move(2760, 480.0f + 360.0f * static_cast<float>(i), 360, 255);
        kwLabels[i]->Caption(kwCaptions[i]);
        boxes[i]->Move(3180, 450.0f + 360.0f * static_cast<float>(i), 2880, 315);
        boxes[i]->ListField("Keyword");
        // All three boxes share one data control, so a single query fills their lists; ReleaseData
        // has to detach all three again.
        boxes[i]->RowSource(&Data1);
    }
    chkDate.Move(240, 1560, 1800, 255);
    lblFrom.Move(2160, 1560, 480, 255);
    lblFrom.Caption("From");
    txtDate1.Move(2640, 1530, 1200, 315);
    lblTo.Move(3960, 1560, 360, 255);
    lblTo.Caption("To");
    txtDate2.Move(4320, 1530, 1200, 315);
    for (ui::TextBox* t : {&txtDate1, &txtDate2, &txtGDate1, &txtGDate2}) {
        t->Alignment(ui::vbCenter);
    }
    const char* kwHints[] = {" -  Select 1, 2, or 3 keywords to search for",
                             " -  Click a word in the drop-down list to select it",
                             " -  Click the keyword box and start typing the keyword of interest",
                             " -  Only records indexed with ALL selected keywords will be retrieved"};
    ui::Label* kwHintLabels[] = {&lblHint1, &lblHint2, &lblHint3, &lblHint4};
    for (int i = 0; i < 4; ++i) {
        kwHintLabels[i]->Move(240, 2040.0f + 255.0f * static_cast<float>(i), 5900, 255);
        kwHintLabels[i]->Caption(kwHints[i]);
    }
    cmdStartSearch.Move(1080, 3240, 1200, 375);
    cmdHelp.Move(2520, 3240, 1200, 375);
    cmdClose.Move(3960, 3240, 1200, 375);

    // Text tab.
    ui::TextBox* phrases[] = {&str1, &str2, &str3, &str4};
    for (int i = 0; i < 4; ++i) {
        phrases[i]->Move(240, 480.0f + 390.0f * static_cast<float>(i), 5800, 315);
        phrases[i]->FontName("Arial");
        phrases[i]->FontSize(8.25f);
    }
    chkWholeWord.Move(240, 2040, 2400, 255);
    chkGdate.Move(240, 2340, 1800, 255);
    lblGFrom.Move(2160, 2340, 480, 255);
    lblGFrom.Caption("From");
    txtGDate1.Move(2640, 2310, 1200, 315);
    lblGTo.Move(3960, 2340, 360, 255);
    lblGTo.Caption("To");
    txtGDate2.Move(4320, 2310, 1200, 315);
    const char* gHints[] = {" -  Enter up to four words or phrases to search for",
                            " -  Every record will be searched for each word or phrase",
                            " -  Only records containing ALL the words or phrases will be retrieved"};
    ui::Label* gHintLabels[] = {&lblGHint1, &lblGHint2, &lblGHint3};
    for (int i = 0; i < 3; ++i) {
        gHintLabels[i]->Move(240, 2670.0f + 255.0f * static_cast<float>(i), 5900, 255);
        gHintLabels[i]->Caption(gHints[i]);
    }
    cmdStartGsearch.Move(1080, 3480, 1200, 375);
    cmdG_Help.Move(2520, 3480, 1200, 375);
    cmdGClose.Move(3960, 3480, 1200, 375);

    ui::Control* tab0[] = {&Option1, &Option2, &Option3, &lbl1st, &lbl2nd, &lbl3rd, &cbo1stKeyword, &cbo2ndKeyword,
                           &cbo3rdKeyword, &chkDate, &lblFrom, &lblTo, &txtDate1, &txtDate2, &cmdStartSearch,
                           &cmdHelp, &cmdClose, &lblHint1, &lblHint2, &lblHint3, &lblHint4};
    // The page a control belongs to comes from these two arrays, since the constructor gives
    // SSTab1 as the parent for both pages. A new control needs an entry in one of them.
    for (ui::Control* c : tab0) SSTab1.PlaceOnTab(*c, 0);
    ui::Control* tab1[] = {&str1,     &str2,     &str3,     &str4,          &chkWholeWord, &chkGdate,  &lblGFrom,
                           &lblGTo,   &txtGDate1, &txtGDate2, &cmdStartGsearch, &cmdG_Help, &cmdGClose, &lblGHint1,
                           &lblGHint2, &lblGHint3};
    for (ui::Control* c : tab1) SSTab1.PlaceOnTab(*c, 1);

    Option1.Click = [this] { Option_Click(1); };
    Option2.Click = [this] { Option_Click(2); };
    Option3.Click = [this] { Option_Click(3); };
    chkDate.Click = [this] { chkDate_Click(); };
    chkGdate.Click = [this] { chkGdate_Click(); };
    chkWholeWord.Click = [this] { chkWholeWord_Click(); };
    txtDate1.Click = [this] { DateBox_Click("From"); };
    txtDate2.Click = [this] { DateBox_Click("To"); };
    txtGDate1.Click = [this] { DateBox_Click("GridFrom"); };
    txtGDate2.Click = [this] { DateBox_Click("GridTo"); };
    // A keyword box opens its list as it takes the focus.
    for (ui::DBCombo* b : boxes)
        b->GotFocus = [b] { Skip([b] { b->ShowDropDown(true); }); };
    cmdStartSearch.Click = [this] { KeywordSearch(); };
    cmdStartGsearch.Click = [this] { GridSearch(); };
    cmdHelp.Click = [this] { Help("KeywordList.htm"); };
    cmdG_Help.Click = [this] { Help("SearchGrid.htm"); };
    // The keyword tab's Close closes the dialog as soon as it has the focus.
    cmdClose.Click = [this] { Unload(); };
    cmdClose.GotFocus = [this] { Unload(); };
    cmdGClose.Click = [this] { Unload(); };
}

// Counts from 1, like the preferences str1 to str4: 2 gives str2, while 0 or 5 gives null. The
// callers here stay within 1 to 4 and do not test the result.
ui::TextBox* frmSearchForm::PhraseBox(int i) {
    ui::TextBox* boxes[] = {&str1, &str2, &str3, &str4};
    return (i >= 1 && i <= 4) ? boxes[i - 1] : nullptr;
}

void frmSearchForm::Form_Load() {
    int line = 0;
    // Each step is guarded on its own, so one unreadable preference does not keep the later
    // controls from being filled. The step's number is what goes into the error log as the line.
    auto step = [&](int n, const std::function<void()>& fn) {
        line = n;
        Guard(fn, [&](const vb::Error& e) { LogErr("frmSearch_Load", e.Number(), e.Description(), line, ""); });
    };
    step(1, [] {
        gsLastFocus.clear();
        gfSearchToolsOpen = true;
    });
    step(2, [this] { RestoreFormGeometry(*this); });
    // Lets the form see key presses before the focused control does; Form_KeyPress depends on it
    // for Enter and Escape.
    step(3, [this] { KeyPreview(true); });
    step(4, [this] {
        Data1.DatabaseName(gsDBPath);
        // DISTINCT lists a keyword once, however many records carry it.
        Data1.RecordSource("SELECT DISTINCT KeyWords.KeyWord FROM KeyWords;");
        Data1.Refresh();
    });
    step(5, [this] {
        ShowStoredDate("date1", txtDate1);
        ShowStoredDate("date2", txtDate2);
    });
    // Read once, before either check box is set, because setting one can run its click handler and
    // store the switch anew. Both tabs thus start from the same answer. Only the exact text "yes"
    // counts as on; a missing or unreadable value is off.
    const bool range = [] {
        try {
            return vb::ToText(PrefValue("DateRange")) == "yes";
        } catch (...) {
            app::PassOver();
            return false;
        }
    }();
    step(6, [&] {
        if (range) {
            txtDate1.Enabled(true);
            txtDate2.Enabled(true);
            chkDate.Value(ui::vbChecked);
        } else {
            chkDate.Value(ui::vbUnchecked);
            // The boxes are set directly as well, because a check box that already has the value
            // raises no click, and its handler would then not disable them.
            txtDate1.Enabled(false);
            txtDate2.Enabled(false);
        }
    });
    step(7, [this] {
        ShowStoredDate("date1", txtGDate1);
        ShowStoredDate("date2", txtGDate2);
    });
    step(8, [&] {
        if (range) {
            chkGdate.Value(ui::vbChecked);
            txtGDate1.Enabled(true);
            txtGDate2.Enabled(true);
        } else {
            chkGdate.Value(ui::vbUnchecked);
            txtGDate1.Enabled(false);
            txtGDate2.Enabled(false);
        }
    });
    step(9, [this] {
        const vb::Variant n = PrefValue("NumberOfKeywords");
        if (n.IsNull() || n.IsEmpty()) return;
        // A stored number outside 1 to 3 selects nothing and leaves the options as they were.
        const long k = vb::CLng(n);
        if (k == 1) Option1.Value(true);
        if (k == 2) Option2.Value(true);
        if (k == 3) Option3.Value(true);
    });
    step(10, [this] {
        // Called directly so that the number of visible keyword boxes fits the option even when
        // step 9 changed nothing and so raised no click.
        if (Option1.Value()) Option_Click(1);
        else if (Option2.Value()) Option_Click(2);
        else if (Option3.Value()) Option_Click(3);
    });
    step(11, [this] {
        for (int i = 1; i <= 4; ++i) {
            const vb::Variant v = PrefValue("str" + std::to_string(i));
            if (!v.IsNull()) PhraseBox(i)->Text(vb::ToText(v));
        }
    });
    step(12, [this] {
        bool no = false;
        // Whole words are the default: only a stored "No" turns them off, and a missing or
        // unreadable value leaves this false. The box is then ticked and "Yes" stored, which is
        // the text GridSearch looks for.
        Skip([&] { no = vb::ToText(PrefValue("WholeWordSearch")) == "No"; });
        if (no) {
            chkWholeWord.Value(ui::vbUnchecked);
        } else {
            if (chkWholeWord.Value() == ui::vbChecked) chkWholeWord_Click();  // stores "Yes" as the click would
            chkWholeWord.Value(ui::vbChecked);
        }
    });
}

void frmSearchForm::Form_Activate() { gsLastFocus.clear(); }

// Enter starts the search of the tab in front and Escape closes the dialog. The key is set to 0
// first, so the focused control does not handle it too.
void frmSearchForm::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == 13) {
        KeyAscii = 0;
        if (SSTab1.Tab() == 1) GridSearch();
        else KeywordSearch();
    } else if (KeyAscii == 27) {
        KeyAscii = 0;
        Unload();
    }
}

void frmSearchForm::Form_Unload(int&) {
    auto step = [](const std::function<void()>& fn) {
        Guard(fn, [](const vb::Error& e) {
            if (giDebug > 0)
                app::Box(std::to_string(e.Number()) + ":  " + e.Description(), app::vbOKOnly, "frmSearch_Unload");
        });
    };
    step([this] { SaveFormGeometry(*this); });
    // Outside the guarded steps, so the flag is cleared even when saving the geometry failed.
    gfSearchToolsOpen = false;
    // A date box shows its date in the user's order; it is read back in that
    // order, so closing the dialog never turns 3 April into 4 March. The
    // text tab's boxes go last and win, as they always have.
    const std::pair<ui::TextBox*, const char*> boxes[] = {
        {&txtDate1, "date1"}, {&txtDate2, "date2"}, {&txtGDate1, "date1"}, {&txtGDate2, "date2"}};
    for (const auto& [box, field] : boxes)
        step([&, box = box, field = field] {
            const std::string t = box->Text();
            // An empty box, or a text that does not read as a date, leaves the stored date alone.
            // If txtDate1 shows 3 April and txtGDate1 shows 5 May, date1 is written twice and ends
            // as 5 May.
            if (t.empty()) return;
            const auto d = records::ReadShownDate(t);
            if (d) StorePref(field, vb::Variant(*d));
        });
    Skip([this] { ReleaseData(); });
}

void frmSearchForm::ReleaseData() {
    // The lists let go of the data control before its source and path are emptied, so none stays
    // bound to it while that happens.
    for (ui::DBCombo* b : {&cbo1stKeyword, &cbo2ndKeyword, &cbo3rdKeyword}) b->RowSource(nullptr);
    Data1.RecordSource("");
    Data1.DatabaseName("");
}

// Shows the first n keyword boxes and stores n; 2 shows the 1st and 2nd and hides the 3rd. A
// hidden box keeps its text, but KeywordSearch passes only the first n on.
void frmSearchForm::Option_Click(int n) {
    Skip([&] {
        cbo1stKeyword.Visible(true);
        cbo2ndKeyword.Visible(n >= 2);
        cbo3rdKeyword.Visible(n >= 3);
    });
    Skip([&] { StorePref("NumberOfKeywords", vb::Variant(static_cast<std::int16_t>(n))); });
}

// The switch is stored under the one name both tabs use. The other tab's check box does not move
// now; the next Form_Load sets both from the stored value.
void frmSearchForm::chkDate_Click() {
    if (chkDate.Value() == ui::vbChecked) {
        Skip([this] {
            txtDate1.Enabled(true);
            txtDate2.Enabled(true);
        });
        Skip([] { StorePref("DateRange", vb::Variant("yes")); });
    } else {
        Skip([] { StorePref("DateRange", vb::Variant("no")); });
        Skip([this] {
            txtDate1.Enabled(false);
            txtDate2.Enabled(false);
        });
    }
}

void frmSearchForm::chkGdate_Click() {
    if (chkGdate.Value() == ui::vbChecked) {
        Skip([this] {
            txtGDate1.Enabled(true);
            txtGDate2.Enabled(true);
        });
        Skip([] { StorePref("DateRange", vb::Variant("yes")); });
    } else {
        Skip([this] {
            txtGDate1.Enabled(false);
            txtGDate2.Enabled(false);
        });
        Skip([] { StorePref("DateRange", vb::Variant("no")); });
    }
}

void frmSearchForm::chkWholeWord_Click() {
    // The spelling matters: GridSearch compares with "Yes" and Form_Load with "No", both exactly.
    Skip([this] { StorePref("WholeWordSearch", vb::Variant(chkWholeWord.Value() == ui::vbChecked ? "Yes" : "No")); });
}

void frmSearchForm::DateBox_Click(const char* target) {
    // Set before the modal Show, which does not return until the date dialog is done.
    gsDateTarget = target;
    Skip([this] { frmDateChange->Show(ui::vbModal, this); });
}

void frmSearchForm::Help(const char* topic) {
    Skip([topic] {
        if (SearchHelp()) SearchHelp()(topic);
    });
}

// ---- The searches ----

void frmSearchForm::KeywordSearch() {
    gsTask = "Keyword search";
    try {
        const std::optional<DateRange> dates = StoredRange();
        // Without a full stored range the date option is switched off; if it was ticked, its click
        // handler also stores "no".
        if (!dates) chkDate.Value(ui::vbUnchecked);
        const std::string k[] = {cbo1stKeyword.Text(), cbo2ndKeyword.Text(), cbo3rdKeyword.Text()};
        bool quoted = false;
        for (const auto& t : k) quoted = quoted || t.find(kQ) != std::string::npos;
        if (quoted) {
            Info("Quotes cannot be used in keywords.\r\n\r\nAborting search...");
        } else {
            Hourglass(true);
            if (Form1Form* f = Main()) Skip([f] { f->rtbDropPad.Visible(false); });
            // With no option chosen n is 0 and no search is made; only the pointer and the task
            // name are put back at the end.
            int n = Option1.Value() ? 1 : Option2.Value() ? 2 : Option3.Value() ? 3 : 0;
            ui::DBCombo* boxes[] = {&cbo1stKeyword, &cbo2ndKeyword, &cbo3rdKeyword};
            const char* refusal[] = {"", "in the 1st keyword box.", "in both keyword boxes.", "in all 3 keyword boxes."};
            if (n > 0) {
                // The loop runs downwards, so the last assignment is the lowest empty box: with
                // boxes 1 and 3 of three empty, it sets 3, then 1, and the focus goes to the 1st.
                int empty = 0;
                for (int i = n; i >= 1; --i)
                    if (k[i - 1].empty()) empty = i;
                if (empty) {
                    Info(std::string("First select a keyword") + kCr + refusal[n]);
                    Skip([&] { boxes[empty - 1]->SetFocus(); });
                } else {
                    Hide();
                    const bool withDates = chkDate.Value() == ui::vbChecked && dates;
                    // Takes exactly the first n keywords, for n = 2 the entries k[0] and k[1]. The
                    // dates go along only when the box is ticked and both ends are stored.
                    gstrSearch = KeywordStatement(std::vector<std::string>(k, k + n),
                                                  withDates ? dates : std::optional<DateRange>());
                    ShowSearch();
                }
            }
        }
    } catch (const vb::Error& e) {
        Info("Error # " + std::to_string(e.Number()) + " occurred " + kCr + "during the search.");
        LogErr("cmdStartSearch_Click", e.Number(), e.Description(), 0, "");
    }
    // Reached after a refusal, a finished search and a caught error alike.
    Hourglass(false);
    gsTask.clear();
}

void frmSearchForm::GridSearch() {
    gsTask = "Search Grid search";
    try {
        const std::optional<DateRange> dates = StoredRange();
        if (!dates) chkGdate.Value(ui::vbUnchecked);
        Hourglass(true);
        if (Form1Form* f = Main()) Skip([f] { f->rtbDropPad.Visible(false); });
        const std::string p[] = {str1.Text(), str2.Text(), str3.Text(), str4.Text()};
        // Again counted downwards, so quotes in boxes 2 and 4 give 2, and the focus goes to the
        // first box at fault. 0 means no quotes.
        int quoted = 0;
        for (int i = 4; i >= 1; --i)
            if (p[i - 1].find(kQ) != std::string::npos) quoted = i;
        // The focus is set before the message, so the user is in the right box once it is closed.
        // A focus of 0 leaves it where it is, for the case where all boxes are empty.
        auto refuse = [this](const std::string& text, int focus) {
            if (focus) Skip([&] { PhraseBox(focus)->SetFocus(); });
            Info(text);
        };
        if (quoted) {
            refuse(std::string("Quotes  ( ") + kQ + " )  cannot be used " + kCr + "in a search." + kCr + kCr +
                       "eNotra will insert quotes when " + kCr + "necessary.",
                   quoted);
        } else if (!vb::HasValue(vb::Variant(p[0]))) {
            if (p[1].empty() && p[2].empty() && p[3].empty())
                refuse(std::string("Enter one or more words") + kCr + "or phrases to search for.", 0);
            else
                refuse(std::string("The 1st text") + kCr + " box is empty.", 1);
        } else if (p[1].empty() && (!p[2].empty() || !p[3].empty())) {
            refuse(std::string("The 2nd text") + kCr + "box is empty", 2);
        } else if (p[2].empty() && !p[3].empty()) {
            refuse(std::string("The 3rd text") + kCr + "box is empty", 3);
        } else {
            // The checks above refuse any gap, so the filled boxes stand together at the front and
            // the first empty one ends the list: "red", "blue", "", "" gives two phrases.
            std::vector<std::string> phrases;
            for (const auto& t : p) {
                if (t.empty()) break;
                phrases.push_back(t);
            }
            bool wholeWord = false;
            Skip([&] { wholeWord = vb::ToText(PrefValue("WholeWordSearch")) == "Yes"; });
            const bool withDates = chkGdate.Value() == ui::vbChecked && dates;
            Hide();
            // All four are stored, the empty ones too, so that a phrase removed by the user does
            // not come back at the next opening.
            for (int i = 1; i <= 4; ++i)
                Skip([&] { StorePref("str" + std::to_string(i), vb::Variant(p[i - 1])); });
            // Lets the hidden dialog disappear from the screen before the search starts.
            app::DoEventsOnce();
            bool indexed = false;
            // Stays false with no open database or when the check fails; the statement is then
            // built for a file without the text index.
            Skip([&] { indexed = db && textindex::Present(*db); });
            gstrSearch = TextStatement(phrases, wholeWord, withDates ? dates : std::optional<DateRange>(), indexed);
            ShowSearch();
        }
    } catch (const vb::Error& e) {
        // Error 91, an object variable that is not set, is only logged here, without a message to
        // the user.
        if (e.Number() != 91)
            Info("Error # " + std::to_string(e.Number()) + " occurred " + kCr + "during the search." + kCr + kCr +
                 e.Description());
        LogErr("cmdStartGsearch_Click", e.Number(), e.Description(), 0, "gstrSearch = " + gstrSearch.sql);
    }
    Hourglass(false);
    gsTask.clear();
}

// ---- The results ----

void frmSearchForm::ShowSearch() {
    Form1Form* f = Main();
    // An edit the save holds back (while the program starts) stays pending
    // through the search; any other mark the list's changes leave goes.
    bool heldBack = false;
    // The shared ending of a finished search and of a reported error. It holds heldBack by
    // reference because the save that decides it runs later.
    auto end = [&heldBack] {
        records::gfRecSwitching = false;
        gfRecChanged = heldBack;
        if (!heldBack) nav::SaveButtonOff();
        Hourglass(false);
        gstrSearch.Clear();
    };
    // Brings the hidden dialog back so the user can change the terms. The Show is modal, so
    // gfRecSwitching stays set until the dialog has closed or been hidden again.
    auto noResults = [&] {
        Skip([f] { f->txtRecCount.Caption("0"); });
        Info("There are no search results.");
        Skip([] { records::SyncNavBox(true); });
        Hourglass(false);
        Skip([this, f] { Show(ui::vbModal, f); });
        records::gfRecSwitching = false;
    };
    // Tested before either helper above can run, since noResults uses f without a test.
    if (!f) return;
    try {
        // Edits of the record shown are kept before the list changes.
        if (gfRecChanged) {
            Skip([] { records::SaveChanges(); });
            heldBack = gfRecChanged;
        }
        Hourglass(true);
        records::gfRecSwitching = true;
        // The index's check, the statement and the look for the record shown
        // read the file once on each connection; the reads end before the
        // list's choice, whose click may go to a record and wait for its page.
        dao::ReadsTogether reads;
        f->Data1.DatabaseName(gsDBPath);
        // The values go in as parameters beside the statement's text, so both parts of gstrSearch
        // must come from the same search.
        f->Data1.RecordSource(gstrSearch.sql, gstrSearch.params);
        if (db) RunRepairingIndex(*db, gstrSearch, [f] { f->Data1.Refresh(); });
        else f->Data1.Refresh();
        // The list starts without a choice and marks the record shown where
        // it is among the results. Whether it is, its number tells (through
        // the record-number index); only then is its row looked for by title,
        // not by reading the title of every result.
        f->lstSearchResults.RowSource(nullptr);
        f->lstSearchResults.RowSource(&f->Data1);
        bool shownAmongThem = false;
        Skip([f, &shownAmongThem] {
            // Rows count from 0, so a match in the first row is a hit as well. A lookup that fails
            // counts as not found, and the list then starts without a choice.
            shownAmongThem = f->Data1.BoundRowOfText("DocNum", std::to_string(nav::CurrentDocNum())) >= 0;
        });
        const long count = f->Data1.Recordset()->RecordCount();
        reads.End();
        if (shownAmongThem) Skip([f] { f->lstSearchResults.Text(f->txtTitle.Text()); });
        if (count == 0) {
            noResults();
            return;
        }
        f->txtRecCount.Caption(std::to_string(count));
        // The pane's other buttons are released before the results button is pressed, and the
        // views below are switched so that only the results list is visible.
        Skip([f] { f->cmdAllRecs.Value(0); });
        Skip([f] { f->cmdFavorites.Value(0); });
        Skip([f] { f->cmdSearchResults.Value(1); });
        Skip([f] {
            f->lstAllRecs.Visible(false);
            f->TreeView1.Visible(false);
            f->lstSearchResults.Visible(true);
            f->TV.Visible(false);
        });
        // Written again after the switch of buttons and lists, so that the number of hits is what
        // stays under Total.
        f->txtRecCount.Caption(std::to_string(count));
        Skip([] { records::SyncNavBox(true); });
        // Runs Form_Unload, which stores the dates and clears the open flag. The rest of the
        // successful path uses only the main window, the preferences and local values, not the
        // dialog's controls.
        Unload();
        Hourglass(false);
        bool hint = false;
        // The hint comes only while Pref23 reads as false; an unreadable value suppresses it.
        // Answering No stores True, and the hint is not shown again.
        Skip([&] { hint = ReadsFalse(PrefValue("Pref23")); });
        if (hint) {
            const int answer = app::Box(
                app::Lines({"The search results will be shown", "in the list on  the left.  The total ",
                            "hits will be shown under Total on ", "the right.", "",
                            "Click  a title in the  list on  the left   ", "to view a record. Shift-click a title ",
                            "to view it in a new window.", "", "Do you want to see this message   ",
                            "in the future ?"}),
                app::vbYesNo | app::vbQuestion, "                 eNotra Mini-Tutorial");
            if (answer == app::vbNo) Skip([] { StorePref("Pref23", vb::Variant(true)); });
        }
    } catch (const vb::Error& e) {
        Hourglass(false);
        // Error 91 here means there was no object to work with, and it is treated as a search
        // without hits.
        if (e.Number() == 91) {
            noResults();
            return;
        }
        Info("Error # " + std::to_string(e.Number()) + " occurred " + kCr + "during a search." + kCr + kCr +
             e.Description());
        LogErr("ShowSearch", e.Number(), e.Description(), 0, "strSearch = " + gstrSearch.sql);
    }
    end();
}

void ShowSearchTools() {
    app::DoEventsOnce();
    // Modeless, so the main window stays usable beside the dialog, unlike the modal Show after a
    // search without hits. If the dialog is already open, the next line gives it the focus.
    Skip([] { frmSearch->Show(ui::vbModeless, Form1.IfLoaded()); });
    Skip([] { frmSearch->SetFocus(); });
    app::DoEventsOnce();
}

// Called once from Register. The hooks look the main window up when they run and not now, so they
// can be set before it is loaded.
void RegisterSearch() {
    Hooks& h = Links();
    h.ShowSearchTools = [] { ShowSearchTools(); };
    h.MultipleSaveAs = [] { ShowMultipleSaveAs(); };
    h.mnuNewOpenWeb = [] {
        if (Form1Form* f = Form1.IfLoaded()) f->mnuNewOpenWeb_Click();
    };
}

}  // namespace mainwin
