// The JPEG picture kind: header at load, one decoding at first use, the two
// pixel formats, and what damaged picture data comes to.
#include "bulb_image.h"
#include "core/failure.h"
#include "core/font.h"
#include "core/jpeg_picture.h"
#include "core/loader.h"
#include "core/parser.h"
#include "core/picture.h"

#include <gtest/gtest.h>

#include <array>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include <jerror.h>
#include <jpeglib.h>

namespace panel {
namespace {

// The depth of any display above 8 bits per pixel.
constexpr int fullColour = 24;


// Marker codes of the datastream.
namespace marker {
// Each code is the byte that follows 0xFF. Restart markers run from rst0 to rst0 + 7 (0xD0 to
// 0xD7). dht and dac lie inside the 0xC0 to 0xCF range of the frame headers, so a search for frame
// headers has to leave them out.
constexpr std::uint8_t sof0 = 0xC0, dht = 0xC4, dac = 0xCC, rst0 = 0xD0, eoi = 0xD9, sos = 0xDA, dqt = 0xDB;
}

// A file that can't be opened gives an empty vector instead of an error here; SetUp() turns that
// into a test failure.
Bytes readAsset()
{
    std::ifstream in(PANELS_SOURCE_DIR "/lamp_panel/bulb.jpg", std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Read once, on the first call, and kept until the program ends. damageCases() needs the bytes
// while the parameter list is built, which is before any SetUp() has run, so this can't be a
// fixture member.
const Bytes& asset()
{
    static const Bytes bytes = readAsset();
    return bytes;
}

// The length is a single byte, so a name may have at most 255 characters. "TJPEGImage" gives 0x0A
// and then its ten letters, 11 bytes in all.
Bytes nameBytes(const std::string& className)
{
    Bytes b;
    b.push_back(static_cast<std::uint8_t>(className.size()));
    for (char c : className)
        b.push_back(static_cast<std::uint8_t>(c));
    return b;
}

// A picture block as an image control stores it: name length, class name,
// the 4-byte length (by default the data's own) and the JPEG bytes.
Bytes pictureBlock(const Bytes& jpeg, std::optional<std::uint32_t> length = {},
                   const std::string& className = "TJPEGImage")
{
    Bytes b = nameBytes(className);
    // The stated length is independent of the bytes appended below, which lets a case claim more
    // or less than the block really holds.
    const std::uint32_t m = length.value_or(static_cast<std::uint32_t>(jpeg.size()));
    // Least significant byte first: a length of 0x535 is stored as 35 05 00 00.
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(m >> (8 * i)));
    b.insert(b.end(), jpeg.begin(), jpeg.end());
    return b;
}

Bytes concat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// n must not exceed b.size(), since the end iterator is formed without a check.
Bytes prefix(const Bytes& b, std::size_t n) { return Bytes(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n)); }

// Offset of the count-th (from 1) marker 0xFF code in the datastream.
std::size_t markerAt(const Bytes& jpeg, std::uint8_t code, int count = 1)
{
    // Compares raw byte pairs and does not step from segment to segment. The bound is written i +
    // 1 < size() because size() - 1 would wrap round on empty data. The count only goes down on a
    // full match, as it stands last in the && chain.
    for (std::size_t i = 0; i + 1 < jpeg.size(); ++i)
        if (jpeg[i] == 0xFF && jpeg[i + 1] == code && --count == 0)
            return i;
    ADD_FAILURE() << "marker not found";
    return 0;
}

// The marker codes of the header segments, up to the first scan.
std::vector<std::uint8_t> headerMarkers(const Bytes& jpeg)
{
    std::vector<std::uint8_t> codes;
    // Starts behind the two-byte start marker, which has no length field.
    std::size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i] == 0xFF && jpeg[i + 1] != marker::sos) {
        codes.push_back(jpeg[i + 1]);
        // The big-endian segment length includes its own two bytes but not the marker, hence the
        // extra 2. A length field of 00 43 (67) moves i on by 69, to the next 0xFF.
        i += 2 + (static_cast<std::size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3]);
    }
    return codes;
}

