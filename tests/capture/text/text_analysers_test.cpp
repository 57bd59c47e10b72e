// The text analysers Quick Save and the import wizard share: keyword
// candidates and the stop list, e-mail header names and addresses, dates in
// text, subject lines, tag removal, the first line and the e-mail filter.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "capture/text/page_dates.h"
#include "capture/common/page_text.h"
#include "capture/text/quick_save_state.h"
#include "capture/text/record_text.h"
#include "capture/text/text_dates.h"
#include "capture/text/text_filter.h"
#include "capture/text/text_html.h"
#include "capture/text/text_keys.h"
#include "capture/text/text_subject.h"
#include "platform/ui/list_controls.h"
#include "platform/vb/datetime.h"
#include "platform/vb/strings.h"

namespace {

using namespace capture;

// The wizard's keyword lists, for the runs that offer candidates there.
class WizardLists : public ::testing::Test {
protected:
    // With Quick Save off the candidates go to the wizard's List1, while List2 holds the keywords
    // already selected. The shared Wizard() reaches both through pointers to this fixture's own
    // list boxes.
    void SetUp() override {
        gfQuickSave = false;
        gfHeaderKeysDone = true;  // no record text to take headers from
        Wizard().List1 = &list1_;
        Wizard().List2 = &list2_;
    }
    // The shared wizard state points at list1_ and list2_, so it is reset while they still exist.
    void TearDown() override { ForgetQuickSaveState(); }
    std::vector<std::string> Offered() const {
        std::vector<std::string> out;
        for (int i = 0; i < list1_.ListCount(); ++i) out.push_back(list1_.List(i));
        return out;
    }
    ui::ListBox list1_{nullptr, "List1"};
    ui::ListBox list2_{nullptr, "List2"};
};

using V = std::vector<std::string>;

TEST(StopWords, AreTheFifteenPiecesJoined) {
    const std::string& s = StopWords();
    // Length and token count guard the joins: a lost piece shortens the text, and a blank lost
    // between two pieces makes one token of two.
    EXPECT_EQ(vb::Len(s), 1229);
    std::istringstream in(s);
    int tokens = 0;
    for (std::string t; in >> t;) ++tokens;
    EXPECT_EQ(tokens, 232);
    // Every digit and letter but j, k, x and z stands somewhere in it.
    for (char c = '0'; c <= '9'; ++c) EXPECT_NE(s.find(c), std::string::npos) << c;
    // This matters because KeyCandidates drops a word before the last separator if it is found
    // anywhere in this text, so single letters go, but a lone j, k, x or z would stay.
    for (char c = 'a'; c <= 'z'; ++c)
        EXPECT_EQ(vb::InStr(1, s, std::string(1, c), vb::vbTextCompare) > 0, std::string("jkxz").find(c) == std::string::npos)
            << c;
}

// The two ends are treated differently. At the front a single mark goes, so "...and" keeps two
// dots, and an apostrophe stays. At the back several marks go, together with a possessive 's, so
// "Joe's:" becomes "Joe". A leading \par is removed, a trailing one is not.
TEST(TrimPunc, TakesThePunctuationAroundAWord) {
    const std::pair<const char*, const char*> cases[] = {
        {"(Hello),", "Hello"}, {"John's", "John"},       {"Joe's:", "Joe"},   {"'quoted'", "'quoted"},
        {"...and", "..and"},   {"U.S.A.", "U.S.A"},      {"\\parfoo", "foo"}, {"rock'n'roll", "rock'n'roll"},
        {"", ""},              {"   ", ""},              {"text\\par", "text\\par"}, {"[x]", "x"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(TrimPunc(in), out) << in;
}

// Each expected list starts with an empty entry, so the words begin at index 1 and a blank text
// gives that entry alone. Before the last separator a word goes if it is part of a stop word,
// which takes "copy" and the inner "is". The last word goes only as a whole token, so the final
// "is" is kept.
TEST(KeyCandidates, StopWordsGoBeforeTheLastSeparatorButOnlyWholeTokensAtTheEnd) {
    const struct {
        const char* text;
        const char* sep;
        V words;
    } cases[] = {
        {"Home is where the heart is ", " ", {"", "Home", "where", "heart", "is"}},
        {"News about copy and trade rules ", " ", {"", "News", "rules"}},  // "&copy", "$trade"
        {"alpha, beta, gamma,", ",", {"", "alpha", "beta", "gamma"}},
        {"alpha beta gamma", ",", {"", "alpha", "beta", "gamma"}},  // no comma: cut at blanks
        {"A B C d e 12 2008 ", " ", {"", "12", "2008"}},
        {"copy", " ", {"", "copy"}},  // a final word is tested as a whole token
        {"", " ", {""}},
        {"    ", " ", {""}},
        {"one\\partwo,", ",", {"", "one", "two"}},
    };
    for (const auto& c : cases) EXPECT_EQ(KeyCandidates(c.text, c.sep), c.words) << c.text;
}

TEST_F(WizardLists, GetKeysOffersTheWordsAndThePhrase) {
    // The words are offered without the empty first entry, and the whole text follows as a phrase
    // with its trailing blank.
    GetKeys("Home is where the heart is ", " ");
    EXPECT_EQ(Offered(), (V{"Home", "where", "heart", "is", "Home is where the heart is "}));

    // No Clear is needed in between: GetKeys leaves none of the offers of the run before.
    GetKeys("alpha, beta, gamma,", ",");
    EXPECT_EQ(Offered(), (V{"alpha", "beta", "gamma"})) << "a text with a comma is no phrase";

    GetKeys(std::string(150, 'a') + " " + std::string(149, 'b') + " ", " ");
    ASSERT_EQ(Offered().size(), 3u);
    EXPECT_EQ(vb::Len(Offered()[2]), 245) << "a long phrase is cut to 245";
    EXPECT_FALSE(gfHeaderKeysDone) << "the next run offers the headers again";
}

TEST_F(WizardLists, GetBothKeysCutsKeywordsEndingInTheirOnlyCommaAtBlanks) {
    // The one comma ends the keywords and so separates nothing: they are offered whole without it,
    // then cut at the blank.
    GetBothKeys("alpha beta,", "");
    EXPECT_EQ(Offered(), (V{"alpha beta", "alpha", "beta"}));
    list1_.Clear();
    GetBothKeys("world news", "Daily report ");
    EXPECT_EQ(Offered(), (V{"world news", "Daily", "report", "Daily report "}));
}

TEST_F(WizardLists, NoDupesInListRefusesRepeatsAndSelectedWords) {
    list2_.AddItem("Selected");
    // Repeats are compared without regard to case, against this list and against the selected
    // keywords in List2. Blanks count, so "word " and "word" are two entries, but empty and blank
    // texts are refused.
    for (const char* c : {"Apple", "apple", "selected", "word ", "word", "", "  "}) NoDupesInList(&list1_, c);
    EXPECT_EQ(Offered(), (V{"Apple", "word ", "word"}));
    EXPECT_TRUE(IsSelectedKeyword("SELECTED"));
    EXPECT_FALSE(IsSelectedKeyword("Apple"));
}

TEST(EmailHeaders, NamesAndAddressesOfHeaderValues) {
    const struct {
        const char* text;
        const char* header;
        const char* name;
        const char* address;
    } cases[] = {
        {"From: \"Joe Bloggs\" <joe@example.com>\r\nTo: x", "From:", "Joe Bloggs", "joe@example.com"},
        {"From: Joe Bloggs <joe@example.com>\r\n", "From:", "Joe Bloggs", "joe@example.com"},
        {"From: \"'Joe' Bloggs\" <joe@example.com>\r\n", "From:", "Joe Bloggs", "joe@example.com"},
        {"From:\r\nAnn Lee <ann@example.org>\r\nrest", "From:", "Ann Lee", "ann@example.org"},
        // "To:" inside a mailto link: the linked address becomes the keyword.
        {"see <a href=\"mailto:bob@x.org\">bob</a>\r\n", "To:", "bob@x.org\">bob", "bob@x.org\"bob/a"},
        {"From: \"Unclosed <u@x.org>\r\n", "From:", "\"Unclosed", "u@x.org"},
        {"From: Last Line <last@x.org>", "From:", "Last Line", "last@x.org"},  // no line end after it
    };
    // HeaderValue also takes a value from the line after the header, and both pickers then work on
    // that same value. Quotes around a name go, but one never closed stays in it.
    for (const auto& c : cases) {
        std::string value;
        ASSERT_TRUE(HeaderValue(c.text, c.header, value)) << c.text;
        EXPECT_EQ(vb::Trim(GetEmailName(value)), c.name) << c.text;
        EXPECT_EQ(GetEmailAddress(value), c.address) << c.text;
    }
    std::string value;
    EXPECT_FALSE(HeaderValue("no headers here", "From:", value));

    const std::pair<const char*, const char*> words[] = {
        {"Date:joe@x.com", "joe@x.com"}, {"joe@x.come-mail", "joe@x.com"}, {"joe@x.comemail", "joe@x.com"},
        {"no-at-sign email", "no-at-sign email"}, {"Date:", "Date:"},
    };
    // Labels run together with an address are cut off at either end; a text without an @ comes
    // back unchanged.
    for (auto [in, out] : words) EXPECT_EQ(TrimEmailWord(in), out) << in;
    EXPECT_EQ(GetEmailAddress("write to @host only"), "");
}

// ---- dates ----

std::string Found(const std::string& text, bool* cleared = nullptr) {
    // The flag keeps two empty results apart: nothing found, or a date line whose value can't be
    // used, which asks for the date to be cleared.
    bool clear = false;
    const auto d = DateInText(text, clear);
    if (cleared) *cleared = clear;
    return d ? MonthFirstDateText(*d) : std::string();
}

// The EDT value is one that CleanDateText reduces to "3 J 2008 10:00:00 T", which is no date,
// while the same form with GMT gives one. The year 1900 is refused too.
TEST(DateInText, DateLines) {
    const struct {
        const char* text;
        const char* date;
        bool cleared;
    } cases[] = {
        {"Date: 12/25/2008\r\nbody", "12/25/2008", false},
        {"Date: Monday, March 17, 2008\r\n", "3/17/2008", false},
        {"Date: 17 March 2008 14:30\r\n", "3/17/2008", false},
        {"Date: Thu, 12 Apr 2007 09:15:00 GMT\r\n", "4/12/2007", false},
        {"Date: Tue, 3 Jun 2008 10:00:00 EDT\r\n", "", true},
        {"Date: Sunday, October 12, 2008\r\n", "10/12/2008", false},  // from the scans
        {"Date:12/25/2008\r\n", "12/25/2008", false},  // no blank after the colon: no digit lost
        {"Last update: 12/25/2008\r\n", "12/25/2008", false},
        {"Date:\r\n12/25/2008\r\n", "12/25/2008", false},  // on the next line
        {"Date:  \r\n12/25/2008\r\n", "12/25/2008", false},
        {"Date: 10:30\r\nPosted 12/25/2008 by x\r\n", "", true},  // a time alone: cleared, no scan
        {"Date: 5/5/1900\r\n", "", true},
        {"Date: 12/25/2008", "12/25/2008", false},  // the last line, no line end after it
        {"", "", false},
        {"nothing of the kind here", "", false},
    };
    for (const auto& c : cases) {
        bool cleared = false;
        EXPECT_EQ(Found(c.text, &cleared), c.date) << c.text;
        EXPECT_EQ(cleared, c.cleared) << c.text;
    }
}

// Day names, times and zone offsets fall away as the text is reduced to the longest beginning that
// reads as a date, written month first. The first case has no such beginning, so what the noise
// removal left comes back.
TEST(CleanDateText, RemovesNoiseAndKeepsTheLongestDateBeginning) {
    const std::pair<const char*, const char*> cases[] = {
        {"Tue, 3 Jun 2008 10:00:00 EDT", "3 J 2008 10:00:00 T"},
        {"Monday, March 17, 2008", "3/17/2008"},
        {"12/25/2008 10:00 -0400", "12/25/2008"},
        {"12/25/2008 +0200", "12/25/2008"},
        {"Thu, 12 Apr 2007 09:15:00 GMT", "4/12/2007"},
    };
    for (auto [in, out] : cases) EXPECT_EQ(CleanDateText(in), out) << in;
}

// The order of the scans decides, not the place in the text: of 3 Dec 2007 and the later 5 Jan
// 2008, the January date is the one found.
TEST(ScanForDate, ScansInTheirOrder) {
    const struct {
        const char* text;
        const char* date;  // "" when none
    } cases[] = {
        {"Posted 12/25/2008 by admin", "12/25/2008"},
        {"(3/5/08)", "3/5/2008"},
        {"12/25/2008 at the start", ""},
        {"line\r\n12/25/2008", ""},
        {"iso 2008-06-03 form", ""},
        {"see a/b/c/d/e/f on 12/25/2008", ""},
        {"meeting on June 3, 2008.", "6/3/2008"},
        {"was 3 Dec 2007, now 5 Jan 2008", "1/5/2008"},
        {"3 Jan 2008 10:15", ""},
        {"Posted 12-25-2008 here", "12/25/2008"},
    };
    for (const auto& c : cases) {
        std::string window;
        // The ten letters stand directly against the text's first character, so a date at its very
        // start has no blank or bracket before it and is not found.
        const bool found = ScanForDate("zzzzzzzzzz" + std::string(c.text), window);
        // The window can hold a date even when the scan reports none, so it counts only after a
        // success.
        EXPECT_EQ(found ? window : std::string(), c.date) << c.text;
    }
    // No scan accepts it, but the last window the "dec" scan examined is a
    // date, and the final step takes it; "Nov" leaves none.
    EXPECT_EQ(Found("ends with Dec 3, 2008 10:15"), "12/3/2008");
    EXPECT_EQ(Found("ends with Nov 3, 2008 10:15"), "");
}

TEST(DateInText, AFoundDateIsCarriedMonthFirstWhateverTheLocale) {
    // A day-first locale reads the date in the text in its own order; the
    // date found is carried month first until it is shown.
    vb::Locale dmy = vb::CurrentLocale();
    dmy.dateOrder = vb::DateOrder::DMY;
    vb::ScopedLocale scoped(dmy);
    // 3/5/08 is read as 3 May and carried as 5/3/2008. The spelled-out month in the next check
    // leaves no order to choose.
    EXPECT_EQ(Found("Posted 3/5/08 here"), "5/3/2008") << "read as the regional order gives it";
    EXPECT_EQ(Found("Date: 17 March 2008\r\n"), "3/17/2008");
}

// ---- subject lines ----

TEST(SubjectOf, CleansTheSubjectLine) {
    // The label decides before the place in the text: Thread is taken although a Title stands
    // earlier. A Date: inside the line cuts off the rest, and if nothing remains the next Subject:
    // is tried. A subject with no line end after it is not delivered.
    const struct {
        const char* text;
        bool delivered;
        const char* subject;
    } cases[] = {
        {"Subject: Re: Re: Hello\r\n", true, "Hello"},
        {"Subject: Re: Score: 3\r\n", true, "Sco 3"},
        {"Subject:\r\nRe: Hello\r\n", true, "Re: Hello"},
        {"Subject: Hello  Date: 5/12/2005\r\n", true, "Hello"},
        {"Subject:X\r\nNext\r\n", true, "X Next"},
        {"Subject: last line", false, ""},
        {"Subject:\r\n\r\nHello\r\n", true, "Hello"},
        {"Hot Topic:\r\nTitle: X\r\n", false, ""},
        {"Hot Topic:\r\nTitle: X\r\nSubject: Y\r\n", true, "Y"},
        {"Subject: View All posts\r\n", false, ""},
        {"Subject: Date: 5/12/2005\r\nbody\r\nSubject: Later\r\n", true, "Later"},
        {"Title: second\r\nThread: first\r\n", true, "first"},
        {"Subject: A | B\r\n", true, "A  B"},
    };
    for (const auto& c : cases) {
        std::string v = "untouched";
        EXPECT_EQ(SubjectOf(c.text, v), c.delivered) << c.text;
        if (c.delivered) EXPECT_EQ(v, c.subject) << c.text;
    }
}

// ---- tags ----

TEST(RemTags, TakesEachTagWhereverItStands) {
    // An opening anchor leaves a blank, so the words on both sides stay apart; other tags leave
    // nothing. Removal ends when a ">" stands before the first "<", so "x > y" keeps the tags
    // after it. With &gt; they go, since entities are decoded after the removal.
    const std::pair<std::string, std::string> cases[] = {
        {"see<a href=x>here</a> now", "see here now"},
        {"<b>one</b> <B>two</B>", "one two"},
        {"x > y <i>z</i>", "x > y <i>z</i>"},
        {"x &gt; y <i>z</i>", "x > y z"},
        {"<a <b> c>d", " d"},
        {"x <y <z> w", "x <y <z> w"},  // a nested "<" no ">" closes: the removal ends
        {"<br><br>", "<br><br>"},      // nothing would be left
        {"<b>bold</b> &amp; more", "bold & more"},
        {"", ""},
        {"a < b", "a < b"},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(RemTags(in), out) << in;
}

// The removal read literally (each tag found from the start and removed
// everywhere, again and again), for comparison on a page of many tags.
std::string LiteralRemTags(const std::string& o) {
    std::string s = o;
    for (int guard = 0; guard < 100000; ++guard) {
        std::size_t a = s.find('<'), z = s.find('>');
        if (a == std::string::npos || z == std::string::npos || a > z) break;
        const std::size_t nested = s.find('<', a + 1);
        // A second "<" inside the tag moves its end to the next ">": in "<a <b> c>d" from 5 to 8,
        // so "<a <b> c>" is taken as one tag. Without a second "<" nested is npos, which is never
        // below z.
        if (nested < z) {
            z = s.find('>', z + 1);
            if (z == std::string::npos) return s;
        }
        const std::string tag = s.substr(a, z - a + 1);
        const bool anchor = vb::LCase(tag.substr(0, 3)) == "<a ";
        // Takes the same tag everywhere at once and in either case, so a repeated tag costs one
        // pass.
        s = vb::Replace(s, tag, anchor ? " " : "", 1, -1, vb::vbTextCompare);
    }
    return s;
}

TEST(RemTags, GivesWhatTheLiteralRemovalGivesOnAPage) {
    std::string page;
    for (int i = 0; i < 400; ++i)
        page += "<div class=\"c" + std::to_string(i % 37) + "\"><a href=\"/p" + std::to_string(i % 11) +
                "\">link " + std::to_string(i) + "</a> text <B>bold</b><br>\r\n";
    // The bare ">" ends the removal, so both versions must leave the <i> tags after it in place.
    page += "end > of <i>page</i>";
    // LiteralRemTags only removes tags; FixHtml adds the entity decoding that RemTags does itself.
    EXPECT_EQ(RemTags(page), capture::FixHtml(LiteralRemTags(page)));
}

// ---- first line and the e-mail filter ----

TEST(FirstLineOf, IsTheCleanedFirstLine) {
    // Leading blank lines are skipped. A first line closed by a line end is kept whole, here 200
    // characters, while a text with no line end is cut to 70. A lone LF closes a line too, and "|"
    // is dropped.
    const std::pair<std::string, std::string> cases[] = {
        {"\r\n\r\n  Hello world\r\nNext", "Hello world"},
        {std::string(200, 'x') + "\r\nmore", std::string(200, 'x')},
        {std::string(200, 'y'), std::string(70, 'y')},
        {"First\nSecond", "First"},
        {"News | Today\r\n", "News  Today"},
        {"Tom &amp; Jerry", "Tom & Jerry"},
        {"  \r\n \r\n", ""},
        {"", ""},
    };
    for (const auto& [in, out] : cases) EXPECT_EQ(FirstLineOf(in), out) << in;
}

TEST(EmailFilterCut, KeepsTheMessageBetweenTheMarkers) {
    const std::string pre(290, 'p');
    const std::string withDate = pre + "Date: today\r\n" + std::string(190, 'm') + "From: a\r\nbody";
    EXPECT_EQ(EmailFilterCut(withDate, "From:", ""), withDate.substr(290)) << "the date line comes first";
    // Here From: comes first, at 290, so the date line after it doesn't move the start.
    const std::string lateDate = pre + "From: a\r\n" + std::string(400, 'm') + "Date: x\r\nbody";
    EXPECT_EQ(EmailFilterCut(lateDate, "From:", ""), lateDate.substr(290));
    EXPECT_EQ(EmailFilterCut("Date: x\r\nbody", "From:", ""), "Date: x\r\nbody") << "no marker, no start cut";
    EXPECT_EQ(EmailFilterCut("x Date : y From: z", "From:", ""), "Date : y From: z");
    // The end marker is matched in either case and at its last place, so the two earlier ENDs stay
    // in the message.
    EXPECT_EQ(EmailFilterCut("From: a END b END c END d", "From:", "end"), "From: a END b END c ");
    EXPECT_EQ(EmailFilterCut("From: a", "From:", "missing"), "From: a");
    EXPECT_EQ(EmailFilterCut("END rest", "", "END"), "");
    EXPECT_EQ(EmailFilterCut("text", " ", " "), "text");
}

}  // namespace

namespace {

TEST(LastModOfWindows, OnlyAWebPageWhoseTitleHoldsTheCaptionGivesADate) {
    using W = capture::OtherBrowserWindow;
    const W page{"Internet Explorer", "HTMLDocument", "http://example.org/a", "Pond news - spring", "02/03/2009 10:20:30"};
    const W other{"Internet Explorer", "HTMLDocument", "http://example.org/b", "Weather", "05/06/2010 11:00:00"};
    // The variants are copies of the page with one field changed, so a refusal has a single cause.
    W control = page;
    control.name = "Microsoft Web Browser Control";
    W local = page;
    local.locationUrl = "file:///home/u/a.htm";
    W noAddress = page;
    noAddress.locationUrl.clear();
    W folder = page;
    folder.documentType = "ShellFolderView";
    W shortTitle = page;
    shortTitle.title = "Pond";  // a title under ten characters: its own length of the caption is compared
    struct Case {
        const char* what;
        std::vector<W> windows;
        std::string caption;
        std::optional<vb::DateTime> date;
    };
    // A date value counts days, with the time as a fraction of a day, so the sum is 02/03/2009
    // 10:20:30 read month first.
    const vb::DateTime feb3(vb::DateSerial(2009, 2, 3).value + vb::TimeSerial(10, 20, 30).value);
    // In the first case a window that doesn't match stands ahead of the page, so the search must
    // go on past it. The caption may also run on after the title.
    const Case cases[] = {
        {"the matching page", {other, page}, "Pond news - spring - Browser", feb3},
        {"no window matches: no date", {other}, "Pond news - spring", std::nullopt},
        {"none at all", {}, "Pond news", std::nullopt},
        {"an embedded browser control is passed over", {control}, "Pond news", std::nullopt},
        {"a local file is passed over", {local}, "Pond news", std::nullopt},
        {"an empty address is passed over", {noAddress}, "Pond news", std::nullopt},
        {"a folder window is passed over", {folder}, "Pond news", std::nullopt},
        {"a short title", {shortTitle}, "Pond news - spring", feb3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(capture::LastModOfWindows(c.windows, c.caption), c.date);
    }
}

}  // namespace
