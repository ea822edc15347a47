#pragma once

#include "core/component.h"
#include "core/picture.h"

namespace panel {

// A picture drawn by its parent at its own size from the top-left corner,
// clipped to the control.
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
    void setAutoSize(bool v) { autoSize_ = v; }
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

    // Opaque exactly when its picture covers it and is not transparent.
    bool opaque() const override;

private:
    Bytes data_;
    std::unique_ptr<Picture> picture_;
    bool autoSize_ = false, stretch_ = false, center_ = false, proportional_ = false;
    bool transparent_ = false, incrementalDisplay_ = false;
};

}  // namespace panel