// The datastream with every header segment of one marker left out.
Bytes withoutSegments(const Bytes& jpeg, std::uint8_t code)
{
    // The start marker is copied apart from the loop because it has no length to step by.
    Bytes out = prefix(jpeg, 2);
    std::size_t i = 2;
    while (i + 4 <= jpeg.size() && jpeg[i + 1] != marker::sos) {
        const std::size_t length = static_cast<std::size_t>(jpeg[i + 2]) << 8 | jpeg[i + 3];
        if (jpeg[i + 1] != code)
            out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i),
                       jpeg.begin() + static_cast<std::ptrdiff_t>(i + 2 + length));
        i += 2 + length;
    }
    // Everything from the scan header on is copied as it stands: the entropy-coded data behind it
    // has no length field, so it can't be walked like the header segments.
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(i), jpeg.end());
    return out;
}

// The restart marker after the given number of restart intervals turned into
// another marker code.
Bytes withRestartReplaced(const Bytes& jpeg, int count, std::uint8_t code)
{
    Bytes out = jpeg;
    // The search starts at the scan header, so byte pairs inside the header tables can't be
    // counted as restart markers.
    std::size_t i = markerAt(jpeg, marker::sos);
    for (int seen = 0; i + 1 < out.size(); ++i)
        if (out[i] == 0xFF && out[i + 1] >= marker::rst0 && out[i + 1] <= marker::rst0 + 7 && ++seen == count) {
            // Only the code byte changes, so the data keeps its size and every other offset.
            // Restart markers are numbered in a cycle from 0, so the third one is 0xD2; with rst0
            // + 5 it becomes 0xD5, out of sequence.
            out[i + 1] = code;
            return out;
        }
    ADD_FAILURE() << "restart marker not found";
    return out;
}

// A second scan header before the end of a single-scan image.
Bytes withSecondScan(const Bytes& jpeg)
{
    const std::size_t sos = markerAt(jpeg, marker::sos);
    const std::size_t sosLength = static_cast<std::size_t>(jpeg[sos + 2]) << 8 | jpeg[sos + 3];
    // Drops the last two bytes, taken to be the end marker, so that the copied scan header comes
    // directly after the first scan's data. A new end marker closes the stream; the second scan
    // gets a header but no data.
    Bytes out = prefix(jpeg, jpeg.size() - 2);
    out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(sos),
               jpeg.begin() + static_cast<std::ptrdiff_t>(sos + 2 + sosLength));
    out.push_back(0xFF);
    out.push_back(marker::eoi);
    return out;
}

// A null pointer also ends in the exception, because dynamic_cast of null gives null. The
// reference is valid only while p owns the picture.
JpegPicture& asJpeg(const std::unique_ptr<Picture>& p)
{
    auto* jpeg = dynamic_cast<JpegPicture*>(p.get());
    if (!jpeg)
        throw std::logic_error("not a JPEG picture");
    return *jpeg;
}

std::array<int, 3> pixel(const Bitmap& b, int x, int y)
{
    // Rows are stored top first without padding. In a picture 50 wide, (25, 18) is pixel 18 * 50 +
    // 25 = 925, which at 24 bits takes bytes 2775 to 2777 in the order red, green, blue.
    const std::size_t i = static_cast<std::size_t>(y) * static_cast<std::size_t>(b.width) + static_cast<std::size_t>(x);
    std::uint32_t rgb;
    // Palette entries are 0xRRGGBB, so both formats meet in one rgb value. The at() calls make a
    // wrong index or a short buffer throw instead of reading past the end.
    if (b.bitsPerPixel == 8) {
        rgb = b.palette.at(b.pixels.at(i));
    } else {
        rgb = static_cast<std::uint32_t>(b.pixels.at(3 * i)) << 16 | static_cast<std::uint32_t>(b.pixels.at(3 * i + 1)) << 8 |
              b.pixels.at(3 * i + 2);
    }
    return {static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF)};
}

// Green stands for the whole pixel, which is good enough because the asset's channels are checked
// to lie within 2 of each other.
int grey(const Bitmap& b, int x, int y) { return pixel(b, x, y)[1]; }

