// The full-page test the display checks stand on: which pages of the
// current child count as shown in full, on the headless browser.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/globals.h"
#include "capture/common/page_text.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "platform/inet/file_address.h"
#include "support/harness/harness.h"
#include "support/standins/main_frame.h"

namespace {

class FullPage : public harness::ProgramTest {
protected:
    void SetUp() override {
        harness::ProgramTest::SetUp();
        child::ResetChildState();
        frame->Show();
    }
    void TearDown() override {
        gfUnloading = true;
        for (int i = child::UBoundMDI(); i >= 1; --i)
            if (child::MDI(i) && child::MDI(i)->Loaded()) child::MDI(i)->Unload();
        child::ReleaseChildArrays();
        if (frame.IsLoaded()) frame->Unload();
        gfUnloading = false;
        harness::ProgramTest::TearDown();
    }
    // The current and active child of that kind, showing `html` (none: no
    // page at all).
    child::frmChildForm& Child(const std::string& kind, const std::string* html) {
        std::shared_ptr<child::frmChildForm> c = child::NewChild();
        const std::int16_t slot = child::AddChildSlot();
        child::SetMDI(slot, c);
        c->Tag(vb::Variant(std::to_string(slot)));
        child::fState(slot).Icon = kind;
        c->Show();
        c->WebBrowser1.Visible(true);
        child::giMDI = slot;
        if (html) {
            const auto file = S().WriteFile(S().Root() / ("page" + std::to_string(slot) + ".htm"), *html);
            c->WebBrowser1.Navigate(inet::PathToFileAddress(file.string()));
            for (int waited = 0; waited < 3000 && c->WebBrowser1.Busy(); waited += 10) RunFor(10);
        }
        return *c;
    }
    static std::string Paragraphs(int count, int length) {
        std::string body;
        for (int i = 0; i < count; ++i) body += "<p>" + std::string(static_cast<std::size_t>(length), 'w') + "</p>";
        return body;
    }
    ui::FormRef<standin::MainFrame> frame;
};

TEST_F(FullPage, AShortPageThatPromisesPicturesIsNotShownInFull) {
    struct Case {
        const char* what;
        std::string kind;
        bool page;  // a page is loaded
        std::string html;
        bool hidden, closing, full;
    };
    const std::string pictures = "<img src=\"a.png\" height=\"100\"><img src=\"b.png\" height=\"100\">";
    const Case cases[] = {
        {"the program closing", "web", true, "<p>x</p>" + pictures, false, true, true},
        {"a live page", "online", true, "<p>x</p>" + pictures, false, false, true},
        {"a text record", "rtb", true, "<p>x</p>" + pictures, false, false, true},
        {"a hidden browser", "web", true, "<p>x</p>" + pictures, true, false, true},
        {"nothing readable", "web", false, "", false, false, true},
        {"two pictures in a short body", "web", true, "<html><body><p>x</p>" + pictures + "</body></html>", false,
         false, false},
        {"a small page of one picture", "web", true, "<p>short</p><img src=\"a.png\" height=\"50\">", false, false,
         true},
        {"a long text", "web", true, "<html><body>" + Paragraphs(30, 340) + "</body></html>", false, false, true},
        {"a text of 10 000 characters that shows short", "web", true,
         "<html><body>" + Paragraphs(10, 1000) + "</body></html>", false, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        child::frmChildForm& c = Child(k.kind, k.page ? &k.html : nullptr);
        if (k.hidden) c.WebBrowser1.Visible(false);
        gfUnloading = k.closing;
        EXPECT_EQ(capture::IsFullPage(), k.full);
        gfUnloading = false;
        c.Unload();
    }
}

}  // namespace
