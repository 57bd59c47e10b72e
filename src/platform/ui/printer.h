// The printer: pages of text lines (Print) and of rich text, collected into a
// job that EndDoc hands to the services. Positions are twips on the page.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/control.h"
#include "platform/ui/services.h"

namespace ui {

class PrinterObject {
public:
    // Letter-sized paper at 1440 twips per inch, with the printable area
    // inside a quarter-inch margin.
    float Width() const { return 12240; }
    float Height() const { return 15840; }
    float ScaleWidth() const { return 11520; }
    float ScaleHeight() const { return 15120; }
    int ScaleMode() const { return scaleMode_; }
    void ScaleMode(int m) { scaleMode_ = m; }
    // Pixels (at 600 per inch) to twips, as ScaleX(n, vbPixels, vbTwips).
    float ScaleX(float pixels) const { return pixels * 1440.0f / 600.0f; }
    long hDC() const { return 0x7A00; }
    // Offsets of the printable area (the device's PHYSICALOFFSETX/Y).
    int PhysicalOffsetX() const { return 150; }
    int PhysicalOffsetY() const { return 150; }

    FontInfo Font;
    float CurrentX = 0, CurrentY = 0;
    // The printer jobs go to: the one last chosen in a printer dialog that
    // makes its choice the default, else the first installed.
    std::string DeviceName() const;
    void DeviceName(std::string name) { chosen_ = std::move(name); }

    // Raises 482 ("Printer error") when no printer is installed.
    void Print(const std::string& line);
    // Rich text (RTF) laid out from the current position; the rich-text box
    // prints through this.
    void PrintRichText(const std::string& rtf);
    // A range of rich text placed by its layout (see PrintItem); positions
    // relative to the printable area.
    void PrintRichTextRange(PrintItem item);
    void NewPage();
    void EndDoc();
    void KillDoc();
    float TextHeight(const std::string& s) const { return Font.Size * 20.0f * 1.2f; }
    float TextWidth(const std::string& s) const;
    int Page() const { return static_cast<int>(job_.pages.size()); }

private:
    void Begin();
    int scaleMode_ = 1;
    PrintJob job_;
    bool started_ = false;
    std::string chosen_;
};

PrinterObject& Printer();
// The installed printers' names (Printers.Count is its size).
std::vector<std::string> Printers();

}  // namespace ui
