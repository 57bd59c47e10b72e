// Helpers shared by the database routines: catching an error at a routine's
// boundary, the message texts' shared pieces, and the data folder's files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "app/boxes.h"
#include "platform/vb/error.h"

#include "db/dblife.h"

namespace database {

// The registered main window, or one that does nothing.
MainWindow& Win();

// Inside a catch (...): the error as the runtime's error. A test harness's
// refusals (a box nobody answered, a wait that would never end) are let
// through to the test.
using app::Caught;

// The object a global holds; error 91 when it holds none (the database or
// a recordset is not open).
template <class T>
T& Obj(const std::shared_ptr<T>& p) {
    if (!p) vb::Raise(vb::err::ObjectVariableNotSet);
    return *p;
}

// The number in the record-number box, or the current row's when the box
// is empty (no main window yet).
std::int32_t CurrentRecNum();

// gsDataPath + "/" + name.
std::string DataFile(const std::string& name);

// The system's last error code as the logs show it.
std::string LastDllError();

}  // namespace database

// The settings checks and the first start of a new database (the main
// window's load runs them through FirstOpenDB).
void CheckPaneColour();
void CheckWorkspaceColour();
void OpenOrCreateUserSelections2();
void CheckHistorySize();
void CheckDisplayFlag();
// Form1.FirstStartup, and the first open's use of it when Pref16 says so.
void FirstStartup();
void RunFirstStartIfDue();
