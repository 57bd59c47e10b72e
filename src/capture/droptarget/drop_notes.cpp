/*
 * Shows the message boxes for refused drops and for advice on what to drop instead, and tests
 * whether a dropped path can be used. The notes pass their lines to one local helper, which shows
 * them as an information box. They change no state, so the caller sets the drop effect and its own
 * flags. The drop pad tests a path with BadDropName before it uses it, and shows BadNameNote when
 * the answer is true.
 */
#include "capture/droptarget/drop_notes.h"

#include <filesystem>

#include "app/boxes.h"
#include "platform/vb/strings.h"

namespace capture {

namespace {
const std::string kQuote = "\"";
void Info(std::initializer_list<std::string> lines, const std::string& title = {}) {
    app::Box(app::Lines(lines), app::vbInformation, title);
}
}  // namespace

void BitmapNote() {
    Info({"This image is a device-independent  ", "bitmap and cannot be saved using   ", "ordinary means.  ", "",
          "To save this file: ", "   1. right-click the image  ", "   2. select " + kQuote + "Save Image As" + kQuote,
          "   3. save the image to a folder ", "        where you store images  ", "   4. drag the image from this ",
          "        folder to the eNotra Drop  ", "        Target   "});
}

void LinksAndImagesNote() {
    Info({"You may  have  dragged  images ", "or  links  with  text.  These  may", "appear  as  large  white  spaces",
          "interspersed  with  text.   Blank", "spaces can usually be removed ", "by  clicking  them  and  pressing ",
          kQuote + "Delete." + kQuote, "", "Dragging images or links with text", "will sometimes give erratic results."});
}

void OpenOfficeAdvice() {
    Info({"This appears to be an OpenOffice.org document.   ", "", "The best way to import this file is to:", "",
          "    1. Open it with Writer.", "    2. Select the text of interest.",
          "    3. Drag the text to the eNotra Drop Target."});
}

void ShortcutNote() {
    Info({"You have dropped a shortcut   ", "(.lnk file)  on the  eNotra Drop   ", "Target.  Instead, you should  ",
          "drop the file to which the link", "refers."});
}

void NoUrlFoundNote() {
    Info({"The url file you dragged and", "dropped does not contain a ", "target URL."}, "    No URL Found");
}

// The drop pad shows this before it opens the address, so the wording speaks of what is about to
// happen.
void UrlTargetNote(const std::string& target) {
    Info({"The target of this url file,", target + ", ", "will now be opened in your default", "Web browser.", "",
          "You can then use the Drop Target to", "save the Web page, text, or images.  "});
}

void NonStandardBrowserNote() {
    Info({"If  you  are  using  a  browser  that", "eNotra does not know,  you may not be",
          "able to save any text by drag and drop.", "", "A better method would be to: ",
          "    1. open a new word processor document ", "         in eNotra (Ctrl+W) ", "",
          "    2. Copy the text you want to save by ",
          "         right-clicking it and clicking " + kQuote + "Copy" + kQuote, "",
          "    3. Click the eNotra Drop Target and select ",
          "        " + kQuote + "Add Copied Text to Current Document" + kQuote},
         "                 Possible Non-Standard Browser ");
}

bool BadDropName(const std::string& path) {
    namespace fs = std::filesystem;
    // An empty path counts as bad, which also covers a caller whose attempt to read the file list
    // failed and left its string empty.
    if (path.empty() || path.find_first_of("\r\n") != std::string::npos) return true;
    const fs::path p(path);
    // The normal form is worked out from the text alone, without touching the disk: /a/../b
    // becomes /b, differs from what was dropped and is refused.
    return !p.is_absolute() || p.lexically_normal() != p;
}

void BadNameNote(const std::string& path) {
    // The name may have been refused for its line breaks, so each becomes a blank and the name
    // stays on one line of the box.
    Info({"The name of the file dropped on the", "Drop Target cannot be used:", "",
          vb::Replace(vb::Replace(path, "\r", " "), "\n", " ")});
}

void TooLargeNote() {
    // The size is written out in the text, while the drop pad compares with kMaxDropText: change
    // both together.
    Info({"The text dropped on the Drop Target", "is larger than 16 MB and cannot be", "saved as a record."});
}

void UnreadableNote(const std::string& path) {
    Info({"The file dropped on the Drop Target", "cannot be read:", "", path});
}

void BinaryFileNote(const std::string& path) {
    Info({"The file dropped on the Drop Target", "holds no text that can be saved", "as a record:", "", path});
}

}  // namespace capture
