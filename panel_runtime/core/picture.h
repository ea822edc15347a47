// Pictures held by image controls, and the kinds of picture the runtime
// knows by their class names.
#pragma once

#include "core/description.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace panel {

// Decoded pixels: 24-bit RGB rows, or 8-bit indices into a palette.
struct Bitmap {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 24;
    std::vector<std::uint8_t> pixels;        // rows top to bottom, no padding
    std::vector<std::uint32_t> palette;      // 0xRRGGBB, for 8 bits per pixel
};

class Picture {
public:
    virtual ~Picture() = default;
    virtual int width() const = 0;
    virtual int height() const = 0;
    virtual bool transparent() const { return false; }
    // The pixels, decoded on first use for a display of that depth (bits per
    // pixel) and kept. A fault while decoding is thrown once (Failure); later
    // calls give what had been decoded, whatever depth they name.
    virtual const Bitmap& bitmap(int displayDepth) = 0;
};

struct PictureKind {
    std::string className;  // compared exactly, letter case included
    std::vector<std::string> extensions;  // of the kind's files
    std::string description;
    // Reads the kind's own data; throws Failure when it is rejected.
    std::unique_ptr<Picture> (*load)(const Bytes& data);
};

// The picture kinds the runtime knows.
const std::vector<PictureKind>& pictureKinds();

// Reads a picture block: a length byte, that many characters of class name,
// then the class's own data. An unknown class gives no picture.
std::unique_ptr<Picture> readPicture(const Bytes& block);

}  // namespace panel