std::string jpegError(int code) { return format(text::jpegError, {std::to_string(code)}); }

class JpegPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp() makes googletest skip the test body, so the tests can index
        // into the asset without checking it again.
        ASSERT_FALSE(asset().empty()) << "lamp_panel/bulb.jpg is missing";
    }

    static std::unique_ptr<Picture> load(const Bytes& jpeg) { return readPicture(pictureBlock(jpeg)); }

    // The intact asset decoded at full colour: what damaged copies are
    // compared with.
    static Bitmap intact()
    {
        auto p = load(asset());
        // Returned by value: bitmap() hands out a reference into the picture, and p is destroyed
        // on return.
        return p->bitmap(fullColour);
    }
};

// ---- The asset ---------------------------------------------------------------------

TEST_F(JpegPictureTest, LoadingReadsTheHeaderAndDecodesNothing)
{
    auto p = load(asset());
    ASSERT_NE(p, nullptr);
    JpegPicture& jpeg = asJpeg(p);
    EXPECT_EQ(p->width(), 50);
    EXPECT_EQ(p->height(), 80);
    EXPECT_FALSE(jpeg.grayscale());
    EXPECT_FALSE(jpeg.multipleScans());
    // The size checked above therefore comes from the header alone.
    EXPECT_EQ(jpeg.decodeCount(), 0);
    EXPECT_EQ(jpeg.jpegData(), asset());
    EXPECT_FALSE(p->transparent());
}

TEST_F(JpegPictureTest, EachPictureOwnsItsCopyOfTheData)
{
    Bytes block = pictureBlock(asset());
    auto p = readPicture(block);
    // Wiped before the first bitmap() call, so the decoding below also has to work from the
    // picture's own copy.
    std::fill(block.begin(), block.end(), 0);
    EXPECT_EQ(asJpeg(p).jpegData(), asset());
    EXPECT_EQ(p->bitmap(fullColour).width, 50);
}

TEST_F(JpegPictureTest, TheAssetIsAnUnlitBulbInNeutralGreys)
{
    auto p = load(asset());
    const Bitmap& b = p->bitmap(fullColour);
    ASSERT_EQ(b.width, 50);
    ASSERT_EQ(b.height, 80);
    ASSERT_EQ(b.bitsPerPixel, 24);
    ASSERT_EQ(b.pixels.size(), 50u * 80u * 3u);
    EXPECT_TRUE(b.palette.empty());

    // ASSERT ends the test at the first coloured pixel; EXPECT could report thousands of them.
    for (int y = 0; y < b.height; ++y)
        for (int x = 0; x < b.width; ++x) {
            const auto c = pixel(b, x, y);
            ASSERT_LE(std::abs(c[0] - c[1]), 2) << x << "," << y;
            ASSERT_LE(std::abs(c[1] - c[2]), 2) << x << "," << y;
        }

    // The plain ground in the corners and beside the base.
    for (auto [x, y] : {std::pair{0, 0}, {49, 0}, {0, 79}, {49, 79}, {2, 65}, {47, 65}})
        EXPECT_NEAR(grey(b, x, y), 236, 3) << x << "," << y;
    // The frosted globe is light, lightest towards the upper left, shaded
    // towards the lower right.
    EXPECT_GE(grey(b, 25, 18), 245);
    EXPECT_GE(grey(b, 16, 15), 250);
    EXPECT_GE(grey(b, 10, 26), 240);
    EXPECT_GE(grey(b, 40, 26), 222);
    EXPECT_LT(grey(b, 40, 26), grey(b, 10, 26));
    // A faint filament across its middle.
    EXPECT_GE(grey(b, 25, 31), 180);
    // Compared with a point three rows higher on the same column, so the line has to stand out
    // from its surroundings, whatever the overall brightness.
    EXPECT_LE(grey(b, 25, 31), grey(b, 25, 28) - 20);
    // The screw base is a clearly darker grey, its insulating ring darker still.
    EXPECT_GE(grey(b, 25, 64), 120);
    EXPECT_LE(grey(b, 25, 64), 215);
    EXPECT_LE(grey(b, 25, 64), grey(b, 25, 18) - 30);
    EXPECT_LE(grey(b, 25, 74), 120);
}

