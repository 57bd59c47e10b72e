// The checks the first open makes on the settings rows, the second settings
// row added to a database that lacks it, and the first start of a new
// database.
#include <filesystem>

#include "app/boxes.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/waits.h"
#include "db/dbcommon.h"
#include "db/dblife.h"
#include "db/template/recipe.h"
#include "platform/ui/screen.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"
#include "platform/vb/own_files.h"

using database::Win;

namespace {

constexpr std::int32_t kGreyPanes = 13619151;
constexpr std::int32_t kAppWorkspace = static_cast<std::int32_t>(0x8000000C);  // -2147483636
constexpr std::int32_t kButtonFace = static_cast<std::int32_t>(0x8000000F);    // -2147483633

// A read-only database keeps the settings it has.
void SetPref(const dao::RecordsetPtr& rs, const char* column, const vb::Variant& value) {
    if (gfReadOnlyDB) return;
    rs->Edit();
    rs->Fields(column).SetValue(value);
    rs->Update();
}

}  // namespace

void CheckPaneColour() {
    const vb::Variant v = database::Obj(rstPrefs).Value("PrefText10");
    Win().SetPaneColor(vb::HasValue(v) ? vb::CLng(v) : kGreyPanes);
}

void CheckWorkspaceColour() {
    const vb::Variant v = database::Obj(rstPrefs).Value("PrefText11");
    if (vb::HasValue(v)) {
        Win().SetWorkspaceColor(vb::CLng(v));
    } else {
        Win().SetWorkspaceColor(kAppWorkspace);
        SetPref(rstPrefs, "PrefText11", vb::Variant(std::to_string(kAppWorkspace)));
    }
}

void OpenOrCreateUserSelections2() {
    if (TableExists("UserSelections2")) {
        rstPrefs2 = database::Obj(db).OpenRecordset("UserSelections2", dao::dbOpenTable);
        return;
    }
    recipe::AppendTable(database::Obj(db), recipe::UserSelections2());
    app::DoEventsOnce();
    rstPrefs2 = database::Obj(db).OpenRecordset("UserSelections2", dao::dbOpenTable);
    database::Obj(rstPrefs2).AddNew();
    database::Obj(rstPrefs2).Update();
    database::Obj(rstPrefs2).MoveFirst();
    SetPref(rstPrefs2, "Pref31", vb::Variant(true));
}

void CheckHistorySize() {
    const vb::Variant v = database::Obj(rstPrefs).Value("PrefLong02");
    if (v.IsNull() || vb::CLng(v) == 0) SetPref(rstPrefs, "PrefLong02", vb::Variant(30));
}

void CheckDisplayFlag() {
    const vb::Variant v = database::Obj(rstPrefs).Value("PrefText03");
    if (v.IsNull()) {
        SetPref(rstPrefs, "PrefText03", vb::Variant("False"));
        return;
    }
    const std::string text = vb::CStr(v);
    if (vb::LCase(text) == "false" || vb::LCase(text) == "true") return;
    if (giDebug > 0) app::Box("Error in PrefText03: " + text, app::vbCritical, "Form1_Load");
    SetPref(rstPrefs, "PrefText03", vb::Variant("False"));
}

void FirstStartup() {
    const char* forms = "eWiz\r\nfrmPrefs\r\nfrmNewNode\r\nfrmImportProg\r\nForm3\r\n";
    const std::function<void()> steps[] = {
        [] {
            database::Obj(rstPrefs).Edit();
            database::Obj(rstPrefs).Fields("PrefLong01").SetValue(vb::Variant(5));
            database::Obj(rstPrefs).Fields("PrefText11").SetValue(vb::Variant(std::to_string(kAppWorkspace)));
            database::Obj(rstPrefs).Fields("PrefText03").SetValue(vb::Variant("False"));
            database::Obj(rstPrefs).Update();
        },
        [] { Win().SetWorkspaceColor(kAppWorkspace); },
        // The tutorial's date is the date itself, never a text that a
        // locale could read with day and month swapped.
        [] { SetPref(rst, "File Date", vb::Variant(vb::DateSerial(2012, 6, 1))); },
        [] { SetPref(rst, "ForumName", vb::Variant(" ")); },
        [] { SetPref(rstPrefs2, "Pref31", vb::Variant(true)); },
        [] { SetPref(rstPrefs, "Pref18", vb::Variant(false)); },
        [] { SetPref(rstPrefs, "PrefText10", vb::Variant(std::to_string(kButtonFace))); },
        [] { Win().SetPaneColor(kButtonFace); },
        [] { SetPref(rstPrefs, "Pref20", vb::Variant(ui::Screen().WidthPx() <= 1024)); },
        [] {
            for (const char* sub : {"Backup", "Images", "temp", "Reports"}) vb::own::MakeFolder(database::DataFile(sub));
        },
        [forms] {
            // A list of the same content is left alone; any other is replaced.
            const std::string path = database::DataFile("forms.txt");
            std::error_code ec;
            if (std::filesystem::is_regular_file(path, ec) && ReadFile(path) == forms) return;
            if (!app::WriteWholeFile(path, forms, true)) vb::Raise(vb::err::PathFileAccessError, "Cannot write " + path);
        },
        [] { SetPref(rstPrefs, "Pref08", vb::Variant(false)); },
        // A new collection's set-up asks its backup question once; a
        // database of an older version, whose second row is added at its
        // open, was set up long ago and is not asked.
        [] { SetPref(rstPrefs2, "Pref37", vb::Variant(false)); },
    };
    int step = 0;
    for (const auto& run : steps) {
        ++step;
        try {
            run();
        } catch (...) {
            const vb::Error e = database::Caught();
            LogErr("FirstStartup", e.Number(), e.Description(), step, "OS = " + gOS);
        }
    }
}

void RunFirstStartIfDue() {
    if (!vb::Equals(database::Obj(rstPrefs).Value("Pref16"), vb::Variant(true))) return;
    gfFirstStartup = true;
    FirstStartup();
    Win().SaveGeometry();
    SetPref(rstPrefs, "Pref16", vb::Variant(false));
}
