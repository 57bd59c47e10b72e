/*
 * Holds the common ground for work on the favourites tree: reaching the window, telling folders
 * from records, making and matching node keys, and keeping selection and scroll position. Keys tie
 * the tree to the rows of tvdocnum: NewNodeKey finds one free in both, StoredKey gives the form
 * used to look a row up, and NodeOfLinkKey leads from a row's key back to its node. Win raises an
 * error when the main window is not loaded, and Tree passes it on, so callers either catch it or
 * let it through.
 */
#include "favorites/nodes.h"

#include <algorithm>
#include <cmath>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/waits.h"
#include "db/dbcommon.h"
#include "favorites/state.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "db/dblife.h"
#include "favorites/store.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "platform/ui/screen.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"

namespace favorites {

// Index in the tree's node list, counted from 1, of the first node without a parent; 0 until
// GetFirstParent has set it.
long glFirstParent = 0;

mainwin::Form1Form& Win() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f) vb::Raise(vb::err::ObjectVariableNotSet);
    return *f;
}

ui::TreeView& Tree() { return Win().TreeView1; }

void DebugBox(const std::string& text, const std::string& title, int icon) {
    if (giDebug > 0) app::Box(text, icon, title);
}

// Pictures 3 to 10 mark a record, 1 and 2 a folder. Other values, among them the 0 that ImageOf
// gives for a missing or unreadable picture, are neither.
bool IsRecordImage(int image) { return image >= 3 && image <= 10; }

int ImageOf(const ui::Node& n) {
    try {
        const vb::Variant& v = n.Image();
        if (v.IsEmpty() || v.IsNull()) return 0;
        return vb::CInt(v);
    } catch (...) {
        app::PassOver();
        return 0;
    }
}

bool IsFolder(const ui::Node& n) {
    const int i = ImageOf(n);
    return i == 1 || i == 2;
}

// ---------------------------------------------------------------- Keys

std::string GetNodeTimeKey() {
    try {
        return vb::FormatGeneralDate(vb::Now());
    } catch (...) {
        app::PassOver();
        // Waits a little over a second before the one retry. That retry is not guarded, so a
        // second failure reaches the caller.
        app::PauseMs(1010);
        return vb::FormatGeneralDate(vb::Now());
    }
}

namespace {

// The most characters a new key may have, its "#" number included.
std::size_t KeyWidth() { return gfShortTVKey ? 20 : 30; }

bool LinkRowHasKey(const std::string& key) {
    // Without an open database no row can hold the key, so it counts as free.
    if (!db) return false;
    auto rs = db->OpenRecordset("SELECT key FROM tvdocnum WHERE key = ?", dao::dbOpenSnapshot, {vb::Variant(key)});
    const bool found = !rs->EOF_();
    rs->Close();
    return found;
}

}  // namespace

std::string StoredKey(const std::string& key) { return gfShortTVKey ? vb::Left(key, 20) : key; }

std::string NewNodeKey() {
    const std::string base = GetNodeTimeKey();
    const ui::TreeView* tree = nullptr;
    try {
        tree = &Tree();
    } catch (...) {
        app::PassOver();
    }
    // Tries the plain time, then "#2", "#3" and so on, until neither the tree nor tvdocnum has the
    // key.
    for (int n = 1;; ++n) {
        // Two nodes made within one second, or two keys that the narrow
        // column would cut alike, tell themselves apart by a number.
        const std::string suffix = n == 1 ? "" : "#" + std::to_string(n);
        // The base gives way to the suffix so that the whole fits the width: at 20, "#2" leaves 18
        // characters of the time. RTrim drops a blank left at the cut.
        std::string key = vb::RTrim(vb::Left(base, static_cast<long>(KeyWidth() - suffix.size()))) + suffix;
        // With no main window `tree` is null and the table alone decides.
        const bool inTree = tree && tree->Nodes().Find(key);
        bool linked = false;
        try {
            // A leftover row under this key would be taken for the new node's. A failed query
            // counts as no row, so the loop can still end.
            linked = LinkRowHasKey(StoredKey(key));
        } catch (...) {
            app::PassOver();
        }
        if (!inTree && !linked) return key;
    }
}

bool CutWithinMarker(const std::string& full, const std::string& cut) {
    const std::string f = vb::LCase(vb::Trim(full)), c = vb::LCase(vb::RTrim(cut));
    // A cut at 20 leaves no less than 19: a key of 21 characters keeps the first letter of its
    // marker and 20 in all, while one of 22 ends at the blank before the marker, which RTrim
    // removes.
    if (c.size() < 19 || f.size() <= c.size() || f.compare(0, c.size(), c) != 0) return false;
    const std::string rest = f.substr(c.size());
    const char last = c.back();
    if (last == 'a' || last == 'p') return rest == "m";
    if (last >= '0' && last <= '9') return rest == " am" || rest == " pm" || rest == "am" || rest == "pm";
    return false;
}

ui::Node* NodeOfLinkKey(const std::string& linkKey) {
    // Tries the key as given, then trimmed, then shortened. Null means that no node matches.
    ui::TreeView& tree = Tree();
    if (ui::Node* n = tree.Nodes().Find(linkKey)) return n;
    const std::string trimmed = vb::Trim(linkKey);
    if (ui::Node* n = tree.Nodes().Find(trimmed)) return n;
    // A node whose stored key lost the end of its AM/PM marker.
    for (std::size_t cut = 1; cut <= 3 && cut < trimmed.size(); ++cut) {
        // For a key ending in " AM", one character less ends in "A"; two or three less both end,
        // once trimmed, at the last digit of the time.
        const std::string k = vb::RTrim(trimmed.substr(0, trimmed.size() - cut));
        if (!CutWithinMarker(trimmed, k)) continue;
        if (ui::Node* n = tree.Nodes().Find(k)) return n;
    }
    return nullptr;
}

