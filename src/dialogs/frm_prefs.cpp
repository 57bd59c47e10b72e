/*
 * Shows the program's preferences on eight tabs and stores a clicked change at once. Form_Load
 * sets the controls from the preference fields; a control that changes then runs the same handler
 * as a click, so flags shared by the handlers hold back notices and needless writes until loading
 * is over. Some handlers also apply the change to the running program. The OK button only unloads
 * the form: Form_Unload checks the backup folder, stores the home page and the history limit, and
 * can refuse to close. There is no undo, so Esc keeps what was stored too.
 */
#include "dialogs/frm_prefs.h"

#include <algorithm>
#include <functional>
#include <map>

#include "app/boxes.h"
#include "app/files.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "app/waits.h"
#include "db/recstore.h"
#include "dialogs/main_window.h"
#include "dialogs/steps.h"
#include "mainwin/common.h"
#include "platform/os/shell.h"
#include "platform/ui/picture.h"
#include "platform/ui/screen.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

ui::FormRef<frmPrefsForm> frmPrefs;

using dialogs::Step;

namespace {

using mainwin::PrefValue;
using mainwin::StorePref;

// While the dialog loads, its write-backs leave alone a field that holds the
// value already: the stored result is the same, and each write is a
// transaction of its own on the database file.
bool gLoadWrites = false;

bool Holds(const char* field, bool second, const vb::Variant& value) {
    try {
        const vb::Variant v = PrefValue(field, second);
        // A Null or empty field never counts as held, so a write-back during loading still fills
        // it. The type is compared along with the text: the text "True" and the Boolean True may
        // read alike but do not match, and the field is then written again with the control's
        // value.
        return !v.IsNull() && !v.IsEmpty() && v.IsBoolean() == value.IsBoolean() && vb::ToText(v) == vb::ToText(value);
    } catch (...) {
        app::PassOver();
        return false;
    }
}

// Every write of a setting is one edit, assignment and update of its row; a
// failure leaves the field as the database holds it.
void Put(const char* field, const vb::Variant& value, bool second = false) {
    // Only loading skips equal values; a user's click is written even when nothing changes. The
    // argument second goes unchanged to PrefValue and StorePref, so a field must be read and
    // written with the same one: Pref31, Pref34, Pref35, Pref39 and PrefText25 are used with true
    // throughout.
    if (gLoadWrites && Holds(field, second, value)) return;
    try {
        StorePref(field, value, second);
    } catch (...) {
        app::PassOver();
    }
}

// A failed read comes back as an empty Variant, which is what IsTrue and IsFalse then judge. The
// loading steps for texts and numbers call PrefValue directly, so there the error reaches the
// step.
vb::Variant Get(const char* field, bool second = false) {
    try {
        return PrefValue(field, second);
    } catch (...) {
        app::PassOver();
        return vb::Variant();
    }
}

bool IsTrue(const char* field, bool second = false) { return app::PrefIsTrue(Get(field, second)); }
bool IsFalse(const char* field, bool second = false) { return app::PrefIsFalse(Get(field, second)); }


constexpr std::int32_t kFrameGrey = 0x00C0C0C0;
// Colour values with red in the lowest byte: 15780004 is red 164, green 200 and blue 240. They are
// stored as decimal text and painted on the buttons that choose them.
constexpr std::int32_t kBlue = 15780004, kBeige = 13359070, kGrey = 13619151;

// Position counts in these tables: field i belongs to option i in the arrays of Wire and the lists
// of LoadControls, so a field moved here must be moved there too. The keyword table has one entry
// fewer than its options, since the fourth option stands for all three fields being False.
const char* const kTitleGroup[] = {"eWizWebTitle", "eWizLineNum", "eWizSubject", "eWizTitleLater"};
const char* const kDateGroup[] = {"eWizLastDate", "eWizCurrentDate", "eWizLastModified", "eWizFindDate"};
const char* const kKeyGroup[] = {"eWizTitleKeys", "eWizHtmlKeys", "eWizBothKeys"};

}  // namespace

