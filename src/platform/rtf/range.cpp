/*
 * Places a long text on printed pages one rectangle at a time. Render gets a layout of the whole
 * text at the rectangle's width from PrintLayout, lets FitLines pick the whole lines that fit its
 * height, and queues that vertical slice on the printer. It returns the position where the slice
 * ends, which the caller passes as the next start. A single process-wide slot holds the last
 * layout, so successive pages of equal width reuse it.
 */
#include "platform/rtf/range.h"

#include <QAbstractTextDocumentLayout>
#include <QImage>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <algorithm>

#include "platform/rtf/document.h"
#include "platform/rtf/qt_access.h"
#include "platform/ui/printer.h"

namespace rtf {

namespace {

// Fonts are measured for a device of 1440 dots to the inch, so one layout
// unit is one twip whatever printer the layout is drawn on.
QPaintDevice& TwipDevice() {
    static QImage* device = [] {
        auto* image = new QImage(1, 1, QImage::Format_RGB32);
        // 1440 / 0.0254 is about 56692.9, which rounds to 56693 dots per metre.
        const int dotsPerMeter = static_cast<int>(1440 / 0.0254 + 0.5);
        image->setDotsPerMeterX(dotsPerMeter);
        image->setDotsPerMeterY(dotsPerMeter);
        return image;
    }();
    return *device;
}

// The initial width of -1 matches no request from Render, which clamps widths to 0 or more.
struct Layout {
    std::shared_ptr<const std::string> key;
    std::string text;
    float width = -1;
    std::unique_ptr<QTextDocument> doc;
};

Layout& LastLayout() {
    static Layout* last = new Layout;
    return *last;
}

struct Fit {
    int next = 0;
    double top = 0, bottom = 0;
};

// The lines from `start` that fit into `height`.
Fit FitLines(QTextDocument& doc, int start, int length, double height) {
    Fit fit{start, 0, 0};
    QAbstractTextDocumentLayout* layout = doc.documentLayout();
    QTextBlock block = doc.findBlock(start);
    if (!block.isValid()) return fit;
    // A block's lines lie at its place in the document (inside its frame or
    // table cell) plus their own offsets.
    QTextLayout* lines = block.layout();
    int first = 0;
    if (lines && lines->lineCount() > 0) {
        // A start in the middle of a line selects that whole line.
        QTextLine at = lines->lineForTextPosition(start - block.position());
        first = at.isValid() ? at.lineNumber() : 0;
        fit.top = layout->blockBoundingRect(block).top() + lines->lineAt(first).y();
    } else {
        fit.top = layout->blockBoundingRect(block).top();
    }
    fit.bottom = fit.top;
    for (; block.isValid(); block = block.next(), first = 0) {
        lines = block.layout();
        const double blockTop = layout->blockBoundingRect(block).top();
        const int count = lines ? lines->lineCount() : 0;
        for (int i = first; i < count; ++i) {
            QTextLine line = lines->lineAt(i);
            const double lineBottom = blockTop + line.y() + line.height();
            // If the very first line is too tall, next still equals start, which Render reports as
            // no progress.
            if (lineBottom - fit.top > height) return fit;
            fit.bottom = lineBottom;
            // A block's length counts its paragraph break: a last line in a block at 10 with
            // length 6 gives 16, the next block's first position.
            fit.next = i + 1 < count ? block.position() + line.textStart() + line.textLength()
                                     : block.position() + block.length();
        }
        if (count == 0) fit.next = block.position() + block.length();
    }
    // The final block also counts a closing break that is not a position of the text, so 5
    // characters would give 6 without this.
    fit.next = std::min(fit.next, length);
    return fit;
}

}  // namespace

QTextDocument* PrintLayout(const std::shared_ptr<const std::string>& rtf, float widthTwips) {
    Layout& last = LastLayout();
    // The returned document belongs to the slot and is destroyed when another text or width is
    // laid out.
    if (last.doc && last.width == widthTwips && (last.key == rtf || last.text == *rtf)) return last.doc.get();
    Document source;
    source.SetRtf(*rtf);
    std::unique_ptr<QTextDocument> doc(QtDocument(source)->clone());
    doc->setDocumentMargin(0);
    doc->documentLayout()->setPaintDevice(&TwipDevice());
    doc->setTextWidth(widthTwips);
    (void)doc->documentLayout()->documentSize();  // lays out the whole text once
    // Holding the pointer keeps its address from being reused, so equal pointers mean equal text.
    last.key = rtf;
    last.text = *rtf;
    last.width = widthTwips;
    last.doc = std::move(doc);
    return last.doc.get();
}

RangePrinter::RangePrinter(std::string rtf) : rtf_(std::make_shared<const std::string>(std::move(rtf))) {
    Document source;
    source.SetRtf(*rtf_);
    length_ = source.Length();
}

int RangePrinter::Render(ui::PrinterObject& printer, int start, float left, float top, float right, float bottom) {
    const float width = std::max(0.0f, right - left);
    const float height = std::max(0.0f, bottom - top);
    // An empty text ends here too, returning 0 without a layout.
    if (start >= length_) return length_;
    QTextDocument* doc = PrintLayout(rtf_, width);
    Fit fit = FitLines(*doc, std::max(0, start), length_, height);
    if (fit.next <= start) return start;
    ui::PrintItem item;
    item.x = left;
    item.y = top;
    item.document = rtf_;
    item.width = width;
    item.layoutTop = static_cast<float>(fit.top);
    item.layoutBottom = static_cast<float>(fit.bottom);
    item.start = start;
    item.end = fit.next;
    printer.PrintRichTextRange(std::move(item));
    return fit.next;
}

}  // namespace rtf
