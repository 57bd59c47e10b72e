/*
 * Moves between database records and the favourites tree by way of the link rows in rstTVDocNum,
 * each pairing a DocNum with the key of a tree node. A lookup goes from the document number to a
 * link row, then through NodeOfLinkKey to the node, which is selected, retitled or removed. Title
 * changes and removals run inside a StoreEdit, so their tree writes belong to a transaction that
 * must be ended with Commit. Selection opens no such edit. Errors are caught here and shown,
 * logged or passed over, so a failed sync does not stop the caller's move or edit.
 */
#include "favorites/sync.h"

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "db/dbcommon.h"
#include "db/dblife.h"
#include "favorites/nodes.h"
#include "favorites/state.h"
#include "favorites/store.h"
#include "mainwin/form1.h"
#include "platform/ui/tree_view.h"

namespace favorites {

bool IsNodeSelected() {
    try {
        return Tree().SelectedItem() != nullptr;
    } catch (...) {
        const vb::Error e = Caught();
        DebugBox(std::to_string(e.Number()) + "  " + e.Description(), "IsNodeSelected");
        return false;
    }
}

namespace {

std::int32_t CurrentDocNum() { return vb::CLng(database::Obj(rst).Fields("DocNum").Value()); }

// Feeds the log texts built inside catch blocks, so a failure here yields 0 instead of throwing
// out of the handler.
long Count() {
    try {
        return Tree().Nodes().Count();
    } catch (...) {
        app::PassOver();
        return 0;
    }
}

// Both selections after a move: `gotoRules` for the record changer's.
void Select(bool gotoRules) {
    // Declared outside the try so that the handler can report it; it is still empty if the failure
    // came before the link row was read.
    std::string key;
    try {
        const std::int32_t n = CurrentDocNum();
        dao::Recordset& links = database::Obj(rstTVDocNum);
        links.FindFirst("docnum = ?", {vb::Variant(n)});
        ui::TreeView& tree = Tree();
        if (links.NoMatch()) {
            if (gotoRules) {
                // Up to the folder that holds the node selected now.
                ui::Node& parent = ui::Need(ui::Need(tree.SelectedItem()).Parent());
                tree.SelectedItem(&parent);
            } else if (giDebug > 0 && !IsImportBusy() && !gfStartup && !gfDBNav) {
                WaitMs(250);
                PlaySnd(7);
                WaitMs(450);
                PlaySnd(0);
                WaitMs(250);
            }
            return;
        }
        key = vb::CStr(links.Fields("Key").Value());
        // Under the plain rules a busy import skips this block, leaving the chosen node in place;
        // the last line of the try then only marks that node as selected again.
        if (gotoRules || !IsImportBusy()) {
            ui::Node* node = NodeOfLinkKey(key);
            if (!node) {
                if (gotoRules) return;
                // A link whose node is gone (lost in a restore): the next
                // move tries the record's next link.
                links.Delete();
                return;
            }
            tree.SelectedItem(node);
            node->Selected(true);
        }
        if (ui::Node* s = tree.SelectedItem()) s->Selected(true);
    } catch (...) {
        const vb::Error e = Caught();
        if (giDebug > 0 && !gotoRules)
            app::Box(std::to_string(e.Number()) + "  " + e.Description() + "\rsKey = " + key, app::vbOKOnly, "SyncTV");
        // These two errors end the call without a log entry, though in debug mode the box above
        // has already shown them for SyncTV.
        if (e.Number() == vb::err::ObjectVariableNotSet || e.Number() == ui::kErrElementNotFound) return;
        LogErr("SyncTV", e.Number(), e.Description(), 0,
               std::string(gotoRules ? "Node_Count = " : "Node Count = ") + std::to_string(Count()) + "\r\nsKey = " + key);
    }
}

// The nodes and link rows of a record; with `saveEach` the tree is written
// after each node, else the caller writes it once.
void RemoveRecordNodes(std::int32_t docNum, const char* logName, bool saveEach = true) {
    StoreEdit edit;
    try {
        dao::Recordset& links = database::Obj(rstTVDocNum);
        links.FindFirst("DocNum = ?", {vb::Variant(docNum)});
        while (!links.NoMatch()) {
            // The inner try keeps one failing row from ending the loop: the search goes on with
            // the record's next link row. An error from the searches themselves lands in the outer
            // handler and ends it.
            try {
                const std::string key = vb::CStr(links.Fields("Key").Value());
                // The key is read first because the row is gone after this. A link without a node
                // still loses its row.
                links.Delete();
                if (ui::Node* n = NodeOfLinkKey(key)) Tree().Nodes().Remove(vb::Variant(n->Index()));
                if (saveEach) SaveFavoritesTree();
            } catch (...) {
                const vb::Error e = Caught();
                if (e.Number() != ui::kErrElementNotFound)
                    LogErr(logName, e.Number(), e.Description(), 2, "Node Count = " + std::to_string(Count()));
            }
            links.FindNext("DocNum = ?", {vb::Variant(docNum)});
        }
    } catch (...) {
        const vb::Error e = Caught();
        LogErr(logName, e.Number(), e.Description(), 1, "Node Count = " + std::to_string(Count()));
    }
    // Reached after logged errors too, so the rows and nodes already removed are kept unless a
    // tree write failed.
    edit.Commit();
}

}  // namespace

void SyncTV() { Select(false); }
void SyncTVGoto() { Select(true); }

void SyncTVtitle() {
    if (gfStopLogging) return;
    dao::RecordsetPtr links;
    StoreEdit edit;
    try {
        dao::Database& d = database::Obj(db);
        dao::Recordset& r = database::Obj(rst);
        const std::int32_t n = vb::CLng(r.Fields("DocNum").Value());
        const vb::Variant t = r.Fields("Title").Value();
        const std::string title = t.IsNull() ? std::string() : vb::CStr(t);
        // Works on a snapshot of its own, so the position of the shared rstTVDocNum is not moved.
        // A Null title has become an empty text by now.
        links = d.OpenRecordset("SELECT key FROM tvdocnum WHERE docnum = ?", dao::dbOpenSnapshot, {vb::Variant(n)});
        for (; !links->EOF_(); links->MoveNext()) {
            try {
                if (ui::Node* node = NodeOfLinkKey(vb::CStr(links->Fields("key").Value()))) node->Text(title);
                SaveFavoritesTree();
            } catch (...) {
                const vb::Error e = Caught();
                // Either of these errors ends the loop; after any other, the next link row is
                // tried.
                if (e.Number() == vb::err::ObjectVariableNotSet || e.Number() == 424) break;
            }
        }
    } catch (...) {
        app::PassOver();
    }
    if (links) links->Close();
    edit.Commit();
}

void SyncDelRecTV(std::int32_t docNum) { RemoveRecordNodes(docNum, "SyncDelRecTV"); }
void SyncDelRecTV2(std::int32_t docNum) { RemoveRecordNodes(docNum, "SyncDelRecTV2"); }

void SyncDelRecsTV(const std::vector<std::int32_t>& docNums) {
    if (docNums.empty()) return;
    // With saveEach false, three records with two links each cost one rewrite of the tree below
    // instead of six.
    for (std::int32_t n : docNums) RemoveRecordNodes(n, "SyncDelRecTV2", false);
    StoreEdit edit;
    try {
        SaveFavoritesTree();
    } catch (...) {
        const vb::Error e = Caught();
        LogErr("SyncDelRecTV2", e.Number(), e.Description(), 3, "Node Count = " + std::to_string(Count()));
    }
    edit.Commit();
}

void GetChildNodes(ui::Node& node) {
    int errors = 0;
    // Runs one step and tells whether to go on. Up to ten errors are shown; the eleventh ends this
    // level silently. The count is local, so each level of the recursion has its own ten.
    auto step = [&](const std::function<void()>& f) {
        try {
            f();
            return true;
        } catch (...) {
            const vb::Error e = Caught();
            if (++errors <= 10) DebugBox(std::to_string(e.Number()) + "  " + e.Description(), "GetChildNodes");
            return errors <= 10;
        }
    };
    ui::Node* c = node.Child();
    // Adds to whatever mlChildNodes already holds, as nothing here resets it. For a node with
    // children A and B, where A has one child, it grows by 1 for A, 1 for A's child and 1 for B,
    // so by 3.
    if (c) ++mlChildNodes;
    while (c) {
        if (!step([] { app::DoEventsOnce(); })) return;
        if (!step([&] { GetChildNodes(*c); })) return;
        c = c->Next();
        if (c) ++mlChildNodes;
    }
}

}  // namespace favorites
