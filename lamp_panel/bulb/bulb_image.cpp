#include "bulb_image.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace bulb {

namespace {

// Only + - * /, sqrt and floor below, all exactly rounded, so that every run gives
// the same pixels.

constexpr double background = 236.0;

// The glass: a globe in the upper part, drawn in towards the neck.
constexpr double globeX = 25.0;
constexpr double globeY = 26.0;
constexpr double globeR = 23.5;
constexpr double neckTop = 41.0;     // where the globe's outline turns into the neck
constexpr double neckBottom = 57.0;  // where the glass meets the screw base
constexpr double neckHalf = 9.5;

// The screw base, its dark insulating ring and the foot contact.
constexpr double baseBottom = 72.5;
constexpr double ringBottom = 75.5;
constexpr double tipBottom = 78.5;
constexpr double threadPitch = 3.5;

double clamp255(double v) { return std::min(255.0, std::max(0.0, v)); }

// Half the width of the glass at height y (0 where there is none).
double glassHalfWidth(double y)
{
    double half = 0.0;
    const double dy = y - globeY;
    if (dy * dy < globeR * globeR)
        half = std::sqrt(globeR * globeR - dy * dy);
    if (y >= neckTop && y <= neckBottom) {
        // A cubic from the globe's outline, leaving it along its tangent, to
        // the straight neck.
        const double top = neckTop - globeY;
        const double h0 = std::sqrt(globeR * globeR - top * top);
        const double slope0 = -top / h0;
        const double length = neckBottom - neckTop;
        const double t = (y - neckTop) / length;
        const double t2 = t * t, t3 = t2 * t;
        const double neck = (2 * t3 - 3 * t2 + 1) * h0 + (t3 - 2 * t2 + t) * length * slope0 + (-2 * t3 + 3 * t2) * neckHalf;
        half = y > neckTop ? neck : std::max(half, neck);
    }
    return half;
}

double segmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double vx = bx - ax, vy = by - ay;
    const double wx = px - ax, wy = py - ay;
    double t = (wx * vx + wy * vy) / (vx * vx + vy * vy);
    t = std::min(1.0, std::max(0.0, t));
    const double dx = wx - t * vx, dy = wy - t * vy;
    return std::sqrt(dx * dx + dy * dy);
}

// The frosted glass: soft light from the upper left, a pale sheen, the rim
// a little darker so that the globe stands off the ground.
double glassTone(double x, double y, double half)
{
    double nx, ny;
    if (y <= neckTop) {
        nx = (x - globeX) / globeR;
        ny = (y - globeY) / globeR;
    } else {
        // The neck carries on the globe's shading, turning to face forward.
        const double t = (y - neckTop) / (neckBottom - neckTop);
        ny = (neckTop - globeY) / globeR * (1.0 - t) + 0.2 * t;
        nx = (x - globeX) / half * std::sqrt(1.0 - ny * ny);
    }
    const double nn = nx * nx + ny * ny;
    const double nz = nn < 1.0 ? std::sqrt(1.0 - nn) : 0.0;
    const double diffuse = std::max(0.0, -0.45 * nx - 0.55 * ny + 0.70 * nz);
    double tone = 224.0 + 31.0 * diffuse;
    // The sheen of the frosting, upper left.
    const double sx = x - 16.5, sy = y - 14.5;
    const double s = 1.0 - (sx * sx + sy * sy) / (9.0 * 9.0);
    if (s > 0)
        tone += 8.0 * s * s;
    // The rim: the frosting thickens towards the outline.
    double inside = half - std::abs(x - globeX);
    if (y <= neckTop) {
        const double dx = x - globeX, dy = y - globeY;
        inside = globeR - std::sqrt(dx * dx + dy * dy);
    }
    if (inside < 4.0)
        tone -= 4.0 * (4.0 - inside);
    if (inside < 1.2)
        tone -= 40.0 * (1.2 - inside);
    return tone;
}

// The mount inside the glass: two lead wires and a thin coiled filament
// between their tips, seen faintly through the frosting.
double mountTone(double x, double y, double tone)
{
    const double wire = 0.32;
    double d = std::min(segmentDistance(x, y, 21.0, 56.0, 19.5, 31.0), segmentDistance(x, y, 29.0, 56.0, 30.5, 31.0));
    if (d < wire)
        tone = tone * 0.45 + 175.0 * 0.55;
    // The glass stem that holds the wires.
    const double stem = std::abs(x - globeX);
    if (y > 44.0 && y < 56.5 && stem < 3.0 - (y - 44.0) * 0.04 + (y > 53.0 ? (y - 53.0) * 0.6 : 0.0))
        tone -= 10.0;
    // The coil: a zigzag between the wire tips, sagging a little.
    const double left = 19.5, right = 30.5, pitch = 1.1;
    if (x >= left - 0.5 && x <= right + 0.5) {
        const double u = (x - left) / (right - left);
        const double sag = 31.0 + 2.0 * u * (1.0 - u) * 2.0;
        double phase = (x - left) / pitch;
        phase -= std::floor(phase);
        const double zig = (phase < 0.5 ? phase : 1.0 - phase) * 4.0 - 1.0;  // -1 .. 1
        const double cy = sag + 0.9 * zig;
        if (std::abs(y - cy) < 0.45)
            tone = tone * 0.3 + 140.0 * 0.7;
    }
    return tone;
}

