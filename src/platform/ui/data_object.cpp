/*
 * Keeps one transfer's data in two stores: a map from format number to either a string or a
 * picture, and a separate list of file paths. GetFormat decides what counts as present, and
 * GetData relies on it before choosing how to unpack the entry. The setters replace what a format
 * held before, and asking for absent data ends in error 461 through Mismatch.
 */
#include "platform/ui/data_object.h"

#include "platform/vb/error.h"

namespace ui {

namespace {
bool IsPictureFormat(int f) {
    return f == vbCFBitmap || f == vbCFDIB || f == vbCFMetafile || f == vbCFEMetafile || f == vbCFPalette;
}
[[noreturn]] void Mismatch() {
    vb::Raise(kErrFormatMismatch, "Specified format doesn't match format of data");
}
}  // namespace

bool DataObject::GetFormat(int format) const {
    if (format == vbCFFiles) return !files_.empty();
    // A bitmap answers for the device-independent form as well, as the
    // system converts between them.
    if (format == vbCFDIB || format == vbCFBitmap)
        return data_.count(vbCFBitmap) || data_.count(vbCFDIB);
    return data_.count(format) != 0;
}

vb::Variant DataObject::GetData(int format) const {
    // This check also guards the map lookup at the end, which would throw a C++ exception instead
    // of 461 for a missing number.
    if (!GetFormat(format)) Mismatch();
    if (format == vbCFFiles) {
        std::string joined;
        // The separator goes before each path but the first, so two paths a and b give a, CR LF, b
        // with nothing trailing.
        for (std::size_t i = 0; i < files_.size(); ++i) joined += (i ? "\r\n" : "") + files_[i];
        return vb::Variant(joined);
    }
    if (IsPictureFormat(format)) return vb::Variant(vb::ObjectPtr(GetPicture()));
    return vb::Variant(std::get<std::string>(data_.at(format)));
}

std::string DataObject::GetText(int format) const {
    // Looks up the exact number without conversion; the file list is not in this map, so vbCFFiles
    // raises 461 here.
    auto it = data_.find(format);
    if (it == data_.end() || !std::holds_alternative<std::string>(it->second)) Mismatch();
    return std::get<std::string>(it->second);
}

PicturePtr DataObject::GetPicture() const {
    // The order is the preference: with both a bitmap and a metafile stored, the bitmap is
    // returned.
    for (int f : {vbCFBitmap, vbCFDIB, vbCFMetafile, vbCFEMetafile}) {
        auto it = data_.find(f);
        if (it != data_.end() && std::holds_alternative<PicturePtr>(it->second))
            return std::get<PicturePtr>(it->second);
    }
    Mismatch();
}

const std::string& DataObject::Files(int index) const {
    if (index < 1 || index > static_cast<int>(files_.size())) vb::Raise(vb::err::SubscriptOutOfRange);
    return files_[static_cast<std::size_t>(index - 1)];
}

void DataObject::SetData(const vb::Variant& value, int format) {
    if (format == vbCFFiles) {
        files_.clear();
        if (!value.IsEmpty()) files_.push_back(vb::CStr(value));
        return;
    }
    if (IsPictureFormat(format)) {
        auto pic = value.As<Picture>();
        // Raised before the store, so a value that is no picture leaves the earlier data in place.
        if (!pic) vb::Raise(vb::err::TypeMismatch);
        data_[format] = pic;
        return;
    }
    data_[format] = vb::CStr(value);
}

void DataObject::SetText(std::string text, int format) { data_[format] = std::move(text); }
void DataObject::SetPicture(PicturePtr picture, int format) { data_[format] = std::move(picture); }
void DataObject::SetFiles(std::vector<std::string> files) { files_ = std::move(files); }
void DataObject::Clear() {
    data_.clear();
    files_.clear();
}

std::vector<int> DataObject::Formats() const {
    std::vector<int> out;
    for (const auto& [f, v] : data_) out.push_back(f);
    // The map is walked in ascending order, so text with files gives 1, 15, while rich text, being
    // negative, comes before both.
    if (!files_.empty()) out.push_back(vbCFFiles);
    return out;
}

}  // namespace ui
