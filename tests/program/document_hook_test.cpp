// The main window hooks the shown page's document for the page handlers
// only while the current record is a saved page that is not a PDF, no
// local folder is being opened and no text record is shown: checked on the
// first start's own record and on a text record made from the drop target.
#include <gtest/gtest.h>

#include <string>

#include "app/program_state.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "db/recstore.h"
#include "drop_target_menu.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "platform/vb/variant.h"

namespace programtest {
namespace {

class DocumentHook : public DropTargetMenu {
protected:
    child::frmChildForm& Current() {
        child::frmChildForm* c = child::giMDI > 0 ? child::MDI(child::giMDI) : nullptr;
        EXPECT_NE(c, nullptr);
        return *c;
    }
    // The hook made afresh: what the child's Doc holds after SetDoc when it
    // held nothing before.
    bool HookedAfresh() {
        Current().Doc = nullptr;
        f_->SetDoc();
        return Current().Doc != nullptr;
    }
    void SetWebRoot(const vb::Variant& root) {
        records::Rst()->Edit();
        records::Rst()->Fields("WebRoot") = root;
        records::Rst()->Update();
    }
};

TEST_F(DocumentHook, OnlyASavedPageThatIsNoPdfIsHooked) {
    RunFor(1500);
    child::frmChildForm& c = Current();
    ASSERT_TRUE(c.WebBrowser1.Visible()) << "the first start shows its saved page";
    const vb::Variant root = records::Rst()->Fields("WebRoot").Value();
    ASSERT_TRUE(vb::HasValue(root));

    EXPECT_TRUE(HookedAfresh());
    EXPECT_EQ(c.Doc.get(), c.WebBrowser1.Document());
    f_->SetDoc();  // again: the same document
    EXPECT_EQ(c.Doc.get(), c.WebBrowser1.Document());

    // A local folder being opened from the address box leaves it alone.
    gbAddressNav = true;
    EXPECT_FALSE(HookedAfresh());
    gbAddressNav = false;
    // So does a saved PDF, whatever the letter case of its name.
    SetWebRoot(vb::Variant("manual.PDF"));
    EXPECT_FALSE(HookedAfresh());
    SetWebRoot(root);
    EXPECT_TRUE(HookedAfresh());

    // A text record shown in the word processor: no page to hook.
    ui::DataObject data;
    data.SetText("A note of my own.");
    Drop(Open().DropPad, data);
    RunFor(1500);
    child::frmChildForm* text = child::ActiveChild();
    ASSERT_NE(text, nullptr);
    ASSERT_TRUE(text->Text1.Visible());
    text->Doc = nullptr;
    f_->SetDoc();
    EXPECT_TRUE(text->Doc == nullptr);
}

}  // namespace
}  // namespace programtest
