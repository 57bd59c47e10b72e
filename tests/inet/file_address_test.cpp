/*
 * Checks the conversion between file addresses and paths in both directions, and the tests that
 * decide whether a path lies in a folder or is a plain file name. The conversions are compared as
 * text, without touching the disk. Containment needs real folders and symbolic links, so that test
 * builds a small tree in a temporary folder first.
 */
#include "platform/inet/file_address.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>

#include "temp_folder.h"

namespace {

using inet::FileAddressToPath;
using inet::PathToFileAddress;
using inet::PathWithin;

TEST(FileAddress, DecodesEveryEscapeOnce) {
    // The host decides the start of the path: none or localhost gives a local path, a drive letter
    // loses the slash before it, and another host becomes "//server/share".
    struct Case {
        const char* address;
        const char* path;
    } cases[] = {
        {"file:///home/u/a%20b.htm", "/home/u/a b.htm"},
        {"file:///home/u/%D0%94%D0%BE%D0%BA%D1%83%D0%BC%D0%B5%D0%BD%D1%82%D1%8B/x.htm", "/home/u/Документы/x.htm"},
        {"file:///home/u/%E6%96%87%E6%A1%A3/x.htm", "/home/u/文档/x.htm"},
        {"file:///home/u/A%231/x.htm", "/home/u/A#1/x.htm"},
        {"file:///home/u/100%25/x.htm", "/home/u/100%/x.htm"},
        {"file:///home/u/a%3Fb.htm", "/home/u/a?b.htm"},
        // An escaped "%20" is a name that holds "%20", not a blank.
        {"file:///a/b%2520c.htm", "/a/b%20c.htm"},
        // Query and fragment are not part of the name.
        {"file:///a/index.html#top", "/a/index.html"},
        {"file:///a/x.htm?q=1#f", "/a/x.htm"},
        {"FILE://localhost/a/b.htm", "/a/b.htm"},
        {"file:/a/b.htm", "/a/b.htm"},
        {"file:///C:/My%20Pages/x.htm", "C:/My Pages/x.htm"},
        {"FILE://C:/x.htm", "C:/x.htm"},
        {"file://server/share/x.htm", "//server/share/x.htm"},
        // A "%" that starts no escape stays.
        {"file:///a/%zz/b%4", "/a/%zz/b%4"},
        // A NUL would end the name early at the system: no file at all.
        {"file:///a/x.htm%00.jpg", ""},
        // Not an address: left alone.
        {"/plain/a%20b.htm", "/plain/a%20b.htm"},
    };
    for (const Case& c : cases) EXPECT_EQ(FileAddressToPath(c.address), c.path) << c.address;
}

TEST(FileAddress, APathComesBackByteForByte) {
    // Names that look like escapes must survive as well. The "%41" in a path has its own "%"
    // escaped to give "%2541", and decoding once returns "%41" and not "A".
    const std::string paths[] = {
        "/home/u/Документы/eNotra Scrivlet/eNotra/Web/12/index.html",
        "/home/u/文档/a b#1/100%/x?y.htm",
        "/tmp/semi;colon/it's (1)/a+b=c&d@e:f,g!$*~.htm",
        "/tmp/latin1-\xE9\xFF/x.htm",  // bytes that are not UTF-8
        "/tmp/%2520/%41",
        "/",
    };
    for (const std::string& p : paths) {
        std::string a = PathToFileAddress(p);
        EXPECT_EQ(FileAddressToPath(a), p) << a;
        // Nothing in the address that a reader could take for a query, a
        // fragment, an escape or the end of the address.
        for (std::size_t i = 7; i < a.size(); ++i) {
            auto c = static_cast<unsigned char>(a[i]);
            EXPECT_TRUE(c > 0x20 && c < 0x7f && c != '#' && c != '?') << a;
            if (c == '%') {
                // At the end of the text a[i + 1] is the terminating NUL, which is no hex digit,
                // so the && stops before a[i + 2] could read beyond it.
                EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(a[i + 1])) &&
                            std::isxdigit(static_cast<unsigned char>(a[i + 2])))
                    << a;
            }
        }
    }
    // Escaping works byte by byte: the two UTF-8 bytes D0 94 of the first letter become "%D0%94",
    // the blank "%20", "#" "%23" and "%" "%25".
    EXPECT_EQ(PathToFileAddress("/home/u/Д ок#%.htm"), "file:///home/u/%D0%94%20%D0%BE%D0%BA%23%25.htm");
    EXPECT_EQ(PathToFileAddress("C:/x y.htm"), "file:///C:/x%20y.htm");
}

TEST(FileAddress, ContainmentComparesWholeNamesOnTheRealDisk) {
    TempFolder t;
    namespace fs = std::filesystem;
    const fs::path web = t / "Документы #1" / "Web";
    TempFolder::Write(web / "12" / "index.html", "x");
    TempFolder::Write(web / "12" / "img" / "a.gif", "x");
    TempFolder::Write(web / "123" / "index.html", "x");
    TempFolder::Write(web / "13" / "index.html", "x");
    // Both links lie in Web/12 by name but point into Web/13, so a comparison of the path text
    // alone would accept them.
    fs::create_symlink(web / "13", web / "12" / "out");
    fs::create_symlink(web / "13" / "index.html", web / "12" / "link.html");
    const std::string folder = (web / "12").string();
    struct Case {
        std::string path;
        bool within;
    } cases[] = {
        {folder, true},
        {folder + "/", true},
        {folder + "/index.html", true},
        {folder + "/img/a.gif", true},
        {folder + "/not-yet-written.htm", true},
        {folder + "3/index.html", false},          // Web/123 is not Web/12
        {folder + "/../13/index.html", false},
        {folder + "/img/../../13/index.html", false},
        {folder + "/out/index.html", false},       // a link that leads out
        {folder + "/link.html", false},
        {(web / "13").string(), false},
        {"/etc/passwd", false},
        {"", false},
    };
    // The path need not exist, as the not-yet-written file shows, so a target can be checked
    // before it is created. The folder counts as within itself.
    for (const Case& c : cases) EXPECT_EQ(PathWithin(c.path, folder), c.within) << c.path;
    EXPECT_TRUE(inet::SamePath(folder + "/img/../index.html", folder + "/index.html"));
    // Both files hold the same "x", so the answer has to come from which file the link leads to,
    // not from the content.
    EXPECT_FALSE(inet::SamePath(folder + "/link.html", folder + "/index.html"));
}

TEST(FileAddress, PlainFileNames) {
    // Dots are refused only when they are the whole name: "..x" and "x.." are ordinary names,
    // while "." and ".." are folders.
    for (const char* ok : {"index.html", "a b.htm", "Документ.pdf", "..x", "x.."}) EXPECT_TRUE(inet::IsPlainFileName(ok)) << ok;
    for (const char* bad : {"", ".", "..", "../x.htm", "a/b.htm", "a\\b.htm", "/etc/passwd"})
        EXPECT_FALSE(inet::IsPlainFileName(bad)) << bad;
    // The length of 3 keeps the NUL inside the name. As a plain literal it would arrive as "a" and
    // be accepted.
    EXPECT_FALSE(inet::IsPlainFileName(std::string("a\0b", 3)));
}

}  // namespace
