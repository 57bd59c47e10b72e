// Helpers the navigation's files share.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "platform/dao/dao.h"

namespace mainwin {
class Form1Form;
namespace nav {

Form1Form* F();
// The records recordset; 91 when it is not open.
dao::Recordset& R();
std::int32_t CurrentDocNum();
// FindFirst by record number; whether a row was found.
bool FindDocNum(std::int32_t docNum);
void ArmTimer15(long ms);
void ArmTimer5();
void StopTimer15();
void SaveButtonOff();
void SetChangedSlot(int v);
// No unsaved edits: the flag, the Save button, the changed child.
void CleanState();
void Call(const std::function<void()>& f);
// Header and keyword list; with `navBox` the records list too.
void ShowViews(bool navBox);
void SyncTV();
void SyncTVtitle();
void UpdateImages();
void FinalIconCheck();
bool IsActiveDBform();
std::string TitleBox();
void DeDuplicateTitle();
bool IsSyncError(std::int32_t n);
void SyncProblem(bool listWording);
void FocusStatusLight();
void RememberFolder();

}  // namespace nav
}  // namespace mainwin
