/*
 * Gives the main window's code checked access to the shared recordsets, settings reads and writes,
 * and two ways to run a statement that may fail. The recordsets are reached through Database() at
 * each call, so no reference is cached here.
 */
#include "mainwin/common.h"

#include "app/program_state.h"
#include "app/startup.h"
#include "platform/inet/file_address.h"
#include "platform/vb/strings.h"

namespace mainwin {

namespace {

// Two things can be missing, the link's pointer and the recordset it points to; both raise the
// same error. RstOpen makes the same two checks without raising.
dao::Recordset& Need(dao::RecordsetPtr* p) {
    if (!p || !*p) vb::Raise(vb::err::ObjectVariableNotSet);
    return **p;
}

}  // namespace

dao::Recordset& Rst() { return Need(Database().rst); }
dao::Recordset& Prefs() { return Need(Database().rstPrefs); }
dao::Recordset& Prefs2() { return Need(Database().rstPrefs2); }
bool RstOpen() { return Database().rst && *Database().rst; }

vb::Variant PrefValue(const std::string& column, bool second) {
    return (second ? Prefs2() : Prefs()).Fields(column).Value();
}

void StorePref(const std::string& column, const vb::Variant& value, bool second) {
    // A read-only database keeps the settings it has.
    if (gfReadOnlyDB) return;
    dao::Recordset& r = second ? Prefs2() : Prefs();
    r.Edit();
    r.Fields(column) = value;
    r.Update();
}

bool ReadsTrue(const vb::Variant& v) { return app::PrefIsTrue(v); }
bool ReadsFalse(const vb::Variant& v) { return app::PrefIsFalse(v); }

void Skip(const std::function<void()>& statement) {
    try {
        statement();
    } catch (...) {
        app::PassOver();
    }
}

// PassOver comes first, so an error it lets through never reaches onError.
void Guard(const std::function<void()>& statement, const std::function<void(const vb::Error&)>& onError) {
    try {
        statement();
    } catch (...) {
        app::PassOver();
        vb::Error e = vb::CurrentError();
        onError(e);
    }
}

bool SameText(const std::string& a, const std::string& b) { return vb::StrComp(a, b, vb::vbTextCompare) == 0; }

bool ContainsText(const std::string& text, const std::string& part) {
    return vb::InStr(1, text, part, vb::vbTextCompare) > 0;
}

std::string PlainPathFromLocation(const std::string& location) {
    // Paths here use "/", so the separators stay and the file address keeps
    // the root slash of its path.
    if (inet::IsFileAddress(location)) return inet::FileAddressToPath(location);
    // "%2520" is "%20" with its percent sign encoded again, and the second replacement would not
    // match it. "a%2520b%20c" becomes "a b c".
    std::string s = vb::Replace(location, "%2520", " ", 1, -1, vb::vbTextCompare);
    return vb::Replace(s, "%20", " ", 1, -1, vb::vbTextCompare);
}

}  // namespace mainwin
