// For the desktop view only: the Qt document behind a rich-text document,
// so that a QTextEdit can show and edit it directly (one document, nothing
// to keep in step). The program code never includes this header.
#pragma once

#include <memory>
#include <string>

class QTextDocument;

namespace rtf {

class Document;
class RichTextBox;
QTextDocument* QtDocument(Document& document);
QTextDocument* QtDocument(RichTextBox& box);
// The text laid out for printing at `widthTwips`, in twips (1440 to the
// inch, without margins): what the range printer measured pages by, so the
// printer draws exactly the lines each page was given. The last layout is
// kept while the same text and width are asked for.
QTextDocument* PrintLayout(const std::shared_ptr<const std::string>& rtf, float widthTwips);

}  // namespace rtf
