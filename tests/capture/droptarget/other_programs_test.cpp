// What the program takes from other programs: the target of a dropped
// Internet shortcut, read as the settings file it is, and an address the user
// copied, taken only when it is one web address.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/capture_state.h"
#include "capture/droptarget/dropped_files.h"
#include "capture/droptarget/other_windows.h"
#include "support/harness/harness.h"

namespace fs = std::filesystem;

namespace {

class OtherPrograms : public harness::ProgramTest {};

TEST_F(OtherPrograms, AShortcutGivesTheValueOfItsUrlKeyOnly) {
    struct Case {
        const char* what;
        std::string file;
        std::string target;  // "" : none found, gsShortcutUrl left as it was
    };
    const std::vector<Case> cases = {
        {"CR LF lines", "[InternetShortcut]\r\nURL=http://a.example/\r\n", "http://a.example/"},
        {"the last line without a line end", "[InternetShortcut]\r\nURL=http://b.example/page", "http://b.example/page"},
        {"LF lines", "[InternetShortcut]\nURL=https://c.example/x\nIconIndex=0\n", "https://c.example/x"},
        {"the key in lower case", "[InternetShortcut]\r\nurl=ftp://d.example/f\r\n", "ftp://d.example/f"},
        {"a longer key ending in URL is another key", "[InternetShortcut]\r\nBaseURL=http://wrong/\r\nURL=http://e/\r\n",
         "http://e/"},
        {"the key in another section only", "[Other]\r\nURL=http://f/\r\n[InternetShortcut]\r\nIconIndex=1\r\n", ""},
        {"no section at all", "URL=http://g/\r\n", ""},
        {"an empty value", "[InternetShortcut]\r\nURL=\r\n", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = S().WriteFile(S().Root() / "drop" / "link.url", c.file);
        // Set again for each case, so that finding no target shows as "earlier" left in place and
        // not as a leftover of the previous row.
        capture::gsShortcutUrl = "earlier";
        capture::GetUrlFile(file.string());
        EXPECT_EQ(capture::gsShortcutUrl, c.target.empty() ? "earlier" : c.target);
    }
    capture::gsShortcutUrl.clear();
}

TEST_F(OtherPrograms, OnlyOneWebAddressIsTakenFromCopiedText) {
    struct Case {
        std::string text;
        std::string address;  // "" : not taken
    };
    const std::vector<Case> cases = {
        {"http://example.com/a?b=1#c", "http://example.com/a?b=1#c"},
        {"  https://example.com/\r\n", "https://example.com/"},
        {"ftp://files.example.com/x.zip", "ftp://files.example.com/x.zip"},
        {"HTTP://EXAMPLE.COM/", "HTTP://EXAMPLE.COM/"},
        {"some words", ""},
        {"see http://example.com/ here", ""},
        {"http://example.com/\r\nhttp://other.example/", ""},
        {"javascript:alert(1)", ""},
        {"file:///etc/passwd", ""},
        {"feed://example.com/rss", ""},
        {"http:///no-host", ""},
        {"http://", ""},
        {"", ""},
        {"http://example.com/" + std::string(capture::kMaxAddressLength, 'a'), ""},
        {"http://example.com/" + std::string(1 << 20, 'a'), ""},
    };
    for (const Case& c : cases) {
        // Cut to 60 characters so that a failure in the megabyte row does not print the whole
        // text.
        SCOPED_TRACE(c.text.substr(0, 60));
        const auto got = capture::WebAddressIn(c.text);
        // A refusal, which is an empty optional, compares equal to the "" of the table.
        EXPECT_EQ(got.value_or(""), c.address);
    }
}

}  // namespace
