// Internal to the rtf layer: the RTF reader and writer over Qt's text
// document, and the code-page tables they share. Nothing outside
// src/platform/rtf includes this header.
#pragma once

#include <QString>
#include <QTextCursor>
#include <QTextDocument>

#include <string>
#include <string_view>

namespace rtf::detail {

// The font and size a run has when the RTF names none, and the font the
// writer puts first in its table.
struct Defaults {
    QString fontName = QStringLiteral("Arial");
    double fontSize = 10.0;  // points
};

enum class ReadMode {
    // The RTF becomes the whole document: a paragraph mark at the very end
    // closes the last paragraph instead of opening an empty one.
    WholeDocument,
    // The RTF replaces the cursor's selection: every paragraph mark in it is
    // kept, and the last, unterminated piece joins the paragraph it lands in.
    Insert,
};

// Reads the RTF at the cursor, replacing its selection. Never throws on bad
// input: what cannot be understood is skipped.
void ReadRtf(QTextCursor& cursor, std::string_view rtf, ReadMode mode, const Defaults& defaults);
// The plain text ReadRtf would give a whole document (Document::Text), read
// without building one.
QString ReadRtfText(std::string_view rtf, const Defaults& defaults);

// Writes the characters [from, to) of the document as RTF. With wholeDocument
// the last paragraph is closed with its mark as well.
std::string WriteRtf(const QTextDocument& doc, int from, int to, bool wholeDocument,
                     const Defaults& defaults);

// Code pages: bytes to text, and the 1252 byte for a character (0 when the
// character has none).
QString DecodeCodePage(int codePage, const QByteArray& bytes);
unsigned char To1252(char16_t c);

// The plain text of the document's characters [from, to): paragraph ends
// and line breaks as CR LF.
QString PlainText(const QTextDocument& doc, int from, int to);

// A font name as it can stand in a font table: no control characters, no
// ';' (the entry's end), no blanks around it. May come back empty.
QString CleanFontName(const QString& name);

// Whether a character format is bold by our reading of its weight.
bool IsBold(const QTextCharFormat& f);

}  // namespace rtf::detail