frmPrefsForm::frmPrefsForm()
    : ui::Form("frmPrefs"),
      SSTab1(this, "SSTab1", 8),
      cmdOK(this, "cmdOK", nullptr, "&OK"),
      chkShowTooltips(this, "chkShowTooltips", &SSTab1, "Show &ToolTips (recommended)"),
      chkDateFormat(this, "chkDateFormat", &SSTab1,
                    "Show the date in &Four-digit year format (mm/dd/yyyy or dd/mm/yyyy)"),
      chkMonthDay(this, "chkMonthDay", &SSTab1,
                  "Show &Month before day (mm/dd/yy) instead of day before month (dd/mm/yy)"),
      chkFavoritesExpanded(this, "chkFavoritesExpanded", &SSTab1, "Open eNotra Favorites with the treeview E&xpanded"),
      chkMinimize(this, "chkMinimize", &SSTab1, "Minimi&ze eNotra when opening Drop Target"),
      chkDropTarget(this, "chkDropTarget", &SSTab1, "Open Drop Target when starting up eNotra"),
      chkConfirmDelete(this, "chkConfirmDelete", &SSTab1, "Confirm record &Deletion (recommended)"),
      chkTempCache(this, "chkTempCache", &SSTab1,
                   "Notify when the &Web File Cache has over 5000 files (recommended)"),
      chkAppletNotify(this, "chkAppletNotify", &SSTab1, "Notify when importing a &Java applet"),
      chkConfirmDragDrop(this, "chkConfirmDragDrop", &SSTab1,
                         "Confirm a drag and drop in eNotra &Favorites (recommended)"),
      chkLowRes(this, "chkLowRes", &SSTab1, "Notify when screen &Resolution is too low"),
      picWhen(this, "picWhen", &SSTab1),
      picWhere(this, "picWhere", &SSTab1),
      oBackupNever(this, "oBackupNever", &picWhen, "&Never"),
      oBackupOnExit(this, "oBackupOnExit", &picWhen, "When &Exiting eNotra (recommended)"),
      oeNotraBackup(this, "oeNotraBackup", &picWhere, "Use the eNotra &Backup folder"),
      oOtherDBLocation(this, "oOtherDBLocation", &picWhere, "Use this &Location:"),
      txtDBLocation(this, "txtDBLocation", &SSTab1),
      cmdBrowse(this, "cmdBrowse", &SSTab1, "&Browse"),
      framePassword(this, "framePassword", &SSTab1, "Password Protection"),
      chkUsePassword(this, "chkUsePassword", &framePassword, "Use a Pass&word to protect this database"),
      lblPassword(this, "lblPassword", &framePassword, "Password"),
      lblReEnter(this, "lblReEnter", &framePassword, "ReEnter"),
      txtPassword(this, "txtPassword", &framePassword),
      txtReEnter(this, "txtReEnter", &framePassword),
      chkPopupWindow(this, "chkPopupWindow", &SSTab1, "Block &Popup browser windows"),
      lblTimeoutBefore(this, "lblTimeoutBefore", &SSTab1, "Download-attempt timeout"),
      Slider1(this, "Slider1", &SSTab1),
      lblDownloadTimeout(this, "lblDownloadTimeout", &SSTab1),
      lblTimeoutAfter(this, "lblTimeoutAfter", &SSTab1, "seconds"),
      lblTimeoutNote(this, "lblTimeoutNote", &SSTab1,
                     "(The time above which no attempt will be made to retrieve a file during an import)"),
      chkJava(this, "chkJava", &SSTab1, "Attempt to download &Java applets and run them locally"),
      chkExpandBrowser(this, "chkExpandBrowser", &SSTab1,
                       "&Expand the eNotra Web browser to full-screen when going online"),
      lblHomePage(this, "lblHomePage", &SSTab1, "Default &Home Page"),
      txtHomePage(this, "txtHomePage", &SSTab1),
      chkHomePage(this, "chkHomePage", &SSTab1, "Keep the above home page permanently unless I change it"),
      chkAddToHist(this, "chkAddToHist", &SSTab1, "Add local folders to history list in addition to URL's"),
      lblMaxHist(this, "lblMaxHist", &SSTab1, "Maximum entries to store in history list (10 - 200)"),
      txtMaxHist(this, "txtMaxHist", &SSTab1),
      chkErrorNotice(this, "chkErrorNotice", &SSTab1,
                     "Notify when exiting if any errors or unusual events were logged in eNotra.log"),
      chkCheckForUpdates(this, "chkCheckForUpdates", &SSTab1,
                         "Check for updates when starting eNotra (highly recommended if you want to know about new "
                         "features and bugfixes as soon as they are available)"),
      lblForeColor(this, "lblForeColor", &SSTab1, "Change the application background color"),
      lblBackColor(this, "lblBackColor", &SSTab1, "Change the Document Window background color"),
      lblNavWindowColor(this, "lblNavWindowColor", &SSTab1, "Change the Favorites Window background color"),
      cmdForeColor(this, "cmdForeColor", &SSTab1, "Change"),
      cmdBackColor(this, "cmdBackColor", &SSTab1, "Change"),
      cmdNavWindowColor(this, "cmdNavWindowColor", &SSTab1, "Change"),
      cmdDefaultColors(this, "cmdDefaultColors", &SSTab1, "Blue Scheme"),
      cmdBeige(this, "cmdBeige", &SSTab1, "Beige Scheme"),
      cmdGrey(this, "cmdGrey", &SSTab1, "Gray Scheme"),
      cmdXPscheme(this, "cmdXPscheme", &SSTab1, "Desktop Default"),
      cmdSkin01(this, "cmdSkin01", &SSTab1),
      cmdSkin10(this, "cmdSkin10", &SSTab1),
      cmdSkin05(this, "cmdSkin05", &SSTab1),
      cmdSkin07(this, "cmdSkin07", &SSTab1),
      cmdskin21(this, "cmdskin21", &SSTab1),
      cmdSkin09(this, "cmdSkin09", &SSTab1),
      cmdSkin03(this, "cmdSkin03", &SSTab1),
      cmdSkin17(this, "cmdSkin17", &SSTab1),
      cmdSkin27(this, "cmdSkin27", &SSTab1),
      cmdSkin11(this, "cmdSkin11", &SSTab1),
      cmdSkin18(this, "cmdSkin18", &SSTab1),
      cmdCustomSkin(this, "cmdCustomSkin", &SSTab1, "&Custom"),
      cmdHideSkin(this, "cmdHideSkin", &SSTab1, "&Hide"),
      cmdShowSkin(this, "cmdShowSkin", &SSTab1, "&Show"),
      CommonDialog1(this, "CommonDialog1"),
      chkUseWizard(this, "chkUseWizard", &SSTab1, "Use the Import Wizard (turn off Quick Save)"),
      chkAddToFavorites(this, "chkAddToFavorites", &SSTab1, "Add imports to Favorites"),
      picTitle(this, "picTitle", &SSTab1),
      picDate(this, "picDate", &SSTab1),
      picKeys(this, "picKeys", &SSTab1),
      oWebTitle(this, "oWebTitle", &picTitle, "Use title of Web page  -or- name of local file"),
      oLineNum(this, "oLineNum", &picTitle, "Use first line of text"),
      oSubject(this, "oSubject", &picTitle, "Use subject if available (recommended all-purpose setting)"),
      oTitleLater(this, "oTitleLater", &picTitle, "Enter a title later"),
      oLastDate(this, "oLastDate", &picDate, "Use date of last record"),
      oCurrentDate(this, "oCurrentDate", &picDate, "Use today's date"),
      oLastModified(this, "oLastModified", &picDate,
                    "Use last-modified date of Web page if available -or- date of local file"),
      oFindDate(this, "oFindDate", &picDate,
                "Use date in record if available (use for e-mail and newsgroup messages)"),
      oTitleKeys(this, "oTitleKeys", &picKeys, "Add keywords in title"),
      oHtmlKeys(this, "oHtmlKeys", &picKeys, "Add keywords in HTML document if available"),
      oBothKeys(this, "oBothKeys", &picKeys, "Add keywords in both title and HTML document"),
      oKeysLater(this, "oKeysLater", &picKeys, "Add Keywords later"),
      tmrSettle(this, "tmrSettle", 0, false) {
    Caption("  eNotra Preferences");
    BorderStyle(ui::vbFixedSingle);
    ControlBox(false);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    Move((ui::Screen().Width() - 6945) / 2, (ui::Screen().Height() - 6405) / 2, 6945, 6405);
    // Layout has to come before Wire: it sets the slider to 5, and with the handlers in place that
    // change could store 5 over the saved timeout.
    Layout();
    Wire();
}

