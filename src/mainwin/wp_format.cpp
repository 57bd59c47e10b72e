// The Format commands of the main window: bold, italic, underline, bullets,
// alignment, margins, the toolbar's font sizes and the font dialog, each on
// the active child's word processor. Center, Align Right and two of the
// margins remember the choice for the captures that follow.
#include <array>
#include <cstdint>

#include "app/capture_state.h"
#include "app/text.h"
#include "app/waits.h"
#include "mainwin/common.h"
#include "mainwin/form1.h"
#include "mainwin/wp_internal.h"
#include "platform/ui/common_dialog.h"
#include "platform/vb/strings.h"

namespace mainwin {

namespace {

// One attribute of the selection to its opposite; a selection that mixes
// both states has no single value and stays as it is.
void Toggle(vb::Variant (rtf::RichTextBox::*get)() const, void (rtf::RichTextBox::*set)(const vb::Variant&)) {
    Skip([&] {
        rtf::RichTextBox* t = wp::ActiveText1();
        if (!t) return;
        vb::Variant v = (t->*get)();
        if (v.IsNull() || v.IsEmpty()) return;
        // Made only after the early returns, so a missing document or a selection without a single
        // value never gets this far; it lives until the new value is set.
        rtf::RichTextBox::ByUser user(*t);
        (t->*set)(vb::Variant(!vb::CBool(v)));
    });
}

// A missing word processor counts as nothing selected, so Align shows the same message for both.
bool NothingSelected() {
    rtf::RichTextBox* t = wp::ActiveText1();
    return !t || t->SelLength() == 0;
}

const char* const kSelectFirst[] = {"First select some text in", "the word processor."};

void Align(int alignment, const char* remembered, bool documentWindow) {
    // Returns before the preference is stored as well: without a selection neither the text nor
    // PrefText19 changes.
    if (NothingSelected()) {
        wp::Inform(app::Lines({"First select some text in",
                               documentWindow ? "the Document Window." : "the word processor."}));
        return;
    }
    Skip([&] {
        rtf::RichTextBox& t = wp::NeedText1();
        rtf::RichTextBox::ByUser user(t);
        t.SelAlignment(vb::Variant(alignment));
    });
    // Align Left passes null and writes nothing here, so a "center" or "right" stored earlier
    // stays in PrefText19.
    if (remembered) Skip([&] { StorePref("PrefText19", vb::Variant(std::string(remembered)), true); });
}

// Sets the left and right indents of the whole document to the same width, and does nothing,
// without a message, when no word processor is active. The remembered string is stored as given,
// not worked out from the twips: 960 goes with "1" and 480 with ".5".
void Margins(int twips, const char* remembered) {
    rtf::RichTextBox* t = wp::ActiveText1();
    if (!t) return;
    rtf::RichTextBox::ByUser user(*t);
    Skip([&] {
        // The indents act on the selection, so all the text is selected first. The user's own
        // selection is not restored; the caret ends at the start of the text.
        t->SelStart(0);
        t->SelLength(static_cast<int>(vb::Len(t->Text())));
    });
    Skip([&] { t->SelIndent(vb::Variant(twips)); });
    Skip([&] { t->SelRightIndent(vb::Variant(twips)); });
    Skip([&] { t->SelLength(0); });
    if (remembered) Skip([&] { StorePref("PrefText17", vb::Variant(std::string(remembered)), true); });
}

// Pairs a menu key with its size in points. An entry's index plus one is its menu position, so
// reordering the table changes what each position means.
struct SizeEntry {
    const char* key;
    int points;
};
// The toolbar's font-size drop-down, by position.
constexpr std::array<SizeEntry, 17> kSizes = {{{"pt8", 8},   {"pt9", 9},   {"pt10", 10}, {"pt11", 11}, {"pt12", 12},
                                                {"pt14", 14}, {"pt16", 16}, {"pt18", 18}, {"pt20", 20}, {"pt22", 22},
                                                {"pt24", 24}, {"pt26", 26}, {"pt28", 28}, {"pt36", 36}, {"pt48", 48},
                                                {"pt60", 60}, {"pt72", 72}}};

}  // namespace

// The same name is passed twice because Toggle's parameter types pick the overload: the first
// reads the attribute, the second writes it.
void Form1Form::mnuFormatBold_Click() { Toggle(&rtf::RichTextBox::SelBold, &rtf::RichTextBox::SelBold); }
void Form1Form::mnuFormatItalic_Click() { Toggle(&rtf::RichTextBox::SelItalic, &rtf::RichTextBox::SelItalic); }
void Form1Form::mnuFormatUnderline_Click() {
    Toggle(&rtf::RichTextBox::SelUnderline, &rtf::RichTextBox::SelUnderline);
}
void Form1Form::mnuRTBBold_Click() { mnuFormatBold_Click(); }
void Form1Form::mnuRTBItalic_Click() { mnuFormatItalic_Click(); }
void Form1Form::mnuRTBUnderline_Click() { mnuFormatUnderline_Click(); }

// With nothing selected the paragraph at the caret takes the bullet, as in
// every editor: a list is begun on an empty line and typed into.
void Form1Form::mnuFormatBullets_Click() {
    if (!wp::ActiveText1()) {
        wp::Inform(app::Lines({kSelectFirst[0], kSelectFirst[1]}));
        return;
    }
    Toggle(&rtf::RichTextBox::SelBullet, &rtf::RichTextBox::SelBullet);
}

void Form1Form::mnuFormatLeft_Click() { Align(0, nullptr, false); }
void Form1Form::mnuFormatCenter_Click() { Align(2, "center", false); }
void Form1Form::mnuFormatRight_Click() { Align(1, "right", true); }

void Form1Form::mnuFormatMargin0_Click() { Margins(0, nullptr); }
void Form1Form::mnuFormatMargin1_Click() { Margins(960, "1"); }
void Form1Form::mnuFormatMargin5_Click() { Margins(480, ".5"); }

// Positions count from 1: position 5 reads kSizes[4] and sets 12 points. The 0 that
// FontSizePosition returns for an unknown key is dropped here, as is anything above 17.
void Form1Form::FontSizeChosen(int position) {
    if (position < 1 || position > static_cast<int>(kSizes.size())) return;
    Skip([&] {
        rtf::RichTextBox* t = wp::ActiveText1();
        if (!t) return;
        rtf::RichTextBox::ByUser user(*t);
        t->SelFontSize(vb::Variant(kSizes[position - 1].points));
    });
}

// The index found is raised by one, so 0 stays free to mean no match: "pt14" is at index 5 and
// gives 6.
int FontSizePosition(const std::string& key) {
    for (std::size_t i = 0; i < kSizes.size(); ++i)
        if (SameText(key, kSizes[i].key)) return static_cast<int>(i) + 1;
    return 0;
}

void Form1Form::mnuRTBFontsize_Click() {
    wp::Inform(app::Lines({"To change the font size,", "highlight the text of ", "interest and click the ",
                           "dropdown arrow in the ", "toolbar button on the", "right."}));
}

void Form1Form::mnuFormatFont_Click() { ChangeFont(); }

void Form1Form::mnuRtbChangeFont_Click() {
    if (CaptureBusy()) return;
    ChangeFont();
}

// Rules out Web pages and empty selections, loads the dialog with the selection's font name and
// size, and writes the dialog's choices back to the selection.
void Form1Form::ChangeFont() {
    ui::Form* child = wp::ActiveChild();
    web::WebBrowser* wb = wp::ActiveBrowser();
    rtf::RichTextBox* t = wp::ActiveText1();
    bool page = !child || !t;
    Skip([&] {
        const int slot = ActiveSlot();
        // Without a Closed hook the child counts as open. A visible browser makes it a page only
        // while its slot is open.
        const bool open = !(mainwin::Children().Closed && mainwin::Children().Closed(slot));
        if (open && wb && wb->Visible()) page = true;
    });
    // This test has to come before the selection is looked at: page is true whenever t is null, so
    // t can be used freely below.
    if (page) {
        wp::Inform(app::Lines(
            {"You can only change the font  ", "in a word processor document, ", "not on a Web page."}));
        return;
    }
    if (t->SelLength() == 0) {
        wp::Inform(app::Lines({"Before changing the font,  ", "first  select  some  text in  ", "the document. "}));
        return;
    }
    ui::CommonDialog& d = CommonDialog1;
    d.Flags = 259;
    Skip([&] {
        // A selection of several fonts has no single name; the dialog then keeps the FontName it
        // already held, and the size below is handled alike.
        vb::Variant name = t->SelFontName();
        if (!name.IsNull() && !name.IsEmpty()) d.FontName = vb::CStr(name);
    });
    Skip([&] {
        vb::Variant size = t->SelFontSize();
        if (!size.IsNull() && !size.IsEmpty()) d.FontSize = static_cast<float>(vb::CDbl(size));
    });
    // Makes Cancel raise an error from ShowFont. Without it a cancelled dialog would return
    // normally and its values would be applied to the text.
    d.CancelError = true;
    try {
        d.ShowFont();
    } catch (const vb::Error&) {
        return;  // cancelled: the selection keeps its format
    }
    app::DoEventsOnce();
    // Declared outside the Skip blocks so that it spans all the writes below.
    rtf::RichTextBox::ByUser user(*t);
    // The values come from the dialog, not from the selection, so mixed text ends up uniform: a
    // selection that is half bold becomes wholly bold or wholly plain, as FontBold says.
    Skip([&] { t->SelFontName(vb::Variant(d.FontName)); });
    Skip([&] { t->SelBold(vb::Variant(d.FontBold)); });
    Skip([&] { t->SelItalic(vb::Variant(d.FontItalic)); });
    Skip([&] { t->SelUnderline(vb::Variant(d.FontUnderline)); });
    Skip([&] { t->SelStrikeThru(vb::Variant(d.FontStrikethru)); });
    Skip([&] { t->SelFontSize(vb::Variant(static_cast<double>(d.FontSize))); });
    Skip([&] { t->SelColor(vb::Variant(d.Color)); });
}

}  // namespace mainwin
