#include "platform/ui/picture.h"

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QString>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <filesystem>

#include "platform/ui/screen.h"
#include "platform/vb/error.h"

namespace ui {

namespace {
std::atomic<long> gNextHandle{0x5000};

// A missing file, a missing folder, or a folder where a file should be.
void CheckPath(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    fs::path p(path);
    if (!fs::exists(p, ec)) {
        fs::path folder = p.parent_path();
        if (!folder.empty() && !fs::is_directory(folder, ec)) vb::Raise(vb::err::PathNotFound);
        vb::Raise(vb::err::FileNotFound);
    }
    if (fs::is_directory(p, ec)) vb::Raise(vb::err::PathFileAccessError);
}

// Whether a JPEG stream runs to its end-of-image marker. The decoder fills a
// cut-off photograph with grey and calls it a success; the marker walk finds
// the cut: the segments up to each scan by their lengths, then the scan's
// data up to the next marker that is neither a stuffed byte nor a restart.
bool JpegComplete(const uchar* d, qint64 n) {
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8) return false;
    qint64 i = 2;
    while (i + 1 < n) {
        if (d[i] != 0xFF) {  // stray bytes between segments, as the decoder skips them
            const void* hit = std::memchr(d + i, 0xFF, static_cast<size_t>(n - i));
            if (!hit) return false;
            i = static_cast<const uchar*>(hit) - d;
            continue;
        }
        uchar m = d[i + 1];
        if (m == 0xFF) {  // fill byte before a marker
            ++i;
            continue;
        }
        if (m == 0xD9) return true;
        if (m == 0x01 || (m >= 0xD0 && m <= 0xD7)) {
            i += 2;
            continue;
        }
        if (i + 3 >= n) return false;
        qint64 len = (qint64(d[i + 2]) << 8) | d[i + 3];
        if (len < 2) return false;
        i += 2 + len;
        if (m != 0xDA) continue;
        // Entropy-coded data: ends at a marker other than FF00 and the restarts.
        for (;;) {
            const void* hit = i < n ? std::memchr(d + i, 0xFF, static_cast<size_t>(n - i)) : nullptr;
            if (!hit) return false;
            i = static_cast<const uchar*>(hit) - d;
            if (i + 1 >= n) return false;
            uchar next = d[i + 1];
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7) || next == 0xFF) {
                i += next == 0xFF ? 1 : 2;
                continue;
            }
            break;
        }
    }
    return false;
}

// Decodes the file. `fit`: the box a larger picture is decoded to fit;
// `exact`: the size the picture is taken at. Neither: the natural size.
PicturePtr Decode(const std::string& path, QSize fit, QSize exact) {
    if (path.empty()) return nullptr;
    CheckPath(path);
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly)) vb::Raise(vb::err::PathFileAccessError);
    const qint64 size = file.size();
    if (size == 0) vb::Raise(481, "Invalid picture");
    uchar* mapped = file.map(0, size);
    QByteArray whole;
    if (!mapped) {
        whole = file.readAll();
        mapped = reinterpret_cast<uchar*>(whole.data());
    }
    QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(mapped), static_cast<qsizetype>(size));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    reader.setDecideFormatFromContent(true);
    const QByteArray fmt = reader.format().toLower();
    if (fmt.isEmpty()) vb::Raise(481, "Invalid picture");
    if (fmt == "jpeg" || fmt == "jpg")
        if (!JpegComplete(mapped, size)) vb::Raise(481, "Invalid picture");

    QSize natural = reader.size();
    if (natural.isValid()) {
        if (exact.isValid()) reader.setScaledSize(exact);
        else if (fit.isValid() && (natural.width() > fit.width() || natural.height() > fit.height()))
            reader.setScaledSize(natural.scaled(fit, Qt::KeepAspectRatio).expandedTo(QSize(1, 1)));
    }
    QImage img = reader.read();
    if (img.isNull()) {
        if (natural.isValid() && std::int64_t(natural.width()) * natural.height() > MaxDecodedPixels())
            vb::Raise(vb::err::OutOfMemory, "Out of memory");
        vb::Raise(481, "Invalid picture");
    }
    if (!natural.isValid()) {
        // Some formats only tell their size by decoding.
        natural = img.size();
        if (exact.isValid()) img = img.scaled(exact, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        else if (fit.isValid() && (natural.width() > fit.width() || natural.height() > fit.height()))
            img = img.scaled(fit, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    img = img.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    auto pixels = std::make_shared<PixelData>();
    pixels->width = img.width();
    pixels->height = img.height();
    pixels->argb.resize(static_cast<size_t>(img.width()) * img.height());
    for (int y = 0; y < img.height(); ++y)
        std::memcpy(pixels->argb.data() + static_cast<size_t>(y) * img.width(), img.constScanLine(y),
                    static_cast<size_t>(img.width()) * 4);

    const int type = (fmt == "ico" || fmt == "cur") ? vbPicTypeIcon : vbPicTypeBitmap;
    const QSize shown = exact.isValid() ? exact : natural;
    auto picture = std::make_shared<Picture>(path, shown.width(), shown.height(), type);
    picture->SetPixels(std::move(pixels));
    return picture;
}

}  // namespace

Picture::Picture(std::string path, int widthPx, int heightPx, int type)
    : path_(std::move(path)), widthPx_(widthPx), heightPx_(heightPx), type_(type), handle_(++gNextHandle) {}

float Picture::WidthTwips() const { return static_cast<float>(widthPx_) * Screen().TwipsPerPixelX(); }
float Picture::HeightTwips() const { return static_cast<float>(heightPx_) * Screen().TwipsPerPixelY(); }

std::int64_t MaxDecodedPixels() {
    // The image reader's allocation limit (megabytes of 32-bit pixels).
    const int mb = QImageReader::allocationLimit();
    return mb > 0 ? std::int64_t(mb) * 1024 * 1024 / 4 : INT64_MAX;
}

PicturePtr LoadPicture(const std::string& path, int widthPx, int heightPx) {
    return Decode(path, QSize(), widthPx > 0 && heightPx > 0 ? QSize(widthPx, heightPx) : QSize());
}

PicturePtr LoadPictureToFit(const std::string& path, int boxWidthPx, int boxHeightPx) {
    return Decode(path, boxWidthPx > 0 && boxHeightPx > 0 ? QSize(boxWidthPx, boxHeightPx) : QSize(), QSize());
}

PicturePtr MakePicture(int widthPx, int heightPx, std::vector<std::uint8_t> encoded) {
    auto p = std::make_shared<Picture>("", widthPx, heightPx, vbPicTypeBitmap);
    p->SetBytes(std::move(encoded));
    return p;
}

}  // namespace ui