// One table serves Layout, Wire and Form_Load. The word is both the picture's file name without
// ".jpg" and the value stored when the button is clicked, so renaming one breaks settings already
// saved. The order here is the order on the tab, from left to right and top to bottom.
std::vector<frmPrefsForm::Skin> frmPrefsForm::Skins() {
    return {{&cmdSkin01, "skin01"}, {&cmdSkin10, "skin10"}, {&cmdSkin05, "skin05"}, {&cmdSkin07, "skin07"},
            {&cmdskin21, "skin21"}, {&cmdSkin09, "skin09"}, {&cmdSkin03, "skin03"}, {&cmdSkin17, "skin17"},
            {&cmdSkin27, "skin27"}, {&cmdSkin11, "skin11"}, {&cmdSkin18, "skin18"}};
}

// ---- Layout ----

void frmPrefsForm::Layout() {
    // Taller than the design's 4500 twips: the Imports tab's twelve options
    // take rows of this desktop's height.
    SSTab1.Move(120, 120, 6705, 5280);
    // The index in this array is the tab number used all through the file; Form_Unload, for one,
    // opens tab 2, Database, and Layout ends on tab 6, Colors.
    const char* tabs[] = {"Defaults", "Prompts", "Database", "Internet", "History", "Misc", "Colors", "Imports"};
    for (int i = 0; i < 8; ++i) SSTab1.TabCaption(i, tabs[i]);
    cmdOK.Move(2805, 5490, 1335, 375);
    cmdOK.Default(true);

    // Puts a control on its tab and places it. Options inside a picture box are moved without
    // this, because they belong to the box and their positions count from its corner.
    auto on = [this](ui::Control& c, int tab, float l, float t, float w, float h) {
        SSTab1.PlaceOnTab(c, tab);
        c.Move(l, t, w, h);
    };
    // A heading in the highlight colour above a light grey frame; returns
    // the top of the frame's inside.
    auto group = [&](int tab, const char* heading, float top, float height) {
        // The running number from the vector's size keeps the control names distinct. For a top of
        // 480 the heading sits at 480, the frame at 705 and the first row inside at 765, which is
        // what the caller gets back.
        auto label = std::make_unique<ui::Label>(this, "lblHeading" + std::to_string(headings.size()), &SSTab1,
                                                 heading);
        on(*label, tab, 240, top, 6100, 225);
        label->ForeColor(ui::vbHighlight);
        label->BackStyle(0);
        auto frame = std::make_unique<ui::Shape>(this, "shpFrame" + std::to_string(frames.size()), &SSTab1);
        on(*frame, tab, 180, top + 225, 6345, height);
        frame->BorderColor(kFrameGrey);
        headings.push_back(std::move(label));
        frames.push_back(std::move(frame));
        return top + 285;
    };
    // One check box per group; a long caption takes two lines.
    auto rows = [&](int tab, std::initializer_list<std::pair<const char*, ui::CheckBox*>> list) {
        float top = 480;
        for (const auto& [heading, box] : list) {
            // The length includes the ampersand of the access key. On the first tab only the
            // month/day caption, at 72 characters, passes 70, so the rows start at 480, 1110,
            // 1740, 2610, 3240 and 3870.
            const bool twoLines = vb::Len(box->Caption()) > 70;
            on(*box, tab, 300, group(tab, heading, top, twoLines ? 600 : 360), 6105, twoLines ? 495 : 255);
            top += twoLines ? 870 : 630;
        }
    };

    rows(0, {{"Tooltips", &chkShowTooltips},
             {"Date Format", &chkDateFormat},
             {"Month/Day Position", &chkMonthDay},
             {"Expand Favorites", &chkFavoritesExpanded},
             {"Minimize eNotra", &chkMinimize},
             {"Drop Target", &chkDropTarget}});
    rows(1, {{"Record Deletion", &chkConfirmDelete},
             {"Web File Cache", &chkTempCache},
             {"Java Applet Imports", &chkAppletNotify},
             {"Confirm Drag and Drop", &chkConfirmDragDrop},
             {"Screen Resolution", &chkLowRes}});

    // Database: the "when" and "where" groups, each in its own container.
    for (ui::PictureBox* p : {&picWhen, &picWhere, &picTitle, &picDate, &picKeys}) p->BorderStyle(0);
    // Option buttons switch each other off within one container, so the two groups need a picture
    // box each to keep a choice of their own. Two rows of 240 with a step of 255 fill the box's
    // height of 495.
    on(picWhen, 2, 300, group(2, "When to Back Up Database", 480, 600), 6105, 495);
    oBackupNever.Move(0, 0, 6000, 240);
    oBackupOnExit.Move(0, 255, 6000, 240);
    on(picWhere, 2, 300, group(2, "Where to Back Up Database", 1380, 1020), 6105, 495);
    oeNotraBackup.Move(0, 0, 6000, 240);
    oOtherDBLocation.Move(0, 255, 6000, 240);
    on(txtDBLocation, 2, 540, 2190, 4500, 285);
    txtDBLocation.FontName("Arial");
    txtDBLocation.FontSize(8.25f);
    on(cmdBrowse, 2, 5160, 2175, 1095, 315);
    // Kept on the tab but never shown: it stores nothing.
    on(framePassword, 2, 180, 2820, 6345, 1320);
    framePassword.Visible(false);
    chkUsePassword.Move(120, 240, 4500, 255);
    lblPassword.Move(120, 600, 900, 240);
    txtPassword.Move(1080, 570, 2400, 285);
    lblReEnter.Move(120, 960, 900, 240);
    txtReEnter.Move(1080, 930, 2400, 285);
    txtPassword.PasswordChar("*");
    txtReEnter.PasswordChar("*");

    // Internet.
    on(chkPopupWindow, 3, 300, group(3, "Popup Blocker", 480, 360), 6105, 255);
    float t = group(3, "Download Timeout", 1110, 900);
    on(lblTimeoutBefore, 3, 300, t + 60, 2400, 240);
    on(Slider1, 3, 2760, t, 2100, 330);
    // LoadControls clamps the stored timeout to these limits. The start value equals its fallback
    // of 5 seconds, a case it has to handle by calling Slider1_Change itself.
    Slider1.Min(1);
    Slider1.Max(40);
    Slider1.Value(5);
    on(lblDownloadTimeout, 3, 4980, t + 60, 360, 240);
    on(lblTimeoutAfter, 3, 5400, t + 60, 900, 240);
    on(lblTimeoutNote, 3, 300, t + 390, 6105, 420);
    lblTimeoutNote.WordWrap(true);
    on(chkJava, 3, 300, group(3, "Java Applets", 2280, 360), 6105, 255);
    on(chkExpandBrowser, 3, 300, group(3, "Expand Browser", 2910, 360), 6105, 255);
    t = group(3, "Home Page", 3540, 720);
    on(lblHomePage, 3, 300, t + 30, 1800, 240);
    on(txtHomePage, 3, 2160, t, 4200, 285);
    txtHomePage.FontName("Arial");
    txtHomePage.FontSize(8.25f);
    on(chkHomePage, 3, 300, t + 360, 6105, 255);

    // History.
    on(chkAddToHist, 4, 300, group(4, "Local Folders", 480, 360), 6105, 255);
    t = group(4, "Maximum Entries", 1140, 420);
    on(lblMaxHist, 4, 300, t + 30, 4700, 240);
    on(txtMaxHist, 4, 5100, t, 720, 285);

    // Misc: long captions over two lines.
    on(chkErrorNotice, 5, 300, group(5, "Error Notices", 480, 600), 6105, 495);
    on(chkCheckForUpdates, 5, 300, group(5, "AutoUpdate", 1380, 840), 6105, 735);

    // Colors.
    t = group(6, "Application Background", 480, 420);
    on(lblForeColor, 6, 300, t + 60, 4700, 240);
    on(cmdForeColor, 6, 5160, t, 1095, 330);
    t = group(6, "Document Window Background", 1080, 420);
    on(lblBackColor, 6, 300, t + 60, 4700, 240);
    on(cmdBackColor, 6, 5160, t, 1095, 330);
    t = group(6, "Favorites Background", 1680, 420);
    on(lblNavWindowColor, 6, 300, t + 60, 4700, 240);
    on(cmdNavWindowColor, 6, 5160, t, 1095, 330);
    t = group(6, "Color Schemes", 2280, 420);
    // Buttons and colours go by position, and the colours have to match those that Wire passes to
    // Scheme_Click, so that each button shows what it sets. The four lie 1545 apart, at 300, 1845,
    // 3390 and 4935.
    ui::CommandButton* schemes[] = {&cmdDefaultColors, &cmdBeige, &cmdGrey, &cmdXPscheme};
    const std::int32_t painted[] = {kBlue, kBeige, kGrey, ui::vbButtonFace};
    for (int i = 0; i < 4; ++i) {
        on(*schemes[i], 6, 300.0f + static_cast<float>(i) * 1545.0f, t, 1455, 330);
        // Style 1 is the graphical button, without which VB shows no BackColor.
        schemes[i]->Style(1);
        schemes[i]->BackColor(painted[i]);
    }
    t = group(6, "InfoBox Graphic", 2880, 1380);
    std::vector<Skin> skins = Skins();
    // Six buttons a row: the eighth, with i = 7, lands in column 1 of row 1, at 1305 and t + 420.
    // The eleven pictures leave the last cell of the second row free, and the Custom button takes
    // it.
    for (std::size_t i = 0; i < skins.size(); ++i) {
        const float left = 300.0f + static_cast<float>(i % 6) * 1005.0f;
        const float top = t + static_cast<float>(i / 6) * 420.0f;
        on(*skins[i].button, 6, left, top, 915, 360);
        skins[i].button->Style(1);
    }
    on(cmdCustomSkin, 6, 300.0f + 5 * 1005.0f, t + 420, 915, 360);
    on(cmdHideSkin, 6, 300, t + 900, 1095, 330);
    on(cmdShowSkin, 6, 1485, t + 900, 1095, 330);

    // Imports.
    on(chkUseWizard, 7, 300, 480, 6105, 240);
    on(chkAddToFavorites, 7, 300, 720, 6105, 240);
    ui::PictureBox* boxes[] = {&picTitle, &picDate, &picKeys};
    const char* titles[] = {"Title of Import", "Date of Import", "Keywords"};
    std::vector<ui::OptionButton*> options[] = {{&oWebTitle, &oLineNum, &oSubject, &oTitleLater},
                                                {&oLastDate, &oCurrentDate, &oLastModified, &oFindDate},
                                                {&oTitleKeys, &oHtmlKeys, &oBothKeys, &oKeysLater}};
    // Four options a group, a row each as tall as the Database tab's: the
    // frame holds them with the same room above and below.
    for (int g = 0; g < 3; ++g) {
        // Rows end at 3 * 255 + 240 = 1005, the box's height, and 60 above and below make the
        // frame's 1125. The groups start at 990, 2415 and 3840, so the last frame ends at 5190,
        // just inside the tab control's 5280.
        on(*boxes[g], 7, 300, group(7, titles[g], 990.0f + static_cast<float>(g) * 1425.0f, 1125), 6105, 1005);
        for (std::size_t i = 0; i < options[g].size(); ++i)
            options[g][i]->Move(0, static_cast<float>(i) * 255.0f, 6000, 240);
    }
    SSTab1.Tab(6);  // the dialog opens on "Colors"
}

