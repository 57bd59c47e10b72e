// The link selector: the user ticks the links of a page that Save Page
// Links is to save with it. The dialog saves and fetches nothing; it hands
// the choice over in the globals below, which the linked-page run reads.
#pragma once

#include <cstdint>
#include <string>

#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_view.h"

namespace capture {

// The ticked addresses, each between blanks, the whole framed by a blank at
// each end (two ticked: "  a  b  "); how many were ticked and listed; the
// dialog is done; the user cancelled.
extern std::string gsSelLinks;
extern std::int32_t glTotalSelectedLinks;
extern std::int32_t glTotalLinks;
extern bool gbLinksChosen;
extern bool gbLinksCancel;

class frmLinksForm : public ui::Form {
public:
    frmLinksForm();

    ui::Shape Shape1;
    ui::Label lblLinks, Label1, Label2, lblTotalLinks, Label3, lblSelectedLinks;
    ui::CheckBox chkOnsiteLinks, chkOffsiteLinks;
    ui::ListView lvwLinks;
    ui::CommandButton cmdSelectAll, cmdDeselectAll, cmdOk, cmdCancel;
    ui::PictureBox Picture1;

    void Form_Load() override;
    void Form_Unload(int& Cancel) override;
    void cmdSelectAll_Click();
    void cmdDeselectAll_Click();
    void chkOnsiteLinks_Click();
    void chkOffsiteLinks_Click();
    void lvwLinks_ItemCheck(ui::ListItem* item);
    void cmdOk_Click();
    void cmdCancel_Click();

private:
    // A row lies on the page's own site (by the page's domain).
    bool Onsite(const ui::ListItem& row, bool dotted) const;
    void Recount();
    bool fromCode_ = false;
};

extern ui::FormRef<frmLinksForm> frmLinks;

}  // namespace capture
