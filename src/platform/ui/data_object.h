// Data carried by the clipboard and by drag and drop, by format number. The
// numbers are the runtime's clipboard formats; rich text, HTML and URL are
// registered formats whose numbers this program fixes once.
#pragma once

#include <map>
#include <string>
#include <variant>
#include <vector>

#include "platform/ui/picture.h"
#include "platform/vb/variant.h"

namespace ui {

inline constexpr int vbCFText = 1;
inline constexpr int vbCFBitmap = 2;
inline constexpr int vbCFMetafile = 3;
inline constexpr int vbCFDIB = 8;
inline constexpr int vbCFPalette = 9;
inline constexpr int vbCFEMetafile = 14;
inline constexpr int vbCFFiles = 15;
inline constexpr int vbCFRTF = -16639;   // &HFFFFBF01, "Rich Text Format"
inline constexpr int vbCFLink = -16640;  // &HFFFFBF00, the DDE link
inline constexpr int vbCFHTML = -16638;  // "HTML Format"
inline constexpr int vbCFURL = -16637;   // "UniformResourceLocator"
// The address of the page a browser's dragged selection was taken from,
// when the browser names it with the drag.
inline constexpr int vbCFSourceUrl = -16636;

// Drop effects.
inline constexpr int vbDropEffectNone = 0;
inline constexpr int vbDropEffectCopy = 1;
inline constexpr int vbDropEffectMove = 2;
inline constexpr int vbDropEffectScroll = 0x80000000;

// Drag states of OLEDragOver and DragOver.
inline constexpr int vbEnter = 0;
inline constexpr int vbLeave = 1;
inline constexpr int vbOver = 2;

// The error raised when a format that is not there is asked for.
inline constexpr int kErrFormatMismatch = 461;

class DataObject : public vb::Object {
public:
    bool GetFormat(int format) const;
    // The data of a format: text formats give a String, the picture formats
    // an object (a Picture), the file list its paths joined by CR LF.
    // Raises 461 when the format is not there.
    vb::Variant GetData(int format) const;
    std::string GetText(int format = vbCFText) const;  // raises 461 when absent
    PicturePtr GetPicture() const;                     // raises 461 when absent
    // The dropped files, in order (1-based Files(1) in the runtime).
    const std::vector<std::string>& Files() const { return files_; }
    // Files(1) is the first; out of range raises 9.
    const std::string& Files(int index) const;

    void SetData(const vb::Variant& value, int format);
    void SetText(std::string text, int format = vbCFText);
    void SetPicture(PicturePtr picture, int format = vbCFBitmap);
    void SetFiles(std::vector<std::string> files);
    void Clear();
    bool Empty() const { return data_.empty() && files_.empty(); }
    // The formats present, in format order.
    std::vector<int> Formats() const;

private:
    std::map<int, std::variant<std::string, PicturePtr>> data_;
    std::vector<std::string> files_;
};

}  // namespace ui
