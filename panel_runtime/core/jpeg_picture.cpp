// Placeholder until the libjpeg decoder lands: reads the length and keeps the
// bytes, decodes nothing.
#include "jpeg_picture.h"

#include "failure.h"

namespace panel {

namespace {
int depth = 24;

class JpegPicture : public Picture {
public:
    explicit JpegPicture(Bytes data) : data_(std::move(data)) {}
    int width() const override { return 0; }
    int height() const override { return 0; }
    const Bitmap& bitmap() override { return bitmap_; }

private:
    Bytes data_;
    Bitmap bitmap_;
};
}  // namespace

void setDisplayDepth(int bitsPerPixel) { depth = bitsPerPixel; }
int displayDepth() { return depth; }

std::unique_ptr<Picture> loadJpegPicture(const Bytes& data)
{
    return std::make_unique<JpegPicture>(data);
}

}  // namespace panel
