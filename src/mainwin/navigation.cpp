// The four record moves and the routines that make a record current by its
// number: the two list clicks, a saved page that loaded, the Go-to dialog.
#include "mainwin/navigation.h"

#include <functional>
#include <optional>

#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/files.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/startup.h"
#include "app/text.h"
#include "app/uistate.h"
#include "app/waits.h"
#include "db/header_boxes.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "mainwin/flags.h"
#include "mainwin/form1.h"
#include "mainwin/form1a.h"
#include "mainwin/nav_internal.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/services.h"
#include "platform/vb/strings.h"
#include "platform/web/web_browser.h"

namespace mainwin {

namespace nav {

Form1Form* F() { return Form1.IfLoaded(); }

dao::Recordset& R() {
    dao::RecordsetPtr& p = records::Rst();
    if (!p) vb::Raise(vb::err::ObjectVariableNotSet);
    return *p;
}

std::int32_t CurrentDocNum() { return vb::CLng(R().Fields("DocNum").Value()); }

bool FindDocNum(std::int32_t docNum) {
    R().FindFirst("[DocNum] = ?", {vb::Variant(docNum)});
    return !R().NoMatch();
}

void ArmTimer15(long ms) { Arm(Form1a->Timer15, ms); }
void ArmTimer5() { Arm(Form1a->Timer5, 2000); }
void StopTimer15() { Form1a->Timer15.Enabled(false); }

void SaveButtonOff() {
    if (Form1Form* f = F()) Skip([f] { f->Toolbar1.Buttons(vb::Variant(17)).Enabled(false); });
}

void SetChangedSlot(int v) {
    if (records::Slots().giChangedMDI) *records::Slots().giChangedMDI = static_cast<std::int16_t>(v);
}

void CleanState() {
    gfRecChanged = false;
    SaveButtonOff();
    SetChangedSlot(0);
}

void Call(const std::function<void()>& f) {
    if (f) f();
}

void ShowViews(bool navBox) {
    records::ShowFields();
    records::ShowKeys();
    if (navBox) records::SyncNavBox(true);
}

void SyncTV() { Call(records::Others().SyncTV); }
void SyncTVtitle() { Call(records::Others().SyncTVtitle); }
void UpdateImages() { Call(records::Others().UpdateImages); }

void FinalIconCheck() {
    if (app::Startup().FinalIconCheck) app::Startup().FinalIconCheck(false);
    gfChildNav = false;
}

bool IsActiveDBform() { return Links().IsActiveDBform && Links().IsActiveDBform(); }

std::string TitleBox() {
    Form1Form* f = F();
    return f ? f->txtTitle.Text() : std::string();
}

void DeDuplicateTitle() { records::ChangeDupeTitle(TitleBox()); }

bool IsSyncError(std::int32_t n) { return n == 3420 || n == vb::err::ObjectVariableNotSet; }

void SyncProblem(bool listWording) {
    app::Box(app::Lines({"There was a problem synchronizing",
                         listWording ? "your  database.   It is very  likely a" : "your  database.   It is very likely a",
                         "minor problem.  It is recommended", "that you exit eNotra and then open  ", "it again.", "",
                         "Sorry for the inconvenience."}),
             app::vbOKOnly | app::vbExclamation);
}

void FocusStatusLight() {
    if (Form1Form* f = F()) Skip([f] { f->Picture1.SetFocus(); });
}

// Remembers the folder of the tree's selected node: a record node's parent,
// else the node itself.
void RememberFolder() {
    app::StartupRoutines& s = app::Startup();
    Skip([&s] {
        if (!s.SelectedNodeKey) return;
        const bool doc = s.IsDocTV && s.IsDocTV();
        gsKey = s.SelectedNodeKey(doc);
    });
}

}  // namespace nav

using namespace nav;

void CheckTitle() {
    // A capture gives its record a title itself: a check now would write
    // into the record it is still making.
    if (IsImportBusy()) return;
    Form1Form* f = F();
    if (!f || !records::Rst()) return;
    Skip([f] {
        dao::Recordset& r = R();
        if (r.BOF() || r.EOF_()) return;
        // The title box holds another record's title while the header is
        // not (yet) the current record's: nothing of it goes into this one.
        if (!records::HeaderOnCurrent()) return;
        const std::int32_t n = CurrentDocNum();
        // The tutorial record's title is always its own.
        if (n == 1 && vb::Trim(f->txtTitle.Text()).empty()) {
            const std::string tutorial = "eNotra Scrivlet Tutorial";
            f->txtTitle.Text(tutorial);
            r.Edit();
            r.Fields("Title").SetValue(vb::Variant(tutorial));
            r.Update();
            return;
        }
        records::CleanTitle();
        const std::string title = vb::Left(f->txtTitle.Text(), 245);
        vb::Variant stored = r.Fields("Title").Value();
        if (!stored.IsNull() && vb::CStr(stored) == title) return;
        r.Edit();
        r.Fields("Title").SetValue(vb::Variant(title));
        r.Update();
    });
}

namespace {

enum class Move { First, Prev, Next, Last };

void RunMove(Move m) {
    static const char* const kNames[] = {"cmdFirstRec", "cmdPrevRec", "cmdNextRec", "cmdLastRec"};
    static const char* const kTasks[] = {"Go to first record", "Go to previous record", "Go to next record",
                                         "Go to last record"};
    const int k = static_cast<int>(m);
    const std::string name = kNames[k];
    // Only the move that runs off the table leaves this set.
    gfNavAtEnd = false;
    int line = 0;
    bool synchronising = false;  // an invalid object: straight to the end steps
    auto step = [&](int n, const std::function<void()>& f) {
        if (synchronising) return;
        line = n;
        Guard(f, [&](const vb::Error& e) {
            LogErr(name, e.Number(), e.Description(), line, "");
            if (IsSyncError(e.Number())) {
                synchronising = true;
                SyncProblem(false);
            }
        });
    };
    auto task = [&] { gsTask = kTasks[k]; };
    auto guardOn = [] { records::gfRecSwitching = true; };
    // An edit the disk refused keeps the record: the move would replace
    // the windows' text with the next record's.
    bool refused = false;
    auto save = [&] {
        refused = !records::SaveBeforeLeaving();
        if (m == Move::Next && !refused) gfRecChanged = false;
    };
    if (m == Move::Prev) {
        step(2, guardOn);
        step(3, save);
        step(1, task);
    } else if (m == Move::Last) {
        step(1, task);
        step(3, save);
        step(2, guardOn);
    } else {
        step(1, task);
        step(2, guardOn);
        step(3, save);
    }
    if (refused) {
        records::gfRecSwitching = false;
        gsTask.clear();
        return;
    }
    step(4, [] { ArmTimer15(3000); });
    if (!(m == Move::Last && records::gfRecDeleted)) step(5, [] { CheckTitle(); });
    if (gfTitleChanged || records::gfNewRecord) {
        step(6, [&] {
            if (giDebug != 0)
                app::Box("gfTitleChanged or gfNewRecord -> ChangeDUPEtitle \rtxtTitle: " + TitleBox(),
                         app::vbOKOnly | app::vbExclamation, name);
        });
        step(6, [] { DeDuplicateTitle(); });
        step(6, [] { SyncTVtitle(); });
        records::gfNewRecord = false;
        gfTitleChanged = false;
    }
    bool stop = false;
    step(7, [&] {
        dao::Recordset& r = R();
        switch (m) {
            case Move::First:
                r.MoveFirst();
                break;
            case Move::Prev:
                r.MovePrevious();
                if (r.BOF()) {
                    r.MoveFirst();
                    app::Box("You're on the first record.", app::vbOKOnly | app::vbInformation);
                    gfNavAtEnd = true;
                    stop = true;
                }
                break;
            case Move::Next:
                r.MoveNext();
                if (r.EOF_()) {
                    r.MoveLast();
                    app::Box("You're on the last record.", app::vbOKOnly | app::vbInformation);
                    gfNavAtEnd = true;
                    stop = true;
                }
                break;
            case Move::Last:
                if (!r.EOF_()) r.MoveLast();
                break;
        }
    });
    if (stop) return;
    // The header is the new record's at once, before its window has shown
    // it: nothing the user does meanwhile sees the record left. The records
    // list's highlight moves with it.
    step(7, [] {
        records::ShowHeaderAndKeys();
        records::SyncNavBox(false);
    });
    step(8, [] { records::CheckWebRecord(); });
    step(9, [] {
        if (!gfChildNav) return;
        records::ChildWindow c = records::Children().ActiveChild ? records::Children().ActiveChild()
                                                                 : records::ChildWindow{};
        if (!c || !c.WebBrowser1 || !c.WebBrowser1->Visible()) return;
        // A slow saved page: wait for it a bounded time, so the header
        // follows the page the user sees.
        const double start = vb::Timer();
        while (true) {
            c = records::Children().ActiveChild();
            if (!c || !c.WebBrowser1) break;
            web::WebBrowser& wb = *c.WebBrowser1;
            if (wb.ReadyState() == 4 || !wb.Busy()) break;
            const std::string u = vb::LCase(wb.LocationURL());
            if (vb::Left(u, 4) == "http" || vb::Left(u, 4) == "ftp:") break;
            if ((vb::Timer() - start) * 1000.0 > 6999) break;
            app::DoEventsOnce();
        }
    });
    step(10, [] { ShowViews(true); });
    step(10, [] { SyncTV(); });
    step(11, [&] {
        CleanState();
        if (m == Move::Next) gfTitleChanged = false;
    });
    step(12, [] { UpdateImages(); });
    if (!synchronising) {
        Skip([] {
            app::StartupRoutines& s = app::Startup();
            if (s.IsNodeSelected && s.IsNodeSelected() && s.SelectedNodeKey) {
                std::string parent = s.SelectedNodeKey(true);
                if (!parent.empty()) gsKey = parent;
            }
        });
    }
    records::gfRecSwitching = false;
    gsTask.clear();
    Guard([] {
        if (app::Startup().RestoreTVSelection) app::Startup().RestoreTVSelection(10);
    }, [&](const vb::Error& e) {
        if (synchronising) LogErr(name, e.Number(), e.Description(), 15, "");
    });
    Skip([] { FinalIconCheck(); });
}

// A move waits for its record's window (a saved page loads meanwhile) and
// lets events run; a move the user asks for in that time comes after it,
// never in the middle of it, so every move starts and ends on its own
// record. First, Last and a click in the records list name their record,
// so the last of them asked for is the one made; presses of Previous and
// Next add up, so that three of Next go three records on and a Next undone
// by a Previous moves nowhere, as the presses would one at a time.
bool gbMoving = false;
std::function<void()> gPendingMove;
int giPendingSteps = 0;

void InTurn(const std::function<void()>& move, int step = 0) {
    if (gbMoving) {
        if (step) {
            giPendingSteps += step;
        } else {
            gPendingMove = move;
            giPendingSteps = 0;
        }
        return;
    }
    gbMoving = true;
    try {
        move();
        while (gPendingMove || giPendingSteps) {
            if (gPendingMove) {
                std::function<void()> next = std::move(gPendingMove);
                gPendingMove = nullptr;
                next();
                continue;
            }
            const bool forward = giPendingSteps > 0;
            giPendingSteps += forward ? -1 : 1;
            RunMove(forward ? Move::Next : Move::Prev);
        }
    } catch (...) {
        gbMoving = false;
        gPendingMove = nullptr;
        giPendingSteps = 0;
        throw;
    }
    gbMoving = false;
    // The navigation guard stayed up through the move (its timer leaves
    // it while a move runs): it ends two seconds after the move does, not
    // two seconds after the move before.
    if (gfDBNav) Skip([] { ArmTimer5(); });
}

}  // namespace

bool MoveRunning() { return gbMoving; }

void SwitchInTurn(const std::function<void()>& go) { InTurn(go); }

void cmdFirstRec() { InTurn([] { RunMove(Move::First); }); }
void cmdPrevRec() { InTurn([] { RunMove(Move::Prev); }, -1); }
void cmdNextRec() { InTurn([] { RunMove(Move::Next); }, 1); }
void cmdLastRec() { InTurn([] { RunMove(Move::Last); }); }

// ---- A record by its number ----

namespace {
void ListClick();
}  // namespace

void lstAllRecs_Click() {
    if (CaptureBusy()) return;
    if (!F()) return;
    if (records::gfRecSwitching) {
        // The program's own positioning of the list, not the user's click.
        records::gfRecSwitching = false;
        gsTask.clear();
        return;
    }
    InTurn(ListClick);
}

namespace {
void ListClick() {
    Form1Form* f = F();
    if (!f) return;
    const std::string name = "lstAllRecs_Click";
    int line = 0;
    bool synchronising = false;
    auto step = [&](int n, const std::function<void()>& fn) {
        if (synchronising) return;
        line = n;
        Guard(fn, [&](const vb::Error& e) {
            if (giDebug > 1)
                app::Box(std::to_string(e.Number()) + ": " + e.Description(), app::vbOKOnly | app::vbCritical, name);
            LogErr(name, e.Number(), e.Description(), line, "");
            if (IsSyncError(e.Number())) {
                synchronising = true;
                SyncProblem(true);
            }
        });
    };
    bool refused = false;
    step(3, [&] { refused = !records::SaveBeforeLeaving(); });
    if (refused) {
        // The list's highlight goes back to the record kept.
        Skip([] { records::SyncNavBox(false); });
        return;
    }
    gsTask = name;
    bool newWindow = false;
    step(5, [&] {
        if (f->mfShift) {
            f->mfShift = false;
            newWindow = true;
            if (!Form1a->Timer8.Enabled()) Arm(Form1a->Timer8, 1000);
        }
        if (gbDocShift) newWindow = true;
    });
    if (f->mfTreeClick) {
        f->mfTreeClick = false;
        return;
    }
    std::int32_t docNum = 0;
    step(7, [] {
        records::EnableFields();
        CheckTitle();
        gfDBNav = true;
    });
    bool found = false;
    step(8, [&] {
        vb::Variant v = f->lstAllRecs.BoundText();
        if (!vb::HasValue(v)) vb::Raise(vb::err::NoCurrentRecord);
        docNum = vb::CLng(v);
        found = FindDocNum(docNum);
    });
    if (found) {
        step(9, [] { records::ShowHeaderAndKeys(); });
        step(10, [&] {
            if (IsActiveDBform() && !newWindow)
                records::CheckWebRecord();
            else if (app::Startup().ShowNewChild)
                app::Startup().ShowNewChild("shiftfav");
        });
        step(10, [] { ShowViews(false); });
        records::gfRecSwitching = false;
    }
    step(11, [] { UpdateImages(); });
    step(12, [] {
        records::gfRecSwitching = true;
        ArmTimer15(3000);
        SyncTV();
        records::gfRecSwitching = false;
    });
    if (gfTitleChanged) {
        step(13, [&] {
            DeDuplicateTitle();
            SyncTVtitle();
            gfTitleChanged = false;
        });
        gfTitleChanged = false;
    }
    Skip([f] {
        records::ChildWindow c = records::Children().ActiveChild ? records::Children().ActiveChild()
                                                                 : records::ChildWindow{};
        if (c) records::FocusRecordWindow(*c.form);
    });
    Skip([] { Call(Links().SetDoc); });
    CleanState();
    records::gfRecSwitching = false;
    gsTask.clear();
    ArmTimer5();
    Skip([] { FinalIconCheck(); });
}
}  // namespace

void lstSearchResults_Click() {
    if (IsImportBusy()) return;
    Form1Form* f = F();
    if (!f) return;
    const std::string name = "lstSearchResults_Click";
    auto step = [&](int n, const std::function<void()>& fn) {
        Guard(fn, [&](const vb::Error& e) { LogErr(name, e.Number(), e.Description(), n, ""); });
    };
    bool refused = false;
    step(2, [&] { refused = !records::SaveBeforeLeaving(); });
    if (refused) return;
    bool newWindow = false;
    if (f->mfShift) {
        f->mfShift = false;
        newWindow = true;
    }
    if (gbDocShift) newWindow = true;
    Skip([] {
        if (!Form1a->Timer8.Enabled()) Arm(Form1a->Timer8, 3000);
    });
    if (records::gfRecSwitching) {
        records::gfRecSwitching = false;
        return;
    }
    step(5, [] { CheckTitle(); });
    gfDBNav = true;
    std::int32_t docNum = 0;
    try {
        vb::Variant v = f->lstSearchResults.BoundText();
        if (!vb::HasValue(v)) {
            // No row chosen: the click ends quietly, and the guard still
            // ends in its own time.
            ArmTimer5();
            return;
        }
        docNum = vb::CLng(v);
    } catch (...) {
        app::PassOver();
        ArmTimer5();
        return;
    }
    bool found = false;
    step(7, [&] { found = FindDocNum(docNum); });
    if (found) {
        step(8, [] { records::ShowHeaderAndKeys(); });
        step(8, [&] {
            if (newWindow && app::Startup().ShowNewChild) app::Startup().ShowNewChild("shiftfav");
        });
        step(8, [] { records::CheckWebRecord(); });
        step(8, [] { ShowViews(false); });
    }
    step(9, [] { UpdateImages(); });
    step(9, [] { SyncTV(); });
    if (gfTitleChanged) {
        step(10, [] {
            DeDuplicateTitle();
            SyncTVtitle();
        });
        gfTitleChanged = false;
    }
    ArmTimer5();
    records::gfRecSwitching = false;
}

bool NavToRecord(const std::string& text) {
    records::gfRecSwitching = true;
    std::string recNum;
    auto step = [&](int n, const std::function<void()>& fn) {
        Guard(fn, [&](const vb::Error& e) {
            LogErr("NavToRecord", e.Number(), e.Description(), n, "strRecNum = " + recNum);
        });
    };
    bool refused = false;
    step(2, [&] { refused = !records::SaveBeforeLeaving(); });
    if (refused) {
        records::gfRecSwitching = false;
        return false;
    }
    step(3, [] { ArmTimer15(1000); });
    step(4, [] { CheckTitle(); });
    if (gfTitleChanged || records::gfNewRecord) {
        step(5, [] { DeDuplicateTitle(); });
        step(5, [] { SyncTVtitle(); });
        step(5, [] { records::SyncNavBox(true); });
        records::gfNewRecord = false;
        gfTitleChanged = false;
    }
    if (text.find('\\') != std::string::npos || text.find('/') != std::string::npos)
        recNum = std::to_string(DocNumFromPath(text));
    else
        recNum = text;
    // Only a plain record number counts: anything else finds nothing.
    std::optional<std::int32_t> wanted;
    {
        std::string t = vb::Trim(recNum);
        bool digits = !t.empty() && t.size() <= 10;
        for (char c : t) digits = digits && c >= '0' && c <= '9';
        if (digits) {
            long long n = std::stoll(t);
            if (n <= 2147483647LL) wanted = static_cast<std::int32_t>(n);
        }
    }
    std::int32_t former = 0;
    step(7, [&] { former = CurrentDocNum(); });
    bool found = false;
    step(8, [&] { found = wanted && FindDocNum(*wanted); });
    if (!found) {
        step(9, [&] {
            if (former) FindDocNum(former);
        });
        if (vb::Trim(recNum) != "0")
            app::Box("Record #" + recNum + " was not found.\rIt may have been deleted.", app::vbOKOnly | app::vbInformation);
        FocusStatusLight();
        return false;
    }
    if (!gbNavToRecordBusy) {
        gbNavToRecordBusy = true;
        Skip([] { Arm(Form1a->Timer40, 1000); });
    }
    step(11, [] { records::ShowHeaderAndKeys(); });
    step(11, [] { records::CheckWebRecord(); });
    step(11, [] { ShowViews(true); });
    step(11, [] { SyncTV(); });
    step(11, [] { UpdateImages(); });
    step(12, [] {
        if (!IsActiveDBform()) return;
        records::ChildWindow c = records::Children().ActiveChild();
        if (!c) return;
        vb::Variant root = R().Fields("WebRoot").Value();
        int image = 2;
        std::string kind = "rtb";
        if (vb::HasValue(root)) {
            const bool pdf = vb::InStr(1, vb::CStr(root), ".pdf", vb::vbTextCompare) > 0;
            image = pdf ? 5 : 1;
            kind = pdf ? "pdf" : "web";
        }
        if (records::Children().ChildIcon) c.form->Icon(records::Children().ChildIcon(image));
        const std::string tag = vb::Trim(vb::CStr(c.form->Tag()));
        if (!tag.empty() && records::Children().fState) {
            records::ChildStateRef st = records::Children().fState(vb::CLng(vb::Variant(tag)));
            if (st.Icon) *st.Icon = kind;
        }
    });
    records::gfRecSwitching = false;
    return false;
}

}  // namespace mainwin