TEST_F(JpegPictureTest, DecodesOnceAtFirstUse)
{
    auto p = load(asset());
    JpegPicture& jpeg = asJpeg(p);
    const Bitmap& first = p->bitmap(fullColour);
    // The buffer address is kept as well as the Bitmap's, to show that the pixels were not rebuilt
    // inside the same object.
    const std::uint8_t* pixels = first.pixels.data();
    EXPECT_EQ(jpeg.decodeCount(), 1);
    EXPECT_EQ(jpeg.decodeWarnings(), 0);
    EXPECT_EQ(jpeg.decodeError(), 0);

    // Later changes of the display depth do not make it decode again.
    const Bitmap& second = p->bitmap(8);
    EXPECT_EQ(&second, &first);
    EXPECT_EQ(second.pixels.data(), pixels);
    // The first use fixed the format at 24 bits; asking for 8 afterwards has no effect on it.
    EXPECT_EQ(second.bitsPerPixel, 24);
    EXPECT_EQ(jpeg.decodeCount(), 1);
}

struct DepthCase {
    int displayDepth;
    int bitsPerPixel;
};

// Takes SetUp() and load() from the picture fixture and only adds the parameter.
class DisplayDepthTest : public JpegPictureTest, public ::testing::WithParamInterface<DepthCase> {};

TEST_P(DisplayDepthTest, PicksFullColourOrAQuantisedPalette)
{
    const DepthCase c = GetParam();
    auto p = load(asset());
    // The depth counts when the picture is decoded, not when it is loaded.
    const Bitmap& b = p->bitmap(c.displayDepth);
    ASSERT_EQ(b.bitsPerPixel, c.bitsPerPixel);
    ASSERT_EQ(b.width, 50);
    ASSERT_EQ(b.height, 80);
    if (c.bitsPerPixel == 24) {
        EXPECT_TRUE(b.palette.empty());
        // Depths 15, 16 and 32 have to give exactly the bytes that 24 gives; there is no reduced
        // format between the palette and full colour.
        EXPECT_EQ(b.pixels, intact().pixels);
        return;
    }
    ASSERT_EQ(b.pixels.size(), 50u * 80u);
    EXPECT_GT(b.palette.size(), 1u);
    EXPECT_LE(b.palette.size(), 236u);
    // Each index must have a palette entry, or the lookup in pixel() would throw.
    for (std::uint8_t index : b.pixels)
        ASSERT_LT(index, b.palette.size());
    for (std::uint32_t colour : b.palette) {
        const int r = colour >> 16 & 0xFF, g = colour >> 8 & 0xFF, bl = colour & 0xFF;
        EXPECT_LE(std::abs(r - g), 3) << std::hex << colour;
        EXPECT_LE(std::abs(g - bl), 3) << std::hex << colour;
    }
    // The limits here are looser than in the full-colour test, since quantising may move a grey to
    // a nearby palette entry.
    EXPECT_NEAR(grey(b, 0, 0), 236, 4);
    EXPECT_NEAR(grey(b, 49, 79), 236, 4);
    EXPECT_GE(grey(b, 16, 15), 245);
    EXPECT_LE(grey(b, 25, 74), 125);
}

// 8 and 15 stand on either side of the switch from palette to full colour.
INSTANTIATE_TEST_SUITE_P(Depths, DisplayDepthTest,
                         ::testing::Values(DepthCase{1, 8}, DepthCase{4, 8}, DepthCase{8, 8}, DepthCase{15, 24},
                                           DepthCase{16, 24}, DepthCase{24, 24}, DepthCase{32, 24}));

TEST_F(JpegPictureTest, RegeneratingTheAssetGivesTheSameBytes)
{
    // Compares the encoded bytes and not the pixels, so a change in the encoder settings shows up
    // even when the picture looks the same.
    EXPECT_EQ(bulb::encodeBulb(), asset())
        << "lamp_panel/bulb.jpg differs from what the generator draws; rebuild it with the update_bulb target";
}