// The screw base: a metal cylinder lit from the left, with thread bands.
double baseHalfWidth(double y)
{
    double phase = (y - neckBottom) / threadPitch;
    phase -= std::floor(phase);
    const double crest = phase < 0.5 ? phase * 2.0 : (1.0 - phase) * 2.0;  // 0 .. 1
    return neckHalf + 0.3 - 0.2 * (y - neckBottom) / (baseBottom - neckBottom) + 0.7 * crest;
}

double baseTone(double x, double y, double half)
{
    const double u = (x - globeX) / half;
    const double round = std::sqrt(std::max(0.0, 1.0 - u * u));
    double phase = (y - neckBottom) / threadPitch;
    phase -= std::floor(phase);
    const double crest = phase < 0.5 ? phase * 2.0 : (1.0 - phase) * 2.0;
    double tone = 118.0 + 70.0 * round - 26.0 * u + 30.0 * crest;
    // A bright glint down the lit side.
    const double g = (u + 0.45) / 0.15;
    if (g > -1.0 && g < 1.0)
        tone += 30.0 * (1.0 - g * g) * crest;
    // The rolled lip where the base holds the glass.
    if (y < neckBottom + 1.0)
        tone -= 25.0;
    return tone;
}

double sample(double x, double y)
{
    const double dx = std::abs(x - globeX);
    if (y < neckBottom) {
        const double half = glassHalfWidth(y);
        if (dx < half)
            return mountTone(x, y, glassTone(x, y, half));
        return background;
    }
    if (y < baseBottom) {
        const double half = baseHalfWidth(y);
        if (dx < half)
            return baseTone(x, y, half);
        return background;
    }
    if (y < ringBottom) {
        const double t = (y - baseBottom) / (ringBottom - baseBottom);
        const double half = 8.5 - 3.5 * t * t;
        if (dx < half)
            return 62.0 + 30.0 * std::sqrt(std::max(0.0, 1.0 - (x - globeX + 2.0) * (x - globeX + 2.0) / (half * half)));
        return background;
    }
    if (y < tipBottom) {
        const double t = (y - ringBottom) / (tipBottom - ringBottom);
        const double half = 4.0 * std::sqrt(std::max(0.0, 1.0 - t * t * t));
        if (dx < half)
            return 120.0 + 45.0 * std::sqrt(std::max(0.0, 1.0 - (x - globeX + 1.0) * (x - globeX + 1.0) / 16.0));
        return background;
    }
    return background;
}

}  // namespace

std::vector<std::uint8_t> drawBulb()
{
    // Four by four samples a pixel give smooth edges.
    constexpr int n = 4;
    std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
    for (int py = 0; py < height; ++py) {
        for (int px = 0; px < width; ++px) {
            double sum = 0.0;
            for (int sy = 0; sy < n; ++sy)
                for (int sx = 0; sx < n; ++sx)
                    sum += clamp255(sample(px + (sx + 0.5) / n, py + (sy + 0.5) / n));
            const auto grey = static_cast<std::uint8_t>(sum / (n * n) + 0.5);
            std::uint8_t* p = &rgb[(static_cast<std::size_t>(py) * width + px) * 3];
            p[0] = p[1] = p[2] = grey;
        }
    }
    return rgb;
}

std::vector<std::uint8_t> encodeBulb()
{
    const std::vector<std::uint8_t> rgb = drawBulb();

    // Build-tool code: libjpeg's default error handling, which prints the
    // fault and ends the tool, is what a build step should do.
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* out = nullptr;
    unsigned long outSize = 0;
    jpeg_mem_dest(&c, &out, &outSize);

    c.image_width = width;
    c.image_height = height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_colorspace(&c, JCS_YCbCr);
    jpeg_set_quality(&c, 92, TRUE);
    for (int i = 0; i < c.num_components; ++i) {
        c.comp_info[i].h_samp_factor = 1;
        c.comp_info[i].v_samp_factor = 1;
    }
    c.dct_method = JDCT_ISLOW;  // integer: the same bytes on every machine
    c.optimize_coding = TRUE;   // still baseline, with tables fitted to the picture
    c.restart_interval = 7;
    c.write_JFIF_header = TRUE;
    c.JFIF_major_version = 1;
    c.JFIF_minor_version = 2;
    c.density_unit = 1;  // dots per inch
    c.X_density = 96;
    c.Y_density = 96;

    jpeg_start_compress(&c, TRUE);
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPLE*>(&rgb[static_cast<std::size_t>(c.next_scanline) * width * 3]);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    std::vector<std::uint8_t> jpeg(out, out + outSize);
    jpeg_destroy_compress(&c);
    std::free(out);
    return jpeg;
}

}  // namespace bulb
