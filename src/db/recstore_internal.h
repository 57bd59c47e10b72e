// Small helpers the record store's files share.
#pragma once

#include <cstdint>
#include <string>

#include "db/recstore.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

namespace records::detail {

std::string Str(const vb::Variant& v);              // Null and Empty give ""
bool SameText(const std::string& a, const std::string& b);  // case ignored
bool StartsText(const std::string& s, const std::string& prefix);
bool IsDigits(const std::string& s);                 // a record number written as text
std::string BoxText(ui::TextBox* box);
void SetBox(ui::TextBox* box, const std::string& text);
void SaveButton(bool enabled);                       // toolbar button 17
void ToolbarButton(int index, bool enabled);
bool PrefTrue(const std::string& name, bool whenUnreadable);
vb::Variant Pref(const std::string& name);
void FindDocNum(dao::Recordset& rs, std::int32_t docNum);  // bound criterion
std::int32_t CurrentDocNum();                         // 0 without a current row
std::string SizeText(long n);                        // "##,###,###"
ChildWindow ActiveChild();
// The slot a child form names in its Tag; 0 when the Tag is not a number.
std::int16_t FormSlot(ui::Form* form);
// Moves the records recordset back to a kept record (0: nowhere).
void ReturnTo(std::int32_t docNum);
ChildWindow ChildAt(int slot);
// The active child's page counts as shown (without a test, it does).
bool PageShows();
bool AnyCaptureFlag6();
void DebugBox(const std::string& routine, int number, const std::string& text, int line, int icon);
// `caption` in the window's title for `ms` in place of its own caption; the
// program goes on meanwhile.
void Flash(ui::Form* form, const std::string& caption, std::uint32_t ms);
std::string ChildText(const ChildWindow& c);         // RTF, or plain while gfNoRichText
void LoadChildText(const ChildWindow& c, const std::string& stored);
// From the start on, a change the database engine refused is said to the
// user once the routine that met it is over, unless it said so itself.
void ListenForRefusedWrites();
// What a refused write met, in the user's words ("the disk is full.").
std::string WhyRefused(const vb::Error& e);
// Deletes what hangs on a record (keywords, pictures, favourites links);
// the caller holds the transaction the record's own row goes in.
void DeleteDependents(dao::Database& d, std::int32_t docNum);

}  // namespace records::detail
