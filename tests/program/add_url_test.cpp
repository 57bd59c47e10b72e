// Add URL Manually as the user meets it after the program's own start: the
// address pasted or typed becomes the capture's address; anything else gets
// the box that says why and the dialog stays. Headless.
#include <gtest/gtest.h>

#include <functional>

#include "app/errlog.h"
#include "app/capture_state.h"
#include "app/globals.h"
#include "app/startup.h"
#include "capture/droptarget/add_url.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "platform/ui/data_object.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "program_fixture.h"

namespace programtest {
namespace {

// Each test here starts the whole program with its start-up boxes answered, then works the Add URL
// dialog against that running program.
class AddUrl : public ProgramStart {
protected:
    void SetUp() override {
        ProgramStart::SetUp();
        // The answers are queued before Main runs, because the boxes they are for come up during
        // the start, when the test has no control to answer them.
        AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
        AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        ASSERT_TRUE(::Main());
        RunFor(2000);
    }
    void TearDown() override {
        // Google Test runs TearDown even after a fatal failure in SetUp, so neither the dialog nor
        // the main window can be taken as loaded here. The base fixture's TearDown comes last,
        // once both are gone.
        if (capture::frmAddUrl.IsLoaded()) capture::frmAddUrl->Unload();
        if (mainwin::Form1Form* f = mainwin::Form1.IfLoaded()) {
            // This answer is queued only when an error was logged, and ahead of the Unload it is
            // meant for.
            if (gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
            f->Unload();
            RunFor(1000);
        }
        ForgetProblems();
        ProgramStart::TearDown();
    }
};

TEST_F(AddUrl, AnAddressPastedOrTypedBecomesTheCapturesAddress) {
    struct Case {
        const char* what;
        std::string clipboard;  // pasted with Paste URL ("" for nothing pasted)
        std::string typed;      // typed into the box before OK ("" for none)
        bool escape;            // closed with Escape instead of OK
        std::string url;        // gUrl afterwards
    };
    // The third case shows that the scheme is accepted in capitals and the address keeps its case;
    // the last, that pasting alone is enough, without OK.
    const std::vector<Case> cases = {
        {"a pasted address loses its fragment", "http://example.org/page.htm#part", "", false,
         "http://example.org/page.htm"},
        {"an ftp address", "ftp://files.example.org/notes.txt", "", false, "ftp://files.example.org/notes.txt"},
        {"typed in capitals, secure", "", "HTTPS://example.org/Secure", false, "HTTPS://example.org/Secure"},
        {"pasted, then Escape: the opener still gets it", "http://example.org/kept.htm", "", true,
         "http://example.org/kept.htm"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both globals are emptied so that an address left by the case before cannot satisfy the
        // checks below.
        gUrl.clear();
        gUrlCheck.clear();
        ui::Clipboard().Clear();
        if (!c.clipboard.empty()) ui::Clipboard().SetText(c.clipboard);
        bool defaultOk = false;
        // The steps are posted first because ShowAddUrl returns only when the dialog has closed;
        // they run while it is open. They hold locals by reference, so they must run before this
        // pass of the loop ends.
        ui::Post([&] {
            capture::frmAddUrlForm& d = capture::frmAddUrl.Get();
            EXPECT_TRUE(d.Visible());
            EXPECT_EQ(d.Caption(), "      Add URL Manually");
            EXPECT_TRUE(d.cmdPasteUrl.Default());
            if (!c.clipboard.empty()) {
                d.cmdPasteUrl.UserClick();
                defaultOk = d.cmdOK.Default();
            }
            if (!c.typed.empty()) d.txtUrl1.UserSetText(c.typed);
            if (c.escape) d.UserKey(27);
            else d.cmdOK.UserClick();
        });
        capture::ShowAddUrl();
        EXPECT_FALSE(capture::frmAddUrl.IsLoaded());
        EXPECT_TRUE(gbAddUrlClosed);
        EXPECT_EQ(gUrl, c.url);
        EXPECT_EQ(gUrlCheck, c.url);
        if (!c.clipboard.empty()) EXPECT_TRUE(defaultOk) << "OK becomes the default button";
    }
}

TEST_F(AddUrl, WhatIsNoAddressIsExplainedAndTheDialogStays) {
    struct Case {
        const char* what;
        std::string clipboard;
        std::string box;
    };
    // Blanks alone count as nothing copied, but a blank before a good address is not trimmed away:
    // it gets the box for text that is no address.
    const std::vector<Case> cases = {
        {"nothing copied", "", "The URL wasn't copied from "},
        {"only blanks", "   ", "The URL wasn't copied from "},
        {"ordinary words", "some words of a page", "The text you pasted doesn't "},
        {"a leading blank", " http://example.org/", "The text you pasted doesn't "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An earlier address is set so the test can tell a refused paste from one that overwrites
        // or empties it.
        gUrl = "http://earlier.example.org/";
        ui::Clipboard().Clear();
        if (!c.clipboard.empty()) ui::Clipboard().SetText(c.clipboard);
        // Two answers are queued, one for the Paste URL click and one for the OK click.
        AnswerMsgBox(ui::vbOK, c.box);
        AnswerMsgBox(ui::vbOK, c.box);
        bool stayed = false, pasteDefault = false;
        ui::Post([&] {
            capture::frmAddUrlForm& d = capture::frmAddUrl.Get();
            d.cmdPasteUrl.UserClick();
            d.cmdOK.UserClick();
            // Both states are read before Escape closes the dialog, which lets ShowAddUrl return.
            stayed = capture::frmAddUrl.IsLoaded();
            pasteDefault = d.cmdPasteUrl.Default();
            d.UserKey(27);
        });
        capture::ShowAddUrl();
        EXPECT_TRUE(Shown(c.box));
        EXPECT_TRUE(stayed);
        EXPECT_TRUE(pasteDefault);
        EXPECT_EQ(gUrl, "http://earlier.example.org/");
        EXPECT_FALSE(capture::frmAddUrl.IsLoaded());
    }
}

}  // namespace
}  // namespace programtest
