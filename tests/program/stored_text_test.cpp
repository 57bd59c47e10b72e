// A record's stored text as its window shows it.
#include <gtest/gtest.h>

#include "app/startup.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "mainwin/form1.h"
#include "platform/dao/dao.h"
#include "platform/rtf/document.h"
#include "program_fixture.h"

namespace programtest {
namespace {

// Rich text stored with line ends before it (another program's RTF, kept as
// it came) shows formatted in the record's window: the text the search reads
// of it, not its codes.
TEST_F(ProgramStart, RichTextStoredAfterLineEndsShowsAsTheSearchReadsIt) {
    StartFirstRun();
    CloseProgram();
    NewRun();
    const std::string stored = "\r\n\r\n{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard {\\b Harbour} notes\\par second line}";
    {
        auto d = dao::DBEngine.OpenDatabase(DatabaseFile().string());
        d->Execute("INSERT INTO Imports (DocNum, Title, Text1) VALUES (2, 'Harbour', ?)", 0, {vb::Variant(stored)});
        d->Execute("UPDATE UserSelections SET LastCurrentRec = 2");
        d->Close();
    }
    ASSERT_TRUE(Main());
    RunFor(2000);
    ASSERT_EQ(mainwin::Form1->txtRecNum.Text(), "2");
    child::frmChildForm* c = child::ActiveChild();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->Text1.Text(), rtf::PlainTextOf(stored));
    EXPECT_EQ(c->Text1.Text().find("\\rtf"), std::string::npos) << c->Text1.Text();
    CloseProgram();
}

}  // namespace
}  // namespace programtest
