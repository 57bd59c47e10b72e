// Editing keys that arrive in a page while the address box or a header text
// box is the field being typed into. The page would otherwise swallow them,
// so the field's new text, caret and selection are worked out here and
// written back, with the caret shared with the fields (giSelStart).
#include "child/page_typing.h"

#include <algorithm>

#include "app/errlog.h"
#include "child/showchild.h"
#include "child/steps.h"
#include "platform/vb/strings.h"

#ifdef ENOTRA_CHILD_HAS_MAINWIN
#include "mainwin/flags.h"
#include "mainwin/wp_commands.h"
#endif

namespace child {

#ifdef ENOTRA_CHILD_HAS_MAINWIN
std::int32_t& giSelStart = mainwin::giSelStart;
bool& gfRestoreCaret = mainwin::gfRestoreCaret;
bool& gfAddKeyEntered = ::gbAddKeyFocus;
#else
namespace {
std::int32_t own_giSelStart = -1;
bool own_gfAddKeyEntered = false;
bool own_gfRestoreCaret = false;
}  // namespace
std::int32_t& giSelStart = own_giSelStart;
bool& gfAddKeyEntered = own_gfAddKeyEntered;
bool& gfRestoreCaret = own_gfRestoreCaret;
#endif

namespace {

TypingDesk* desk_ = nullptr;

enum Key : int {
    kBack = 8, kTab = 9, kSpace = 32, kEnd = 35, kHome = 36, kLeft = 37, kUp = 38, kRight = 39, kDown = 40,
    kDelete = 46, kF5 = 116
};

bool TextEquals(const std::string& a, const std::string& b) { return Lower(a) == Lower(b); }

std::int32_t Len(const std::string& t) { return static_cast<std::int32_t>(vb::Len(t)); }

// Positions written to a field: never before its start (the controls refuse
// a negative caret), past the end means the end.
void Caret(TypedField& f, std::int32_t v) { f.SetSelStart(std::max<std::int32_t>(v, 0)); }
void Length(TypedField& f, std::int32_t v) { f.SetSelLength(std::max<std::int32_t>(v, 0)); }

// A space replacing `selected` characters would push the text past the
// field's limit, which would cut characters off its end.
bool NoRoomForSpace(const TypedField& f, std::int32_t selected) {
    const std::int32_t max = f.MaxLength();
    return max > 0 && Len(f.Text()) - selected + 1 > max;
}

// Space over a selection replaces that selection only (other places where
// the same letters occur are the user's text and stay).
void SpaceOverSelection(TypedField& f) { f.SetSelText(" "); }

// Backspace: the selection goes, or the character before the caret; at the
// start with nothing selected there is nothing to take.
void Backspace(TypedField& box, TypingDesk& desk, std::int32_t L) {
    std::int32_t& g = giSelStart;
    if (L == Len(box.Text())) {
        box.SetSelText("");
        g = 0;
        Caret(box, 0);
    } else if (g > 0) {
        if (L == 0) {
            box.SetText(DelCharBefore(box.Text(), g));
            --g;
            Caret(box, g);
        } else {
            box.SetText(DelString(box.Text(), g, L));
            Caret(box, g);
            Length(box, 0);
        }
    } else if (box.SelLength() == 0) {
        Caret(box, g);
        Length(box, 0);
        desk.Beep();
    } else {
        box.SetSelText("");
        Caret(box, g);
    }
}

// Delete: the selection goes, or the character after the caret.
void Delete(TypedField& box) {
    std::int32_t& g = giSelStart;
    if (box.SelLength() == 0) box.SetText(DelCharAfter(box.Text(), g));
    else box.SetSelText("");
    Caret(box, g);
    if (g < 0) g = 0;
}

// Space: a blank at the caret, or in place of the selection; a field with
// no room for it stays as it is.
void Space(TypedField& box, TypingDesk& desk) {
    std::int32_t& g = giSelStart;
    const std::int32_t L = box.SelLength();
    if (NoRoomForSpace(box, L)) {
        desk.Beep();
    } else if (L == 0 && box.SelStart() == Len(box.Text())) {
        box.SetText(AddSpace(box.Text(), box.SelStart()));
        g = Len(box.Text());
        Caret(box, g);
    } else if (L == 0) {
        box.SetText(AddSpace(box.Text(), g));
        ++g;
        Caret(box, g);
    } else {
        SpaceOverSelection(box);
        ++g;
        Caret(box, g);
        Length(box, 0);
    }
}

// Left over the whole text: the caret goes before its last character.
void LeftOverAll(TypedField& box) {
    giSelStart = std::max<std::int32_t>(Len(box.Text()) - 1, 0);
    Caret(box, giSelStart);
    Length(box, 0);
}

// Shift+Left: the selection grows by the character before it.
void GrowLeft(TypedField& box, std::int32_t L) {
    --giSelStart;
    Caret(box, giSelStart);
    Length(box, L + 1);
}

bool IsEditingKey(int key, bool address) {
    switch (key) {
    case kBack: case kLeft: case kRight: case kHome: case kEnd: case kTab: case kDelete: case kSpace: return true;
    case kUp: case kDown: return address;
    default: return false;
    }
}

}  // namespace

TypingDesk* HeaderDesk() { return desk_; }
void SetHeaderDesk(TypingDesk* desk) { desk_ = desk; }

bool TypesCharacter(int k) {
    return (k >= 48 && k <= 57) || (k >= 65 && k <= 90) || (k >= 96 && k <= 111) || (k >= 186 && k <= 192) ||
           (k >= 219 && k <= 223) || k == 226;
}

std::string DelCharBefore(const std::string& t, std::int32_t p) {
    if (p == 0 || p < 0 || p > Len(t)) return t;
    return vb::Left(t, p - 1) + vb::Mid(t, p + 1);
}

std::string DelCharAfter(const std::string& t, std::int32_t p) {
    if (p < 0 || p >= Len(t)) return t;
    return vb::Left(t, p) + vb::Mid(t, p + 2);
}

std::string DelString(const std::string& t, std::int32_t p, std::int32_t k) {
    const std::int32_t n = Len(t);
    if (p < 0 || k < 0 || static_cast<std::int64_t>(p) + k > n + 1) return t;
    const std::int32_t from = p + k + 1;
    const std::string rest = from > n ? std::string() : vb::Mid(t, from);
    return p != 0 ? vb::Left(t, p) + rest : rest;
}

std::string AddSpace(const std::string& sText, std::int32_t iSelStart) {
    const std::int32_t n = Len(sText);
    if (iSelStart < 0) {
        ::LogErr("AddSpace", 5, "Invalid procedure call or argument", 11000,
                 "sText = " + RedactForLog(sText) + "\r\niSelStart = " + std::to_string(iSelStart));
        return sText;
    }
    if (iSelStart < n && iSelStart != 0) return vb::Left(sText, iSelStart) + " " + vb::Mid(sText, iSelStart + 1);
    if (iSelStart == 0 && n > 0) return " " + sText;
    return sText + " ";
}

FieldKeyResult TypeIntoAddress(TypedField& box, TypingDesk& desk, const FieldKey& k) {
    FieldKeyResult r;
    if (!IsEditingKey(k.key, true)) {
        // With Ctrl the address box's shortcuts apply; without, the box is
        // left alone and the key to the browser.
        r.mine = !k.ctrl;
        return r;
    }
    r.mine = true;
    std::int32_t& g = giSelStart;
    auto n = [&] { return Len(box.Text()); };
    switch (k.key) {
    case kBack:
        r.cancel = true;
        gfRestoreCaret = true;
        Backspace(box, desk, k.rememberedLength != 0 ? k.rememberedLength : box.SelLength());
        break;
    case kLeft: {
        r.cancel = true;
        r.toEnding = true;
        gfRestoreCaret = true;
        const std::int32_t L = box.SelLength();
        if (L == n()) {
            LeftOverAll(box);
        } else if (k.shift) {
            if (g > 0) {
                GrowLeft(box, L);
            } else {
                Caret(box, 0);
                Length(box, 0);
            }
        } else if (g > 0) {
            --g;
            Caret(box, g);
            Length(box, 0);
        } else {
            Caret(box, 0);
            Length(box, 0);
            desk.Beep();
        }
        break;
    }
    case kRight: {
        r.cancel = true;
        gfRestoreCaret = true;
        const std::int32_t L = box.SelLength();
        if (L == n() || g + L == n()) {
            g = n();
            Caret(box, g);
            Length(box, 0);
        } else if (k.shift) {
            Caret(box, g);
            Length(box, L + 1);
        } else {
            g = g + L + 1;
            Caret(box, g);
            Length(box, 0);
        }
        break;
    }
    case kHome:
        r.cancel = true;
        gfRestoreCaret = true;
        Caret(box, 0);
        if (k.shift) Length(box, g);
        else Length(box, 0);
        g = 0;
        break;
    case kEnd:
        r.cancel = true;
        gfRestoreCaret = true;
        if (k.shift) {
            Caret(box, g);
            Length(box, n() - g);
        } else {
            g = n();
            Caret(box, g);
        }
        break;
    case kTab:
        r.cancel = true;
        desk.FocusField("txtAddKey");
        if (TextEquals(desk.ActiveControlName(), "txtTitle")) desk.FocusField("txtAddKey");
        break;
    case kDelete:
        r.cancel = r.stopBubble = true;
        Delete(box);
        break;
    case kSpace:
        r.cancel = r.stopBubble = true;
        Space(box, desk);
        break;
    case kUp:
    case kDown:
        // The keys move in the open list; with the list closed they would
        // move the page.
        if (!desk.AddressListOpen()) r.cancel = true;
        break;
    }
    return r;
}

FieldKeyResult TypeIntoTextBox(TypedField& box, TypingDesk& desk, const FieldKey& k) {
    FieldKeyResult r;
    if (!IsEditingKey(k.key, false)) {
        // F5 and the Ctrl shortcuts are the key handler's; keys of 32 and
        // below type nothing.
        if (k.key == kF5 || k.ctrl || k.key <= 32) return r;
        r.mine = true;
        // Only a key that types a character replaces the selection: arrows,
        // page keys and function keys leave the user's text alone.
        if (!TypesCharacter(k.key)) return r;
        gfRestoreCaret = true;
        box.SetFocus();
        if (box.SelText().empty()) Caret(box, giSelStart);
        else box.SetSelText("");
        ++giSelStart;
        return r;
    }
    r.mine = true;
    std::int32_t& g = giSelStart;
    auto n = [&] { return Len(box.Text()); };
    auto armAndFocus = [&] {
        gfRestoreCaret = true;
        box.SetFocus();
    };
    switch (k.key) {
    case kBack:
        r.cancel = true;
        armAndFocus();
        Backspace(box, desk, box.SelLength());
        break;
    case kLeft: {
        r.cancel = true;
        armAndFocus();
        const std::int32_t L = box.SelLength();
        if (n() == L) {
            gfAddKeyEntered = false;
            LeftOverAll(box);
        } else if (k.shift) {
            if (g > 0) {
                GrowLeft(box, L);
            } else if (L > 0) {
                g = L - 1;
                Caret(box, g);
                Length(box, 1);
            } else {
                desk.Beep();
            }
        } else if (g > 0) {
            if (L == 0) --g;
            else if (g + L - 1 <= n()) g = g + L - 1;
            else --g;
            Caret(box, g);
        } else if (L > 0) {
            g = L - 1;
            Caret(box, g);
        } else {
            desk.Beep();
        }
        break;
    }
    case kRight: {
        r.cancel = true;
        gfRestoreCaret = true;
        const std::int32_t L = box.SelLength();
        if (gfAddKeyEntered) {
            gfAddKeyEntered = false;
            g = 0;
            Caret(box, 0);
        }
        if (L > 0 && n() == L + box.SelStart()) {
            g = n();
            Caret(box, g);
            Length(box, 0);
            desk.Beep();
            r.toEnding = true;
        } else if (L <= 0 && box.SelStart() == n()) {
            desk.Beep();
            r.toEnding = true;
        } else if (k.shift) {
            Length(box, L + 1);
        } else {
            g = L == 0 ? g + 1 : g + L + 1;
            Caret(box, g);
        }
        break;
    }
    case kHome:
        r.cancel = true;
        armAndFocus();
        Caret(box, 0);
        if (k.shift) Length(box, g);
        g = 0;
        break;
    case kEnd:
        r.cancel = true;
        armAndFocus();
        if (k.shift) {
            gfRestoreCaret = false;
            Caret(box, g);
            Length(box, n() - g);
        } else {
            g = n();
            Caret(box, g);
        }
        break;
    case kTab: {
        r.cancel = true;
        static const std::pair<const char*, const char*> ring[] = {
            {"txtTitle", "txtURL"}, {"txtURL", "txtSource"}, {"txtSource", "txtAddress"},
            {"txtAddress", "txtAddKey"}, {"txtAddKey", "txtTitle"}};
        const std::string active = desk.ActiveControlName();
        for (const auto& [from, to] : ring)
            if (TextEquals(active, from)) {
                desk.FocusField(to);
                break;
            }
        break;
    }
    case kDelete:
        r.cancel = true;
        Delete(box);
        break;
    case kSpace:
        armAndFocus();
        r.cancel = true;
        Space(box, desk);
        break;
    }
    return r;
}

}  // namespace child
