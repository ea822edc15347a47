/*
 * Keeps the table of picture kinds and turns a stored block into a picture by its class name,
 * leaving the data after the name to that kind's loader.
 */
#include "core/picture.h"

#include "core/jpeg_picture.h"

namespace panel {

const std::vector<PictureKind>& pictureKinds()
{
    static const std::vector<PictureKind> kinds = {
        {"TJPEGImage", {"jpeg", "jpg"}, "JPEG Image File", &loadJpegPicture},
    };
    return kinds;
}

std::unique_ptr<Picture> readPicture(const Bytes& block)
{
    if (block.empty())
        return nullptr;
    const std::size_t n = block[0];
    // A block that ends right after the name passes this test and gives the loader empty data.
    if (block.size() < 1 + n)
        return nullptr;
    const std::string name(block.begin() + 1, block.begin() + 1 + static_cast<std::ptrdiff_t>(n));
    for (const auto& kind : pictureKinds())
        if (kind.className == name)
            return kind.load(Bytes(block.begin() + 1 + static_cast<std::ptrdiff_t>(n), block.end()));
    return nullptr;
}

}  // namespace panel
