// What the favourites-tree benchmarks measure the program against: the tree
// table's rows read with plain SQLite into a Qt tree built by hand, and the
// wait for a tree's first paint with its rows.
#pragma once

#include <sqlite3.h>

#include <QColor>
#include <QCoreApplication>
#include <QEvent>
#include <QTreeWidget>
#include <string>
#include <unordered_map>

namespace bench {

// Waits for the first paint of a tree that draws its rows (not a paint of
// the emptied tree before them).
inline void WaitForRows(QTreeWidget* tree) {
    struct Watch : QObject {
        QTreeWidget* tree = nullptr;
        bool painted = false;
        bool eventFilter(QObject*, QEvent* e) override {
            if (e->type() == QEvent::Paint && tree->topLevelItemCount() > 0) painted = true;
            return false;
        }
    } watch;
    watch.tree = tree;
    tree->viewport()->installEventFilter(&watch);
    tree->viewport()->update();
    while (!watch.painted) QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    tree->viewport()->removeEventFilter(&watch);
}

// Empties `tree` and fills it anew with the rows of table tv of the database
// file, in their stored order; the number of rows read.
inline long FillTreeFromSqlite(QTreeWidget& tree, const std::string& file) {
    tree.clear();
    sqlite3* h = nullptr;
    sqlite3_open_v2(file.c_str(), &h, SQLITE_OPEN_READONLY, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(h, "SELECT parent, key, text, image FROM tv ORDER BY rowid", -1, &st, nullptr);
    std::unordered_map<std::string, QTreeWidgetItem*> byKey;
    QList<QTreeWidgetItem*> roots;
    auto col = [&](int i) {
        const unsigned char* s = sqlite3_column_text(st, i);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    while (sqlite3_step(st) == SQLITE_ROW) {
        const std::string parent = col(0), key = col(1);
        auto* it = new QTreeWidgetItem(QStringList{QString::fromStdString(col(2))});
        if (sqlite3_column_int(st, 3) <= 2) it->setForeground(0, QColor(0, 0, 0x40));
        byKey.emplace(key, it);
        if (parent == "0_") roots.push_back(it);
        else if (auto f = byKey.find(parent); f != byKey.end()) f->second->addChild(it);
        else delete it;
    }
    sqlite3_finalize(st);
    sqlite3_close(h);
    tree.addTopLevelItems(roots);
    return static_cast<long>(byKey.size());
}

}  // namespace bench
