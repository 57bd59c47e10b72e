// The browser's archive of a page read back into its files: each part's
// address, type and bytes as the browser wrote them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/web/page_archive.h"

namespace {

// Gathers what the reader hands over, in the order it arrives. Parts are moved into the vector,
// and input for which the callback never runs gives an empty vector.
std::vector<web::ArchivePart> Parts(const std::string& archive) {
    std::vector<web::ArchivePart> out;
    web::ForEachArchivePart(archive, [&](web::ArchivePart&& p) { out.push_back(std::move(p)); });
    return out;
}

// An archive as the desktop browser writes one: the boundary named on a
// folded line of the message's header, the page quoted-printable, a
// picture in base64 broken into lines, an SVG picture quoted-printable with
// soft line breaks and escapes.
const std::string kBoundary = "----MultipartBoundary--vnmG8NIDLmBb----";
// The tail decides whether the last part is ended. The default adds the closing delimiter, the
// boundary between two pairs of dashes; an empty tail leaves the SVG picture with nothing after
// it.
std::string Archive(const std::string& tail = "--" + kBoundary + "--\r\n") {
    return "From: <Saved by the browser>\r\n"
           "Snapshot-Content-Location: http://127.0.0.1:4000/site/m.html\r\n"
           "MIME-Version: 1.0\r\n"
           "Content-Type: multipart/related;\r\n"
           "\ttype=\"text/html\";\r\n"
           "\tboundary=\"" + kBoundary + "\"\r\n"
           "\r\n\r\n"
           "--" + kBoundary + "\r\n"
           "Content-Type: text/html\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n"
           "Content-Location: http://127.0.0.1:4000/site/m.html\r\n"
           "\r\n"
           "<html><head><meta http-equiv=3D\"Content-Type\"></head><body><p>W=\r\nords</p></body></html>\r\n"
           "--" + kBoundary + "\r\n"
           "Content-Type: image/png\r\n"
           "Content-Transfer-Encoding: base64\r\n"
           "Content-Location: http://127.0.0.1:4000/site/a.png\r\n"
           "\r\n"
           "iVBORw0KGgoAAAAN\r\nSUhEUgAA/w==\r\n"
           "--" + kBoundary + "\r\n"
           "Content-Type: image/svg+xml; charset=utf-8\r\n"
           "Content-Transfer-Encoding: quoted-printable\r\n"
           "Content-Location: http://127.0.0.1:5000/s.svg\r\n"
           "\r\n"
           "<svg width=3D'4'>--boundary-like text=\r\n</svg>=E2=80=94\r\n" +
           tail;
}

TEST(PageArchive, EachPartComesWithItsAddressTypeAndDecodedBytes) {
    const std::vector<web::ArchivePart> parts = Parts(Archive());
    // Stops the test here on a wrong count, since the lines below index the parts.
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].location, "http://127.0.0.1:4000/site/m.html");
    EXPECT_EQ(parts[0].contentType, "text/html");
    // The escape =3D becomes a plain equals sign, and the soft break inside "W=\r\nords" vanishes.
    // The line break before the next delimiter is not part of the body.
    EXPECT_EQ(parts[0].body, "<html><head><meta http-equiv=\"Content-Type\"></head><body><p>Words</p></body></html>");
    EXPECT_EQ(parts[1].location, "http://127.0.0.1:4000/site/a.png");
    EXPECT_EQ(parts[1].contentType, "image/png");
    // The two base64 lines hold 28 characters with two of padding: 28 / 4 * 3 - 2 = 19 bytes. The
    // length is given because the picture contains zero bytes, at which a plain literal would end.
    EXPECT_EQ(parts[1].body, std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\xff", 19));
    EXPECT_EQ(parts[2].contentType, "image/svg+xml") << "the type's parameters are left off";
    // Dashes in the middle of a line do not end a part, and =E2=80=94 decodes to three bytes.
    EXPECT_EQ(parts[2].body, "<svg width='4'>--boundary-like text</svg>\xE2\x80\x94");
}

TEST(PageArchive, AnArchiveCutShortOrNoArchiveAtAllGivesOnlyWholeParts) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t parts;
    };
    const std::string whole = Archive();
    // Keeps ten characters of the picture's base64, so only the page before it is followed by a
    // delimiter.
    const std::string cut = whole.substr(0, whole.find("iVBOR") + 10);
    const Case cases[] = {
        {"cut inside the picture", cut, 1},
        {"no closing delimiter", Archive(""), 2},
        {"a page, not an archive", "<html><body>--" + kBoundary + "</body></html>", 0},
        {"a message of one part", "Content-Type: text/plain\r\n\r\nhello\r\n", 0},
        {"multipart without a boundary", "Content-Type: multipart/related\r\n\r\n--x\r\n\r\nbody\r\n--x--\r\n", 0},
        {"empty", "", 0},
    };
    for (const Case& c : cases) EXPECT_EQ(Parts(c.text).size(), c.parts) << c.what;
}

}  // namespace