TEST_F(JpegPictureTest, TheAssetHasTheStoredHeaderProperties)
{
    // Read with libjpeg's own header reader, independent of the picture kind.
    jpeg_decompress_struct c;
    jpeg_error_mgr err;
    // The error manager has to be in place before jpeg_create_decompress(), which already reports
    // errors through it.
    c.err = jpeg_std_error(&err);
    jpeg_create_decompress(&c);
    // libjpeg reads straight from this memory without copying it; the static asset outlives the
    // decompressor.
    jpeg_mem_src(&c, asset().data(), static_cast<unsigned long>(asset().size()));
    ASSERT_EQ(jpeg_read_header(&c, TRUE), JPEG_HEADER_OK);
    EXPECT_EQ(c.image_width, 50u);
    EXPECT_EQ(c.image_height, 80u);
    EXPECT_EQ(c.data_precision, 8);
    EXPECT_FALSE(c.progressive_mode);
    EXPECT_FALSE(c.arith_code);
    EXPECT_EQ(c.num_components, 3);
    EXPECT_EQ(c.jpeg_color_space, JCS_YCbCr);
    for (int i = 0; i < c.num_components; ++i) {
        EXPECT_EQ(c.comp_info[i].h_samp_factor, 1);
        EXPECT_EQ(c.comp_info[i].v_samp_factor, 1);
    }
    // With 1x1 sampling an MCU covers 8 by 8 pixels, so a row 50 pixels wide takes 7 MCUs and each
    // restart interval is one MCU row. The tests that damage a restart marker count pixel rows on
    // this basis.
    EXPECT_EQ(c.restart_interval, 7u);
    EXPECT_TRUE(c.saw_JFIF_marker);
    EXPECT_EQ(c.JFIF_major_version, 1);
    EXPECT_EQ(c.JFIF_minor_version, 2);
    EXPECT_EQ(c.density_unit, 1);
    EXPECT_EQ(c.X_density, 96);
    EXPECT_EQ(c.Y_density, 96);
    jpeg_destroy_decompress(&c);

    // Baseline: the one frame header is SOF0 (sequential, Huffman-coded).
    std::vector<std::uint8_t> frames;
    for (std::uint8_t code : headerMarkers(asset()))
        if (code >= marker::sof0 && code <= 0xCF && code != marker::dht && code != marker::dac)
            frames.push_back(code);
    // Comparing the whole list also proves that there is only one frame header.
    EXPECT_EQ(frames, std::vector<std::uint8_t>{marker::sof0});
}

// ---- Damaged and unusual picture data ------------------------------------------------

enum class Outcome {
    NoPicture,    // readPicture gives nothing, without a failure
    LoadFails,    // readPicture throws
    Decodes,      // the first bitmap() gives the pixels without a failure
    DecodeFails,  // the first bitmap() throws once
};

struct DamageCase {
    const char* name;
    // The complete input of readPicture(), with class name and length, so cases can damage those
    // parts too.
    Bytes block;
    Outcome outcome;
    // Kind and message stay empty for the outcomes without a failure, where they are not compared.
    std::string kind;     // of the failure
    std::string message;  // of the failure
    int width = 0, height = 0;
    bool warnings = false;  // whether libjpeg warned while decoding
};

// googletest finds this by argument-dependent lookup. Without it a failing case would be shown as
// a dump of the struct's bytes.
void PrintTo(const DamageCase& c, std::ostream* os) { *os << c.name; }

const char* const ejpeg = failureKindName(FailureKind::Jpeg);