void frmPrefsForm::Wire() {
    cmdOK.Click = [this] { Unload(); };
    SSTab1.Click = [this](int previous) { SSTab1_Click(previous); };
    tmrSettle.Tick = [this] { tmrSettle_Timer(); };

    oBackupNever.Click = [this] { oBackupNever_Click(); };
    oBackupOnExit.Click = [this] { oBackupOnExit_Click(); };
    oeNotraBackup.Click = [this] { oeNotraBackup_Click(); };
    oOtherDBLocation.Click = [this] { oOtherDBLocation_Click(); };
    cmdBrowse.Click = [this] { cmdBrowse_Click(); };
    // The tables are copied into vectors so that StoreGroup can take groups of three or four
    // alike, and each handler captures its own copy by value. The field names themselves are
    // literals and outlive every form.
    const std::vector<const char*> title(std::begin(kTitleGroup), std::end(kTitleGroup));
    const std::vector<const char*> date(std::begin(kDateGroup), std::end(kDateGroup));
    const std::vector<const char*> keys(std::begin(kKeyGroup), std::end(kKeyGroup));
    ui::OptionButton* titleOptions[] = {&oWebTitle, &oLineNum, &oSubject, &oTitleLater};
    ui::OptionButton* dateOptions[] = {&oLastDate, &oCurrentDate, &oLastModified, &oFindDate};
    ui::OptionButton* keyOptions[] = {&oTitleKeys, &oHtmlKeys, &oBothKeys, &oKeysLater};
    for (int i = 0; i < 4; ++i) {
        titleOptions[i]->Click = [this, title, i] { StoreGroup(title, i); };
        dateOptions[i]->Click = [this, date, i] { StoreGroup(date, i); };
        // "Later" chooses none of the three.
        keyOptions[i]->Click = [this, keys, i] { StoreGroup(keys, i); };
    }
    Slider1.Change = [this] { Slider1_Change(); };
    txtHomePage.KeyUp = [this](int& k, int s) { txtHomePage_KeyUp(k, s); };
    txtHomePage.MouseMove = [this](int b, int s, float x, float y) { txtHomePage_MouseMove(b, s, x, y); };

    // A box whose click does nothing but store a Boolean. With inverted set the field holds the
    // opposite of the tick, and LoadControls must read it the same way round.
    struct Plain {
        ui::CheckBox* box;
        const char* field;
        bool second, inverted;
    };
    const Plain plain[] = {
        {&chkFavoritesExpanded, "Pref17", false, false}, {&chkMinimize, "Pref20", false, false},
        {&chkDropTarget, "Pref34", true, false},         {&chkConfirmDelete, "Pref07", false, false},
        {&chkTempCache, "Pref08", false, true},
        {&chkConfirmDragDrop, "Pref10", false, true},    {&chkLowRes, "Pref14", false, false},
        {&chkPopupWindow, "Pref02", false, false},
        {&chkHomePage, "Pref39", true, false},           {&chkAddToHist, "Pref26", false, false},
        {&chkErrorNotice, "Pref27", false, false},       {&chkCheckForUpdates, "Pref35", true, true},
        {&chkUseWizard, "Pref31", true, false}};
    // The row is captured by value, because the table is gone once Wire returns while the handlers
    // stay.
    for (const Plain& p : plain)
        p.box->Click = [this, p] { CheckBoxClicked(*p.box, p.field, p.second, p.inverted); };
    chkShowTooltips.Click = [this] { chkShowTooltips_Click(); };
    chkDateFormat.Click = [this] { DateSwitch_Click(chkDateFormat, "Pref12"); };
    chkMonthDay.Click = [this] { DateSwitch_Click(chkMonthDay, "Pref13"); };
    chkAddToFavorites.Click = [this] { chkAddToFavorites_Click(); };
    chkExpandBrowser.Click = [this] { chkExpandBrowser_Click(); };
    chkUsePassword.Click = [this] { chkUsePassword_Click(); };
    // Applet code is never fetched or run here: a saved page keeps only the
    // applet's tag, and an import has no applet to tell of. Neither setting
    // has anything to act on, so both boxes stay off and say why.
    for (ui::CheckBox* box : {&chkJava, &chkAppletNotify}) {
        box->Enabled(false);
        box->ToolTipText(kNoAppletsTip);
    }
    chkPopupWindow.MouseMove = [this](int, int, float, float) {
        HoverTip(chkPopupWindow, std::string("Some Web pages try to open new browser windows, ") +
                                     "usually for advertising purposes.");
    };

    cmdDefaultColors.Click = [this] { Scheme_Click(kBlue); };
    cmdBeige.Click = [this] { Scheme_Click(kBeige); };
    cmdGrey.Click = [this] { Scheme_Click(kGrey); };
    cmdXPscheme.Click = [this] { Scheme_Click(ui::vbButtonFace); };
    cmdForeColor.Click = [this] { cmdForeColor_Click(); };
    cmdBackColor.Click = [this] { cmdBackColor_Click(); };
    cmdNavWindowColor.Click = [this] { cmdNavWindowColor_Click(); };
    for (const Skin& s : Skins()) {
        const char* word = s.word;
        s.button->Click = [this, word] { Skin_Click(word); };
    }
    cmdCustomSkin.Click = [this] { cmdCustomSkin_Click(); };
    cmdHideSkin.Click = [this] { cmdHideSkin_Click(); };
    cmdShowSkin.Click = [this] { cmdShowSkin_Click(); };
}

