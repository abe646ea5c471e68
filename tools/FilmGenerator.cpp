// Writes the film's texture: the interference colours of a thin soap film whose thickness grows from
// the top to the bottom and is stirred by swirls, as a JPEG written with libjpeg's compressor.
//
// Usage: tessera-film-generator <output.jpg> [side; 512]

#include "Noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

// clang-format off
#include <jpeglib.h>
// clang-format on

namespace {

using tessera::tools::Noise;

constexpr double PI = 3.14159265358979323846;
constexpr double REFRACTIVE_INDEX = 1.33;

// Piecewise Gaussian fit of the CIE 1931 colour-matching functions.
double lobe(double lambda, double mean, double below, double above)
{
    const double t = (lambda - mean) / (lambda < mean ? below : above);
    return std::exp(-0.5 * t * t);
}

std::array<double, 3> matching(double lambda)
{
    return {1.056 * lobe(lambda, 599.8, 37.9, 31.0) + 0.362 * lobe(lambda, 442.0, 16.0, 26.7) -
                0.065 * lobe(lambda, 501.1, 20.4, 26.2),
            0.821 * lobe(lambda, 568.8, 46.9, 40.5) + 0.286 * lobe(lambda, 530.9, 16.3, 31.1),
            1.217 * lobe(lambda, 437.0, 11.8, 36.0) + 0.681 * lobe(lambda, 459.0, 26.0, 13.8)};
}

// Reflectance of a film of the given thickness (nm) in air at normal incidence, with the two surface
// reflections interfering (Airy's formula).
double reflectance(double thickness, double lambda)
{
    const double r = (REFRACTIVE_INDEX - 1) / (REFRACTIVE_INDEX + 1);
    const double s = std::sin(2 * PI * REFRACTIVE_INDEX * thickness / lambda);
    const double f = 4 * r * r * s * s;
    return f / ((1 - r * r) * (1 - r * r) + f);
}

// Linear sRGB of the light reflected by the film under white light, scaled so that the brightest
// colours of the first orders come near 1.
std::array<double, 3> filmColour(double thickness)
{
    double X = 0, Y = 0, Z = 0, white = 0;
    for (double lambda = 380; lambda <= 780; lambda += 5) {
        const auto m = matching(lambda);
        const double R = reflectance(thickness, lambda);
        X += R * m[0];
        Y += R * m[1];
        Z += R * m[2];
        white += m[1];
    }
    const double peak = 0.16;
    X /= white * peak;
    Y /= white * peak;
    Z /= white * peak;
    return {3.2406 * X - 1.5372 * Y - 0.4986 * Z, -0.9689 * X + 1.8758 * Y + 0.0415 * Z,
            0.0557 * X - 0.2040 * Y + 1.0570 * Z};
}

unsigned char encode(double linear)
{
    const double c = std::clamp(linear, 0.0, 1.0);
    const double s = c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055;
    return static_cast<unsigned char>(std::lround(s * 255));
}

// Thickness in nanometres at (u, v) in [0, 1]: thin at the top where the film drains, thicker below,
// with swirling bands from a warped noise field.
double thickness(const Noise& noise, double u, double v)
{
    const float wu = static_cast<float>(u * 3), wv = static_cast<float>(v * 3);
    const double warpU = noise.fractal(wu, wv, 0.3f, 4) - 0.5;
    const double warpV = noise.fractal(wu + 9.2f, wv + 4.1f, 0.7f, 4) - 0.5;
    const double swirl =
        noise.fractal(static_cast<float>(u * 2.5 + warpU * 1.8), static_cast<float>(v * 2.5 + warpV * 1.8), 2.0f, 5);
    return 180 + 620 * v + 420 * (swirl - 0.5);
}

// Encoded colours by thickness in steps of half a nanometre: the spectral sum is done once per step
// instead of once per pixel.
class ColourTable {
public:
    static constexpr double STEP = 0.5;
    static constexpr int SIZE = 3000;

    ColourTable()
    {
        for (int i = 0; i < SIZE; ++i) {
            const auto c = filmColour(i * STEP);
            for (int k = 0; k < 3; ++k)
                colours[i][k] = encode(c[k]);
        }
    }

    const std::array<unsigned char, 3>& at(double thickness) const
    {
        const long i = std::lround(thickness / STEP);
        return colours[std::clamp<long>(i, 0, SIZE - 1)];
    }

private:
    std::array<std::array<unsigned char, 3>, SIZE> colours;
};

std::vector<unsigned char> paint(int side)
{
    const Noise noise(0x50a9f11u);
    const ColourTable table;
    std::vector<unsigned char> rgb(static_cast<std::size_t>(side) * side * 3);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const auto& c = table.at(thickness(noise, (x + 0.5) / side, (y + 0.5) / side));
            std::copy(c.begin(), c.end(), &rgb[(static_cast<std::size_t>(y) * side + x) * 3]);
        }
    }
    return rgb;
}

bool writeJpeg(const char* path, const std::vector<unsigned char>& rgb, int side)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, file);
    info.image_width = static_cast<JDIMENSION>(side);
    info.image_height = static_cast<JDIMENSION>(side);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, 92, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(&rgb[static_cast<std::size_t>(info.next_scanline) * side * 3]);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    const bool closed = std::fclose(file) == 0;
    return closed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.jpg> [side]\n", argv[0]);
        return 2;
    }
    const long side = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 512;
    if (side < 1 || side > 4096) {
        std::fprintf(stderr, "%s: the side must be between 1 and 4096\n", argv[0]);
        return 2;
    }
    const std::vector<unsigned char> rgb = paint(static_cast<int>(side));
    if (!writeJpeg(argv[1], rgb, static_cast<int>(side))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