std::vector<DamageCase> damageCases()
{
    const Bytes& a = asset();
    const std::size_t sos = markerAt(a, marker::sos);
    // The cut 30 bytes after this marker falls inside the table: a segment with one 8-bit table
    // takes 69 bytes, namely 2 for the marker, 2 for the length, 1 for the table number and 64
    // entries.
    const std::size_t secondDqt = markerAt(a, marker::dqt, 2);
    // How far the header gets decides the error. Cut before the frame header, loading reports
    // JERR_NO_IMAGE; cut after it but before the scan, JERR_SOF_NO_SOS. Ten bytes of scan header
    // (marker 2, length 2, count 1, two components of 2 and the third one's id) lack the third
    // table selector, which only decoding notices. A stated length of zero gives an empty picture
    // even when bytes follow, and one beyond the block is met with the bytes that are there.
    return {
        {"empty block", {}, Outcome::NoPicture, "", ""},
        {"block shorter than its class name", prefix(nameBytes("TJPEGImage"), 4), Outcome::NoPicture, "", ""},
        {"unknown class name", pictureBlock(a, {}, "TBitmapImage"), Outcome::NoPicture, "", ""},
        {"class name in another letter case", pictureBlock(a, {}, "TJpegImage"), Outcome::NoPicture, "", ""},
        {"length field cut short", concat(nameBytes("TJPEGImage"), {0x35, 0x05}), Outcome::LoadFails, "EReadError",
         "Invalid stream format"},
        {"zero length", pictureBlock({}), Outcome::Decodes, "", "", 0, 0},
        {"zero length with bytes after it", pictureBlock(a, 0), Outcome::Decodes, "", "", 0, 0},
        {"start marker only", pictureBlock(prefix(a, 2)), Outcome::LoadFails, ejpeg, jpegError(JERR_NO_IMAGE)},
        {"header cut inside a quantisation table", pictureBlock(prefix(a, secondDqt + 30)), Outcome::LoadFails, ejpeg,
         jpegError(JERR_NO_IMAGE)},
        {"header cut before the scan", pictureBlock(prefix(a, sos)), Outcome::LoadFails, ejpeg,
         jpegError(JERR_SOF_NO_SOS)},
        {"header cut inside the scan header", pictureBlock(prefix(a, sos + 10)), Outcome::DecodeFails, ejpeg,
         jpegError(JERR_NO_HUFF_TABLE), 50, 80, true},
        {"bad start marker", pictureBlock(concat({0x00, 0x00}, Bytes(a.begin() + 2, a.end()))), Outcome::LoadFails,
         ejpeg, jpegError(JERR_NO_SOI)},
        {"not a JPEG at all", pictureBlock({'h', 'e', 'l', 'l', 'o'}), Outcome::LoadFails, ejpeg, jpegError(JERR_NO_SOI)},
        {"quantisation tables missing", pictureBlock(withoutSegments(a, marker::dqt)), Outcome::DecodeFails, ejpeg,
         jpegError(JERR_NO_QUANT_TABLE), 50, 80},
        {"body cut in half", pictureBlock(prefix(a, a.size() / 2)), Outcome::Decodes, "", "", 50, 80, true},
        {"end marker missing", pictureBlock(prefix(a, a.size() - 2)), Outcome::Decodes, "", "", 50, 80, true},
        {"wrong restart marker", pictureBlock(withRestartReplaced(a, 3, marker::rst0 + 5)), Outcome::Decodes, "", "", 50,
         80, true},
        {"restart marker turned into a scan marker", pictureBlock(withRestartReplaced(a, 3, marker::sos)),
         Outcome::DecodeFails, ejpeg, jpegError(JERR_BAD_LENGTH), 50, 80, true},
        {"second scan in a single-scan image", pictureBlock(withSecondScan(a)), Outcome::DecodeFails, ejpeg,
         jpegError(JERR_EOI_EXPECTED), 50, 80},
        {"length beyond the block", pictureBlock(a, static_cast<std::uint32_t>(a.size() + 1000)), Outcome::Decodes, "",
         "", 50, 80},
        {"bytes after the JPEG", concat(pictureBlock(a), {0xFF, 0xD8, 0x00}), Outcome::Decodes, "", "", 50, 80},
    };
}

class DamagedPictureTest : public JpegPictureTest, public ::testing::WithParamInterface<DamageCase> {};

