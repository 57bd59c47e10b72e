// For the desktop view only: the Qt document behind a rich-text document,
// so that a QTextEdit can show and edit it directly (one document, nothing
// to keep in step). The program code never includes this header.
#pragma once

class QTextDocument;

namespace rtf {

class Document;
class RichTextBox;
QTextDocument* QtDocument(Document& document);
QTextDocument* QtDocument(RichTextBox& box);

}  // namespace rtf
