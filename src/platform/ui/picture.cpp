#include "platform/ui/picture.h"

#include <QImageReader>
#include <QString>
#include <atomic>
#include <filesystem>

#include "platform/ui/screen.h"
#include "platform/vb/error.h"

namespace ui {

namespace {
std::atomic<long> gNextHandle{0x5000};
}

Picture::Picture(std::string path, int widthPx, int heightPx, int type)
    : path_(std::move(path)), widthPx_(widthPx), heightPx_(heightPx), type_(type), handle_(++gNextHandle) {}

float Picture::WidthTwips() const { return static_cast<float>(widthPx_) * Screen().TwipsPerPixelX(); }
float Picture::HeightTwips() const { return static_cast<float>(heightPx_) * Screen().TwipsPerPixelY(); }

PicturePtr LoadPicture(const std::string& path, int widthPx, int heightPx) {
    if (path.empty()) return nullptr;
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    if (!fs::exists(p, ec)) {
        fs::path folder = p.parent_path();
        if (!folder.empty() && !fs::is_directory(folder, ec)) vb::Raise(vb::err::PathNotFound);
        vb::Raise(vb::err::FileNotFound);
    }
    if (fs::is_directory(p, ec)) vb::Raise(vb::err::PathFileAccessError);
    QImageReader reader(QString::fromStdString(path));
    QSize size = reader.size();
    if (!reader.canRead() || !size.isValid()) {
        // Some formats only tell their size by decoding.
        QImage img = reader.read();
        if (img.isNull()) vb::Raise(481, "Invalid picture");
        size = img.size();
    }
    QByteArray fmt = reader.format().toLower();
    int type = (fmt == "ico" || fmt == "cur") ? vbPicTypeIcon : vbPicTypeBitmap;
    if (widthPx > 0 && heightPx > 0) size = QSize(widthPx, heightPx);
    return std::make_shared<Picture>(path, size.width(), size.height(), type);
}

PicturePtr MakePicture(int widthPx, int heightPx, std::vector<std::uint8_t> encoded) {
    auto p = std::make_shared<Picture>("", widthPx, heightPx, vbPicTypeBitmap);
    p->SetBytes(std::move(encoded));
    return p;
}

}  // namespace ui