// ---- Load, activation, keys and close ----

void frmPrefsForm::Form_Load() {
    Step([this] { RestoreFormGeometry(*this); });
    KeyPreview(true);
    // Choosing "When Exiting" during loading runs its click handler, and this flag keeps the
    // backup notice from coming up for it. The first click on a tab clears it.
    mbNoBackupHint = true;
    mbLoading = true;
    // The small pictures on the InfoBox buttons, read once a run.
    static std::map<std::string, ui::PicturePtr> small;
    for (const Skin& s : Skins())
        Step([&] {
            // The map is keyed by path and outlives the form, so later openings take the picture
            // from memory. An entry is created as null before the load; if loading throws, it
            // stays null and the next opening tries again.
            ui::PicturePtr& p = small[gsAppPath + "/" + s.word];
            if (!p) p = ui::LoadPicture(gsAppPath + "/" + s.word + ".jpg", 56, 20);
            s.button->Picture(p);
        });
    // Older systems draw the group frames in the highlight colour.
    for (const char* old : {"95", "98", "Me", "2000"})
        if (vb::InStr(1, gOS, old) > 0) {
            for (auto& f : frames) f->BorderColor(ui::vbHighlight);
            break;
        }
    // The two flags differ: this one makes Put skip values already held, while mbLoading tells
    // single handlers to leave out a write altogether. Both are cleared after loading, so that
    // clicks count as the user's from then on.
    gLoadWrites = true;
    LoadControls();
    gLoadWrites = false;
    mbLoading = false;
}