// ---------------------------------------------------------------- Nodes

bool IsDocTV() {
    try {
        ui::Node& n = ui::Need(Tree().SelectedItem());
        return IsRecordImage(ImageOf(n));
    } catch (...) {
        const vb::Error e = Caught();
        try {
            // Having nothing selected is an ordinary case and goes unreported. Tree may raise
            // again here, hence the inner try.
            if (!gfStartup && Tree().SelectedItem())
                DebugBox(std::to_string(e.Number()) + "  " + e.Description(), "IsDocTV");
        } catch (...) {
            app::PassOver();
        }
        return false;
    }
}

void GetFirstParent() {
    ui::TreeView& tree = Tree();
    // Declared outside the try so that the handler can name the node that failed. An empty tree
    // leaves glFirstParent as it was.
    int i = 1;
    try {
        for (; i <= tree.Nodes().Count(); ++i) {
            if (!tree.Nodes()(i).Parent()) {
                glFirstParent = i;
                return;
            }
        }
    } catch (...) {
        const vb::Error e = Caught();
        glFirstParent = i;
        DebugBox(std::to_string(e.Number()) + " " + e.Description() + "\r" + std::to_string(i), "GetFirstParent");
        if (!gfFavsRestored) {
            // Set before the restore, so that an error during it cannot start another one.
            gfFavsRestored = true;
            RestoreFavs();
        }
    }
}

// Deletes the tvdocnum rows of all descendants, but neither the row of the node itself nor any
// tree node. Each level catches its own errors: a failed branch is logged and its parent goes on
// with the next sibling.
void DelChildTVDocNum(int index) {
    int line = 1;
    try {
        ui::Node& p = Tree().Nodes()(index);
        dao::Recordset& links = database::Obj(rstTVDocNum);
        for (ui::Node* c = p.Child() ? p.Child()->FirstSibling() : nullptr; c; c = c->Next()) {
            line = 2;
            links.FindFirst("key = ?", {vb::Variant(StoredKey(c->Key()))});
            // Delete acts on the current row, so it must not run when the search found nothing.
            if (!links.NoMatch()) links.Delete();
            line = 3;
            if (c->Children() > 0) DelChildTVDocNum(c->Index());
        }
    } catch (...) {
        const vb::Error e = Caught();
        DebugBox(std::to_string(e.Number()) + ":  " + e.Description() + "\rLine " + std::to_string(line),
                 "DelChildTVDocNum");
        long count = 0;
        try {
            count = Tree().Nodes().Count();
        } catch (...) {
            app::PassOver();
        }
        LogErr("DelChildTVDocNum", e.Number(), e.Description(), line, "Node Count = " + std::to_string(count));
    }
}

// Gives the favourites tree its selection back if it has none: the dragged node during a drag,
// otherwise the node under gsKey. `tree`, which may be another one, is then scrolled left by `n`.
void RestoreTVSelection(ui::TreeView& tree, int n) {
    try {
        mainwin::Form1Form& f = Win();
        ui::TreeView& favs = f.TreeView1;
        if (gsKey.empty() && !favs.SelectedItem()) return;
        if (f.mbIndrag) {
            if (!DraggedKey().empty() && !favs.SelectedItem())
                if (ui::Node* d = favs.Nodes().Find(DraggedKey())) {
                    favs.SelectedItem(d);
                    d->EnsureVisible();
                }
        } else if (!favs.SelectedItem() && !gsKey.empty()) {
            if (ui::Node* k = favs.Nodes().Find(gsKey)) {
                favs.SelectedItem(k);
                k->EnsureVisible();
            }
        }
        if (ui::Node* s = tree.SelectedItem()) s->Selected(true);
        tree.ScrollHorizontal(-n);
    } catch (...) {
        app::PassOver();
    }
}

// `x` is in twips, `edge` in pixels. With 15 twips to the pixel, an edge of 10 and a width of
// 3000, the zone is 150: x from 1 to 150 scrolls left, from 2850 on right.
void TvDragScroll(ui::TreeView& tree, float x, float, int edge) {
    try {
        const float tpp = ui::Screen().TwipsPerPixelX();
        const float width = std::round(tree.Width() / tpp) * tpp;
        const float zone = static_cast<float>(edge) * tpp;
        const int before = tree.HorizontalScroll();
        if (x >= 1 && x <= zone) tree.ScrollHorizontal(-1);
        else if (x >= width - zone) tree.ScrollHorizontal(1);
        // At the end of the scroll range the position stays put and no redraw is needed.
        if (tree.HorizontalScroll() != before) tree.Refresh();
    } catch (...) {
        app::PassOver();
    }
}

ui::Node* TvGetSelection(ui::TreeView& tree) { return tree.SelectedItem(); }
// A null item gives null here and in the two below, so their results can be fed back in without a
// check.
ui::Node* TvGetParent(ui::TreeView&, ui::Node* item) { return item ? item->Parent() : nullptr; }
ui::Node* TvGetPrevSibling(ui::TreeView&, ui::Node* item) { return item ? item->Previous() : nullptr; }
ui::Node* TvGetNextSibling(ui::TreeView&, ui::Node* item) { return item ? item->Next() : nullptr; }

}  // namespace favorites
