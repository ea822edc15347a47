#include "core/kinds/image.h"

#include "core/form.h"

#include "core/kinds/kinds.h"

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

void Image::setPictureData(const Bytes& v)
{
    // Read once: the picture kind is picked by its class name and takes the
    // rest; an unknown name leaves the image empty.
    auto picture = readPicture(v);
    data_ = v;
    picture_ = std::move(picture);
    notify(Aspect::Picture);
}

void Image::setPicture(std::unique_ptr<Picture> p)
{
    picture_ = std::move(p);
    notify(Aspect::Picture);
}

const Bitmap& Image::bitmap() const
{
    static const Bitmap none;
    if (!picture_)
        return none;
    return picture_->bitmap(owner() ? owner()->screen().bitsPerPixel : Screen{}.bitsPerPixel);
}

bool Image::opaque() const
{
    return picture_ && !transparent_ && !picture_->transparent() && picture_->width() >= width() &&
           picture_->height() >= height();
}

}  // namespace panel