void frmPrefsForm::LoadControls() {
    auto load = [](const std::function<void()>& step) {
        dialogs::LoadStep("frmPrefs_Load", 1, app::vbCritical, step);
    };
    auto check = [&](ui::CheckBox& box, bool checked) { load([&] { box.Value(checked ? 1 : 0); }); };
    check(chkShowTooltips, IsTrue("Pref11"));
    check(chkDateFormat, IsTrue("Pref12"));
    // Checked when the dates show the month first: by the user's choice,
    // or, while there is none, by the desktop's own order.
    check(chkMonthDay, records::ShowsMonthFirst());
    check(chkFavoritesExpanded, IsTrue("Pref17"));
    check(chkMinimize, IsTrue("Pref20"));
    check(chkDropTarget, IsTrue("Pref34", true));
    check(chkConfirmDelete, IsTrue("Pref07"));
    check(chkTempCache, IsFalse("Pref08"));
    check(chkAppletNotify, false);
    // The field is the reverse of the box: Pref10 True shows no tick, and ticking the box stores
    // False. Pref08 and Pref35 work the same way round and are marked inverted in Wire as well.
    check(chkConfirmDragDrop, !IsTrue("Pref10"));
    check(chkLowRes, IsTrue("Pref14"));
    // Setting either option also runs its handler, which enables or greys the "where" controls to
    // fit. On Exit is the choice for a Pref04 that is not True, so a field without a value ends up
    // there.
    load([&] {
        if (IsTrue("Pref04")) oBackupNever.Value(true);
        else oBackupOnExit.Value(true);
    });
    load([&] {
        if (IsTrue("Pref05")) oeNotraBackup.Value(true);
        else oOtherDBLocation.Value(true);
    });
    load([&] {
        const vb::Variant folder = PrefValue("PrefText02");
        txtDBLocation.Text(vb::HasValue(folder) ? vb::CStr(folder) : "");
    });
    check(chkPopupWindow, IsTrue("Pref02"));
    // A stored 90 is cut to the slider's 40, and the change handler then stores 40 in its place; a
    // missing value counts as 5. The explicit call is needed when the slider already stands at the
    // wanted value, otherwise the label and giDownloadTimeout would not be set.
    load([&] {
        const vb::Variant v = PrefValue("PrefLong01");
        int seconds = vb::HasValue(v) ? static_cast<int>(vb::CLng(v)) : 5;
        seconds = std::clamp(seconds, Slider1.Min(), Slider1.Max());
        const int before = Slider1.Value();
        Slider1.Value(seconds);
        if (before == seconds) Slider1_Change();  // the same value raises no change of its own
    });
    check(chkJava, false);
    load([&] {
        const bool expand = IsTrue("Pref18");
        // Set ahead of the tick, because the box's handler would otherwise show its long notice
        // while the dialog opens. Form_Activate starts the timer that clears the flag.
        if (expand) mbSettling = true;
        chkExpandBrowser.Value(expand ? 1 : 0);
    });
    load([&] {
        const vb::Variant home = PrefValue("PrefText01");
        txtHomePage.Text(vb::HasValue(home) ? vb::CStr(home) : "");
    });
    check(chkHomePage, IsTrue("Pref39", true));
    check(chkAddToHist, IsTrue("Pref26"));
    load([&] { txtMaxHist.Text(vb::CStr(PrefValue("PrefLong02"))); });  // Null cannot be shown
    check(chkErrorNotice, IsTrue("Pref27"));
    check(chkCheckForUpdates, !IsTrue("Pref35", true));
    check(chkUseWizard, IsTrue("Pref31", true));
    check(chkAddToFavorites, IsTrue("Pref24"));
    // Walks fields and options side by side and picks the first field that is True; the return
    // ends only this step. With eWizHtmlKeys True the second round, i = 1, selects oHtmlKeys. If
    // no field is True, the option passed as none is selected, and with nullptr the group is left
    // as it is. n must not exceed the number of options, as the iterator is not checked against
    // the end.
    auto choose = [&](const char* const* fields, int n, std::initializer_list<ui::OptionButton*> options,
                      ui::OptionButton* none) {
        load([&] {
            auto it = options.begin();
            for (int i = 0; i < n; ++i, ++it)
                if (IsTrue(fields[i])) {
                    (*it)->Value(true);
                    return;
                }
            if (none) none->Value(true);
        });
    };
    choose(kTitleGroup, 4, {&oWebTitle, &oLineNum, &oSubject, &oTitleLater}, nullptr);
    choose(kDateGroup, 4, {&oLastDate, &oCurrentDate, &oLastModified, &oFindDate}, nullptr);
    choose(kKeyGroup, 3, {&oTitleKeys, &oHtmlKeys, &oBothKeys}, &oKeysLater);
}

void frmPrefsForm::Form_Activate() {
    // For two seconds after each activation a click stores its setting
    // without the notices a user's click would bring up. A timer holds the
    // flag, so the dialog keeps answering meanwhile.
    mbSettling = true;
    Step([this] {
        tmrSettle.Interval(2000);
        tmrSettle.Enabled(true);
    });
}

// The timer would go on ticking every two seconds, so it switches itself off after the first tick.
void frmPrefsForm::tmrSettle_Timer() {
    mbSettling = false;
    tmrSettle.Enabled(false);
}

void frmPrefsForm::SSTab1_Click(int) { mbNoBackupHint = false; }

void frmPrefsForm::Form_KeyPress(int& KeyAscii) {
    if (KeyAscii == 27) Unload();
}

// Setting Cancel to 1 keeps the dialog open. Each refusal returns before the home page and the
// history limit are stored, but the window's geometry has been dealt with by then. The folder is
// checked only while "Use this Location" is chosen.
void frmPrefsForm::Form_Unload(int& Cancel) {
    Step([this] { SaveFormGeometry(*this); });
    std::string folder = txtDBLocation.Text();
    auto refuse = [&](const std::string& text) {
        Step([&] { app::Box(text, app::vbOKOnly | app::vbInformation); });
        Step([this] { txtDBLocation.SetFocus(); });
        Cancel = 1;
    };
    if (oOtherDBLocation.Value()) {
        if (folder.empty()) {
            // An empty folder matters only if backups are on, that is while Pref04 is False; with
            // "Never" the dialog closes without one. A folder that has been filled in goes through
            // the checks below either way.
            if (IsFalse("Pref04")) {
                Step([&] {
                    app::Box(app::Lines({"You chose \"Use this location,\" but", "you didn't enter a backup folder."}),
                             app::vbOKOnly | app::vbInformation);
                });
                Step([this] { SSTab1.Tab(2); });
                Step([this] { txtDBLocation.SetFocus(); });
                Cancel = 1;
                return;
            }
        } else {
            // Any existing absolute folder will do, a mounted network share
            // included.
            if (folder[0] != '/') {
                refuse(app::Lines({"You didn't enter a valid path", "for your backup folder."}));
                return;
            }
            if (!DirExists(folder)) {
                refuse(app::Lines({"Your backup folder, ", folder + ",", "could not be found."}));
                return;
            }
            // Stored with a closing slash, as cmdBrowse_Click does: "/mnt/backup" becomes
            // "/mnt/backup/". The text is not empty here, so back() is allowed.
            if (folder.back() != '/') folder += "/";
            Put("PrefText02", vb::Variant(folder));
        }
    }
    if (vb::HasValue(vb::Variant(txtHomePage.Text()))) Put("PrefText01", vb::Variant(txtHomePage.Text()));
    dialogs::FocusStatusPicture();
    Step([this] {
        const std::string n = txtMaxHist.Text();
        // Text that is no number leaves the stored limit as it was, and the return leaves only
        // this step, so the dialog still closes.
        if (!vb::HasValue(vb::Variant(n)) || !vb::IsNumeric(vb::Variant(n))) return;
        const double v = vb::CDbl(vb::Variant(n));
        long stored = 0;
        // Out-of-range limits are moved to the nearer end: 5 becomes 10 and 500 becomes 200, in
        // the box as well as in the field.
        if (v < 10) {
            txtMaxHist.Text("10");
            stored = 10;
        } else if (v > 200) {
            txtMaxHist.Text("200");
            stored = 200;
        } else {
            stored = vb::CLng(vb::Variant(v));
        }
        Put("PrefLong02", vb::Variant(static_cast<std::int32_t>(stored)));
    });
}

