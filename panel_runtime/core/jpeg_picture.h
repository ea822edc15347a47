// The JPEG picture kind on libjpeg: the header is read when the picture is
// loaded, the pixels at first use.
#pragma once

#include "core/picture.h"

#include <string>

namespace panel {

// A JPEG held in memory. Loading reads the header only (size, grey-scale,
// scans); the pixels are decoded once, on the first call of bitmap().
class JpegPicture : public Picture {
public:
    // Takes the JPEG bytes themselves (the length field already read).
    // Throws failures::jpegError, with libjpeg's message number, when the
    // header is damaged.
    explicit JpegPicture(Bytes jpeg);

    int width() const override { return width_; }
    int height() const override { return height_; }
    // Decodes on the first call: full size, RGB; 24 bits per pixel above an
    // 8-bit display, else at most 236 colours from libjpeg's quantiser. A
    // fatal decoder error is thrown once; the rows decoded before it stay.
    const Bitmap& bitmap(int displayDepth) override;

    bool grayscale() const { return grayscale_; }
    bool multipleScans() const { return multipleScans_; }
    const Bytes& jpegData() const { return jpeg_; }

    // What the one decoding did: whether it ran, how many warnings the
    // decoder gave (they are otherwise ignored), and its fatal error, if any
    // (0 when none).
    int decodeCount() const { return decodeCount_; }
    int decodeWarnings() const { return decodeWarnings_; }
    int decodeError() const { return decodeError_; }
    // Why the decoding was refused, in an author's words, where the picture
    // passes a limit (too many pixels or passes, a CMYK picture); empty for
    // damaged data and when nothing was refused. The panels' own error box
    // keeps libjpeg's message number alone; a preview adds this.
    std::string refusal() const;

private:
    void decode(bool quantize);

    Bytes jpeg_;
    int width_ = 0;
    int height_ = 0;
    bool grayscale_ = false;
    bool multipleScans_ = false;
    bool cmyk_ = false;
    // The size the header claims, kept for the reason of a refusal (width_
    // and height_ become what was decoded).
    int claimedWidth_ = 0;
    int claimedHeight_ = 0;
    Bitmap bitmap_;
    int decodeCount_ = 0;
    int decodeWarnings_ = 0;
    int decodeError_ = 0;
};

// Data: a 4-byte little-endian length, then that many bytes of JPEG. A
// length beyond the end of the data takes the bytes that are there; a length
// of 0 gives an empty picture. Data too short to hold the length field is
// rejected (failures::invalidStream).
std::unique_ptr<Picture> loadJpegPicture(const Bytes& data);


}  // namespace panel
