/*
 * Holds two tables: the colour names of a description with their packed values, and the red, green
 * and blue that stand for the system colours. The name table gives system colours as bare indices;
 * resolveColor() turns an index into a shade, and tells the two sorts of colour apart by the top
 * byte alone.
 */
#include "core/colors.h"

#include <array>

namespace panel {

const std::vector<std::pair<const char*, std::int64_t>>& colorConstants()
{
    // Built once, on the first call, and then shared, so the returned reference stays good. Values
    // are widened from a signed 32-bit Color: clWindow, 0xFF000005, is -16777211 here.
    static const std::vector<std::pair<const char*, std::int64_t>> table = {
        {"clBlack", rgb(0, 0, 0)},         {"clMaroon", rgb(128, 0, 0)},      {"clGreen", rgb(0, 128, 0)},
        {"clOlive", rgb(128, 128, 0)},     {"clNavy", rgb(0, 0, 128)},        {"clPurple", rgb(128, 0, 128)},
        {"clTeal", rgb(0, 128, 128)},      {"clGray", rgb(128, 128, 128)},    {"clSilver", rgb(192, 192, 192)},
        {"clRed", rgb(255, 0, 0)},         {"clLime", rgb(0, 255, 0)},        {"clYellow", rgb(255, 255, 0)},
        {"clBlue", rgb(0, 0, 255)},        {"clFuchsia", rgb(255, 0, 255)},   {"clAqua", rgb(0, 255, 255)},
        {"clWhite", rgb(255, 255, 255)},   {"clMoneyGreen", rgb(192, 220, 192)},
        {"clSkyBlue", rgb(166, 202, 240)}, {"clCream", rgb(255, 251, 240)},   {"clMedGray", rgb(160, 160, 164)},
        {"clNone", 0x1FFFFFFF},            {"clDefault", 0x20000000},
        {"clScrollBar", systemColor(0)},   {"clBackground", systemColor(1)},  {"clActiveCaption", systemColor(2)},
        {"clInactiveCaption", systemColor(3)}, {"clMenu", systemColor(4)},    {"clWindow", systemColor(5)},
        {"clWindowFrame", systemColor(6)}, {"clMenuText", systemColor(7)},    {"clWindowText", systemColor(8)},
        {"clCaptionText", systemColor(9)}, {"clActiveBorder", systemColor(10)},
        {"clInactiveBorder", systemColor(11)}, {"clAppWorkSpace", systemColor(12)},
        {"clHighlight", systemColor(13)},  {"clHighlightText", systemColor(14)}, {"clBtnFace", systemColor(15)},
        {"clBtnShadow", systemColor(16)},  {"clGrayText", systemColor(17)},   {"clBtnText", systemColor(18)},
        {"clInactiveCaptionText", systemColor(19)}, {"clBtnHighlight", systemColor(20)},
        {"cl3DDkShadow", systemColor(21)}, {"cl3DLight", systemColor(22)},    {"clInfoText", systemColor(23)},
        {"clInfoBk", systemColor(24)},
    };
    return table;
}

Rgb resolveColor(Color c)
{
    // The classic desktop scheme.
    static constexpr std::array<Rgb, 25> scheme = {{
        {192, 192, 192}, {0, 128, 128},   {0, 0, 128},     {128, 128, 128}, {192, 192, 192},
        {255, 255, 255}, {0, 0, 0},       {0, 0, 0},       {0, 0, 0},       {255, 255, 255},
        {192, 192, 192}, {192, 192, 192}, {128, 128, 128}, {0, 0, 128},     {255, 255, 255},
        {192, 192, 192}, {128, 128, 128}, {128, 128, 128}, {0, 0, 0},       {192, 192, 192},
        {255, 255, 255}, {0, 0, 0},       {223, 223, 223}, {0, 0, 0},       {255, 255, 225},
    }};
    const auto u = static_cast<std::uint32_t>(c);
    if (isSystemColor(c)) {
        const auto index = u & 0xFFu;
        // The low byte can hold 256 values but the scheme has 25 entries, so an index of 25 or
        // more gives black instead of a read past the end.
        return index < scheme.size() ? scheme[index] : Rgb{0, 0, 0};
    }
    // Undoes rgb(), lowest byte first: clSkyBlue is 0xF0CAA6 and gives 166, 202, 240. The top byte
    // is dropped, so clNone comes out white and clDefault black.
    return {static_cast<int>(u & 0xFF), static_cast<int>((u >> 8) & 0xFF), static_cast<int>((u >> 16) & 0xFF)};
}

}  // namespace panel
