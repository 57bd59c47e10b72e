// A key that goes down while a shown page holds the keyboard: the page keeps
// it, or it is one of the program's commands (Ctrl shortcuts that run the
// child's menu commands, F5, Ctrl+F), or it belongs to the main window's
// field that has (or last had) the focus.
#include <string>

#include "app/errlog.h"
#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/uistate.h"
#include "child/child_globals.h"
#include "child/frmchild.h"
#include "child/guard_timers.h"
#include "child/main_hooks.h"
#include "child/manager.h"
#include "child/nav_state.h"
#include "child/page_events.h"
#include "child/page_internal.h"
#include "child/page_typing.h"
#include "child/steps.h"
#include "platform/ui/control.h"
#include "platform/ui/form.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"

namespace child {

namespace {

enum class Column { Address, TextBox, Page };

bool Named(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

// One row of the shortcut table for the key, in the column of the control
// that holds the keyboard. Every column starts from returnValue False.
void Shortcut(Column col, int key, web::EventObject* ev, ui::Control* focusedAtStart) {
    frmChildForm* a = ActiveChild();
    auto run = [&](const char* item) {
        if (a) a->RunItem(item);
    };
    switch (key) {
    case 'C':
        if (col == Column::Address) Allow(ev);
        if (col != Column::Page) run("mnuEditCopy");
        return;
    case 'X':
        if (col == Column::Address) Allow(ev);
        return;
    case 'V':
        if (col != Column::Page) Allow(ev);
        return;
    case 'K': return run("mnuFileBackupDatabase");
    case 'S':
        if (gfRecChanged) SaveChanges();
        return;
    case 'P': return run("mnuFilePrint");
    case 'Z':
        if (col == Column::Address) return Allow(ev);
        run("mnuEditUndo");
        if (col == Column::TextBox && focusedAtStart) Step([&] { focusedAtStart->SetFocus(); });
        return;
    case 'W': return run("mnuEditAddRecord");
    case 'D': return run("mnuEditDeleteRecord");
    case 'J': return run("mnuEditDeleteMultiple");
    case 'G': return run("mnuEditGoto");
    case 'H': return run("mnuSearchSearchAll");
    case 'M': return run("mnuToolsAddImage");
    case 'T': return run("mnuToolsDropTarget");
    case 'Y': {
        // Only the word processor of the current record may stop its rich
        // text: elsewhere the record's text would be overwritten by a hidden box.
        CurrentRecord r = Rec();
        if (a && r.exists && a->Text1.Visible() && vb::CStr(a->Text1.Tag()) == std::to_string(r.DocNum))
            run("mnuToolsNoRichText");
        return;
    }
    case 'E': return run("mnuToolsEmail");
    case 'L':
        if (a) a->mnuNewOpenWeb_Click();
        return;
    default: return;  // A, F and keys without a row: nothing more
    }
}

}  // namespace

void frmChildForm::doc_onkeydown() {
    if (gfDocKeyDown || IsImportBusy()) return;
    if (gbWBSetFocus) gbWBSetFocus = false;
    web::EventObject* ev = PageEvent(*this);
    if (!ev) {
        if (Main().SetDoc) Step([] { Main().SetDoc(); });
        return;
    }
    int key = 0;
    bool ctrl = false, shift = false;
    ui::Control* focusedAtStart = Focused();
    const std::string focusedName = FocusedName();
    const std::string focusedType = FocusedType();
    const bool pageFocused = Named(focusedName, "WebBrowser1");
    const bool addressFocused = Named(gsLastFocus, "txtAddress") || Named(focusedName, "txtAddress");

    auto ending = [&](bool late) {
        if (!late) {
            UpdatePasteButton(false);
            Step([] { UpdateEditButtons(); });
        }
        gfRestoreCaret = false;  // a caret the keys armed never outlives its key
        // The modifier itself is no handled key: the key it goes with follows
        // at once and must not be taken for a repeat.
        if (key != 17) {
            gfDocKeyDown = true;
            ArmTimer("Timer10", 150);
        }
        if (!Doc && Main().SetDoc) Step([] { Main().SetDoc(); });
        if (ctrl) {
            gfKeyUpGuard = true;
            // The timer is shared with the word processor's longer Ctrl guard:
            // a running one is left to run out, never cut short.
            if (!TimerRunning("Timer36")) ArmTimer("Timer36", 300);
        }
    };

    try {
        // A favourites-tree drag takes every key; F2 opens or closes the node.
        if (Main().FavoritesDragging && Main().FavoritesDragging()) {
            Cancel(ev);
            if (ev->keyCode == 113 && Main().ToggleFavoritesNode) Step([] { Main().ToggleFavoritesNode(); });
            Step([&] { ending(true); });
            return;
        }
        // A tree label being edited keeps the keys it started with.
        if (Named(gsLastFocus, "Treeview1_BLE") && Main().FocusFavoritesTree) Main().FocusFavoritesTree();
        // Keys of a focused page without Ctrl are the page's, F5 excepted.
        if (!ev->ctrlKey && pageFocused) {
            if (ev->keyCode == 116) {
                Cancel(ev);
                RefreshActivePage();
                return;
            }
            Allow(ev);
            return;
        }
        std::int32_t addressSelLength = 0;
        TypingDesk* desk = HeaderDesk();
        if (addressFocused && desk)
            if (TypedField* box = desk->AddressBox()) {
                giSelStart = box->SelStart();
                addressSelLength = box->SelLength();
            }
        key = ev->keyCode;
        if (!(ev->ctrlKey && key == 'F')) {
            if (key == 16) return;  // Shift alone
            if (key == 17 && giDebug != 0) ::PlayClick();
            if (key == 13) {
                Cancel(ev);
                if (Named(focusedName, "txtAddress")) {
                    if (Main().Commands.count("txtAddress_Enter")) Main().Commands["txtAddress_Enter"]();
                    return ending(true);
                }
            }
            if (ev->shiftKey) {
                if (focusedType == "WebBrowser") {
                    gfPageShift = true;
                    ArmTimer("Timer8", 300);
                }
                shift = true;
            } else {
                gfPageShift = false;
            }
        }
        if (ev->ctrlKey) {
            ctrl = true;
            if (gfFindKeys) return;  // Find's own keys go to the page
            if (key == 'F') {
                if (Main().SetDoc) Main().SetDoc();
                if (frmChildForm* a = ActiveChild()) {
                    a->Enabled(true);
                    Step([a] { a->WebBrowser1.SetFocus(); });
                }
                RunMainRoutine("FindText");
                return;
            }
        }
        if (shift && ctrl && key == 'L') {
            if (frmChildForm* a = ActiveChild()) a->mnuNewOpenWeb_Click();
            return ending(false);
        }
        // The favourites tree: the label-edit keys start a new label edit,
        // the arrows go back to the tree.
        if (focusedType == "TreeView" || Named(gsLastFocus, "Treeview1_BLE")) {
            switch (key) {
            case 8: case 37: case 39: case 36: case 35: case 9: case 32:
                Cancel(ev);
                ev->cancelBubble = true;
                if (Main().SetDoc) Step([] { Main().SetDoc(); });
                if (Main().EditFavoritesLabel) Main().EditFavoritesLabel();
                return;
            case 38: case 40:
                Cancel(ev);
                ev->cancelBubble = true;
                if (Main().FocusFavoritesTree) Main().FocusFavoritesTree();
                return;
            default: break;
            }
        }
        const bool browserFocused = pageFocused || focusedType == "WebBrowser";
        const FieldKey fieldKey{key, shift, ctrl, addressSelLength};
        auto apply = [ev](const FieldKeyResult& r) {
            if (r.cancel) Cancel(ev);
            if (r.stopBubble) ev->cancelBubble = true;
            return r.toEnding;
        };
        // One field (and one shortcut column) per key: the page's when the
        // browser holds the keyboard, else the address box's when it is the
        // field, else the focused header text box's.
        if (browserFocused) {
            if (ctrl) {
                Cancel(ev);
                ev->cancelBubble = true;
                Shortcut(Column::Page, key, ev, focusedAtStart);
            }
        } else if (addressFocused) {
            TypedField* box = desk ? desk->AddressBox() : nullptr;
            const FieldKeyResult r = box ? TypeIntoAddress(*box, *desk, fieldKey) : FieldKeyResult{};
            if (apply(r)) return ending(false);
            if (!r.mine && ctrl) {
                Cancel(ev);
                Shortcut(Column::Address, key, ev, focusedAtStart);
            }
        } else if (focusedType == "TextBox") {
            TypedField* box = desk ? desk->TextBoxOf(focusedAtStart) : nullptr;
            FieldKeyResult r;
            if (box) {
                // The header boxes keep their own caret: the keys start from it.
                giSelStart = box->SelStart();
                r = TypeIntoTextBox(*box, *desk, fieldKey);
            }
            if (apply(r)) return ending(false);
            if (!r.mine && key == 116) {
                Cancel(ev);
                RefreshActivePage();
            } else if (!r.mine && ctrl) {
                Cancel(ev);
                ui::Control* active = nullptr;
                if (ui::Form* f = focusedAtStart ? focusedAtStart->Parent() : nullptr) active = f->ActiveControl();
                if (focusedAtStart && !(active && Named(active->Name(), "Picture1")))
                    Step([&] { focusedAtStart->SetFocus(); });
                Shortcut(Column::TextBox, key, ev, focusedAtStart);
            }
        }
    } catch (const vb::Error& e) {
        if (e.Number() != 91)
            ::LogErr("doc_onkeydown", e.Number(), e.Description(), 0,
                        "iKey = " + std::to_string(key) + "\r\nDoc Is Nothing: " + (Doc ? "False" : "True"));
        if (!Doc && Main().SetDoc) Step([] { Main().SetDoc(); });
    }
    ending(false);
}

}  // namespace child
