// Form1.LoadFromTableTV: the favourites tree built again from table tv.
#pragma once

namespace favorites {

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
