// What the drop router's files share: one drop on the pad with its routes
// (the addresses, the texts, the files and pictures each in a file of its
// own), and the small tests and boxes they all use.
#pragma once

#include <functional>
#include <initializer_list>
#include <string>

#include "platform/ui/data_object.h"

namespace mainwin {
class Form1Form;
}
namespace rtf {
class RichTextBox;
}

namespace capture {

class form4Form;

namespace droproute {

// Letter case ignored: equal, holding, beginning with.
bool Is(const std::string& a, const char* b);
bool Holds(const std::string& a, const char* b);
bool Begins(const std::string& a, const char* b);

inline const std::string kQuote = "\"";

// The main window, null while it is not loaded.
mainwin::Form1Form* Main();
void Info(std::initializer_list<std::string> lines, const std::string& title = {});

bool IsDroppedAddressText(const std::string& t);

// One drop on the pad, from the router's first step to its route's end.
class Drop {
public:
    Drop(form4Form& form, ui::DataObject& data, int& effect) : data_(data), effect_(effect) { (void)form; }

    void Run();

private:
    ui::DataObject& data_;
    int& effect_;
    std::string text_, file_, ext_;
    bool selection_ = false;   // take the text from the page's selection
    bool retried_ = false;     // the one retry after a format error is used
    bool errorSeen_ = false;
    bool pasting_ = false;     // the rich text of a web text drop is being pasted
    int step_ = 0;
    std::int32_t record_ = 0;  // the record this drop made, 0 while none

    // One step of a route: an error is reported and the next step runs.
    void Do(int step, const std::function<void()>& statement);
    void Handle(const vb::Error& e);

    bool HasRich() const { return data_.GetFormat(ui::vbCFRTF) || data_.GetFormat(ui::vbCFHTML); }
    bool HasText() const { return data_.GetFormat(ui::vbCFText); }
    // The drop's rich text: its RTF, else the RTF of its HTML.
    std::string Rich() const;
    std::string Plain() const { return data_.GetText(ui::vbCFText); }
    rtf::RichTextBox* Document() const;
    bool DocumentEmpty() const;
    void SetDocumentText(const std::string& text);
    void SetDocumentRich(const std::string& rtf);
    // The record's text column follows its document.
    void StoreDocument();
    void NewRecord();
    // A selection dropped from a web page: its page gives the record its
    // title, first line and date, read before the record is made.
    void ReadSourcePage();
    void Release();

    bool TooLarge();
    void Classify();
    void FileSteps();
    void CachedFile();
    void LocalFile();

    void ImageAddressRoute();
    void AddressRoute();
    void WebTextRoute();
    void RichTextBranch();
    void PlainTextBranch();
    void OtherProgramRoute();
    void NoDataNotes();
    void LocalPdfRoute();
    void LocalTextRoute();
    void WordRoute();
    void DocumentAdvice(bool wordPerfect);
    void ShortcutRoute();
    void ProgramRefusal();
    void ShortcutRefusal(bool reload);
    void UnlistedRefusal();
    void BitmapRefusal();
    void ImageRoute(bool web);
    void TableQuestion();
    void Finish();
};

}  // namespace droproute
}  // namespace capture
