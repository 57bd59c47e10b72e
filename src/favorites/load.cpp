#include "favorites/load.h"

#include <algorithm>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/startup.h"
#include "db/dbcommon.h"
#include "db/dblife.h"
#include "favorites/nodes.h"
#include "favorites/store.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "platform/ui/tree_view.h"
#include "platform/vb/strings.h"

namespace favorites {

namespace {

std::string Text(const vb::Variant& v) { return v.IsNull() || v.IsEmpty() ? std::string() : vb::CStr(v); }
std::int16_t Picture(const vb::Variant& v) {
    if (v.IsNull() || v.IsEmpty()) return 0;
    return static_cast<std::int16_t>(vb::CInt(v));
}

// A row of the tree for the error log: its keys and pictures, and of its
// text (a folder's name or a record's title) only the length, as the log
// promises the user.
std::string RowForLog(const std::string& parent, const std::string& key, const std::string& text,
                      const std::string& image, const std::string& selImage) {
    return parent + "\r\n" + key + "\r\nLen(text) = " + std::to_string(vb::Len(text)) + "\r\n" + image + "\r\n" +
           selImage;
}

// A first row that cannot be a node used to end the program on every start.
// Now the rest loads; the newest keep-copy is set aside for the user, and
// the integrity check offers the copies.
void FirstRowFailed(const vb::Error& e, const std::vector<std::string>& row, long nodes) {
    if (giDebug > 0) {
        const char* labels[] = {"1. grstTV.Fields(parent):", "2. grstTV.Fields(key):", "3. grstTV.Fields(text):",
                                "4. nImage:", "5. nSelectedImage:"};
        for (int i = 0; i < 5; ++i) app::Box(labels[i] + row[static_cast<std::size_t>(i)], app::vbCritical, "LoadFromTableTV");
    }
    LogErr("Load Table", e.Number(), e.Description(), 5,
           "Node Count = " + std::to_string(nodes) + "\r\n" + RowForLog(row[0], row[1], row[2], row[3], row[4]));
    for (const char* name : {"fav07.mdb", "fav06.mdb", "fav05.mdb", "fav04.mdb", "fav03.mdb"}) {
        const std::string from = gsDataPath + "/Backup/" + name;
        if (!FileExist(from)) continue;
        try {
            database::CopyFileWhole(from, gsDataPath + "/Backup/fav_save.mdb");
        } catch (...) {
            const vb::Error c = Caught();
            LogErr("Load Table", c.Number(), c.Description(), 6, "fav_save.mdb");
        }
        break;
    }
}

}  // namespace

std::vector<TvRow> ReadTvRows() {
    std::vector<TvRow> rows;
    if (!rstTV || !rstTV->IsOpen()) return rows;
    try {
        // The rows read once, in the table's order, straight into rows of
        // the tree: one query, no recordset holding the whole table, and
        // the values taken over rather than copied. A read that fails
        // midway gives no rows: never a part of the favourites.
        bool read = false;
        if (db) {
            try {
                rows.reserve(static_cast<std::size_t>(std::max(0L, rstTV->RecordCount())));
                db->ReadRows("tv", {"parent", "key", "text", "image", "selectedimage"}, [&](std::vector<vb::Variant>& v) {
                    rows.push_back({std::move(v[0]), std::move(v[1]), std::move(v[2]), std::move(v[3]), std::move(v[4])});
                });
                read = true;
            } catch (const vb::Error&) {
                rows.clear();
            }
        }
        if (!read) {
            // The table recordset reads each column in a pass of its own.
            std::vector<std::vector<vb::Variant>> c;
            for (const char* f : {"parent", "key", "text", "image", "selectedimage"}) c.push_back(rstTV->ColumnValues(f));
            rows.reserve(c[1].size());
            for (std::size_t i = 0; i < c[1].size(); ++i)
                rows.push_back({std::move(c[0][i]), std::move(c[1][i]), std::move(c[2][i]), std::move(c[3][i]),
                                std::move(c[4][i])});
        }
    } catch (...) {
        app::PassOver();
        rows.clear();
    }
    return rows;
}

void LoadFromTableTV() {
    mainwin::Form1Form* f = mainwin::Form1.IfLoaded();
    if (!f) return;
    bool expand = false;
    try {
        expand = app::PrefIsTrue(mainwin::PrefValue("Pref17"));
    } catch (...) {
        app::PassOver();
        return;
    }
    const std::int32_t dirColour = f->txtTVDirColor.ForeColor();
    const std::int32_t recColour = f->txtTVColor.ForeColor();
    ui::TreeView& tree = f->TreeView1;
    tree.Nodes().Clear();
    if (!rstTV || !rstTV->IsOpen()) return;

    const std::vector<TvRow> rows = ReadTvRows();
    if (rows.empty()) return;

    ui::Node* lastChild = nullptr;
    bool firstFailed = false;
    tree.Nodes().Reserve(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const TvRow& row = rows[i];
        const std::string key = vb::Trim(Text(row.key));
        const std::string parent = vb::Trim(Text(row.parent));
        const std::string text = vb::Trim(Text(row.text));
        std::int16_t image = 0, selImage = 0;
        try {
            image = Picture(row.image);
            selImage = Picture(row.selectedImage);
            if (vb::LCase(parent) == "0_") {
                ui::Node& n = tree.Nodes().Add(vb::Variant(), ui::tvwLast, key, text, vb::Variant(image),
                                               vb::Variant(selImage));
                n.ForeColor(dirColour);
            } else {
                ui::Node& n = tree.Nodes().Add(vb::Variant(parent), ui::tvwChild, key, text, vb::Variant(image),
                                               vb::Variant(selImage));
                n.ForeColor(image <= 2 ? dirColour : recColour);
                if (expand) {
                    for (ui::Node* p = n.Parent(); p && !p->Expanded(); p = p->Parent()) p->Expanded(true);
                    lastChild = &n;
                }
            }
        } catch (...) {
            const vb::Error e = Caught();
            if (i == 0) {
                firstFailed = true;
                FirstRowFailed(e, {Text(row.parent), Text(row.key), Text(row.text), std::to_string(image),
                                   std::to_string(selImage)},
                               tree.Nodes().Count());
            } else if (e.Number() == ui::kErrKeyNotUnique) {
                if (giDebug > 0) app::Box("The key " + Text(row.key) + " is not unique ", app::vbOKOnly, "LoadFromTableTV");
            } else if (e.Number() != ui::kErrElementNotFound) {
                LogErr("Load Table", e.Number(), e.Description(), 5,
                       "Node Count = " + std::to_string(tree.Nodes().Count()) + "\r\n" +
                           RowForLog(Text(row.parent), Text(row.key), Text(row.text), std::to_string(image),
                                     std::to_string(selImage)));
            }
        }
    }
    // Every folder with children open, the tree scrolled to the last one.
    if (lastChild) lastChild->EnsureVisible();
    ChangeFavBackground();
    if (firstFailed && !IntegrityCheckRunning() && tree.Nodes().Count() > 0) FavsIntegrityCheck("startup");
}

}  // namespace favorites
