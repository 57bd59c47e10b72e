/*
 * Turns a text, or keywords and a title, into keyword suggestions. GetKeys and GetBothKeys cut
 * their input with WordLoop, which cleans each piece through TrimPunc and drops stop words.
 * gfQuickSave then picks the way on: AddKeysSW adds the words to the record, NoDupesInList offers
 * them in the wizard's List1. Both ways also take names and addresses from the From and To headers
 * of the active text. On the list way gfHeaderKeysDone lets the headers in once per run. Candidate
 * vectors start with an empty entry, which AddKeysSW passes over by counting from 1.
 */
#include "capture/text/text_keys.h"

#include <algorithm>

#include "app/errlog.h"
#include "app/text.h"
#include "capture/text/quick_save_state.h"
#include "capture/text/text_common.h"
#include "db/recstore.h"
#include "mainwin/common.h"
#include "platform/ui/list_controls.h"
#include "platform/vb/strings.h"

namespace capture {

namespace {

using text::Find;
using text::Has;
using text::Trim;

// A stop word test: anywhere in the list (words before the last separator)
// or as a whole token (the final word); case ignored in any script.
bool InStopList(const std::string& s) {
    return vb::InStr(1, StopWords(), s, vb::vbTextCompare) > 0;
}

// Cuts `text` at `sep` into the candidates, appending the accepted words.
void WordLoop(std::string text, const std::string& sep, std::vector<std::string>& out) {
    for (;;) {
        // `sep` must be one character, because the cuts step by `at + 1`. The piece keeps its
        // separator until the cleaning removes it: "dog,cat" gives "dog,", then "dog".
        const std::size_t at = text.find(sep);
        if (at == std::string::npos) break;
        std::string word;
        mainwin::Guard([&] { word = Trim(TrimPunc(StripCtrlChars(text.substr(0, at + 1)))); },
                       [&](const vb::Error& e) { LogErr("GetKeys", e.Number(), e.Description(), 0, "Len(temp) = " + std::to_string(text.size())); });
        if (!word.empty() && !InStopList(word)) out.push_back(word);
        text = Trim(text.substr(at + 1));
    }
    const std::string last = Trim(TrimPunc(StripCtrlChars(text)));
    // An empty rest is dropped here too: it is looked up as two blanks, and the joined stop list
    // contains two blanks in a row.
    if (!InStopList(" " + last + " ")) out.push_back(last);
}

ui::ListBox* List1() { return Wizard().List1; }

void Offer(const std::string& candidate) { NoDupesInList(List1(), candidate); }

// The wizard's phrase: the whole text, cut to 245 characters when it is
// 250 or longer.
std::string Phrase(const std::string& s) { return vb::Len(s) < 250 ? s : vb::Left(s, 245); }

}  // namespace

const std::string& StopWords() {
    static const std::string list = [] {
        const char* const pieces[] = {
            " \u00AB < << <<< >>> >> >  \u00A9 \u00AE \u2122 @ # $ % ^ & &` * ( ) - -- .. ... _ + = | \\ / [ ] \\par a "
            "about above across  after aint ",
            " &amp &copy &gt &laquo &lt &quot &#0174 &#039 &#149 &#171 &#174 &#150 &#151 &#153 &#155 #47 &#62 ",
            " &#39 &#8220 &#8221 &#91 &#93 &bull & &ndash &mdash &raquot &laquot &reg $trade &apos ",
            " ain't albeit along also although am among and are aren't around as  ",
            " be because been before behind below between beyond but by ",
            " cannot can't could couldn't could've did didn't do does doesn't don't ",
            " during for from had hadn't has hasn't have haven't he he'd he'll he's her hers him his ",
            " how however i if i'll i'm in inasmuch into isn't it'll its it's i've may ",
            " mister more mr. mrs. ms. much my neither nevertheless nor not of off on onto or our ours ",
            " out over shall shan't she she'd she'll she's should should've shouldn't since so some such ",
            " than that that's the their theirs them then there these they they'll they're they've ",
            " this those though through thru to too under unless until upon  ",
            " very was wasn't we we'd we'll were weren't we're we've what whatever whatsoever ",
            " whether which whichever who who'd whom who's whose who've why ",
            // The last four: a right single quote and "s", an em dash, a left
            // and a right double quote, each as UTF-8 read one byte a character.
            " with within without won't would wouldn't you you'll your yours you're you've "
            "\u00E2\u20AC\u2122s \u00E2\u20AC\u201D \u00E2\u20AC\u0153 \u00E2\u20AC\u009D",
        };
        std::string s;
        // Each piece starts with a blank, so entries stay apart once joined. A new entry needs a
        // blank on both sides, because the last word of a text is looked up with a blank before
        // and after it.
        for (const char* p : pieces) s += p;
        return s;
    }();
    return list;
}

std::string TrimPunc(std::string k) {
    std::string w;
    mainwin::Guard(
        [&] {
            // A text of blanks leaves here with "", so `front` and `back` below have a character
            // to read.
            if (text::IsBlank(k)) return;
            w = Trim(k);
            static const std::string kMarks = ".,:;!?\"'<>()[]{}\\";
            const char first = w.front(), last = w.back();
            w = text::RemoveAll(w, "'s");
            if (!w.empty() && w.back() == '\'') w.pop_back();
            // Punctuation inside a word survives unless a mark stands at one end: "3,500" comes
            // back as it is, while "(3,500)" loses its comma and brackets and becomes "3500".
            if (kMarks.find(first) == std::string::npos && kMarks.find(last) == std::string::npos) return;
            for (const char* c : {",", ";", "!", "?", "\"", "<", ">", "[", "]", "{", "}"}) w = text::RemoveAll(w, c);
            if (!w.empty() && w.front() == '(') w.erase(0, 1);
            if (!w.empty() && w.back() == ')') w.pop_back();
            w = text::RemoveAll(text::RemoveAll(w, "("), ")");
            if (!w.empty() && w.front() == '.') w.erase(0, 1);
            if (!w.empty() && w.back() == '.') w.pop_back();
            if (!w.empty() && w.front() == ':') w.erase(0, 1);
            if (!w.empty() && w.back() == ':') w.pop_back();
            // The removals above can bring an apostrophe and an "s" together, as in dog'"s", so
            // the ending is tested again.
            if (text::EndsWith(w, "'s")) w.resize(w.size() - 2);
            if (text::StartsWith(w, "\\par")) w = text::RemoveAll(text::RemoveAll(w, "\\par "), "\\par");
            if (text::StartsWith(w, " \\par")) w = text::RemoveAll(w, " \\par");
            if (Has(w, "\\par")) w = text::ReplaceAll(w, "\\par ", " ");
            if (!w.empty() && w.front() == '\\') w.erase(0, 1);
            if (w.size() > 1 && w.back() == '\\') w.pop_back();
        },
        [&](const vb::Error& e) { LogErr("TrimPunc", e.Number(), e.Description(), 0, "Len(k) = " + std::to_string(k.size())); });
    return w;
}

std::vector<std::string> KeyCandidates(std::string s, std::string sep) {
    std::vector<std::string> out{std::string()};
    if (sep == ",") {
        if (s.find(',') == std::string::npos) {
            sep = " ";
            // "\par" goes before the single backslash, which would otherwise leave "par" behind as
            // a word. The added blank sends a single word through the loop in WordLoop; in longer
            // texts the Trim there takes it off again.
            s = Trim(text::ReplaceAll(text::ReplaceAll(s, "\\par", " "), "\\", " ")) + " ";
        } else {
            s = text::ReplaceAll(text::ReplaceAll(s, "\\par", ","), "\\", ",");
        }
    }
    WordLoop(std::move(s), sep, out);
    return out;
}

void GetKeys(std::string s, std::string sep) {
    if (!gfQuickSave && List1()) List1()->Clear();
    const std::string phrase = s;
    const std::vector<std::string> candidates = KeyCandidates(std::move(s), std::move(sep));
    if (gfQuickSave) {
        AddKeysSW(candidates);
    } else {
        for (const std::string& c : candidates)
            if (!c.empty()) Offer(c);
        // A text without a comma is also offered as a whole when it has more than one word:
        // "annual report" gives "annual", "report" and "annual report".
        if (phrase.find(',') == std::string::npos) {
            const std::string p = Phrase(StripCtrlChars(phrase));
            if (Trim(p).find(' ') != std::string::npos) Offer(p);
        }
    }
    gfHeaderKeysDone = false;
}

void GetBothKeys(const std::string& keywords, const std::string& title) {
    std::vector<std::string> candidates{std::string()};
    std::string keys = keywords;
    std::string sep = ",";
    const std::size_t comma = keys.find(',');
    // Splits at blanks only when there are no keywords or when the first comma is the last
    // character. "tax return," gives "tax" and "return"; "tax return" without the comma stays one
    // keyword, since WordLoop finds no separator in it.
    if (comma == std::string::npos ? keys.empty() : comma + 1 == keys.size()) {
        sep = " ";
        keys = Trim(keys) + " ";
    }
    WordLoop(keys, sep, candidates);
    // The keywords are offered as a phrase as well, "tax return" in the example above, ahead of
    // the single words.
    if (!gfQuickSave && sep == " ") Offer(Phrase(StripCtrlChars(text::RemoveAll(keywords, ","))));
    WordLoop(title, " ", candidates);
    if (gfQuickSave) {
        AddKeysSW(candidates);
    } else {
        for (const std::string& c : candidates)
            if (!c.empty()) Offer(c);
        const std::string p = vb::Len(title) >= 250 ? vb::Left(title, 245) : StripCtrlChars(title);
        if (Trim(p).find(' ') != std::string::npos) Offer(p);
    }
    gfHeaderKeysDone = false;
}

// ---- Keyword lists and e-mail headers ----

bool HeaderValue(const std::string& s, const std::string& word, std::string& value) {
    const std::size_t at = Find(s, word);
    if (at == text::npos) return false;
    // A header on the last line runs to the end of the text.
    auto lineFrom = [&](std::size_t from, std::size_t* next) {
        const std::size_t end = s.find("\r\n", from);
        if (next) *next = end == std::string::npos ? s.size() : end + 2;
        return s.substr(from, (end == std::string::npos ? s.size() : end) - from);
    };
    std::size_t next = 0;
    value = lineFrom(at + word.size(), &next);
    if (text::IsBlank(value) && next < s.size()) {
        value = lineFrom(next, nullptr);
        // The next line may hold the label again; then what follows it counts, 4 being the length
        // of "To :".
        if (word == "To :") {
            const std::size_t to = Find(value, "To :");
            if (to != text::npos) value = value.substr(to + 4);
        }
    }
    return true;
}

// Prefers the text between the first two double quotes, else what stands before "<"; with neither,
// the name is empty. Exactly two apostrophes inside the quotes are taken as a second pair and go,
// so "'Sales Team'" gives Sales Team, while a single one stays as part of the name.
std::string GetEmailName(const std::string& value) {
    std::string r;
    const std::size_t q1 = value.find('"');
    if (q1 != std::string::npos) {
        const std::size_t q2 = value.find('"', q1 + 1);
        if (q2 != std::string::npos) {
            r = value.substr(q1 + 1, q2 - q1 - 1);
            if (std::count(r.begin(), r.end(), '\'') == 2) r = text::RemoveAll(r, "'");
        }
    }
    const std::size_t lt = value.find('<');
    if (text::IsBlank(r) && lt != std::string::npos) r = Trim(value.substr(0, lt));
    return text::RemoveAll(r, "\r\n");
}

// Takes the word around the first "@", from the blank before it to the blank after it, then strips
// the marks. A result that begins with "@" has nothing in front of the sign and comes back empty.
std::string GetEmailAddress(const std::string& value) {
    const std::size_t at = value.find('@');
    if (at == std::string::npos) return {};
    const std::size_t blank = value.rfind(' ', at);
    const std::size_t from = blank == std::string::npos ? 0 : blank + 1;
    const std::size_t after = value.find(' ', at + 1);
    std::string r = value.substr(from, after == std::string::npos ? std::string::npos : after - from + 1);
    for (const char* c : {"<", ">", ",", ";", "\r\n"}) r = text::RemoveAll(r, c);
    r = TrimEmailWord(Trim(r));
    return !r.empty() && r.front() == '@' ? std::string() : r;
}

// Takes off labels that have run into an address: "Date:" anywhere, "e-mail" or "email" at the
// end. If nothing remains, the word comes back as it was, and so does a word without "@".
std::string TrimEmailWord(const std::string& word) {
    if (word.find('@') == std::string::npos) return word;
    std::string r = text::RemoveAll(word, "Date:");
    if (text::EndsWith(r, "e-mail")) r.resize(r.size() - 6);
    else if (text::EndsWith(r, "email")) r.resize(r.size() - 5);
    r = Trim(r);
    return r.empty() ? word : r;
}

namespace {

// The value of the first header of the pair that occurs.
bool EitherHeader(const std::string& s, const char* a, const char* b, std::string& value) {
    return HeaderValue(s, a, value) || HeaderValue(s, b, value);
}

}  // namespace

bool IsSelectedKeyword(const std::string& candidate) {
    ui::ListBox* list2 = Wizard().List2;
    if (!list2) return false;
    const std::string want = vb::LCase(candidate);
    for (int i = 0; i < list2->ListCount(); ++i)
        if (vb::LCase(list2->List(i)) == want) return true;
    return false;
}

void NoDupesInList(ui::ListBox* list, const std::string& candidate) {
    if (!list) return;
    // The headers come before the check of the candidate, so even a blank candidate brings them
    // in. Their entries are added without the duplicate test that candidates go through.
    if (!gfHeaderKeysDone) {
        mainwin::Skip([&] {
            const std::string s = text::ActiveText();
            std::string value;
            for (auto [a, b] : {std::pair{"From:", "From :"}, std::pair{"To:", "To :"}}) {
                if (!EitherHeader(s, a, b, value)) continue;
                const std::string name = Trim(GetEmailName(value));
                const std::string address = text::RemoveAll(Trim(GetEmailAddress(value)), "\t");
                if (!name.empty()) list->AddItem(name);
                if (!address.empty()) list->AddItem(address);
            }
        });
        // Set whether or not a header was found, so the text is searched once and not again for
        // each candidate.
        gfHeaderKeysDone = true;
    }
    if (text::IsBlank(candidate)) return;
    mainwin::Guard(
        [&] {
            const std::string want = vb::UCase(candidate);
            for (int i = 0; i < list->ListCount(); ++i)
                if (vb::UCase(list->List(i)) == want) return;
            if (IsSelectedKeyword(candidate)) return;
            list->AddItem(candidate);
        },
        [&](const vb::Error& e) { LogErr("NoDupesInList", e.Number(), e.Description(), 0, "Len(str) = " + std::to_string(candidate.size())); });
}

void AddKeysSW(const std::vector<std::string>& candidates) {
    for (std::size_t i = 1; i < candidates.size(); ++i) {
        if (candidates[i].empty()) continue;
        mainwin::Guard([&] { records::AddKeywords(candidates[i]); },
                       [&](const vb::Error& e) {
                           LogErr("AddKeysSW", e.Number(), e.Description(), 0, "Len(aKey) = " + std::to_string(candidates[i].size()));
                       });
    }
    // Unlike the list way, this part does not look at gfHeaderKeysDone; each call goes through the
    // headers.
    mainwin::Skip([] {
        const std::string s = text::ActiveText();
        std::string value;
        bool from = true;
        for (auto [a, b] : {std::pair{"From:", "From :"}, std::pair{"To:", "To :"}}) {
            if (EitherHeader(s, a, b, value)) {
                const std::string name = GetEmailName(value);
                const std::string address = GetEmailAddress(value);
                // A sender's name that is an address fragment is no keyword.
                if (!name.empty() && !(from && name.front() == '@')) {
                    mainwin::Skip([&] { records::AddKeywords(name); });
                    gfHeaderKeysAdded = true;
                }
                if (!address.empty()) {
                    mainwin::Skip([&] { records::AddKeywords(address); });
                    gfHeaderKeysAdded = true;
                }
            }
            // Stands outside the test above, so a text without a From header still reaches the To
            // pass with `from` false.
            from = false;
        }
    });
    mainwin::Skip([] { records::ShowKeys(); });
}

}  // namespace capture
