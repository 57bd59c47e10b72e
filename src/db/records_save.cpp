// Saving the user's edits: the header boxes with the changed child's text,
// and the word processor's quick save.
#include "app/boxes.h"
#include "app/capture_state.h"
#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/uistate.h"
#include "db/recstore.h"
#include "db/startup_edit.h"
#include "db/recstore_internal.h"
#include "platform/rtf/rich_text_box.h"
#include "platform/ui/basic_controls.h"
#include "platform/ui/form.h"
#include "platform/ui/loop.h"
#include "platform/ui/services.h"
#include "platform/dao/types.h"
#include "platform/vb/error.h"
#include "platform/vb/strings.h"

namespace records {
using namespace detail;

namespace {
std::int32_t TagNumber(const ChildWindow& c) {
    if (!c.Text1) return 0;
    std::string tag = Str(c.Text1->Tag());
    return IsDigits(tag) ? vb::CLng(vb::Variant(vb::Trim(tag))) : 0;
}
// Goes back to record `k` when the recordset moved away from it.
void BackTo(std::int32_t k) {
    auto& rs = Rst();
    if (!rs || k == 0) return;
    if (rs->EditMode() != 0) rs->CancelUpdate();
    if (CurrentDocNum() != k) FindDocNum(*rs, k);
}
void Focus(ui::Control* c) {
    try {
        if (c) c->SetFocus();
    } catch (const vb::Error&) {
    }
}

// Whether the keyboard is in one of the main window's own controls (a header
// box, the keyword box, the address box): the user went there, and the keys
// typed next are meant for it.
bool KeyboardInMainWindow() {
    ui::Control* focused = ui::FocusedControl();
    const auto& H = Header();
    return focused && H.txtTitle && focused->Parent() == H.txtTitle->Parent();
}

}  // namespace

bool IsRefusedWrite(int n) {
    switch (n) {
        case dao::err::ReadOnly:
        case dao::err::DiskFull:
        case dao::err::DiskError:
        case vb::err::DbCannotOpen:  // no journal could be made beside the database
        case vb::err::DbCorrupt:
        case vb::err::DiskFull:
        case vb::err::PermissionDenied:
        case vb::err::DeviceIOError:
            return true;
        default: return false;
    }
}

namespace {

// What a refused write left only in the windows: a child window's text,
// the header's boxes, or both.
struct Refused {
    bool text = false;
    bool header = false;
    std::int16_t slot = 0;
};
Refused gRefused;
// A save before another record is shown: a refusal asks whether to leave.
struct Leaving {
    bool asking = false;
    bool letGo = false;
};
Leaving gLeaving;

// Whether the header's boxes hold what the record they show stores.
bool HeaderAsStored() {
    auto& H = Header();
    auto& rs = Rst();
    try {
        if (!rs || rs->BOF() || rs->EOF_() || !HeaderOnCurrent()) return false;
        auto same = [&](ui::TextBox* box, const char* column, long limit) {
            return !box || vb::Left(Str(rs->Value(column)), limit) == vb::Left(BoxText(box), limit);
        };
        return same(H.txtTitle, "Title", 245) && same(H.txtSource, "ForumName", 255) &&
               same(H.txtURL, "SectionName", 255);
    } catch (const vb::Error&) {
        return false;
    }
}

}  // namespace

bool EditRefused() { return gRefused.text || gRefused.header; }
std::int16_t RefusedSlot() { return gRefused.text ? gRefused.slot : std::int16_t{0}; }

void RefusedTextStored() {
    gRefused.text = false;
    gRefused.slot = 0;
}

void ForgetRefusedEdit() { gRefused = Refused{}; }

void RefusedHeaderStored() {
    if (gRefused.header && HeaderAsStored()) gRefused.header = false;
}

// Tells the user that record `docNum` kept its old content and that the edit
// waits in the window, so a save later (or on the way out) can still keep it.
void RefuseEdit(std::int32_t docNum, std::int16_t slot, const vb::Error& e) {
    if (slot != 0) {
        gRefused.text = true;
        gRefused.slot = slot;
    }
    // The boxes count as refused too unless they hold what is stored.
    if (HeaderOnCurrent() && !HeaderAsStored()) gRefused.header = true;
    static bool showing = false;
    if (showing) return;  // a timer's save while the box is up adds no second box
    // One click can save twice (the text left, the box entered): the second
    // refusal right after the box adds no second box. A move always asks.
    static std::int32_t toldFor = 0;
    static std::uint32_t toldAt = 0;
    if (!gLeaving.asking && docNum == toldFor && ui::GetTickCount() - toldAt < 500) return;
    showing = true;
    std::string why = e.Description();
    if (e.Number() == dao::err::ReadOnly || gfReadOnlyDB) why = "the database is read-only.";
    else if (e.Number() == dao::err::DiskFull || e.Number() == vb::err::DiskFull)
        why = "the disk that holds " + gsDataPath + " is full.";
    try {
        const std::string head = "Your changes to record #" + std::to_string(docNum) + " could not be saved:";
        if (gLeaving.asking) {
            // Another record would take the windows' place: the user decides.
            gLeaving.letGo = ui::MsgBox(app::Lines({head, why, "", "They are still in the window. Make room on the disk",
                                                    "(or make the database writable) and save again.", "",
                                                    "Leave the record anyway and lose them?"}),
                                        ui::vbYesNo | ui::vbExclamation | ui::vbDefaultButton2,
                                        "Changes Not Saved") == ui::vbYes;
        } else {
            ui::MsgBox(app::Lines({head, why, "", "They are still in the window. Make room on the disk",
                                   "(or make the database writable) and save again", "before you close eNotra."}),
                       ui::vbExclamation, "Changes Not Saved");
        }
    } catch (...) {
        showing = false;
        throw;
    }
    showing = false;
    toldFor = docNum;
    toldAt = ui::GetTickCount();
}

bool SaveBeforeLeaving() {
    if (!gfRecChanged && !EditRefused()) return true;
    gLeaving = {true, false};
    try {
        SaveChanges();
    } catch (...) {
        gLeaving = {};
        throw;
    }
    const bool letGo = gLeaving.letGo;
    gLeaving = {};
    if (!EditRefused()) return true;
    if (!letGo) return false;
    // Let go: the next record's display replaces what the windows held.
    ForgetRefusedEdit();
    gfRecChanged = false;
    mbTextChange = false;
    SaveButton(false);
    return true;
}

namespace {

// The changed child is gone: the active child's text is what the user sees
// of the record, so it is kept, into the current row when that is the
// word-processor record the child shows (never into another record's row).
// Every failure here is passed over.
void RescueActiveText(std::int32_t k) {
    ChildWindow a = ActiveChild();
    if (!a) return;
    try {
        a.form->SetFocus();
    } catch (const vb::Error&) {
    }
    auto& rs = Rst();
    try {
        if (!rs || !a.Text1 || k == 0 || CurrentDocNum() != k || TagNumber(a) != k) return;
        if (!rs->Value("WebRoot").IsNull()) return;
        rs->Edit();
        rs->Fields("Text1") = vb::Variant(ChildText(a));
        rs->Update();
        if (std::int16_t slot = FormSlot(a.form); slot && Children().fState) {
            auto st = Children().fState(slot);
            if (st.Size) *st.Size = static_cast<std::int32_t>(vb::Len(a.Text1->TextRTF()));
        }
        if (Header().txtSize) Header().txtSize->Text(SizeText(vb::Len(a.Text1->Text())));
    } catch (const vb::Error&) {
        try {
            if (rs && rs->EditMode() != 0) rs->CancelUpdate();
        } catch (const vb::Error&) {
        }
    }
}
// The header's boxes into the row being edited: title, notes (with their
// combined copy) and source, each cut to its column.
void AssignHeaderFields(dao::Recordset& rs) {
    auto& H = Header();
    std::string title = BoxText(H.txtTitle);
    try {
        rs.Fields("Title") = vb::Variant(vb::Left(title, 245));
    } catch (const vb::Error& e) {
        if (e.Number() != vb::err::FieldTooSmall) throw;
        // An older database's narrower title column: the shorter title
        // goes into the same edit, so nothing else of the save is lost.
        title = vb::Left(title, 120);
        SetBox(H.txtTitle, title);
        rs.Fields("Title") = vb::Variant(title);
    }
    std::string notes = BoxText(H.txtSource);
    rs.Fields("ForumName") = vb::Variant(vb::Left(notes, 255));
    rs.Fields("FileName") = vb::Variant(CombinedField(notes, BoxText(H.txtDate)));
    rs.Fields("SectionName") = vb::Variant(vb::Left(BoxText(H.txtURL), 255));
}
}  // namespace

void SaveChanges() {
    if (!gfRecChanged && !mbTextChange && !EditRefused()) return;
    // What is pending stays pending until the engine has stored it.
    const bool wasChanged = gfRecChanged || EditRefused(), hadTextChange = mbTextChange;
    auto keepPending = [&] {
        gfRecChanged = wasChanged || hadTextChange;
        mbTextChange = hadTextChange;
        SaveButton(true);
    };
    auto& H = Header();
    auto& rs = Rst();
    std::int32_t K = 0, writing = 0;
    int line = 2;
    ChildWindow changed;
    std::string rememberedCaption;
    bool haveCaption = false;
    auto putCaptionBack = [&](int slot) {
        if (!haveCaption || !changed) return;
        changed.form->Caption(rememberedCaption);
        if (Children().fState) {
            auto st = Children().fState(slot);
            if (st.Caption) *st.Caption = rememberedCaption;
        }
    };
    auto& cm = *Slots().giChangedMDI;
    try {
        if (!rs) vb::Raise(vb::err::ObjectVariableNotSet);
        K = CurrentDocNum();
        bool focusTitle = false;
        vb::Variant stored = rs->Value("Title");
        if (!stored.IsNull() && !SameText(vb::CStr(stored), BoxText(H.txtTitle)) && SameText(gsFocusedField, "txtTitle"))
            focusTitle = true;
        line = 3;
        gfRecChanged = false;
        line = 4;
        // Before any child window was opened there is nothing to save into.
        if (!Children().UBoundMDI || Children().UBoundMDI() < 0) vb::Raise(vb::err::SubscriptOutOfRange);
        // A refused edit is saved again through the window it was typed in
        // (or, for the header's boxes alone, the active one), whatever
        // forgot that window meanwhile.
        if (cm == 0 && EditRefused()) {
            cm = RefusedSlot();
            if (cm != 0 && (!ChildAt(cm) || !Children().fState || [&] {
                    auto st = Children().fState(cm);
                    return st.Closed && *st.Closed;
                }())) {
                // Its window is gone: the user let the text go as it closed.
                RefusedTextStored();
                cm = 0;
            }
            if (cm == 0)
                if (ChildWindow a = ChildAt(*Slots().giMDI)) cm = FormSlot(a.form);
        }
        if (cm != 0) {
            auto st = Children().fState(cm);
            ChildWindow c = ChildAt(cm);
            if (!*st.Closed && c && c.Text1 && SameText(vb::Trim(Str(c.Text1->Tag())), "online")) {
                mbTextChange = false;
                return;
            }
        }
        if (gfRecDeleted) {
            mbTextChange = false;
            return;
        }
        // Saved once the start or the bulk job is over; the user's own edit
        // of a header box or a text window in the start's first seconds is
        // not held back, or a record switch meanwhile would show the next
        // record over it.
        if ((gfStartup && !gfUserEditAtStart) || gfBulkOperation) return keepPending();
        line = 5;
        if (H.txtTitle && H.txtTitle->Text().find('"') != std::string::npos)
            H.txtTitle->Text(vb::Replace(H.txtTitle->Text(), "\"", "'"));
        line = 6;
        if (cm == 0) {
            if (!AnyCaptureFlag6()) {
                mbTextChange = false;
                return;
            }
            ChildWindow a = ChildAt(*Slots().giMDI);
            if (a) cm = FormSlot(a.form);
            if (cm == 0) {
                mbTextChange = false;
                return;
            }
            changed = ChildAt(cm);
        } else {
            changed = ChildAt(cm);
            if (changed) {
                rememberedCaption = changed.form->Caption();
                haveCaption = true;
                if (changed.Text1 && !IsDigits(Str(changed.Text1->Tag()))) changed.Text1->Tag(vb::Variant(std::to_string(K)));
                Flash(changed.form, "   Saving Record #" + std::to_string(TagNumber(changed) ? TagNumber(changed) : K), 800);
            }
        }
        if (!changed) vb::Raise(vb::err::ObjectVariableNotSet);
        line = 7;
        std::int32_t C = TagNumber(changed);
        writing = C;
        bool moved = false;
        line = 8;
        if (C != K) {
            FindDocNum(*rs, C);
            moved = true;
            if (rs->NoMatch() || vb::HasValue(rs->Value("WebRoot"))) {
                if (rs->NoMatch() && giDebug > 0)
                    ui::MsgBox("DocNum not found: " + std::to_string(C), ui::vbOKOnly, "SaveChanges");
                BackTo(K);
                putCaptionBack(cm);
                gfRecChanged = false;
                SaveButton(false);
                cm = 0;
                mbTextChange = false;
                return;
            }
        }
        line = 9;
        rs->Edit();
        bool webRootNull = rs->Value("WebRoot").IsNull();
        auto setSize = [&] {
            if (Children().fState && changed.Text1) {
                auto st = Children().fState(cm);
                if (st.Size) *st.Size = static_cast<std::int32_t>(vb::Len(changed.Text1->TextRTF()));
            }
        };
        if (gfExternalSave || gfWebImport) {
            rs->Fields("Text1") = vb::Variant(changed.Text1->Text());
        } else if (gfSaveAllText || gfDropPadDrop || gfRtbDropPadDrop || gfAddSelection || webRootNull) {
            rs->Fields("Text1") = vb::Variant(ChildText(changed));
            setSize();
        }
        line = 10;
        if (moved) {
            putCaptionBack(cm);
            rs->Update();
            if (cm == RefusedSlot()) RefusedTextStored();
            gfRecChanged = EditRefused();
            SaveButton(gfRecChanged);
            cm = 0;
            BackTo(K);
            mbTextChange = false;
            return;
        }
        line = 11;
        // The boxes are written only into the record they were filled for.
        const std::int32_t boxesFor = HeaderDocNum();
        if (boxesFor == K) AssignHeaderFields(*rs);
        line = 12;
        if (mbTextChange) {
            if (!gfCtrlKey) {
                if (Children().fState) {
                    auto st = Children().fState(cm);
                    if (st.SelLength) *st.SelLength = 0;
                }
                if (changed.Text1) changed.Text1->SelLength(0);
            }
            for (ui::TextBox* b : {H.txtSource, H.txtTitle, H.txtURL})
                if (b) b->SelLength(0);
            if (webRootNull && !IsImportBusy()) Focus(changed.Text1 ? static_cast<ui::Control*>(changed.Text1) : nullptr);
        }
        line = 13;
        FillTxtSize();
        line = 14;
        rs->Update();
        if (boxesFor != K && boxesFor != 0) {
            // The header still shows another record: its boxes go there.
            writing = boxesFor;
            FindDocNum(*rs, boxesFor);
            if (!rs->NoMatch()) {
                rs->Edit();
                AssignHeaderFields(*rs);
                rs->Update();
            }
            BackTo(K);
            writing = K;
        }
        line = 15;
        if (boxesFor == K || TagNumber(changed) == boxesFor) changed.form->Caption(BoxText(H.txtTitle));
        line = 16;
        if (gfTitleChanged) {
            SyncNavBox(true);
            if (Others().SyncTVtitle) Others().SyncTVtitle();
        }
        // The text and the boxes are stored (another window's refused text
        // waits for its own save).
        if (cm == RefusedSlot()) RefusedTextStored();
        gRefused.header = false;
        gfRecChanged = EditRefused();
        SaveButton(gfRecChanged);
        cm = 0;
        gfTitleChanged = false;
        mfLegitChange = false;
        gfUserEditAtStart = false;
        if (focusTitle && !IsImportBusy()) Focus(H.txtTitle);
        mbTextChange = false;
        if (SameText(gsLastFocus, "txtSource")) Focus(H.txtSource);
        else if (SameText(gsLastFocus, "txtUrl")) Focus(H.txtURL);
        else if (SameText(gsLastFocus, "txtAddKey")) Focus(H.txtAddKey);
        else if (SameText(gsLastFocus, "txtAddress") && H.FocusByName) H.FocusByName("txtAddress");
    } catch (const vb::Error& e) {
        // Whatever ended the save, the current row is the one the header shows.
        BackTo(K);
        int n = e.Number();
        if (IsRefusedWrite(n) || n == vb::err::RecordLocked || n == vb::err::LockedByAnother) keepPending();
        else mbTextChange = false;
        if (IsRefusedWrite(n)) {
            LogErr("SaveChanges 4", n, e.Description(), line, "DocNum = " + std::to_string(K));
            RefuseEdit(writing ? writing : K, cm, e);
            return;
        }
        // Kept also while the program closes: the write shows nothing.
        if (n == vb::err::ObjectVariableNotSet) RescueActiveText(K);
        if (gfUnloading) return;
        if (giDebug > 0)
            ui::MsgBox(std::to_string(n) + ":  " + e.Description() + "\rLine " + std::to_string(line) + "\rDocNum: " +
                           std::to_string(K),
                       ui::vbCritical, "SaveChanges");
        if (n == vb::err::SubscriptOutOfRange || n == vb::err::CannotLoadOrUnload) return;
        if (n == vb::err::RecordLocked || n == vb::err::LockedByAnother) {
            ui::MsgBox("You may have two instances of  \reNotra open or another program\rmight  be  accessing  the  eNotra "
                       "\rdatabase.",
                       ui::vbExclamation);
            return;
        }
        if (n == vb::err::FieldTooSmall) {
            LogErr("SaveChanges 1", n, e.Description(), line, "Len(Title) = " + std::to_string(BoxText(H.txtTitle).size()));
        } else if (n == vb::err::ObjectVariableNotSet) {
            LogErr("SaveChanges 2", n, e.Description(), line, "");
        } else {
            LogErr("SaveChanges 3", n, e.Description(), line, "DocNum = " + std::to_string(K));
        }
    }
}

void SaveText1() {
    auto& H = Header();
    auto& rs = Rst();
    if (!rs) return;
    auto& cm = *Slots().giChangedMDI;
    std::int32_t writing = 0, home = 0;
    std::int16_t writingSlot = 0;
    // What a refused write left elsewhere stays pending.
    auto finish = [&] {
        gfRecChanged = EditRefused();
        cm = 0;
        SaveButton(gfRecChanged);
    };
    try {
        if (!gfForceSaveText) {
            if (vb::HasValue(rs->Value("WebRoot")) || IsImportBusy() || (!gfRecChanged && !EditRefused()) || !SameText(gsLastFocus, "Text1") ||
                gfBulkOperation || gfCompacting)
                return;
        }
        std::int32_t K = CurrentDocNum();
        home = K;
        auto writeText = [&](const ChildWindow& c, std::int32_t docNum) {
            // Always into the child's own record, never into another one.
            writing = docNum;
            writingSlot = FormSlot(c.form);
            if (CurrentDocNum() != docNum) FindDocNum(*rs, docNum);
            if (rs->NoMatch() || CurrentDocNum() != docNum) return false;
            rs->Edit();
            rs->Fields("Text1") = vb::Variant(ChildText(c));
            rs->Update();
            if (writingSlot == RefusedSlot()) RefusedTextStored();
            return true;
        };
        if (cm == 0) cm = RefusedSlot();
        if (cm != 0) {
            auto st = Children().fState(cm);
            if (*st.Closed) {
                if (cm == RefusedSlot()) RefusedTextStored();
                return finish();
            }
            std::int32_t C = Children().GetChildDocNum ? Children().GetChildDocNum(cm) : 0;
            ChildWindow c = ChildAt(cm);
            if (!c) return finish();
            Flash(c.form, "   Saving Record #" + std::to_string(C), 1200);
            if (C != 0 && writeText(c, C) && C == K && HeaderDocNum() == K) {
                // The header shows this record: a box whose text differs from
                // its column is written, shorter or not.
                struct Pair {
                    const char* column;
                    ui::TextBox* box;
                };
                for (Pair p : {Pair{"ForumName", H.txtSource}, Pair{"SectionName", H.txtURL}, Pair{"Title", H.txtTitle}}) {
                    if (!p.box) continue;
                    std::string stored = Str(rs->Value(p.column));
                    std::string text = p.box->Text();
                    if (text == stored && !rs->Value(p.column).IsNull()) continue;
                    try {
                        rs->Edit();
                        rs->Fields(p.column) = vb::Variant(text);
                        // The older copy follows the notes, so the next display
                        // does not put the old notes back.
                        if (std::string(p.column) == "ForumName")
                            rs->Fields("FileName") = vb::Variant(CombinedField(text, BoxText(H.txtDate)));
                        rs->Update();
                    } catch (const vb::Error& e) {
                        rs->CancelUpdate();
                        if (IsRefusedWrite(e.Number())) throw;
                        continue;  // too long for its column: the column stays as it was
                    }
                    if (text == stored) continue;
                    if (!gfCtrlKey) {
                        if (st.SelLength) *st.SelLength = 0;
                        if (c.Text1) c.Text1->SelLength(0);
                    }
                    p.box->SelLength(0);
                    // The quick save runs as the user goes from the text into
                    // the main window: the keyboard stays where they went.
                    // Handed to the text, what they typed into the header
                    // box went into the record's text instead.
                    if (!KeyboardInMainWindow()) Focus(c.Text1);
                }
                RefusedHeaderStored();
            }
            if (st.Size && c.Text1) *st.Size = static_cast<std::int32_t>(vb::Len(c.Text1->TextRTF()));
            if (CurrentDocNum() != K) FindDocNum(*rs, K);
            mbTextChange = false;
            return finish();
        }
        if (!(Children().IsActiveDBform && Children().IsActiveDBform())) return finish();
        ChildWindow a = ActiveChild();
        if (!a || !a.Text1 || !IsDigits(Str(a.Text1->Tag()))) {
            gfRecChanged = EditRefused();
            SaveButton(gfRecChanged);
            return;
        }
        std::int32_t C = vb::CLng(vb::Variant(vb::Trim(Str(a.Text1->Tag()))));
        Flash(a.form, "   Saving Record #" + std::to_string(C), 1200);
        writeText(a, C);
        if (CurrentDocNum() != K) FindDocNum(*rs, K);
        if (H.txtSize) {
            std::string s = SizeText(vb::Len(a.Text1->Text()));
            H.txtSize->Text(a.Text1->Text().empty() || s.empty() ? "0" : s);
        }
        std::int16_t slot = FormSlot(a.form);
        if (slot && Children().fState) {
            auto st = Children().fState(slot);
            if (st.Size) *st.Size = static_cast<std::int32_t>(vb::Len(a.Text1->TextRTF()));
        }
        finish();
    } catch (const vb::Error& e) {
        if (rs->EditMode() != 0) rs->CancelUpdate();
        if (IsRefusedWrite(e.Number())) {
            // The text stays pending in its window, for the next save, and
            // the current row is the one the header shows.
            BackTo(home);
            gfRecChanged = true;
            SaveButton(true);
            LogErr("SaveText1", e.Number(), e.Description(), 0, "DocNum = " + std::to_string(writing));
            RefuseEdit(writing, writingSlot, e);
            return;
        }
        if (!(gfUnloading && e.Number() == vb::err::ObjectVariableNotSet))
            DebugBox("SaveText1", e.Number(), e.Description(), 0, ui::vbCritical);
        finish();
    }
}

}  // namespace records
