// A records table with its keyword rows and settings row, a main window
// with the header boxes, and a child factory that opens test children.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <vector>

#include "app/capture_state.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "db/recstore.h"
#include "db/recstore_internal.h"
#include "support/harness/harness.h"
#include "support/standins/main_frame.h"
#include "platform/dao/dao.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/bars.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/list_controls.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/locale.h"
#include "platform/web/web_browser.h"

namespace rectest {

// The main window's stand-in with the header boxes the record store fills.
class TestMain : public standin::MainFrame {
public:
    TestMain() {
        Toolbar1.Add();
        for (int i = 0; i < 17; ++i) Toolbar1.Add();
        lstKeys.Sorted(true);
    }
    ui::TextBox txtTitle{this, "txtTitle"}, txtURL{this, "txtURL"}, txtSource{this, "txtSource"},
        txtDate{this, "txtDate"}, txtSize{this, "txtSize"}, txtRecNum{this, "txtRecNum"}, txtAddKey{this, "txtAddKey"};
    ui::ListBox lstKeys{this, "lstKeys"};
    ui::Toolbar Toolbar1{this, "Toolbar1"};
    ui::TreeView TreeView1{this, "TreeView1"};
};

class TestChild : public ui::Form {
public:
    TestChild() : ui::Form("frmChild", true) {}
    rtf::RichTextBox Text1{this, "Text1"};
    web::WebBrowser WebBrowser1{this, "WebBrowser1"};
    int resized = 0;  // how often the window laid itself out
    void Form_Resize() override { ++resized; }
};

struct Slot {
    std::unique_ptr<TestChild> form;
    bool Closed = false;
    std::string BF, Icon, Caption;
    std::int32_t Size = 0, SelLength = 0;
};

class RecordsTest : public harness::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Rows 1..n of Imports, titled "Title i".
    void AddRows(int n);
    void Exec(const std::string& sql, const dao::Params& p = {}) { records::Db()->Execute(sql, dao::dbFailOnError, p); }
    vb::Variant Column(std::int32_t docNum, const std::string& column);
    std::vector<std::int32_t> DocNums();
    void GoTo(std::int32_t docNum);
    // Opens a child showing the record (its slot becomes current).
    TestChild& OpenChild(std::int32_t docNum);
    void SetPref(const std::string& name, const vb::Variant& v);
    bool SaveEnabled() { return main->Toolbar1.Buttons(vb::Variant(17)).Enabled(); }

    std::unique_ptr<TestMain> main;
    std::vector<Slot> slots;  // slot 0 unused
    bool childFactoryFails = false;
    int showNewChildCalls = 0;
    std::string dataPath;
    std::unique_ptr<vb::ScopedLocale> locale;
};

// `n` characters of which no two cuts of one length read the same: each
// character tells its place, and every tenth is an "é" of two bytes.
inline std::string Distinct(int n) {
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i % 10 == 9) out += "\xC3\xA9";
        else out += static_cast<char>(i / 10 % 2 ? 'A' + i / 20 % 26 : '0' + i % 10);
    }
    return out;
}

}  // namespace rectest
