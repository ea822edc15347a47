// The lamp panel's bulb picture, drawn by program and encoded with libjpeg,
// so that bulb.jpg can be made again byte for byte.
#pragma once

#include <cstdint>
#include <vector>

namespace bulb {

inline constexpr int width = 50;
inline constexpr int height = 80;

// An unlit bulb in neutral greys on a light grey ground: RGB rows, top to
// bottom, width * height * 3 bytes.
std::vector<std::uint8_t> drawBulb();

// The picture as the panel stores it: a baseline JPEG, 8 bits, three
// components without subsampling, a restart every 7 MCUs, JFIF 1.02 at
// 96 x 96 dots per inch.
std::vector<std::uint8_t> encodeBulb();

}  // namespace bulb
