/*
 * Shows the collected links in a checkable list and hands the user's choice back through globals.
 * FillLinksArray fills lvwLinks; ticks then come from single rows, the two select buttons or the
 * onsite and offsite boxes, and lblSelectedLinks holds the running count. Import writes the ticked
 * addresses and the totals, Cancel raises gbLinksCancel, and both raise gbLinksChosen before the
 * window unloads. Cancel leaves gsSelLinks as it was, so a caller must look at gbLinksCancel
 * before using it.
 */
#include "capture/fetch/links_dialog.h"

#include "app/capture_state.h"
#include "app/geometry.h"
#include "app/nocase.h"
#include "app/ref_kinds.h"
#include "app/text.h"
#include "app/url_forms.h"
#include "app/windows.h"
#include "child/main_hooks.h"
#include "db/recstore.h"
#include "platform/ui/services.h"

namespace capture {

std::string gsSelLinks;
std::int32_t glTotalSelectedLinks = 0;
std::int32_t glTotalLinks = 0;
bool gbLinksChosen = false;
bool gbLinksCancel = false;

ui::FormRef<frmLinksForm> frmLinks;

namespace {
constexpr std::int32_t kBack = 0xE2E9EB;
// The one outside ad server whose links never count as the site's own.
constexpr const char* kAdServerPrefix = "http://ad.doubleclick.net";
}  // namespace

frmLinksForm::frmLinksForm()
    : ui::Form("frmLinks"),
      Shape1(this, "Shape1"),
      lblLinks(this, "lblLinks"),
      Label1(this, "Label1"),
      Label2(this, "Label2"),
      lblTotalLinks(this, "lblTotalLinks"),
      Label3(this, "Label3"),
      lblSelectedLinks(this, "lblSelectedLinks"),
      chkOnsiteLinks(this, "chkOnsiteLinks"),
      chkOffsiteLinks(this, "chkOffsiteLinks"),
      lvwLinks(this, "lvwLinks"),
      cmdSelectAll(this, "cmdSelectAll"),
      cmdDeselectAll(this, "cmdDeselectAll"),
      cmdOk(this, "cmdOk"),
      cmdCancel(this, "cmdCancel"),
      Picture1(this, "Picture1") {
    Caption("   eNotra Link Selector");
    BorderStyle(ui::vbFixedSingle);
    ControlBox(false);
    MinButton(false);
    MaxButton(false);
    ShowInTaskbar(false);
    StartUpPosition(3);
    BackColor(kBack);
    Move(0, 0, 8580, 5745);

    Shape1.Move(2160, 120, 4455, 735);
    Shape1.FillStyle(0);
    Shape1.FillColor(0xF0C8A4);
    auto label = [](ui::Label& l, const char* text, float x, float y, float w, float h) {
        l.Caption(text);
        l.BackStyle(0);
        l.Move(x, y, w, h);
    };
    label(lblLinks, "Select Which Links You Want to Save", 2760, 240, 3495, 255);
    lblLinks.FontBold(true);
    label(Label1, "Offsite link text will be colored blue", 3240, 480, 2895, 255);
    label(Label2, "Total Links: ", 5080, 1080, 840, 255);
    Label2.Alignment(1);
    label(lblTotalLinks, "", 6000, 1080, 375, 255);
    lblTotalLinks.ForeColor(0x800000);
    label(Label3, "Selected Links:", 6600, 1080, 1095, 255);
    Label3.Alignment(1);
    label(lblSelectedLinks, "0", 7800, 1080, 375, 255);
    lblSelectedLinks.ForeColor(0x800000);
    chkOnsiteLinks.Caption("Select All &Onsite Links");
    chkOnsiteLinks.Move(480, 1080, 2175, 225);
    chkOffsiteLinks.Caption("Select All O&ffsite Links");
    chkOffsiteLinks.Move(2880, 1000, 1935, 375);
    chkOffsiteLinks.BackColor(kBack);
    lvwLinks.Move(120, 1380, 8295, 3735);
    lvwLinks.View(ui::lvwReport);
    lvwLinks.Checkboxes(true);
    lvwLinks.FontName("Arial");
    // The column order fixes the indexes: the link text is the row's own text and the address is
    // SubItems(1), which the handlers below read.
    lvwLinks.ColumnHeaders().Add(-1, "", "          Link Text or Image", 3600);
    lvwLinks.ColumnHeaders().Add(-1, "", "          Link URL", 4500);
    cmdSelectAll.Caption("&Select All");
    cmdSelectAll.Move(1080, 5280, 1215, 330);
    cmdDeselectAll.Caption("&Deselect All");
    cmdDeselectAll.Move(2880, 5280, 1215, 330);
    cmdOk.Caption("&Import");
    cmdOk.FontBold(true);
    cmdOk.Move(4680, 5280, 1095, 330);
    cmdCancel.Caption("&Cancel");
    cmdCancel.Move(6240, 5280, 1095, 330);
    Picture1.BorderStyle(0);
    Picture1.BackColor(kBack);
    Picture1.Move(8400, 5640, 15, 15);

    cmdSelectAll.Click = [this] { cmdSelectAll_Click(); };
    cmdDeselectAll.Click = [this] { cmdDeselectAll_Click(); };
    chkOnsiteLinks.Click = [this] { chkOnsiteLinks_Click(); };
    chkOffsiteLinks.Click = [this] { chkOffsiteLinks_Click(); };
    lvwLinks.ItemCheck = [this](ui::ListItem* item) { lvwLinks_ItemCheck(item); };
    cmdOk.Click = [this] { cmdOk_Click(); };
    cmdCancel.Click = [this] { cmdCancel_Click(); };
}

void frmLinksForm::Form_Load() {
    RestoreFormGeometry(*this);
    // The window is not shown yet while it loads: the focus may not go there.
    try {
        Picture1.SetFocus();
    } catch (const vb::Error&) {
    }
    lblSelectedLinks.Caption("0");
}

void frmLinksForm::Form_Unload(int&) { SaveFormGeometry(*this); }

void frmLinksForm::Recount() {
    int n = 0;
    for (const auto& row : lvwLinks.ListItems()) n += row->Checked() ? 1 : 0;
    lblSelectedLinks.Caption(std::to_string(n));
}

bool frmLinksForm::Onsite(const ui::ListItem& row, bool dotted) const {
    std::string domain = GetDomain(gUrl);
    std::string head = row.SubItems(1).substr(0, 40);
    if (domain.empty() || !nocase::Has(head, domain)) return false;
    if (nocase::Begins(row.SubItems(1), kAdServerPrefix)) return false;
    return dotted || !nocase::Has(head, "." + domain);
}

void frmLinksForm::cmdSelectAll_Click() {
    for (const auto& row : lvwLinks.ListItems()) row->Checked(true);
    lblSelectedLinks.Caption(std::to_string(lvwLinks.ListItems().Count()));
}

void frmLinksForm::cmdDeselectAll_Click() {
    for (const auto& row : lvwLinks.ListItems()) row->Checked(false);
    lblSelectedLinks.Caption("0");
    // The rows are already clear, so a click handler that these changes may run finds nothing to
    // untick and counts 0 again.
    chkOnsiteLinks.Value(0);
    chkOffsiteLinks.Value(0);
}

void frmLinksForm::chkOnsiteLinks_Click() {
    bool on = chkOnsiteLinks.Value() == 1;
    for (const auto& row : lvwLinks.ListItems()) {
        // Ticking adds to the present selection and passes over hosts with a dot before the
        // domain; these fall to the offsite box.
        if (on && Onsite(*row, false)) row->Checked(true);
        // Clearing unticks every row of the domain, dotted hosts and the ad
        // server's included.
        if (!on && (Onsite(*row, true) || nocase::Begins(row->SubItems(1), kAdServerPrefix))) row->Checked(false);
    }
    Recount();
}

void frmLinksForm::chkOffsiteLinks_Click() {
    bool on = chkOffsiteLinks.Value() == 1;
    // Rows on dotted hosts and on the ad server count as offsite here, so this box sets and clears
    // them. Onsite rows keep their ticks.
    for (const auto& row : lvwLinks.ListItems())
        if (!Onsite(*row, false)) row->Checked(on);
    Recount();
}

void frmLinksForm::lvwLinks_ItemCheck(ui::ListItem* item) {
    if (!item) return;
    int n = std::atoi(lblSelectedLinks.Caption().c_str());
    if (!item->Checked()) {
        --n;
    } else {
        const std::string address = item->SubItems(1);
        std::size_t hash = address.find('#');
        // Asks when a letter or digit follows the first "#": page.htm#top does, page.htm# and
        // page.htm#/x don't. The page's own address isn't compared, so a mark on another page asks
        // too.
        if (hash != std::string::npos && hash + 1 < address.size() && IsAlphaNum(address.substr(hash + 1, 1))) {
            int answer = ui::MsgBox(
                "It appears that you have selected \ran internal link,  i.e.,  a  link  to  a\rdifferent part of the "
                "same page. \r\rThis can lead to unexpected results    \rand is not recommended. \r\rDo you want to "
                "deselect this link ?",
                ui::vbYesNo | ui::vbQuestion, "                Possible Internal Link");
            if (answer == ui::vbYes) {
                // The count was not yet raised for this tick, so it is left alone: with 3 selected
                // it still reads 3.
                item->Checked(false);
                return;
            }
        }
        ++n;
    }
    lblSelectedLinks.Caption(std::to_string(n));
}

void frmLinksForm::cmdOk_Click() {
    // Blanks surround each address, so a search for one with a blank on both sides can't match
    // part of a longer one. With a and b ticked the string is two blanks, a, two blanks, b, two
    // blanks; with nothing ticked it is two blanks, not empty.
    gsSelLinks = " ";
    for (const auto& row : lvwLinks.ListItems())
        if (row->Checked()) gsSelLinks += " " + row->SubItems(1) + " ";
    gsSelLinks += " ";
    glTotalSelectedLinks = std::atoi(lblSelectedLinks.Caption().c_str());
    glTotalLinks = lvwLinks.ListItems().Count();
    // Raised after the string and the totals are in place, since a waiting caller may read them as
    // soon as it sees the flag.
    gbLinksChosen = true;
    if (records::Header().Form1) {
        WindowHandle(records::Header().Form1->hWnd(), 5);
        records::Header().Form1->SetFocus();
    }
    Unload();
}

void frmLinksForm::cmdCancel_Click() {
    gbLinksCancel = true;
    gbLinksChosen = true;
    // The drop pad is shown only when form4 isn't loaded and the hook is set; an empty hook is
    // passed over.
    if (!IsFormLoaded("form4")) {
        if (child::Main().ShowDropPad) child::Main().ShowDropPad(true);
    }
    Unload();
}

}  // namespace capture
