// Editing keys that go down in a page while a field of the main window is
// the control being typed into: the page key handler applies them to the
// address box or to the header text box itself, keeping the shared caret.
#pragma once

#include <cstdint>
#include <string>

namespace ui {
class Control;
}

namespace child {

// A field as the page keys edit it. Positions count characters; setting
// Text puts the caret at the start, as the controls do.
class TypedField {
public:
    virtual ~TypedField() = default;
    virtual std::string Text() const = 0;
    virtual void SetText(const std::string& t) = 0;
    virtual std::int32_t SelStart() const = 0;
    virtual void SetSelStart(std::int32_t v) = 0;
    virtual std::int32_t SelLength() const = 0;
    virtual void SetSelLength(std::int32_t v) = 0;
    virtual std::string SelText() const = 0;
    virtual void SetSelText(const std::string& t) = 0;
    // Takes the focus; the field's focus handling then puts an armed caret
    // (gfRestoreCaret) at giSelStart.
    virtual void SetFocus() = 0;
    // The most characters the field holds; 0 for no limit.
    virtual std::int32_t MaxLength() const { return 0; }
};

// The main window around the fields.
class TypingDesk {
public:
    virtual ~TypingDesk() = default;
    // The name of the main window's active control ("" for none).
    virtual std::string ActiveControlName() const = 0;
    // Puts the focus into the header field of that name ("txtURL", ...).
    virtual void FocusField(const std::string& name) = 0;
    // Whether the address box's drop-down list is open.
    virtual bool AddressListOpen() const = 0;
    virtual void Beep() = 0;
    // The address box, and the control as a header text box (null when it
    // is none of the main window's text boxes).
    virtual TypedField* AddressBox() = 0;
    virtual TypedField* TextBoxOf(ui::Control* c) = 0;
};

// The caret bookkeeping the page keys share with the header fields.
extern std::int32_t& giSelStart;  // the caret the keys edit with
extern bool& gfRestoreCaret;      // the next field to take the focus takes giSelStart
extern bool& gfAddKeyEntered;     // the keyword box was entered without a caret restore

// One key-down as the page key handler hands it over.
struct FieldKey {
    int key = 0;
    bool shift = false;
    bool ctrl = false;
    // The address box's selection length when the key-down began.
    std::int32_t rememberedLength = 0;
};

// What the branch did with the key.
struct FieldKeyResult {
    bool mine = false;        // one of the editing keys: the Ctrl shortcuts do not apply
    bool cancel = false;      // the browser does not act on the key
    bool stopBubble = false;  // the key goes no further up the page
    bool toEnding = false;    // the key's remaining tests are skipped
};

// The address box's branch and the header text box's branch.
FieldKeyResult TypeIntoAddress(TypedField& box, TypingDesk& desk, const FieldKey& k);
FieldKeyResult TypeIntoTextBox(TypedField& box, TypingDesk& desk, const FieldKey& k);

// Whether a key of the key-down types a character (letters, digits,
// punctuation, the number pad's), rather than moving or commanding.
bool TypesCharacter(int keyCode);

// The text routines; positions are carets counted from 0, and a cut that
// does not fit leaves the text as it was.
std::string DelCharBefore(const std::string& t, std::int32_t p);
std::string DelCharAfter(const std::string& t, std::int32_t p);
std::string DelString(const std::string& t, std::int32_t p, std::int32_t k);
std::string AddSpace(const std::string& sText, std::int32_t iSelStart);

// The main window as the page key handler types into it (installed by the
// main window's connection; null without a main window).
TypingDesk* HeaderDesk();
void SetHeaderDesk(TypingDesk* desk);

}  // namespace child