TEST_P(DamagedPictureTest, GivesItsOutcome)
{
    const DamageCase& c = GetParam();
    std::unique_ptr<Picture> p;
    // Only the load is inside this try, so a failure here can't be confused with one from
    // decoding.
    try {
        p = readPicture(c.block);
    } catch (const Failure& f) {
        ASSERT_EQ(c.outcome, Outcome::LoadFails) << "load failed: " << f.what();
        EXPECT_EQ(f.kind(), c.kind);
        EXPECT_EQ(f.message(), c.message);
        return;
    }
    ASSERT_NE(c.outcome, Outcome::LoadFails) << "load did not fail";
    if (c.outcome == Outcome::NoPicture) {
        EXPECT_EQ(p, nullptr);
        return;
    }
    ASSERT_NE(p, nullptr);
    JpegPicture& jpeg = asJpeg(p);
    // The header gives the size before anything is decoded.
    EXPECT_EQ(p->width(), c.width);
    EXPECT_EQ(p->height(), c.height);

    const Bitmap* b = nullptr;
    try {
        b = &p->bitmap(fullColour);
        // Reached only when bitmap() returned, so a case that should have failed is reported here.
        EXPECT_EQ(c.outcome, Outcome::Decodes) << "decoding did not fail";
    } catch (const Failure& f) {
        ASSERT_EQ(c.outcome, Outcome::DecodeFails) << "decoding failed: " << f.what();
        EXPECT_EQ(f.kind(), c.kind);
        EXPECT_EQ(f.message(), c.message);
        // Reported once: later uses give what had been decoded.
        EXPECT_NO_THROW(b = &p->bitmap(fullColour));
    }
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(b->width, c.width);
    EXPECT_EQ(b->height, c.height);
    // An intact or damaged picture of 50 by 80 has 12000 bytes whatever was lost; a zero-length
    // one has none.
    EXPECT_EQ(b->pixels.size(), static_cast<std::size_t>(c.width * c.height * 3));
    EXPECT_EQ(p->width(), c.width);
    EXPECT_EQ(p->height(), c.height);
    // A failed decoding counts as the one attempt and is not repeated by the second bitmap() call.
    // An empty picture has nothing to decode and stays at 0.
    EXPECT_EQ(jpeg.decodeCount(), c.width > 0 ? 1 : 0);
    EXPECT_EQ(jpeg.decodeWarnings() > 0, c.warnings) << jpeg.decodeWarnings() << " warnings";
    // The address stays the same after a failure too, so callers can keep the reference while the
    // picture lives.
    EXPECT_EQ(&p->bitmap(fullColour), b);
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedPictureTest, ::testing::ValuesIn(damageCases()),
                         [](const ::testing::TestParamInfo<DamageCase>& info) {
                             std::string name;
                             // googletest accepts only letters, digits and underscores in test
                             // names, so "empty block" becomes empty_block. Names must still
                             // differ after this. The cast is needed because isalnum() is
                             // undefined for negative char values.
                             for (const char* s = info.param.name; *s; ++s)
                                 name += std::isalnum(static_cast<unsigned char>(*s)) ? *s : '_';
                             return name;
                         });

// What a damaged picture keeps: the rows decoded before the fault.

TEST_F(JpegPictureTest, AFaultAfterTheRowsKeepsTheRowsBeforeTheDamage)
{
    // The third restart interval ends after 21 MCUs: three MCU rows of 8
    // pixel rows. The rest of the scan is lost, and the fault itself is only
    // met when decoding finishes.
    auto p = load(withRestartReplaced(asset(), 3, marker::sos));
    EXPECT_THROW(p->bitmap(fullColour), Failure);
    // The first call has thrown its failure; this one returns what was kept.
    const Bitmap& b = p->bitmap(fullColour);
    const Bitmap good = intact();
    const std::size_t row = 50 * 3;
    // 24 rows of 150 bytes, the first 3600, must equal the intact picture exactly.
    EXPECT_TRUE(std::equal(b.pixels.begin(), b.pixels.begin() + 24 * row, good.pixels.begin()));
    // Shows that the damage really reached the rows below, as otherwise the comparison above would
    // prove little.
    EXPECT_NE(Bytes(b.pixels.begin() + 24 * row, b.pixels.end()), Bytes(good.pixels.begin() + 24 * row, good.pixels.end()));
    EXPECT_EQ(asJpeg(p).decodeError(), JERR_BAD_LENGTH);
}

