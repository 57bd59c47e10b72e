// The main window as the page keys reach it: its address box and header
// text boxes as fields the keys type into, and its favourites tree, whose
// keys arrive in the page while a label is edited or a node is dragged.
#include "child/page_mainwin.h"

#ifdef ENOTRA_CHILD_HAS_MAINWIN

#include <algorithm>
#include <optional>

#include "app/globals.h"
#include "app/program_state.h"
#include "child/main_hooks.h"
#include "child/page_typing.h"
#include "child/steps.h"
#include "mainwin/form1.h"
#include "platform/ui/services.h"

namespace child {

namespace {

mainwin::Form1Form* F1() { return mainwin::Form1.IfLoaded(); }

// A text box or the address box as a typed field. Its focus handling puts
// an armed caret at giSelStart when the focus comes to it, as the header
// fields take the caret the keys left.
template <class Box>
class BoxField : public TypedField {
public:
    explicit BoxField(Box& b) : b_(b) {}
    std::string Text() const override { return b_.Text(); }
    void SetText(const std::string& t) override { b_.Text(t); }
    std::int32_t SelStart() const override { return b_.SelStart(); }
    void SetSelStart(std::int32_t v) override { b_.SelStart(v); }
    std::int32_t SelLength() const override { return b_.SelLength(); }
    void SetSelLength(std::int32_t v) override { b_.SelLength(v); }
    std::string SelText() const override { return b_.SelText(); }
    void SetSelText(const std::string& t) override { b_.SelText(t); }
    void SetFocus() override {
        const bool had = b_.HasFocus();
        b_.SetFocus();
        if (had || !gfRestoreCaret) return;
        b_.SelStart(std::max<std::int32_t>(giSelStart, 0));
        gfRestoreCaret = false;
    }
    std::int32_t MaxLength() const override {
        if constexpr (requires(const Box& x) { x.MaxLength(); }) return b_.MaxLength();
        return 0;
    }

private:
    Box& b_;
};

class MainWindowDesk : public TypingDesk {
public:
    std::string ActiveControlName() const override {
        ui::Control* c = F1() ? F1()->ActiveControl() : nullptr;
        return c ? c->Name() : std::string();
    }
    void FocusField(const std::string& name) override {
        if (!F1()) return;
        if (ui::Control* c = F1()->FindControl(name)) c->SetFocus();
    }
    bool AddressListOpen() const override { return F1() && F1()->txtAddress.DroppedDown(); }
    void Beep() override { ui::Beep(); }
    TypedField* AddressBox() override {
        if (!F1()) return nullptr;
        address_.emplace(F1()->txtAddress);
        return &*address_;
    }
    TypedField* TextBoxOf(ui::Control* c) override {
        auto* box = dynamic_cast<ui::TextBox*>(c);
        if (!box) return nullptr;
        text_.emplace(*box);
        return &*text_;
    }

private:
    std::optional<BoxField<ui::ComboBox>> address_;
    std::optional<BoxField<ui::TextBox>> text_;
};

}  // namespace

void ConnectPageKeys() {
    static MainWindowDesk desk;
    SetHeaderDesk(&desk);

    MainWindowHooks& m = Main();
    // F2 during a tree drag opens or closes the node under the drag; with
    // none selected the tree takes the focus first (which selects one).
    m.ToggleFavoritesNode = [] {
        mainwin::Form1Form* f = F1();
        if (!f) return;
        ui::TreeView& tree = f->TreeView1;
        const bool focused = !tree.SelectedItem();
        if (focused) tree.SetFocus();
        ui::Node* sel = tree.SelectedItem();
        if (!sel) return;
        ui::Node& n = tree.Nodes()(sel->Index());
        if (!n.Expanded() && giDebug != 0 && Main().SetStatusPanelText)
            Main().SetStatusPanelText(focused ? "   Doc_onkeydown  - EXPANDING NODE AFTER SETFOCUS"
                                              : "   Doc_onkeydown  - EXPANDING NODE 1");
        n.Expanded(!n.Expanded());
    };
    m.FocusFavoritesTree = [] {
        if (F1()) F1()->TreeView1.SetFocus();
    };
    m.EditFavoritesLabel = [] {
        if (F1()) F1()->TreeView1.StartLabelEdit();
    };
}

}  // namespace child

#else

namespace child {
void ConnectPageKeys() {}  // no main window in this build
}  // namespace child

#endif
