/*
 * Collects printed items into a job page by page. The first output or NewPage starts the job
 * through Begin, EndDoc hands it to the services, and KillDoc drops it unsent.
 */
#include "platform/ui/printer.h"

#include "platform/ui/utf8.h"
#include "platform/vb/error.h"

namespace ui {

PrinterObject& Printer() {
    static auto* p = new PrinterObject;
    return *p;
}

std::vector<std::string> Printers() { return CurrentServices().PrinterNames(); }

// A chosen name counts only while it is still installed.
std::string PrinterObject::DeviceName() const {
    auto names = Printers();
    for (const auto& n : names)
        if (n == chosen_) return n;
    return names.empty() ? "" : names.front();
}

void PrinterObject::Begin() {
    if (Printers().empty() && !CurrentServices().PrintsToFile()) vb::Raise(482, "Printer error");
    if (started_) return;
    started_ = true;
    // Starts with one blank page, so pages.back() is valid after Begin.
    job_ = PrintJob{DeviceName(), {PrintedPage{}}};
    CurrentX = CurrentY = 0;
}

float PrinterObject::TextWidth(const std::string& s) const {
    // Estimates half the font size per character: 10 characters at size 12 give 1200 twips.
    return static_cast<float>(CharCount(s)) * Font.Size * 20.0f * 0.5f;
}

void PrinterObject::Print(const std::string& line) {
    Begin();
    if (CurrentY + TextHeight(line) > ScaleHeight()) NewPage();
    job_.pages.back().items.push_back(PrintItem{PrintItem::Text, CurrentX, CurrentY, line, Font});
    CurrentY += TextHeight(line);
    CurrentX = 0;
}

void PrinterObject::PrintRichText(const std::string& rtf) {
    Begin();
    job_.pages.back().items.push_back(PrintItem{PrintItem::RichText, CurrentX, CurrentY, rtf, Font});
}

void PrinterObject::PrintRichTextRange(PrintItem item) {
    Begin();
    item.kind = PrintItem::RichText;
    job_.pages.back().items.push_back(std::move(item));
}

void PrinterObject::NewPage() {
    Begin();
    job_.pages.push_back(PrintedPage{});
    CurrentX = CurrentY = 0;
}

void PrinterObject::EndDoc() {
    if (!started_) return;
    // Cleared before the hand-over, so if Print throws, the next output begins a fresh job.
    started_ = false;
    CurrentServices().Print(job_);
    job_ = PrintJob{};
}

void PrinterObject::KillDoc() {
    started_ = false;
    job_ = PrintJob{};
}

}  // namespace ui
