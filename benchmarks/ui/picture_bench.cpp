// Loading a large photograph for the image viewer: the program's loader,
// which decodes a picture larger than the frame at the frame's size, against
// Qt's image reader asked for the same box directly. The two should cost
// about the same (the loader adds its checks: the file's end, the kept
// pixels).
#include <benchmark/benchmark.h>

#include <QImage>
#include <QImageReader>
#include <QString>
#include <filesystem>

#include "platform/ui/picture.h"

namespace {

// The viewer's normal frame, 4692 x 2892 twips, at 15 twips a pixel.
constexpr int kBoxW = 313, kBoxH = 193;

const std::string& Photo() {
    static const std::string path = [] {
        const std::string p = (std::filesystem::temp_directory_path() / "enotra_bench_6000x4000.jpg").string();
        if (!std::filesystem::exists(p)) {
            QImage img(6000, 4000, QImage::Format_RGB32);
            for (int y = 0; y < img.height(); ++y) {
                auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
                for (int x = 0; x < img.width(); ++x) row[x] = qRgb(x % 256, y % 256, (x ^ y) % 256);
            }
            img.save(QString::fromStdString(p), "JPG", 85);
        }
        return p;
    }();
    return path;
}

void BM_LoadPictureToFit(benchmark::State& state) {
    const std::string& p = Photo();
    for (auto _ : state) {
        ui::PicturePtr pic = ui::LoadPictureToFit(p, kBoxW, kBoxH);
        benchmark::DoNotOptimize(pic->Pixels()->argb.data());
    }
}
BENCHMARK(BM_LoadPictureToFit)->Unit(benchmark::kMillisecond);

void BM_QImageReaderScaled(benchmark::State& state) {
    const QString p = QString::fromStdString(Photo());
    for (auto _ : state) {
        QImageReader reader(p);
        reader.setScaledSize(reader.size().scaled(QSize(kBoxW, kBoxH), Qt::KeepAspectRatio));
        QImage img = reader.read();
        benchmark::DoNotOptimize(img.constBits());
    }
}
BENCHMARK(BM_QImageReaderScaled)->Unit(benchmark::kMillisecond);

}  // namespace
