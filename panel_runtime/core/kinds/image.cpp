/*
 * Holds an image's picture, works out where it lies in the control and tells whether it hides what
 * is behind. Description bytes go through readPicture into picture_, with the raw bytes kept in
 * data_, while setPicture replaces the picture alone. Both then notify and apply the AutoSize
 * rule. pictureRect and opaque rest on the same placement arithmetic, so they cannot disagree.
 */
#include "core/kinds/image.h"

#include "core/form.h"

#include "core/kinds/kinds.h"
#include "core/muldiv.h"

#include <cstdint>

namespace panel {

const KindInfo& imageKind()
{
    static const KindInfo kind = [] {
        KindInfo k;
        k.name = "TImage";
        k.family = Family::Drawn;
        k.create = [](Form* owner) { return std::make_unique<Image>(owner); };
        k.properties = join(controlProperties(105, 105), {
            property("Picture.Data", types::bytes, nullptr, &Image::pictureData, &Image::setPictureData),
            property("AutoSize", types::boolean, fixed(0), &Image::autoSize, &Image::setAutoSize),
            property("Stretch", types::boolean, fixed(0), &Image::stretch, &Image::setStretch),
            property("Center", types::boolean, fixed(0), &Image::center, &Image::setCenter),
            property("Proportional", types::boolean, fixed(0), &Image::proportional, &Image::setProportional),
            property("Transparent", types::boolean, fixed(0), &Image::transparent, &Image::setTransparent),
            property("IncrementalDisplay", types::boolean, fixed(0), &Image::incrementalDisplay, &Image::setIncrementalDisplay),
        });
        return k;
    }();
    return kind;
}

PictureRect placePicture(int pw, int ph, int bw, int bh, bool stretch, bool proportional, bool center)
{
    PictureRect r{0, 0, pw, ph};
    if (stretch || (proportional && (pw > bw || ph > bh))) {
        if (proportional && pw > 0 && ph > 0) {
            // The side that meets the box first takes its length; the other
            // follows the picture's aspect, whole pixels (64-bit products).
            if (std::int64_t{pw} * bh >= std::int64_t{ph} * bw) {
                // A 200 x 100 picture in a 100 x 100 box: 200 * 100 >= 100 * 100, so w is 100 and
                // h is 100 * 100 / 200 = 50.
                r.w = bw;
                r.h = clampToInt(std::int64_t{ph} * bw / pw);
            } else {
                r.h = bh;
                r.w = clampToInt(std::int64_t{pw} * bh / ph);
            }
        } else {
            // Also reached by a proportional picture with a zero side, which would otherwise
            // divide by zero above.
            r.w = bw;
            r.h = bh;
        }
    }
    if (center) {
        // Negative when the picture is larger than the box: 300 wide in 100 gives -100, an equal
        // overhang on both sides.
        r.x = clampToInt((std::int64_t{bw} - r.w) / 2);
        r.y = clampToInt((std::int64_t{bh} - r.h) / 2);
    }
    return r;
}

void Image::setAutoSize(bool v)
{
    if (v == autoSize_)
        return;
    autoSize_ = v;
    adjustSize();
}

void Image::adjustSize()
{
    // Bounds read from a description stand until loaded() calls this again. Switching AutoSize off
    // leaves the current size.
    if (autoSize_ && picture_ && !loading() && !initializing())
        setBounds(left(), top(), picture_->width(), picture_->height());
}

void Image::scale(int m, int d, int screenPpi)
{
    // The picture keeps its pixels: an image sized by it stays so.
    Control::scale(m, d, screenPpi);
    adjustSize();
}

PictureRect Image::pictureRect() const
{
    if (!picture_)
        return {};
    return placePicture(picture_->width(), picture_->height(), width(), height(), stretch_, proportional_, center_);
}

void Image::setPictureData(const Bytes& v)
{
    // Read once: the picture kind is picked by its class name and takes the
    // rest; an unknown name leaves the image empty.
    auto picture = readPicture(v);
    // Stored only after readPicture has returned, so if it throws, the old bytes and picture
    // remain.
    data_ = v;
    picture_ = std::move(picture);
    notify(Aspect::Picture);
    adjustSize();
}

void Image::setPicture(std::unique_ptr<Picture> p)
{
    picture_ = std::move(p);
    notify(Aspect::Picture);
    adjustSize();
}

const Bitmap& Image::bitmap() const
{
    // Static, because the function returns a reference that must outlive the call.
    static const Bitmap none;
    if (!picture_)
        return none;
    return picture_->bitmap(owner() ? owner()->screen().bitsPerPixel : Screen{}.bitsPerPixel);
}

bool Image::opaque() const
{
    if (!picture_ || transparent_ || picture_->transparent())
        return false;
    const PictureRect r = pictureRect();
    // Sums are 64-bit so a large offset plus size cannot overflow. A 50 high picture centred in a
    // 100 high control starts at y = 25, so the result is false.
    return r.x <= 0 && r.y <= 0 && std::int64_t{r.x} + r.w >= width() && std::int64_t{r.y} + r.h >= height();
}

}  // namespace panel