TEST_F(JpegPictureTest, AFaultAtTheEndKeepsTheWholePicture)
{
    // The extra scan header comes after the data of all rows, so it is met only when every pixel
    // is already there.
    auto p = load(withSecondScan(asset()));
    EXPECT_THROW(p->bitmap(fullColour), Failure);
    EXPECT_EQ(p->bitmap(fullColour).pixels, intact().pixels);
}

TEST_F(JpegPictureTest, AFaultBeforeTheFirstRowLeavesABlankPicture)
{
    // Both depths, because the blank picture still has to take the format of the display that
    // first asked for it.
    for (int depth : {24, 8}) {
        auto p = load(withoutSegments(asset(), marker::dqt));
        EXPECT_THROW(p->bitmap(depth), Failure);
        const Bitmap& b = p->bitmap(depth);
        EXPECT_EQ(b.bitsPerPixel, depth);
        EXPECT_EQ(b.width, 50);
        EXPECT_EQ(b.height, 80);
        EXPECT_EQ(b.pixels, Bytes(b.pixels.size(), 0));
        // An 8-bit picture still has a colour for its index 0.
        EXPECT_EQ(b.palette.size(), depth == 8 ? 1u : 0u);
    }
}

TEST_F(JpegPictureTest, ACutBodyShowsTheTopAndFlatGreyBelow)
{
    auto p = load(prefix(asset(), asset().size() / 2));
    const Bitmap& b = p->bitmap(fullColour);
    const Bitmap good = intact();
    const std::size_t row = 50 * 3;
    // One MCU row is 8 pixel rows; the half that is left has to cover at least the first.
    EXPECT_TRUE(std::equal(b.pixels.begin(), b.pixels.begin() + 8 * row, good.pixels.begin()));
    // libjpeg fills blocks it has no data for with a flat value. The last row only has to be
    // uniform; which grey it is does not matter here.
    for (int x = 0; x < 50; ++x)
        EXPECT_EQ(grey(b, x, 79), grey(b, 0, 79));
}

// ---- Through the loader ----------------------------------------------------------

class FixedMetrics : public TextMetrics {
public:
    // Fixed sizes keep building the form independent of the fonts on the machine. A line of three
    // characters is 18 wide.
    int lineHeight(const Font&) override { return 13; }
    std::int64_t textWidth(const Font&, std::string_view line) override { return static_cast<std::int64_t>(line.size()) * 6; }
    int averageCharWidth(const Font&) override { return 6; }
};

// Writes bytes in the form the description's bytes block takes: 0x0A becomes "0A" and a space,
// with the leading zero kept.
std::string hex(const Bytes& b)
{
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (std::uint8_t v : b) {
        s += digits[v >> 4];
        s += digits[v & 15];
        s += ' ';
    }
    return s;
}

TEST_F(JpegPictureTest, ADamagedHeaderStopsTheWindowBeingBuilt)
{
    Bytes damaged = asset();
    // Breaks the second byte of the start marker. pictureBlock() still writes a correct name and
    // length around it, so the failure can only come from the JPEG header.
    damaged[1] = 0x00;
    const std::string text = "TForm1 Form1 {\n  TImage Image1_status {\n    Picture.Data = bytes { " +
                             hex(pictureBlock(damaged)) + "}\n  }\n}\n";
    FixedMetrics metrics;
    // Parsed outside the try, so a mistake in the description text can't pass for the expected
    // failure.
    const Node root = parseDescription(text, "test.form");
    try {
        buildForm(root, Screen{&metrics, 96});
        FAIL() << "the window was built";
    } catch (const Failure& f) {
        // The loader reports its own kind, not the JPEG one, and puts the component and property
        // path in front of the picture's message.
        EXPECT_EQ(f.kind(), "EReadError");
        EXPECT_EQ(f.message(), "Error reading Image1_status.Picture.Data: " + jpegError(JERR_NO_SOI));
        // The line above builds its text with the same format string and constant as the program;
        // the literal pins down the wording and the number themselves.
        EXPECT_EQ(f.message(), "Error reading Image1_status.Picture.Data: JPEG error #53");
    }
}

}  // namespace
}  // namespace panel
