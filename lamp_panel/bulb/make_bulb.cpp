// Writes the lamp panel's bulb picture: make_bulb <output.jpg>
// The picture is drawn by program (bulb_image.cpp), so running this again
// gives the committed lamp_panel/bulb.jpg byte for byte.
#include "bulb_image.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_bulb <output.jpg>\n");
        return 2;
    }
    const std::vector<std::uint8_t> jpeg = bulb::encodeBulb();
    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(jpeg.data(), 1, jpeg.size(), f) == jpeg.size();
    if (std::fclose(f) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    std::printf("%s: %zu bytes\n", argv[1], jpeg.size());
    return 0;
}
