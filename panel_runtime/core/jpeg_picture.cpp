// The JPEG picture kind on libjpeg.
//
// libjpeg reports a fatal error by calling error_exit, which must not
// return. Ours longjmps back to the step that called into libjpeg, and the
// step returns false; only then, in ordinary C++ code, is the Failure thrown.
// Every step that sets a jump point is a plain function whose own locals are
// trivially destructible, so the longjmp skips no destructor. The libjpeg
// state lives in a Decoder that the caller owns, and the caller always tears
// the decompressor down (jpeg_destroy_decompress), whether a step failed or
// not.
#include "core/jpeg_picture.h"

#include "core/failure.h"

#include <algorithm>
#include <csetjmp>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <type_traits>

#include <jerror.h>
#include <jpeglib.h>

namespace panel {

namespace {

// The number of colours a quantised picture may use on a palette display,
// leaving the rest of a 256-entry palette to the system's own colours.
constexpr int paletteColours = 236;

// The largest picture decoded: 16 Mi pixels (a 48 MiB bitmap at 24 bits).
// A header may claim up to 65500 x 65500; such a picture would take more
// memory than a panel ever should, so it is refused as libjpeg refuses a
// picture beyond its own largest dimension: with JERR_IMAGE_TOO_BIG.
constexpr std::uint64_t maxPixels = std::uint64_t{1} << 24;
// The most decoding work taken on: pixels times scans. A progressive picture
// may hold thousands of scans in a few kilobytes, each a pass over the whole
// image; beyond this the picture is refused in the same way.
constexpr std::uint64_t maxPixelScans = std::uint64_t{1} << 28;

// ---- Error manager ---------------------------------------------------------

struct ErrorManager {
    jpeg_error_mgr pub;  // first, so that libjpeg's pointer is ours
    std::jmp_buf jump;
};

[[noreturn]] void errorExit(j_common_ptr cinfo)
{
    // The message number stays in cinfo->err->msg_code for the caller.
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

// Warnings are counted and otherwise ignored: decoding goes on with whatever
// libjpeg makes of the data. Trace messages are dropped.
void emitMessage(j_common_ptr cinfo, int level)
{
    if (level < 0)
        ++cinfo->err->num_warnings;
}

// The programs have no console and no log: nothing is ever printed.
void outputMessage(j_common_ptr) {}

// ---- Memory data source ----------------------------------------------------

// At the end of the data libjpeg is given a fake end-of-image marker, with a
// warning, as its own sources do; a cut datastream therefore ends the way a
// complete one does and libjpeg decides what that means.
const JOCTET fakeEndOfImage[2] = {0xFF, JPEG_EOI};

struct MemorySource {
    jpeg_source_mgr pub;  // first, so that libjpeg's pointer is ours
    const JOCTET* data;
    std::size_t size;
};

void initSource(j_decompress_ptr cinfo)
{
    auto* src = reinterpret_cast<MemorySource*>(cinfo->src);
    src->pub.next_input_byte = src->data;
    src->pub.bytes_in_buffer = src->size;
}

boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    // The whole datastream was handed over at the start: asked for more,
    // the data has run out.
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = fakeEndOfImage;
    cinfo->src->bytes_in_buffer = sizeof fakeEndOfImage;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    if (static_cast<unsigned long>(count) > src->bytes_in_buffer) {
        // Skipping past the end leaves the reader at the fake marker.
        fillInputBuffer(cinfo);
        return;
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= static_cast<std::size_t>(count);
}

void termSource(j_decompress_ptr) {}

// ---- Decoder steps -----------------------------------------------------------

// Everything libjpeg works on, owned by the caller of the steps below.
// Trivially destructible, and zeroed before use so that tearing down is safe
// even when the set-up itself failed.
struct Decoder {
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    MemorySource src;
    jpeg_progress_mgr progress;
    bool multipleScans;
};

static_assert(std::is_trivially_destructible_v<Decoder>);

int messageNumber(const Decoder& d) { return d.err.pub.msg_code; }

// Tears the decompressor down however far the steps got.
class DecoderGuard {
public:
    explicit DecoderGuard(Decoder& d) : d_(d) {}
    ~DecoderGuard() { jpeg_destroy_decompress(&d_.cinfo); }
    DecoderGuard(const DecoderGuard&) = delete;
    DecoderGuard& operator=(const DecoderGuard&) = delete;

private:
    Decoder& d_;
};

void prepare(Decoder& d, const Bytes& jpeg)
{
    std::memset(&d, 0, sizeof d);
    d.cinfo.err = jpeg_std_error(&d.err.pub);
    d.err.pub.error_exit = errorExit;
    d.err.pub.emit_message = emitMessage;
    d.err.pub.output_message = outputMessage;
    d.src.data = jpeg.data();
    d.src.size = jpeg.size();
    d.src.pub.init_source = initSource;
    d.src.pub.fill_input_buffer = fillInputBuffer;
    d.src.pub.skip_input_data = skipInputData;
    d.src.pub.resync_to_restart = jpeg_resync_to_restart;
    d.src.pub.term_source = termSource;
}

// Creates the decompressor and reads the header, up to the first scan.
bool readHeader(Decoder& d)
{
    if (setjmp(d.err.jump))
        return false;
    jpeg_create_decompress(&d.cinfo);
    d.cinfo.src = &d.src.pub;
    jpeg_read_header(&d.cinfo, TRUE);
    d.multipleScans = jpeg_has_multiple_scans(&d.cinfo) != FALSE;
    return true;
}

std::uint64_t pixelsOf(const jpeg_decompress_struct& c)
{
    return std::uint64_t{c.image_width} * std::uint64_t{c.image_height};
}

// Called by libjpeg as it reads the data; stops a decoding whose scans
// add up to more work than a picture may take.
void watchProgress(j_common_ptr cinfo)
{
    auto* c = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (static_cast<std::uint64_t>(std::max(c->input_scan_number, 1)) * pixelsOf(*c) > maxPixelScans)
        ERREXIT(cinfo, JERR_IMAGE_TOO_BIG);
}

// Sets the decoding parameters and starts decompression. With quantize the
// two-pass quantiser reads the whole image here to choose its colours.
bool startDecompress(Decoder& d, bool quantize)
{
    if (setjmp(d.err.jump))
        return false;
    jpeg_decompress_struct& c = d.cinfo;
    if (pixelsOf(c) > maxPixels)
        ERREXIT(&c, JERR_IMAGE_TOO_BIG);
    d.progress.progress_monitor = watchProgress;
    c.progress = &d.progress;
    c.scale_num = 1;
    c.scale_denom = 1;
    c.dct_method = JDCT_FLOAT;
    c.do_block_smoothing = TRUE;
    c.do_fancy_upsampling = TRUE;
    c.out_color_space = JCS_RGB;
    if (quantize) {
        c.quantize_colors = TRUE;
        c.desired_number_of_colors = paletteColours;
        c.two_pass_quantize = TRUE;
        c.dither_mode = JDITHER_FS;
    }
    jpeg_start_decompress(&c);
    return true;
}

// Reads the rows into pixels (rowBytes apart) and finishes. After a failure
// cinfo.output_scanline tells how many rows had been read.
bool readRows(Decoder& d, std::uint8_t* pixels, std::size_t rowBytes)
{
    if (setjmp(d.err.jump))
        return false;
    jpeg_decompress_struct& c = d.cinfo;
    while (c.output_scanline < c.output_height) {
        JSAMPROW row = pixels + static_cast<std::size_t>(c.output_scanline) * rowBytes;
        jpeg_read_scanlines(&c, &row, 1);
    }
    jpeg_finish_decompress(&c);
    return true;
}

[[noreturn]] void throwJpegError(int code)
{
    throw failures::jpegError(code);
}

// An all-zero bitmap of the given size: what a picture shows where nothing
// could be decoded.
Bitmap blankBitmap(int width, int height, bool paletted)
{
    Bitmap b;
    b.width = width;
    b.height = height;
    b.bitsPerPixel = paletted ? 8 : 24;
    b.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * (paletted ? 1 : 3), 0);
    if (paletted)
        b.palette.assign(1, 0x000000);
    return b;
}

}  // namespace

// ---- The picture ---------------------------------------------------------------

JpegPicture::JpegPicture(Bytes jpeg) : jpeg_(std::move(jpeg))
{
    if (jpeg_.empty())
        return;
    Decoder d;
    prepare(d, jpeg_);
    int error = 0;
    {
        DecoderGuard guard(d);
        if (readHeader(d)) {
            width_ = static_cast<int>(d.cinfo.image_width);
            height_ = static_cast<int>(d.cinfo.image_height);
            grayscale_ = d.cinfo.jpeg_color_space == JCS_GRAYSCALE;
            cmyk_ = d.cinfo.jpeg_color_space == JCS_CMYK || d.cinfo.jpeg_color_space == JCS_YCCK;
            claimedWidth_ = width_;
            claimedHeight_ = height_;
            multipleScans_ = d.multipleScans;
        } else {
            error = messageNumber(d);
        }
    }
    if (error)
        throwJpegError(error);
}

std::string JpegPicture::refusal() const
{
    const std::uint64_t pixels = std::uint64_t(claimedWidth_) * std::uint64_t(claimedHeight_);
    const std::string size = std::to_string(claimedWidth_) + " x " + std::to_string(claimedHeight_) + " pixels";
    if (decodeError_ == JERR_IMAGE_TOO_BIG && pixels > maxPixels)
        return "the picture is " + size + "; at most " + std::to_string(maxPixels) + " pixels are drawn";
    if (decodeError_ == JERR_IMAGE_TOO_BIG)
        return "the passes over its " + size + " add up to more than " + std::to_string(maxPixelScans) +
               " pixels, the most that is decoded";
    if (decodeError_ == JERR_CONVERSION_NOTIMPL && cmyk_)
        return "the picture is in CMYK; only grey and colour pictures are drawn";
    return {};
}

const Bitmap& JpegPicture::bitmap(int displayDepth)
{
    if (decodeCount_ == 0 && !jpeg_.empty())
        decode(displayDepth <= 8);
    return bitmap_;
}

void JpegPicture::decode(bool quantize)
{
    // Once, whatever comes of it.
    ++decodeCount_;

    Decoder d;
    prepare(d, jpeg_);
    {
        DecoderGuard guard(d);
        bool ok = readHeader(d) && startDecompress(d, quantize);
        if (ok) {
            const jpeg_decompress_struct& c = d.cinfo;
            bitmap_ = blankBitmap(static_cast<int>(c.output_width), static_cast<int>(c.output_height), quantize);
            if (quantize) {
                // libjpeg frees its colour map when decompression finishes.
                bitmap_.palette.clear();
                for (int i = 0; i < c.actual_number_of_colors; ++i) {
                    const std::uint32_t r = c.colormap[0][i];
                    const std::uint32_t g = c.colormap[1][i];
                    const std::uint32_t b = c.colormap[2][i];
                    bitmap_.palette.push_back(r << 16 | g << 8 | b);
                }
            }
            const std::size_t rowBytes =
                static_cast<std::size_t>(c.output_width) * static_cast<std::size_t>(c.output_components);
            ok = readRows(d, bitmap_.pixels.data(), rowBytes);
        } else if (messageNumber(d) == JERR_IMAGE_TOO_BIG) {
            // Nothing was decoded and no room is taken for it.
            bitmap_ = Bitmap{};
            bitmap_.bitsPerPixel = quantize ? 8 : 24;
        } else {
            bitmap_ = blankBitmap(width_, height_, quantize);
        }
        decodeWarnings_ = static_cast<int>(d.err.pub.num_warnings);
        if (!ok)
            decodeError_ = messageNumber(d);
    }
    width_ = bitmap_.width;
    height_ = bitmap_.height;
    if (decodeError_)
        throwJpegError(decodeError_);
}

// ---- The kind's data -----------------------------------------------------------

std::unique_ptr<Picture> loadJpegPicture(const Bytes& data)
{
    if (data.size() < 4)
        throw failures::invalidStream();
    const std::uint32_t length = static_cast<std::uint32_t>(data[0]) | static_cast<std::uint32_t>(data[1]) << 8 |
                                 static_cast<std::uint32_t>(data[2]) << 16 | static_cast<std::uint32_t>(data[3]) << 24;
    // A length beyond the block takes what is there; libjpeg then meets the
    // end of the data and says what that means.
    const std::size_t available = data.size() - 4;
    const std::size_t count = length < available ? length : available;
    return std::make_unique<JpegPicture>(Bytes(data.begin() + 4, data.begin() + 4 + static_cast<std::ptrdiff_t>(count)));
}

}  // namespace panel
