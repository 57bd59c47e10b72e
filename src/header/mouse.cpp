/*
 * Joins mouse handlers to the header's boxes. Moves refresh tooltips and the link pointer, presses
 * and releases keep the caret in mainwin::giSelStart, and releases bring the edit buttons into
 * line with the selection. The Source box also acts as a link: red while pressed, black on
 * release, opened by a left click when SourceLinkAddress finds an address. The handlers keep a
 * pointer to the form, so the form must outlive them.
 */
#include "header/mouse.h"

#include "app/globals.h"
#include "app/program_state.h"
#include "app/sounds.h"
#include "app/text.h"
#include "app/uistate.h"
#include "child/main_hooks.h"
#include "db/dblife.h"
#include "db/recstore.h"
#include "header/header_internal.h"
#include "mainwin/form1.h"
#include "mainwin/wp_commands.h"
#include "platform/ui/data_object.h"
#include "platform/ui/picture.h"
#include "platform/ui/services.h"
#include "platform/vb/error.h"
#include "platform/vb/format.h"
#include "platform/vb/strings.h"

namespace header {

using namespace detail;

namespace {

// Read at each mouse move, so a changed preference counts at once.
bool TooltipsOn() { return vb::CStr(child::Pref("Pref11")) == "True"; }

void LongTextTip(ui::TextBox& box, long longerThan) {
    // Longer than, not equal: with a limit of 50, a text of 50 characters gets no tip and one of
    // 51 does. The empty string takes away an earlier tip.
    box.ToolTipText(TooltipsOn() && vb::Len(box.Text()) > longerThan ? box.Text() : std::string());
}

// Rich text on the clipboard counts only when rtfPastes is set, which the Notes box does and Title
// and Source do not.
void EditButtons(ui::TextBox& box, bool rtfPastes) {
    Step([&] {
        if (ui::Clipboard().GetFormat(ui::vbCFText) || (rtfPastes && ui::Clipboard().GetFormat(ui::vbCFRTF)))
            ToolbarButton(9, true);
    });
    CutCopy(!box.SelText().empty());
}

void RememberCaret(ui::TextBox& box) {
    Step([&] { mainwin::giSelStart = box.SelStart(); });
}

}  // namespace

std::string SourceLinkAddress(const std::string& text) { return app::WebAddressToOpen(text); }

void AttachMouse(ui::Form& form) {
    auto* f = dynamic_cast<mainwin::Form1Form*>(&form);
    if (!f) return;
    // A press or release in the Title or Notes box, and a release in the
    // Source box, remember where the caret is (a drag from the Title box
    // reads it).
    f->txtTitle.MouseDown = [f](int, int, float, float) { RememberCaret(f->txtTitle); };
    f->txtTitle.MouseUp = [f](int, int, float, float) {
        RememberCaret(f->txtTitle);
        EditButtons(f->txtTitle, false);
    };
    f->txtTitle.MouseMove = [f](int, int, float, float) { LongTextTip(f->txtTitle, 50); };
    f->txtSource.MouseDown = [f](int, int, float, float) {
        gsLastFocus = "txtSource";
        RememberCaret(f->txtSource);
    };
    f->txtSource.MouseUp = [f](int, int, float, float) {
        RememberCaret(f->txtSource);
        EditButtons(f->txtSource, true);
    };
    f->txtSource.MouseMove = [f](int, int, float, float) { LongTextTip(f->txtSource, 50); };
    f->txtSize.MouseUp = [f](int, int, float, float) { CutCopy(!f->txtSize.SelText().empty()); };
    f->txtDate.MouseMove = [f](int, int, float, float) {
        Step([f] {
            std::string tip;
            // The tip starts empty and is set in any case, so a missing recordset or a Null date
            // clears the tip of an earlier record.
            if (TooltipsOn() && rst) {
                vb::Variant d = rst->Value("File Date");
                if (!d.IsNull()) tip = vb::Format(d, "Long Date");
            }
            f->txtDate.ToolTipText(tip);
        });
    };
    for (ui::TextBox* b : {&f->txtRecNum})
        b->MouseDown = [](int, int, float, float) { Step(records::SaveText1); };
    f->txtRecNum.MouseUp = [](int, int, float, float) { Step(records::SaveText1); };
    // The Source box is a link when its text is an address.
    f->txtURL.MouseDown = [f](int, int, float, float) {
        if (!SourceLinkAddress(f->txtURL.Text()).empty()) f->txtURL.ForeColor(ui::RGB(255, 0, 0));
    };
    f->txtURL.MouseMove = [f](int, int, float, float) {
        LongTextTip(f->txtURL, 52);
        Step([f] {
            if (!SourceLinkAddress(f->txtURL.Text()).empty()) {
                f->txtURL.MouseIcon(ui::LoadPicture(gsAppPath + "/hand.cur"));
                f->txtURL.MousePointer(ui::vbCustom);
            } else {
                // Puts the pointer back once the text is no longer an address; otherwise the hand
                // would stay.
                f->txtURL.MousePointer(ui::vbDefault);
            }
        });
    };
    f->txtURL.MouseUp = [f](int button, int, float, float) {
        if (IsImportBusy()) return;
        RememberCaret(f->txtURL);
        // Restored before the address is tested, so the text turns black even if it stopped being
        // a link since the press.
        f->txtURL.ForeColor(ui::RGB(0, 0, 0));
        const std::string address = SourceLinkAddress(f->txtURL.Text());
        // The address only decides whether to open; ShowWebBrowser is not handed it. Other buttons
        // skip this and still reach EditButtons.
        if (button == 1 && !address.empty()) {
            Step([] { PlayClick(); });
            // The program's own online browser opens the Source address.
            Step([f] { f->ShowWebBrowser(); });
        }
        EditButtons(f->txtURL, false);
    };
}

}  // namespace header
