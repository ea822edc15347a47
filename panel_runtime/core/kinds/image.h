#pragma once

#include "core/component.h"
#include "core/picture.h"

namespace panel {

// Where an image's picture is drawn, from the image's top-left corner:
// right and bottom excluded.
struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PictureRect&) const = default;
};

// The place of a picture of pw x ph pixels in a box of bw x bh: at its own
// size from the top-left corner; with Stretch scaled to the box; with
// Proportional its aspect kept, scaled to fit the box (only shrunk, unless
// Stretch asks it to grow too); with Center centred in the box.
PictureRect placePicture(int pw, int ph, int bw, int bh, bool stretch, bool proportional, bool center);

// A picture drawn by its parent where placePicture puts it, clipped to the
// control. With AutoSize the control takes the picture's size whenever the
// picture changes, at the end of loading and after scaling.
class Image : public Control {
public:
    using Control::Control;

    const Bytes& pictureData() const { return data_; }
    void setPictureData(const Bytes& v);
    Picture* picture() const { return picture_.get(); }
    // The picture's pixels as the window's display shows them (decoded at
    // its depth on first use); may throw the decoding Failure, once.
    const Bitmap& bitmap() const;
    // Shows a picture made elsewhere; Picture.Data is left as it was.
    void setPicture(std::unique_ptr<Picture> p);

    bool autoSize() const { return autoSize_; }
    void setAutoSize(bool v);
    bool stretch() const { return stretch_; }
    void setStretch(bool v) { stretch_ = v; notify(Aspect::Look); }
    bool center() const { return center_; }
    void setCenter(bool v) { center_ = v; notify(Aspect::Look); }
    bool proportional() const { return proportional_; }
    void setProportional(bool v) { proportional_ = v; notify(Aspect::Look); }
    bool transparent() const { return transparent_; }
    void setTransparent(bool v) { transparent_ = v; notify(Aspect::Look); }
    bool incrementalDisplay() const { return incrementalDisplay_; }
    void setIncrementalDisplay(bool v) { incrementalDisplay_ = v; }

    // Where its picture is drawn (nothing without a picture).
    PictureRect pictureRect() const;
    // Opaque exactly when its picture covers it and is not transparent.
    bool opaque() const override;
    void loaded() override { adjustSize(); }
    void scale(int m, int d, int screenPpi) override;

private:
    // The AutoSize rule.
    void adjustSize();

    Bytes data_;
    std::unique_ptr<Picture> picture_;
    bool autoSize_ = false, stretch_ = false, center_ = false, proportional_ = false;
    bool transparent_ = false, incrementalDisplay_ = false;
};

}  // namespace panel
