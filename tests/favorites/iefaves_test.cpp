// The read-only tree of the shortcut files in ~/Favorites: its order, what
// is left out, and what a release of the mouse over a node opens.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/program_state.h"
#include "child/frmchild.h"
#include "child/manager.h"
#include "fixture.h"
#include "mainwin/flags.h"

namespace fs = std::filesystem;

namespace favtest {
namespace {

std::vector<std::string> Kids(const ui::Node& n) {
    std::vector<std::string> out;
    for (const ui::Node* c = n.Child(); c; c = c->Next()) out.push_back(c->Text());
    return out;
}

class IEFavoritesTest : public FavoritesTest {
protected:
    fs::path Faves() { return S().Home() / "Favorites"; }
    void Shortcut(const fs::path& file, const std::string& url) {
        S().WriteFile(file, "[InternetShortcut]\r\nURL=" + url + "\r\n");
    }
    // Releases the mouse over the node of `text` under the root.
    void ReleaseOver(const std::string& text) {
        ui::TreeView& tv = F().TV;
        ui::Node* hit = nullptr;
        for (const auto& n : tv.Nodes())
            if (n->Text() == text) hit = n.get();
        ASSERT_NE(hit, nullptr) << text;
        tv.UserMouseUp(ui::vbLeftButton, 0, 300, tv.NodeTop(hit) + tv.RowHeight() / 2);
        Settle(500);
    }
    std::string Shown() {
        child::frmChildForm* c = child::MDI(child::giMDI);
        return c ? c->WebBrowser1.LocationURL() : std::string();
    }
};

TEST_F(IEFavoritesTest, FoldersAndShortcutsShowInOrderAndOnlyWebAddressesOpen) {
    const std::string longName(60, 'l');
    fs::create_directories(Faves() / "b" / "sub");
    fs::create_directories(Faves() / "a");
    fs::create_directories(Faves() / longName);
    Shortcut(Faves() / "b" / "sub" / "inner.url", "https://example.com/inner");
    Shortcut(Faves() / "b" / "b1.url", "https://example.com/b1");
    Shortcut(Faves() / longName / "x.url", "https://example.com/x");
    Shortcut(Faves() / "c.url", "https://example.com/c");
    Shortcut(Faves() / "file.url", "file:///etc/passwd");
    S().WriteFile(Faves() / "notes.txt", "not a shortcut");
    S().WriteFile(Faves() / "desktop.ini", "");
    S().WriteFile(Faves() / "Desktop.ini", "");
    // A link to a folder elsewhere is never followed.
    fs::create_directories(S().Root() / "elsewhere");
    Shortcut(S().Root() / "elsewhere" / "secret.url", "https://example.com/secret");
    fs::create_directory_symlink(S().Root() / "elsewhere", Faves() / "linked");
    Start();

    ui::TreeView& tv = F().TV;
    ui::Node& root = tv.Nodes()(1);
    EXPECT_EQ(root.Text(), "Web Shortcuts");
    EXPECT_EQ(root.Key(), Faves().string() + "/");
    EXPECT_TRUE(root.Expanded());
    EXPECT_EQ(tv.SelectedItem(), &root);
    EXPECT_EQ(Kids(root), (std::vector<std::string>{"a", "b", "c", "desktop", "file", longName, "notes"}));
    const ui::Node& b = tv.Nodes()(Faves().string() + "/b/");
    EXPECT_EQ(Kids(b), (std::vector<std::string>{"sub", "b1"}));  // sub-folders first
    EXPECT_EQ(Kids(*b.Child()), (std::vector<std::string>{"inner"}));
    EXPECT_EQ(Kids(tv.Nodes()(Faves().string() + "/" + longName + "/")), (std::vector<std::string>{"x"}));
    EXPECT_EQ(b.ForeColor(), F().txtTVDirColor.ForeColor());
    EXPECT_EQ(b.Child()->Next()->ForeColor(), F().txtTVColor.ForeColor());
    EXPECT_EQ(vb::CLng(b.Child()->Next()->Image()), 3);

    // The pane button shows the tree with its count.
    Click(F().cmdIEFavs);
    EXPECT_EQ(F().cmdIEFavs.Value(), 1);
    EXPECT_TRUE(tv.Visible());
    EXPECT_FALSE(F().TreeView1.Visible());
    EXPECT_EQ(F().txtRecCount.Caption(), std::to_string(tv.Nodes().Count()));

    // The root, a folder and a shortcut to a local file open nothing.
    const std::string before = Shown();
    for (const char* text : {"Web Shortcuts", "a", "file"}) {
        ReleaseOver(text);
        EXPECT_EQ(Shown(), before) << text;
    }
    AnswerMsgBox(ui::vbNo, "Using the Internal Drop Target");  // the live browser's first-use note
    ReleaseOver("c");
    EXPECT_EQ(Shown(), "https://example.com/c");
    EXPECT_TRUE(::gsTxtAddressSave.empty());
}

TEST_F(IEFavoritesTest, WithoutAFavouritesFolderTheRootStandsAlone) {
    Start();
    ui::TreeView& tv = F().TV;
    ASSERT_EQ(tv.Nodes().Count(), 1);
    EXPECT_EQ(tv.Nodes()(1).Text(), "Web Shortcuts");
    ReleaseOver("Web Shortcuts");
}

}  // namespace
}  // namespace favtest
