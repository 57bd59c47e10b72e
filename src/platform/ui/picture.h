// Pictures: what LoadPicture gives, what the picture properties of forms and
// controls hold, and what the clipboard and drag and drop carry as a bitmap.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/vb/variant.h"

namespace ui {

// The runtime's picture types.
enum PictureType { vbPicTypeNone = 0, vbPicTypeBitmap = 1, vbPicTypeMetafile = 2, vbPicTypeIcon = 3 };

// Decoded pixels: rows of 32-bit premultiplied ARGB, width x height.
struct PixelData {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

class Picture : public vb::Object {
public:
    Picture() = default;
    Picture(std::string path, int widthPx, int heightPx, int type);

    const std::string& Path() const { return path_; }  // "" for pictures made in memory
    int WidthPx() const { return widthPx_; }
    int HeightPx() const { return heightPx_; }
    // Size in twips at the screen's twips per pixel.
    float WidthTwips() const;
    float HeightTwips() const;
    int Type() const { return type_; }
    // A handle that is non-zero for every real picture and differs between
    // pictures; the program compares handles to tell pictures apart.
    long Handle() const { return handle_; }
    // Encoded image bytes for pictures made in memory (a copied bitmap).
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    void SetBytes(std::vector<std::uint8_t> b) { bytes_ = std::move(b); }
    // The decoded pixels, when the loader kept them: at the picture's size,
    // or smaller for a picture loaded to fit a box (a view stretches them).
    const std::shared_ptr<const PixelData>& Pixels() const { return pixels_; }
    void SetPixels(std::shared_ptr<const PixelData> p) { pixels_ = std::move(p); }

private:
    std::string path_;
    int widthPx_ = 0;
    int heightPx_ = 0;
    int type_ = vbPicTypeBitmap;
    long handle_ = 0;
    std::vector<std::uint8_t> bytes_;
    std::shared_ptr<const PixelData> pixels_;
};
using PicturePtr = std::shared_ptr<Picture>;

// Loads and decodes a picture file. An empty path gives no picture
// (nullptr), as the runtime's LoadPicture() clears a picture. Errors: 53 for
// a missing file, 76 for a missing folder, 481 ("Invalid picture") for a file
// that does not decode (no picture, truncated, corrupt), 7 ("Out of memory")
// for a picture too large to decode. With a size, the picture is taken at
// that size in pixels (the 16 x 16 status light).
PicturePtr LoadPicture(const std::string& path = "", int widthPx = 0, int heightPx = 0);

// Loads a picture to be shown in a box of boxWidthPx x boxHeightPx pixels:
// the picture keeps its natural size, but a picture larger than the box is
// decoded only at the largest size that fits it, proportions kept, so a
// large photograph costs what the box shows. The errors of LoadPicture.
PicturePtr LoadPictureToFit(const std::string& path, int boxWidthPx, int boxHeightPx);

// The largest picture, in pixels, that the loader decodes whole.
std::int64_t MaxDecodedPixels();

// A picture made in memory (a bitmap on the clipboard), of the given size.
PicturePtr MakePicture(int widthPx, int heightPx, std::vector<std::uint8_t> encoded = {});

}  // namespace ui
