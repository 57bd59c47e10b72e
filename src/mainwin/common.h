// Helpers the main window's files share: the settings rows, the records
// recordset, the error policy of "skip the failing statement".
#pragma once

#include <functional>
#include <string>

#include "app/boxes.h"
#include "mainwin/links.h"
#include "platform/dao/dao.h"
#include "platform/vb/error.h"
#include "platform/vb/variant.h"

namespace mainwin {

// The database's objects through the link; raise 91 when one is not there.
dao::Recordset& Rst();
dao::Recordset& Prefs();   // UserSelections
dao::Recordset& Prefs2();  // UserSelections2
bool RstOpen();

// A setting of UserSelections (second: UserSelections2), and its update as
// one edit, assignment and update of the settings row.
vb::Variant PrefValue(const std::string& column, bool second = false);
void StorePref(const std::string& column, const vb::Variant& value, bool second = false);
// Whether a setting reads as the text "True" / "False" (Null reads as neither).
bool ReadsTrue(const vb::Variant& v);
bool ReadsFalse(const vb::Variant& v);

// Runs one statement; an error is passed over (the test harness's own
// refusals still reach the test).
void Skip(const std::function<void()>& statement);
// Runs one statement and hands its error to `onError`.
void Guard(const std::function<void()>& statement, const std::function<void(const vb::Error&)>& onError);

// The program title every box without a caption of its own shows.
inline constexpr const char* kTitle = "eNotra";
inline constexpr char kCr = '\r';

// The text compare of the main window's code.
bool SameText(const std::string& a, const std::string& b);
bool ContainsText(const std::string& text, const std::string& part);

// The file address of a saved page shown as the path it names; any other
// address with "%2520" and "%20" as blanks.
std::string PlainPathFromLocation(const std::string& location);

}  // namespace mainwin
