// The JPEG picture kind on libjpeg: the header is read when the picture is
// loaded, the pixels at first use.
#pragma once

#include "picture.h"

namespace panel {

// Data: a 4-byte little-endian length, then that many bytes of JPEG.
std::unique_ptr<Picture> loadJpegPicture(const Bytes& data);

// The display's depth in bits per pixel, which picks full colour or the
// quantised 8-bit path; measured once at start by the platform layer.
void setDisplayDepth(int bitsPerPixel);
int displayDepth();

}  // namespace panel
