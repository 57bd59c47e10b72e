// Form1.LoadFromTableTV: the favourites tree built again from table tv.
#pragma once

#include <vector>

#include "platform/vb/variant.h"

namespace favorites {

// One row of table tv as stored.
struct TvRow {
    vb::Variant parent, key, text, image, selectedImage;
};
// The rows of tv in their stored order; none when the table is not open or
// cannot be read.
std::vector<TvRow> ReadTvRows();

// Replaces the tree's nodes with the rows of tv in their stored order. A row
// whose parent is not in the tree yet, or whose key is taken, is left out;
// the load writes nothing and selects nothing. When the first row cannot be
// made a node the load goes on with the rest, keeps a copy of the newest
// keep-copy as Backup/fav_save.mdb and offers the integrity check.
void LoadFromTableTV();

// Form1.ChangeFavBackground and Form1.ChangeIEFavBackground: nothing to do.
inline void ChangeFavBackground() {}
inline void ChangeIEFavBackground() {}

}  // namespace favorites
