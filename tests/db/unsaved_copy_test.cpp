// The copy of an unsaved edit as a file: what is written reads back the
// same, whatever bytes a record's text holds, and a file that is not a whole
// copy (cut short by a full disk, written by something else) reads as none,
// so the start never puts a part of an edit into a record.
#include <gtest/gtest.h>

#include <string>

#include "db/unsaved_copy.h"

namespace {

records::UnsavedCopy Sample() {
    records::UnsavedCopy c;
    c.written = vb::DateTime{46010.6875};
    records::UnsavedEdit text;
    text.docNum = 12;
    text.storedTitle = "Rivers";
    // Line ends, a NUL, a line that looks like a key of the file.
    text.text = std::string("{\\rtf1 north\\par\r\nend 0\n\nsouth\0east}", 36);
    records::UnsavedEdit header;
    header.docNum = 7;
    header.storedTitle = "";
    header.title = "Mill, \"revised\"";
    header.notes = "";
    header.source = "https://example.org/mill?a=1&b=2";
    c.edits = {text, header};
    return c;
}

TEST(UnsavedCopy, WhatIsWrittenReadsBackTheSame) {
    const records::UnsavedCopy c = Sample();
    const std::optional<records::UnsavedCopy> back = records::ParseUnsavedCopy(records::UnsavedCopyText(c));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->written.value, c.written.value);
    ASSERT_EQ(back->edits.size(), 2u);
    EXPECT_EQ(back->edits[0].docNum, 12);
    EXPECT_EQ(back->edits[0].storedTitle, "Rivers");
    EXPECT_EQ(back->edits[0].text, c.edits[0].text);
    EXPECT_FALSE(back->edits[0].title);
    EXPECT_EQ(back->edits[1].docNum, 7);
    EXPECT_EQ(back->edits[1].title, c.edits[1].title);
    EXPECT_EQ(back->edits[1].notes, std::optional<std::string>(""));
    EXPECT_EQ(back->edits[1].source, c.edits[1].source);
    EXPECT_FALSE(back->edits[1].text);
}

TEST(UnsavedCopy, AFileThatIsNotAWholeCopyReadsAsNone) {
    const std::string whole = records::UnsavedCopyText(Sample());
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"empty", ""},
        {"another file", "Record 12\nnorth\n"},
        {"cut inside a text", whole.substr(0, whole.find("south"))},
        {"cut before its end", whole.substr(0, whole.rfind("end 0"))},
        {"a count beyond the file", std::string("eNotra unsaved edits 1\nwritten 5\n46010\nrecord 9999\n12\nend 0\n\n")},
        {"a part before any record", std::string("eNotra unsaved edits 1\nwritten 5\n46010\ntitle 3\nabc\nend 0\n\n")},
        {"no time", std::string("eNotra unsaved edits 1\nrecord 2\n12\nend 0\n\n")},
    };
    for (const auto& c : cases) EXPECT_FALSE(records::ParseUnsavedCopy(c.text)) << c.what;
}

}  // namespace