// ---- Backup, import defaults, time-out and home page ----

void frmPrefsForm::EnableWhere(bool on) {
    for (ui::Control* c : std::initializer_list<ui::Control*>{&oeNotraBackup, &oOtherDBLocation, &cmdBrowse,
                                                              &txtDBLocation})
        Step([&] { c->Enabled(on); });
}

void frmPrefsForm::oBackupNever_Click() {
    // Reads the button instead of taking the click as a choice. When the selection moves, both
    // handlers would store the same answer: Never off and On Exit on each put False in Pref04, so
    // their order does not matter.
    const bool chosen = oBackupNever.Value();
    Put("Pref04", vb::Variant(chosen));
    EnableWhere(!chosen);
}

void frmPrefsForm::oBackupOnExit_Click() {
    const bool chosen = oBackupOnExit.Value();
    Put("Pref04", vb::Variant(!chosen));
    EnableWhere(chosen);
    if (!chosen || mbNoBackupHint) return;
    // Shown once, until the next click on a tab clears the flag again.
    mbNoBackupHint = true;
    Step([] {
        app::Box(app::Lines({"This will back up your database file. ", "", "However, to make a complete backup, ",
                             "you should also back up the files in ", gsDataPath + ",", "including all subfolders. "}),
                 app::vbOKOnly | app::vbInformation);
    });
}

// Pref05 True means the program's own Backup folder. Both handlers write this one field, the
// second with the value turned round, so either of them leaves the same result.
void frmPrefsForm::oeNotraBackup_Click() { Put("Pref05", vb::Variant(oeNotraBackup.Value())); }
void frmPrefsForm::oOtherDBLocation_Click() { Put("Pref05", vb::Variant(!oOtherDBLocation.Value())); }

void frmPrefsForm::cmdBrowse_Click() {
    std::string folder;
    Step([&] { folder = ui::BrowseForFolder("Select a Backup Folder\r\nA network drive is ok"); });
    // Empty means that no folder came back, whether by cancelling or by a failed call; field and
    // text box then keep what they had.
    if (folder.empty()) {
        Step([this] { txtDBLocation.SetFocus(); });
        return;
    }
    if (folder.back() != '/') folder += "/";
    Put("PrefText02", vb::Variant(folder));
    Step([&] { txtDBLocation.Text(folder); });
}

void frmPrefsForm::StoreGroup(const std::vector<const char*>& fields, int chosen) {
    // While loading, the group is left alone only if every field holds its value already; the loop
    // ends at the first that does not, and then the whole group is written.
    if (gLoadWrites) {
        bool same = true;
        for (std::size_t i = 0; i < fields.size() && same; ++i)
            same = Holds(fields[i], false, vb::Variant(static_cast<int>(i) == chosen));
        if (same) return;
    }
    // The group goes into one Edit and Update, so the row never holds two chosen options between
    // writes. With chosen = 1 the four date fields become False, True, False, False; chosen = 3 on
    // the three keyword fields makes them all False.
    Step([&] {
        dao::Recordset& r = mainwin::Prefs();
        r.Edit();
        for (std::size_t i = 0; i < fields.size(); ++i)
            r.Fields(fields[i]) = vb::Variant(static_cast<int>(i) == chosen);
        r.Update();
    });
}

void frmPrefsForm::Slider1_Change() {
    const int v = Slider1.Value();
    Step([&] { lblDownloadTimeout.Caption(std::to_string(v)); });
    Put("PrefLong01", vb::Variant(static_cast<std::int32_t>(v)));
    giDownloadTimeout = static_cast<std::int16_t>(v);
}

// Any key released in the box counts as editing the home page, even an arrow key, and ticks
// "permanently". The field is written here only when it reads as False.
void frmPrefsForm::txtHomePage_KeyUp(int&, int) {
    if (IsFalse("Pref39", true)) Put("Pref39", vb::Variant(true), true);
    Step([this] { chkHomePage.Value(1); });
}

// The tip is decided when the pointer moves over the box, so switching tooltips on or off takes
// effect without reopening the dialog.
void frmPrefsForm::txtHomePage_MouseMove(int, int, float, float) {
    Step([this] {
        txtHomePage.ToolTipText(IsTrue("Pref11") ? "This is the Web page you will display when clicking \"Home\"." : "");
    });
}

// ---- Check boxes ----

void frmPrefsForm::CheckBoxClicked(ui::CheckBox& box, const char* field, bool second, bool inverted) {
    const bool checked = box.Value() == ui::vbChecked;
    // Comparing with != turns the value round for inverted fields: chkMinimize ticked stores True,
    // chkTempCache ticked stores False.
    Put(field, vb::Variant(checked != inverted), second);
}

void frmPrefsForm::chkShowTooltips_Click() {
    const bool on = chkShowTooltips.Value() == ui::vbChecked;
    Put("Pref11", vb::Variant(on));
    dialogs::ApplyToolTips(on);
}

void frmPrefsForm::DateSwitch_Click(ui::CheckBox& box, const char* field) {
    // Only the user's click is a choice: the dialog's load showing the
    // order the dates follow leaves them to follow the desktop.
    if (!mbLoading) Put(field, vb::Variant(box.Value() == ui::vbChecked));
    dialogs::ShowRecordDate();
}

void frmPrefsForm::chkAddToFavorites_Click() {
    const bool checked = chkAddToFavorites.Value() == ui::vbChecked;
    // A tick set by loading comes from a field that is True already, so there is nothing to store
    // and no notice to show. An untick still goes on to the write.
    if (checked && mbLoading) return;
    Put("Pref24", vb::Variant(checked));
    if (!checked) return;
    Step([] {
        app::Box(app::Lines({"Be sure to select", "a Favorites folder", "before importing."}),
                 app::vbOKOnly | app::vbInformation, app::kAppTitle);
    });
}

