// Any bytes as a Picture.Data block: read as the image kind reads it (class
// name, then the JPEG kind's length and data, header read at once), then
// decoded in full as at the first paint, once for a display deeper than 8
// bits (24-bit RGB) and once for an 8-bit display (libjpeg's two-pass
// quantiser to at most 236 colours). Each outcome must be a picture or a
// Failure of the runtime's own kinds, and a decoded bitmap must be whole: its
// pixels fill width x height at its depth and every index has its colour.
#include "fuzz_support.h"

#include "core/jpeg_picture.h"
#include "core/picture.h"

using namespace panel;

namespace {

void check(const Bitmap& b)
{
    if (b.width < 0 || b.height < 0)
        fuzz::unexpected("bitmap size", std::to_string(b.width) + "x" + std::to_string(b.height));
    const std::size_t bytesPerPixel = b.bitsPerPixel == 8 ? 1 : 3;
    if (b.pixels.size() != static_cast<std::size_t>(b.width) * static_cast<std::size_t>(b.height) * bytesPerPixel)
        fuzz::unexpected("bitmap pixels", std::to_string(b.pixels.size()));
    if (b.bitsPerPixel == 8 && !b.pixels.empty()) {
        if (b.palette.empty() || b.palette.size() > 236)
            fuzz::unexpected("palette size", std::to_string(b.palette.size()));
        for (std::uint8_t index : b.pixels)
            if (index >= b.palette.size())
                fuzz::unexpected("palette index", std::to_string(index));
    }
}

void decodeAt(const Bytes& block, int depth)
{
    std::unique_ptr<Picture> picture;
    try {
        picture = readPicture(block);
    } catch (const Failure& f) {
        if (!fuzz::expectedFailure(f))
            fuzz::unexpected("failure while loading", f.kind() + ": " + f.message());
        return;
    }
    if (!picture)
        return;  // a class the runtime does not know: an empty image
    const int headerWidth = picture->width();
    const int headerHeight = picture->height();
    if (headerWidth < 0 || headerHeight < 0)
        fuzz::unexpected("header size", std::to_string(headerWidth) + "x" + std::to_string(headerHeight));
    // Pictures above 1 Mi pixels and within the decoder's limit (16 Mi) take
    // the same path as smaller ones, only slower: they are not decoded here,
    // so that the fuzzer's time goes to the data rather than to the pixels.
    // Beyond the limit they are, as the refusal costs nothing.
    const auto pixels = static_cast<std::uint64_t>(headerWidth) * static_cast<std::uint64_t>(headerHeight);
    if (pixels > (std::uint64_t{1} << 20) && pixels <= (std::uint64_t{1} << 24))
        return;
    try {
        check(picture->bitmap(depth));
    } catch (const Failure& f) {
        if (!fuzz::expectedFailure(f))
            fuzz::unexpected("failure while decoding", f.kind() + ": " + f.message());
    }
    // Decoded once: a second use neither decodes nor throws again.
    try {
        check(picture->bitmap(depth));
    } catch (const Failure& f) {
        fuzz::unexpected("second failure", f.kind() + ": " + f.message());
    }
    if (auto* jpeg = dynamic_cast<JpegPicture*>(picture.get()); jpeg && jpeg->decodeCount() > 1)
        fuzz::unexpected("decodings", std::to_string(jpeg->decodeCount()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > fuzz::maxInput)
        return -1;
    const Bytes block(data, data + size);
    decodeAt(block, 24);
    decodeAt(block, 8);
    return 0;
}
