/*
 * Drives the whole program through its own commands and scripts the boxes and dialogs it will
 * raise. Answers and modal handlers are queued before the action that needs them, since the box
 * comes up inside that action. Start and Exit bracket one run, and settings are read either from
 * the live rows or from the closed database file.
 */
#include "app/errlog.h"
#include "fixture.h"

#include "app/startup.h"
#include "mainwin/common.h"
#include "platform/dao/dao.h"

namespace dialogstest {

void DialogsTest::Start() {
    // Only the first start in the empty home raises the setup boxes, so a restart must not queue
    // answers for them.
    if (firstStart_) {
        AnswerMsgBox(ui::vbOK, "Final Setup  1 of 2");
        AnswerMsgBox(ui::vbNo, "Final Setup  2 of 2");
        AnswerMsgBox(ui::vbOK, "This  feature can  be turned on");
        firstStart_ = false;
    }
    NewRun();
    ASSERT_TRUE(Main());
    RunFor(3000);
    ASSERT_TRUE(mainwin::Form1.IsLoaded());
}

void DialogsTest::Exit() {
    // The exit points at the event log when something was logged.
    if (app::PrefIsTrue(Live("Pref27")) && gfErrorLogged) AnswerMsgBox(ui::vbOK, "were  logged  in");
    F1().Unload();
    RunFor(1000);
    ASSERT_FALSE(mainwin::Form1.IsLoaded());
    ForgetProblems();
}

void DialogsTest::InPrefs(const std::function<void(frmPrefsForm&)>& action, bool close) {
    OnModal("frmPrefs", [action, close](ui::Form& f) {
        auto& p = dynamic_cast<frmPrefsForm&>(f);
        action(p);
        // The action may have closed the dialog itself, and then OK must not be clicked again.
        if (close && p.Loaded()) p.cmdOK.UserClick();
    });
    ChooseMenu(F1().mnuOptionsPreferences);
}

vb::Variant DialogsTest::Stored(const std::string& table, const std::string& column) {
    dao::DatabasePtr db = dao::DBEngine.OpenDatabase(DatabaseFile().string());
    dao::RecordsetPtr r = db->OpenRecordset(table, dao::dbOpenTable);
    vb::Variant v = r->Fields(column).Value();
    r->Close();
    db->Close();
    return v;
}

vb::Variant DialogsTest::Live(const std::string& column, bool second) {
    try {
        return mainwin::PrefValue(column, second);
    } catch (...) {
        // A setting that cannot be read answers an empty Variant instead of ending the test.
        return vb::Variant();
    }
}

bool DialogsTest::BoxShown(const std::string& text) const {
    const auto boxes = Boxes();
    for (std::size_t i = boxesSeen_; i < boxes.size(); ++i)
        if (boxes[i].prompt.find(text) != std::string::npos || boxes[i].title.find(text) != std::string::npos)
            return true;
    return false;
}

}  // namespace dialogstest
