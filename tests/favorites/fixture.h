// The whole program started headless in an empty home, as the desktop starts
// it (every registration, the real main window), with helpers that read the
// favourites store back and build trees the way the commands leave them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "mainwin/form1.h"
#include "platform/ui/tree_view.h"
#include "support/harness/harness.h"

namespace favtest {

struct Row {
    std::string key, parent, text;
    int image = 0, selectedImage = 0;
};
struct Link {
    std::string key;
    std::int32_t docNum = 0;
};
inline bool operator==(const Row& x, const Row& y) {
    return x.key == y.key && x.parent == y.parent && x.text == y.text && x.image == y.image &&
           x.selectedImage == y.selectedImage;
}
inline bool operator==(const Link& x, const Link& y) { return x.key == y.key && x.docNum == y.docNum; }

class FavoritesTest : public harness::ProgramTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Starts the program (first start of a new collection).
    void Start();
    mainwin::Form1Form& F();
    ui::TreeView& T() { return F().TreeView1; }

    // A folder node added as the popup adds one and named, then stored; its key.
    std::string Folder(const std::string& name, const std::string& parentKey = {});
    // A record of the collection (a row of Imports), made current.
    std::int32_t Record(const std::string& title, const std::string& webRoot = {});
    void MakeCurrent(std::int32_t docNum);
    // Files the current record in the folder through the tree's add button.
    std::string File(std::int32_t docNum, const std::string& folderKey);

    // An Alt-press on `from`, the pointer over `to` (blank space below the
    // nodes when empty), the drop.
    void Drag(const std::string& from, const std::string& to);

    // The store as it stands.
    std::vector<Row> Rows() const;
    std::vector<Link> Links() const;
    std::vector<std::string> Texts() const;  // tv's texts in stored order
    // No link row names a node missing from tv, and every row's parent is
    // stored before it.
    void ExpectConsistent() const;

    std::filesystem::path Data(const std::string& name) const;
    bool Shown(const std::string& text) const;
    std::size_t BoxesShown(const std::string& text) const;
    std::string LogText() const;

    // Runs the loop a little (the start's timers, the pointer's clicks).
    void Settle(int ms = 500) { RunFor(static_cast<std::uint64_t>(ms)); }
};

}  // namespace favtest