void frmPrefsForm::chkExpandBrowser_Click() {
    const bool checked = chkExpandBrowser.Value() == ui::vbChecked;
    Put("Pref18", vb::Variant(checked));
    // Only the notice is held back while mbSettling is set; the write has been made before this
    // test.
    if (!checked || mbSettling) return;
    Step([] {
        app::Box(app::Lines({"To view eNotra Favorites again ", "after maximizing to full-screen, ",
                             "move the mouse pointer to the   ", "far  left  until  it  turns  into  a ",
                             "YELLOW double-arrow. ", "", "Then  click  and  HOLD  the  left ",
                             "mouse  button  down and  drag  ", "the mouse to the right."}),
                 app::vbOKOnly | app::vbInformation, "                     Please Note");
    });
}

void frmPrefsForm::chkUsePassword_Click() {
    Step([] { app::Box("This feature is under development.", app::vbOKOnly | app::vbInformation); });
}

void frmPrefsForm::HoverTip(ui::CheckBox& box, const std::string& tip) {
    Step([&] { box.ToolTipText(IsTrue("Pref11") ? tip : ""); });
}

// ---- Colours and pictures ----

void frmPrefsForm::Scheme_Click(std::int32_t colour) {
    // Stored as decimal text, so kGrey becomes "13619151". cmdForeColor_Click writes the same
    // field, and so a scheme and a colour picked by hand replace each other.
    Put("PrefText10", vb::Variant(std::to_string(colour)));
    dialogs::SetPaneColour(colour);
}

void frmPrefsForm::cmdForeColor_Click() {
    try {
        // With CancelError the dialog raises an error on Cancel, which jumps past both the colour
        // change and the write.
        CommonDialog1.CancelError = true;
        CommonDialog1.ShowColor();
        app::DoEventsOnce();
        const std::int32_t c = CommonDialog1.Color;
        dialogs::SetPaneColour(c);
        StorePref("PrefText10", vb::Variant(std::to_string(c)));
    } catch (...) {
        app::PassOver();  // Cancel, or a failure: what was done stays
    }
}

void frmPrefsForm::cmdBackColor_Click() {
    try {
        CommonDialog1.CancelError = true;
        CommonDialog1.ShowColor();
        app::DoEventsOnce();
        const std::int32_t c = CommonDialog1.Color;
        dialogs::SetWorkspaceColour(c);
        StorePref("PrefText11", vb::Variant(std::to_string(c)));
    } catch (...) {
        app::PassOver();
    }
}

void frmPrefsForm::cmdNavWindowColor_Click() {
    Step([] {
        app::Box(app::Lines({"The method used to change the   ", "Favorites  window  background  ",
                             "color  can  cause  instability  on ", "some systems and therefore has ",
                             "been disabled  pending further ", "study."}),
                 app::vbOKOnly | app::vbInformation, app::kAppTitle);
    });
}

void frmPrefsForm::Skin_Click(const char* word) {
    Step([&] { dialogs::LoadHeaderPicture(gsAppPath + "/" + word + ".jpg"); });
    // Only the word is stored, such as "skin05", while cmdCustomSkin_Click puts a full path in the
    // same field; whatever reads PrefText25 has to tell the two apart.
    Put("PrefText25", vb::Variant(word), true);
}

void frmPrefsForm::cmdCustomSkin_Click() {
    // Counts the stages, and the error box reports the number as its "line". A failure while the
    // picture is checked or loaded shows as 4. A new stage shifts the numbers after it.
    int step = 1;
    try {
        const vb::Variant initDir = PrefValue("ImageInitDir");
        const std::string start = vb::HasValue(initDir) ? vb::CStr(initDir) : os::SystemDrive();
        step = 2;
        CommonDialog1.DialogTitle = "    Select an Image for the InfoBox Graphic ";
        CommonDialog1.InitDir = start;
        CommonDialog1.Filter =
            "Image Files (*.jpg;*.gif;*.bmp;*.ico;*.png)|*.jpg;*.gif;*.bmp;*.ico;*.png;*.jpe;*.jpeg;*.art;|All Files "
            "(*)|*";
        CommonDialog1.FileName = "";
        CommonDialog1.CancelError = true;
        // The inner try lets only Cancel end the method in silence; other dialog errors are thrown
        // on to the outer handler and shown.
        try {
            CommonDialog1.ShowOpen();
        } catch (const vb::Error& e) {
            if (e.Number() == vb::err::Cancel) return;  // the user's Cancel says nothing
            throw;
        }
        step = 3;
        app::DoEventsOnce();
        const std::string path = CommonDialog1.FileName;
        if (vb::Trim(path).empty()) return;
        step = 4;
        // The settings field holds 255 characters: a longer path would show
        // now and be lost at the next start, so it is refused first.
        if (vb::Len(path) > 255) vb::Raise(vb::err::FieldTooSmall);
        // Loading comes before storing, so a file whose loading throws does not end up in the
        // settings.
        dialogs::LoadHeaderPicture(path);
        step = 5;
        StorePref("PrefText25", vb::Variant(path), true);
        step = 6;
        // The folder is what stands before the last slash: "/home/a/pic.png" has it at position 8,
        // and Left takes 7 characters, "/home/a". For "/pic.png" that leaves nothing, hence the
        // root below. A path without a slash keeps the start folder.
        std::string folder = start;
        const long slash = vb::InStrRev(path, "/");
        if (slash > 0) {
            folder = vb::Left(path, slash - 1);
            if (folder.empty()) folder = "/";  // a picture in the root folder
        }
        step = 7;
        if (!vb::Trim(folder).empty()) StorePref("ImageInitDir", vb::Variant(folder));
        step = 8;
        Refresh();
    } catch (...) {
        app::PassOver();
        vb::Error e = vb::CurrentError();
        Step([&] {
            app::Box("Error " + std::to_string(e.Number()) + " occurred on line " + std::to_string(step) + ":\r\r" +
                         e.Description() + "\r\rPlease make sure you chose an image file.",
                     app::vbOKOnly | app::vbExclamation);
        });
    }
}

void frmPrefsForm::cmdHideSkin_Click() {
    dialogs::ShowHeaderPicture(false);
    // Pref19 holds "hidden", so Hide stores True and Show stores False.
    Put("Pref19", vb::Variant(true));
}

void frmPrefsForm::cmdShowSkin_Click() {
    if (dialogs::HeaderShown()) dialogs::ShowHeaderPicture(true);
    Put("Pref19", vb::Variant(false));
}
