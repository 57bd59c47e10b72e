// The import wizard's window: its controls where the design puts them, and
// the events wired to their handlers.
#include <memory>
#include <utility>

#include "app/boxes.h"
#include "app/geometry.h"
#include "app/globals.h"
#include "capture/wizard/wizard.h"
#include "dialogs/html_help.h"
#include "mainwin/common.h"
#include "platform/ui/keys.h"
#include "platform/ui/picture.h"

namespace capture {

ui::FormRef<eWizForm> eWiz;

namespace {

constexpr std::int32_t kBand = ui::RGB(164, 200, 240);  // the band behind each page's heading
// The height of the tab control's row of tabs, above its pages: the row
// the desktop draws at the tabs' font takes less.
constexpr float kTabRow = 330;

ui::FontInfo MakeFont(const char* name, float size, bool bold = false) {
    ui::FontInfo f;
    f.Name = name;
    f.Size = size;
    f.Bold = bold;
    return f;
}

}  // namespace

// Each control is given the form, its name and, where it has one, the container it sits in.
// Members are built in the order wizard.h declares them, not the order written here, and there
// Tab1, picTitle, picDate, Picture3 and wiztvPopup each come before the controls that are handed
// their address; keep it so when adding one. The body sizes the window, then runs Layout, then
// Wire, so no handler connected by Wire can run while the controls are still being placed.
eWizForm::eWizForm()
    : ui::Form("eWiz"),
      TVWImageList(this, "TVWImageList"),
      wizTV(this, "wizTV"),
      WebBrowser1(this, "WebBrowser1"),
      lblTVcaption(this, "lblTVcaption", nullptr,
                   "Select a  folder  for  this  record (optional).  Right-click for menu."),
      cmdChangeImage(this, "cmdChangeImage", nullptr, "Hide Favorites"),
      Line1(this, "Line1"),
      Line2(this, "Line2"),
      Tab1(this, "Tab1", 3),
      Shape1(this, "Shape1", &Tab1),
      Label1(this, "Label1", &Tab1, "Select a Title for this record"),
      Label3(this, "Label3", &Tab1, "  The title can be modified now or later"),
      picTitle(this, "picTitle", &Tab1),
      oWebTitle(this, "oWebTitle", &picTitle, "Use the title of the &Web page :"),
      oLineNum(this, "oLineNum", &picTitle, "Use the &First line of text :"),
      oSubject(this, "oSubject", &picTitle, "Use &Subject or Topic if available :"),
      oTitleLater(this, "oTitleLater", &picTitle, "&Enter a title"),
      txtWebTitle(this, "txtWebTitle", &picTitle),
      txtLineNum(this, "txtLineNum", &picTitle),
      txtSubject(this, "txtSubject", &picTitle),
      txtEnterTitle(this, "txtEnterTitle", &picTitle),
      chkAddToFavs(this, "chkAddToFavs", &Tab1, "&Add this record to the current eNotra Favorites folder:"),
      lblCurrentFolder(this, "lblCurrentFolder", &Tab1),
      Shape2(this, "Shape2", &Tab1),
      Label2(this, "Label2", &Tab1, " Select a Date for this record"),
      Label4(this, "Label4", &Tab1, "The date can be modified now or later"),
      picDate(this, "picDate", &Tab1),
      oLastDate(this, "oLastDate", &picDate, "Use the date of the L&ast record :"),
      oCurrentDate(this, "oCurrentDate", &picDate, "Use today's &Date :"),
      oLastModified(this, "oLastModified", &picDate, "Use last-&Modified date of Web page if available :"),
      oFindDate(this, "oFindDate", &picDate, "Use a date in this &Record if available :"),
      txtLastDate(this, "txtLastDate", &picDate),
      txtCurrentDate(this, "txtCurrentDate", &picDate),
      txtLastModified(this, "txtLastModified", &picDate),
      txtDateFromText(this, "txtDateFromText", &picDate),
      Shape3(this, "Shape3", &Tab1),
      Label5(this, "Label5", &Tab1, "Select one or more Keywords for this record"),
      Label6(this, "Label6", &Tab1, "Keywords can be added or deleted now or later"),
      Label7(this, "Label7", &Tab1, "Available Keywords"),
      Label8(this, "Label8", &Tab1, "Selected Keywords"),
      Label9(this, "Label9", &Tab1, "Add manually :"),
      List1(this, "List1", &Tab1),
      List2(this, "List2", &Tab1),
      cmdSelect(this, "cmdSelect", &Tab1, ">"),
      cmdDeselect(this, "cmdDeselect", &Tab1, "<"),
      cmdSelectAll(this, "cmdSelectAll", &Tab1, ">>"),
      cmdDeselectAll(this, "cmdDeselectAll", &Tab1, "<<"),
      txtKeyword(this, "txtKeyword", &Tab1),
      cmdAddKeyword(this, "cmdAddKeyword", &Tab1, "&Add"),
      Picture3(this, "Picture3", &Tab1),
      oTitleKeywords(this, "oTitleKeywords", &Picture3, "Show keywords in &Title"),
      oHtmlKeywords(this, "oHtmlKeywords", &Picture3, "Show keywords in &HTML document, if available"),
      oBothKeywords(this, "oBothKeywords", &Picture3, "Show &Both"),
      cmdHelp(this, "cmdHelp", nullptr, "&Help"),
      cmdBack(this, "cmdBack", nullptr, "< &Back"),
      cmdNext(this, "cmdNext", nullptr, "&Next >"),
      cmdCancel(this, "cmdCancel", nullptr, "&Cancel"),
      Text1(this, "Text1"),
      cdbOpenFile(this, "cdbOpenFile"),
      wiztvPopup(this, "wiztvPopup", nullptr, "wiztvPopup"),
      mnuAddDocToFolder(this, "mnuAddDocToFolder", &wiztvPopup, "Add &Current Record to This Folder"),
      tv1(this, "tv1", &wiztvPopup, "-"),
      mnuPreviousFolder(this, "mnuPreviousFolder", &wiztvPopup, "Add Folder &Before This Item"),
      mnuNextFolder(this, "mnuNextFolder", &wiztvPopup, "Add Folder &After This Item"),
      mnuChildFolder(this, "mnuChildFolder", &wiztvPopup, "Add &Subfolder to This Item"),
      tv2(this, "tv2", &wiztvPopup, "-"),
      mnuEditFolder(this, "mnuEditFolder", &wiztvPopup, "&Edit Folder Name"),
      tv3(this, "tv3", &wiztvPopup, "-"),
      mnuCancel(this, "mnuCancel", &wiztvPopup, "&Cancel"),
      tv4(this, "tv4", &wiztvPopup, "-"),
      mnuSortFolder(this, "mnuSortFolder", &wiztvPopup, "Sort Contents of &This Folder"),
      mnuSortAll(this, "mnuSortAll", &wiztvPopup, "Sort All Root-&Level Folders") {
    Caption("       eNotra Import Wizard");
    BorderStyle(ui::vbFixedToolWindow);
    ControlBox(false);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    // The form gets a key before the control with the focus does, which lets Form_KeyDown act
    // whichever box or list the user is in.
    KeyPreview(true);
    Font(MakeFont("Small Fonts", 6, true));
    // The design's 7725 x 4200 twips are the window's inside, here taller
    // by the row of tabs above the pages (see Layout); the button row at its
    // foot stays in sight whatever frame the desktop draws.
    Move(30, 255, 7725, 4200);
    // The inside height comes to 4230 + 330 = 4560 twips, just where the lowest control, Text1,
    // ends (4080 + 330 + 150). The buttons end at 3800 + 330 + 300 = 4430. A control placed lower
    // needs this height raised too.
    SizeInside(*this, 7725, 4230 + kTabRow);
    Layout();
    Wire();
}

eWizForm::~eWizForm() = default;

// Places every control in twips, from the left column through the three pages to the buttons and
// the popup. Controls directly on a page go through the lambda "on", which adds the row of tabs;
// those inside picTitle, picDate or Picture3 are moved with plain offsets, since their container
// has already been shifted down.
void eWizForm::Layout() {
    // The trees' pictures, numbered as the main window's are.
    for (int i = 1; i <= 10; ++i) {
        ui::PicturePtr pic;
        mainwin::Skip([&] {
            // The number is padded to two digits: 9 gives tree09.png and 10 gives tree10.png.
            pic = ui::LoadPicture(gsAppPath + "/" + (i < 10 ? "tree0" : "tree") + std::to_string(i) + ".png");
        });
        // Added even when the load failed and pic is empty; otherwise one missing file would shift
        // the number of each picture after it.
        TVWImageList.Add(-1, "", pic);
    }
    wizTV.ImageListControl(&TVWImageList);
    // The design places each page's controls from the page's top; the
    // pages begin below the row of tabs, so every place under the tab
    // control's top is that row lower than designed, and the tree beside
    // it that much taller.
    wizTV.Move(120, 120, 2295, 3015 + kTabRow);
    // The chosen folder stays highlighted when the focus moves to the pages, so the user still
    // sees which one is selected.
    wizTV.HideSelection(false);
    // The picture panel takes the same place as the tree, so only one of the two should be visible
    // at a time. The tree is the one shown first, which is why cmdChangeImage starts out as "Hide
    // Favorites".
    WebBrowser1.Move(120, 120, 2295, 3045 + kTabRow);
    WebBrowser1.Visible(false);
    lblTVcaption.Move(150, 3220 + kTabRow, 2295, 450);
    lblTVcaption.WordWrap(true);
    lblTVcaption.BackStyle(0);
    cmdChangeImage.Move(600, 3780 + kTabRow, 1335, 300);
    // The upright line at 2505 runs in the gap between the tree, which ends at 120 + 2295 = 2415,
    // and the tab control, which starts at 2520.
    Line1.X1(2505);
    Line1.Y1(120);
    Line1.X2(2505);
    Line1.Y2(3680 + kTabRow);
    Line1.BorderColor(0);
    Line2.X1(2500);
    Line2.Y1(112);
    Line2.X2(7620);
    Line2.Y2(117);

    Tab1.Move(2520, 113, 5130, 3570 + kTabRow);
    // The order here fixes the page numbers 0, 1 and 2 that the calls below pass to "on", "band"
    // and "heading".
    const char* tabs[] = {"Title", "Date", "Keywords"};
    for (int i = 0; i < 3; ++i) Tab1.TabCaption(i, tabs[i]);
    // Puts a control on a page and moves it, with t counted from the top of the page: picTitle's
    // 720 becomes 1050 inside the tab control. A control already inside a picture box or frame
    // must not come through here, or the row would be added twice.
    auto on = [this](ui::Control& c, int tab, float l, float t, float w, float h) {
        Tab1.PlaceOnTab(c, tab);
        c.Move(l, kTabRow + t, w, h);
    };
    const ui::FontInfo sans = MakeFont("MS Sans Serif", 8.25f), arial = MakeFont("Arial", 8.25f);
    auto band = [&](ui::Shape& s, int tab) {
        on(s, tab, 480, 120, 4212, 492);
        s.BackStyle(1);
        s.BackColor(kBand);
        s.FillColor(kBand);
        s.FillStyle(0);
        s.BorderColor(kBand);
    };
    // Each heading centred over its band, the band's width (the design's
    // left edges are where its centred texts began).
    auto heading = [&](ui::Label& l, int tab, float, float top, bool bold) {
        // The left edge the callers pass is ignored: Label5 is called with 588 and still starts at
        // 480, the band's own edge.
        on(l, tab, 480, top, 4212, 225);
        l.Alignment(ui::vbCenter);
        // A transparent label lets the coloured band show behind the text.
        l.BackStyle(0);
        l.Font(MakeFont("MS Sans Serif", 8.25f, bold));
    };
    auto box = [&](ui::TextBox& t, float l, float top, float w, float h, const ui::FontInfo& f) {
        t.Move(l, top, w, h);
        t.Font(f);
        t.BackColor(kBoxWhite);
    };
    auto option = [&](ui::OptionButton& o, float l, float t, float w) {
        o.Move(l, t, w, 255);
        o.Font(sans);
    };

    // Title page: each box under its option (the design's page places, in
    // the option group's own coordinates).
    band(Shape1, 0);
    heading(Label1, 0, 480, 144, true);
    heading(Label3, 0, 600, 360, false);
    on(picTitle, 0, 120, 720, 4935, 2380);
    // Without a border the box is invisible and serves only to group. Option buttons exclude each
    // other within one container, so picTitle, picDate and Picture3 keep three independent
    // choices; moving an option out of its box would make it join another group.
    picTitle.BorderStyle(0);
    option(oWebTitle, 120, 0, 4600);
    box(txtWebTitle, 360, 240, 4452, 288, arial);
    option(oLineNum, 120, 560, 4600);
    box(txtLineNum, 360, 830, 4452, 315, arial);
    option(oSubject, 120, 1150, 4600);
    box(txtSubject, 360, 1400, 4452, 315, arial);
    option(oTitleLater, 120, 1700, 4600);
    box(txtEnterTitle, 360, 1950, 4455, 315, arial);
    // Every title box stops at what the record's title holds, as the user
    // types, and says so of a longer text put in at once.
    for (ui::TextBox* t : {&txtWebTitle, &txtLineNum, &txtSubject, &txtEnterTitle}) {
        t->MaxLength(kMostTitle);
        t->InputCut = [](int dropped) { app::TellTitleCut(kMostTitle, dropped); };
    }
    on(chkAddToFavs, 0, 240, 3000, 4455, 270);
    chkAddToFavs.Font(sans);
    on(lblCurrentFolder, 0, 660, 3240, 4335, 250);
    lblCurrentFolder.ForeColor(ui::RGB(0, 0, 192));
    lblCurrentFolder.BackStyle(0);
    lblCurrentFolder.Font(arial);

    // Date page.
    band(Shape2, 1);
    heading(Label2, 1, 828, 144, true);
    heading(Label4, 1, 720, 360, false);
    // The four options stand 600 twips apart, each with its box 280 below it. The last box ends at
    // 2200 + 300 = 2500, inside the 2580 of picDate.
    on(picDate, 1, 120, 680, 4815, 2580);
    picDate.BorderStyle(0);
    option(oLastDate, 360, 120, 4400);
    box(txtLastDate, 600, 400, 2172, 288, sans);
    option(oCurrentDate, 360, 720, 4400);
    box(txtCurrentDate, 600, 1000, 2172, 288, sans);
    option(oLastModified, 360, 1320, 4400);
    box(txtLastModified, 600, 1600, 2172, 288, sans);
    option(oFindDate, 360, 1920, 4400);
    box(txtDateFromText, 600, 2200, 2175, 300, sans);
    for (ui::TextBox* t : {&txtLastDate, &txtCurrentDate, &txtLastModified, &txtDateFromText})
        t->Alignment(ui::vbCenter);

    // Keywords page.
    band(Shape3, 2);
    heading(Label5, 2, 588, 144, true);
    heading(Label6, 2, 600, 360, false);
    on(Label7, 2, 240, 720, 1935, 225);
    Label7.Alignment(ui::vbCenter);
    Label7.BackStyle(0);
    Label7.ToolTipText("Double-click or use arrow button");
    on(Label8, 2, 2760, 720, 2175, 225);
    Label8.Alignment(ui::vbCenter);
    for (ui::ListBox* l : {&List1, &List2}) {
        // A sorted list chooses the place of an added item itself, so an index says nothing about
        // the order of adding, and it can change with the next item.
        l->Sorted(true);
        // Several items can be marked with Shift or Ctrl, so code that moves the selection has to
        // go through all the marked items and not just the current one.
        l->MultiSelect(ui::vbMultiSelectExtended);
        l->Font(arial);
        l->BackColor(kBoxWhite);
    }
    on(List1, 2, 120, 960, 2175, 900);
    on(List2, 2, 2760, 960, 2175, 900);
    // The four arrow buttons stand in the gap between the lists, which runs from 120 + 2175 = 2295
    // to 2760.
    on(cmdSelect, 2, 2400, 960, 252, 252);
    on(cmdDeselect, 2, 2400, 1200, 252, 252);
    on(cmdSelectAll, 2, 2400, 1440, 252, 252);
    on(cmdDeselectAll, 2, 2400, 1680, 252, 252);
    cmdSelect.Font(sans);
    cmdDeselect.Font(sans);
    cmdSelectAll.Font(MakeFont("Small Fonts", 6));
    cmdDeselectAll.Font(MakeFont("Small Fonts", 6));
    on(Label9, 2, 240, 2200, 1000, 225);
    on(txtKeyword, 2, 1320, 2160, 2775, 315);
    txtKeyword.Font(arial);
    on(cmdAddKeyword, 2, 4320, 2175, 495, 255);
    cmdAddKeyword.Font(sans);
    // The frame ends at 2540 + 960 = 3500, just inside the page's 3570, so there is no room for a
    // fourth option below without raising the tab control's height.
    on(Picture3, 2, 120, 2540, 4815, 960);
    Picture3.BorderStyle(0);
    option(oTitleKeywords, 240, 60, 4400);
    option(oHtmlKeywords, 240, 340, 4400);
    option(oBothKeywords, 240, 620, 4400);

    cmdHelp.Move(2520, 3800 + kTabRow, 1095, 300);
    cmdBack.Move(4440, 3800 + kTabRow, 1095, 300);
    cmdNext.Move(5640, 3800 + kTabRow, 1095, 300);
    // Enter presses this button from controls that do not use the key themselves; the keyword box
    // has to swallow it, as Wire arranges.
    cmdNext.Default(true);
    cmdCancel.Move(7080, 3720 + kTabRow, 495, 300);
    cmdCancel.Visible(false);
    for (ui::CommandButton* b : {&cmdHelp, &cmdBack, &cmdNext, &cmdCancel, &cmdChangeImage}) b->Font(sans);
    Text1.Move(0, 4080 + kTabRow, 75, 150);
    Text1.BorderStyle(0);
    Text1.BackColor(ui::RGB(213, 213, 193));

    // The popup shows only its three folder commands and Cancel.
    for (ui::Menu* m : {&mnuAddDocToFolder, &tv1, &tv2, &mnuEditFolder, &tv4, &mnuSortFolder, &mnuSortAll})
        m->Visible(false);
    // Hidden as a top-level menu it takes no place in a menu bar, and it can still be opened as a
    // popup over the tree.
    wiztvPopup.Visible(false);
}

// Connects the controls' events to the form's methods. Capturing "this" holds because the controls
// are members of the form and go when it goes. The window's own events, such as Form_Load and
// Form_Unload, are virtual methods and need no line here.
void eWizForm::Wire() {
    cmdNext.Click = [this] { cmdNext_Click(); };
    cmdBack.Click = [this] { cmdBack_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
    cmdChangeImage.Click = [this] { cmdChangeImage_Click(); };
    cmdHelp.Click = [this] { cmdHelp_Click(); };
    cmdSelect.Click = [this] { cmdSelect_Click(); };
    cmdDeselect.Click = [this] { cmdDeselect_Click(); };
    cmdSelectAll.Click = [this] { cmdSelectAll_Click(); };
    cmdDeselectAll.Click = [this] { cmdDeselectAll_Click(); };
    cmdAddKeyword.Click = [this] { cmdAddKeyword_Click(); };
    List1.DblClick = [this] { List1_DblClick(); };
    List2.DblClick = [this] { List2_DblClick(); };
    // The list itself is handed on, so one handler serves both lists; the title boxes below do the
    // same.
    List1.MouseMove = [this](int b, int, float x, float y) { List_MouseMove(List1, b, x, y); };
    List2.MouseMove = [this](int b, int, float x, float y) { List_MouseMove(List2, b, x, y); };
    txtKeyword.GotFocus = [this] { txtKeyword_GotFocus(); };
    txtKeyword.KeyUp = [this](int& k, int s) { txtKeyword_KeyUp(k, s); };
    // Enter in the keyword box adds the keyword; it does not press Finish.
    txtKeyword.KeyDown = [](int& k, int) {
        // The key code comes by reference, and setting it to 0 cancels the key before the default
        // button can react. KeyUp is a separate event and still reaches txtKeyword_KeyUp.
        if (k == ui::vbKeyReturn) k = 0;
    };
    // A page picked from the tabs is the page Next or Back would reach: the
    // same steps run, so the buttons and the lists fit the page shown (Finish
    // only on the last page, and it finishes there).
    Tab1.Click = [this, byCode = std::make_shared<bool>(false)](int previous) {
        if (*byCode) return;
        const int wanted = Tab1.Tab();
        if (wanted == previous) return;
        *byCode = true;
        // The control has already switched to the picked page, so it is put back first; the steps
        // then start from the page the user left.
        Tab1.Tab(previous);
        // Going from Title to Keywords runs Next twice, 0 to 1 to 2; the way back runs Back twice.
        // Next is pressed only while the page lies before the wanted one, so never on the last
        // page, where it would finish the import. If a step stays on its page, the limit of three
        // tries ends the loop.
        for (int n = 0; n < 3 && Tab1.Tab() != wanted; ++n) {
            if (Tab1.Tab() < wanted) cmdNext_Click();
            else cmdBack_Click();
        }
        *byCode = false;
    };
    oTitleKeywords.Click = [this] { oTitleKeywords_Click(); };
    oHtmlKeywords.Click = [this] { oHtmlKeywords_Click(); };
    oBothKeywords.Click = [this] { oBothKeywords_Click(); };
    oTitleLater.Click = [this] { oTitleLater_Click(); };
    txtWebTitle.MouseMove = [this](int, int, float, float) { TitleBox_MouseMove(txtWebTitle); };
    txtLineNum.MouseMove = [this](int, int, float, float) { TitleBox_MouseMove(txtLineNum); };
    txtSubject.MouseMove = [this](int, int, float, float) { TitleBox_MouseMove(txtSubject); };
    // The tooltip is taken from the caption at each move, so a folder name too long for the label
    // can be read in full and is never out of date.
    lblCurrentFolder.MouseMove = [this](int, int, float, float) {
        lblCurrentFolder.ToolTipText(lblCurrentFolder.Caption());
    };
    wizTV.NodeClick = [this](ui::Node* n) { wizTV_NodeClick(n); };
    wizTV.MouseDown = [this](int b, int s, float x, float y) { wizTV_MouseDown(b, s, x, y); };
    wizTV.DblClick = [this] { wizTV_DblClick(); };
    wizTV.BeforeLabelEdit = [this](int& c) { wizTV_BeforeLabelEdit(c); };
    // Both arguments are references, so the handler can refuse the new name or change it before
    // the tree takes it.
    wizTV.AfterLabelEdit = [this](int& c, vb::Variant& s) { wizTV_AfterLabelEdit(c, s); };
    mnuPreviousFolder.Click = [this] { mnuPreviousFolder_Click(); };
    mnuNextFolder.Click = [this] { mnuNextFolder_Click(); };
    mnuChildFolder.Click = [this] { mnuChildFolder_Click(); };
    mnuCancel.Click = [this] { mnuCancel_Click(); };
}

}  // namespace capture
