// The commands that change the favourites tree: filing the current record,
// removing a folder or record node, the popup's folder commands, moving and
// sorting, the pane's add and new-folder buttons, and renaming a folder.
// Each ends with the tree written to the store (a folder made by the popup
// when its name has been entered).
#pragma once

#include "platform/vb/variant.h"

namespace favorites {

// ---- Filing ----
// Form1.AddRecToTV: files the current record under the selected folder (or
// the remembered one, gsKey): a record node with the icons of its kind and a
// link row. A record is filed once; a second time the user is shown where.
void AddRecToTV();
// eWiz.AddRecToTV2: the import wizard's filing of the record it has just
// made in the folder chosen in it (`gsKey`); where that folder is gone, or
// none is chosen, it ends without a word.
void AddRecToTV2();
// Form1.IsImageRecord: the current record has pictures.
bool IsImageRecord();

// ---- Removing ----
// Form1.cmdDelTV_Click: removes the selected node with everything below it,
// and their link rows (never a record).
void cmdDelTV_Click();

// ---- The popup ----
void mnuAddDocToFolder_Click();
void mnuPreviousFolder_Click();
void mnuNextFolder_Click();
void mnuChildFolder_Click();
void mnuMoveUp_Click();
void mnuMoveDown_Click();
void mnuEditFolder_Click();
void mnuDeleteFolder_Click();
void mnuSortFolder_Click();
void mnuSortAll_Click();

// ---- The pane's buttons ----
void cmdAddTV_Click();
void cmdNewTV_Click();

// ---- Renaming ----
void TreeView1_BeforeLabelEdit(int& Cancel);
void TreeView1_AfterLabelEdit(int& Cancel, vb::Variant& NewString);

}  // namespace favorites
