// A headless program with a data folder, the frame's pictures in the
// program folder, and a database in the shape the main window opens: the
// records, the two settings rows and the favourites tables.
#pragma once

#include <filesystem>
#include <string>

#include "app/globals.h"
#include "db/dblife.h"
#include "harness/harness.h"
#include "mainwin/links.h"
#include "platform/dao/dao.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/web/web_browser.h"

namespace mainwin_test {

// A record child as the child windows make it: a word processor and a
// browser, its slot number in its Tag.
class ChildForm : public ui::Form {
public:
    ChildForm() : ui::Form("frmChild", true), Text1(this, "Text1"), WebBrowser1(this, "WebBrowser1") {}
    rtf::RichTextBox Text1;
    web::WebBrowser WebBrowser1;
};

// The database subsystem's globals the main window's load opens, and how
// often the database was closed.
struct Globals {
    dao::DatabasePtr& db = ::db;
    dao::RecordsetPtr &rst = ::rst, &rstPrefs = ::rstPrefs, &rstPrefs2 = ::rstPrefs2, &rstTV = ::rstTV,
                      &rstTVDocNum = ::rstTVDocNum, &rstImages = ::rstImages;
    std::string& dbPath = ::gsDBPath;
    int closes = 0;
};

struct DbShape {
    int records = 3;              // DocNum 1 .. records
    bool second = true;           // UserSelections2 present
    bool favourites = true;       // tv and tvdocnum present
};

class MainWindowTest : public harness::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A database file at `path` in the program's own shape (the template's
    // recipe) with `shape`; its settings row has the first start pending and
    // the one-time questions not yet asked.
    static void MakeDatabase(const std::string& path, const DbShape& shape = {});
    // Runs `sql` on the database file at `path`.
    static void Exec(const std::string& path, const std::string& sql);
    // Opens the file and reads one setting.
    static vb::Variant Setting(const std::string& path, const std::string& table, const std::string& column);

    std::string DataFile(const std::string& name) const { return gsDataPath + "/" + name; }

    Globals g;
};

}  // namespace mainwin_test
