// Writes the demo's window icon: a wire loop around a film of interference colours on a transparent
// ground, edges smoothed by coverage, as an RGBA PNG written with libpng.
//
// Usage: tessera-icon-generator <output.png> [side; 64]

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <png.h>

namespace {

constexpr double PI = 3.14159265358979323846;
// Samples per pixel side for the coverage of the loop's edges.
constexpr int SUBSAMPLES = 4;

double clamp01(double value)
{
    return std::clamp(value, 0.0, 1.0);
}

// The loop's radius at an angle: a circle bent by two harmonics, as the demo's random loops are.
double loopRadius(double angle)
{
    return 0.36 + 0.05 * std::sin(2.0 * angle + 0.7) + 0.03 * std::cos(3.0 * angle - 0.4);
}

struct Colour {
    double r, g, b, a;
};

// One sample at (u, v) in [0, 1]², the centre at (0.5, 0.5).
Colour sample(double u, double v)
{
    double dx = u - 0.5;
    double dy = v - 0.5;
    double distance = std::sqrt(dx * dx + dy * dy);
    double angle = std::atan2(dy, dx);
    double radius = loopRadius(angle);
    constexpr double wire = 0.045;
    if (std::abs(distance - radius) < wire) {
        // The wire: a lit metal tube, brighter towards the upper left.
        double across = (distance - radius) / wire;
        double light = 0.55 + 0.45 * std::cos(across * PI / 2.0) * (0.6 - 0.4 * std::sin(angle + PI / 4.0));
        return {0.75 * light, 0.78 * light, 0.85 * light, 1.0};
    }
    if (distance < radius) {
        // The film: thin-film bands by thickness, growing downwards, half transparent.
        double thickness = 0.2 + 0.8 * v + 0.08 * std::sin(7.0 * u + 3.0 * v);
        double phase = 2.0 * PI * thickness * 2.2;
        return {clamp01(0.5 + 0.5 * std::cos(phase)), clamp01(0.5 + 0.5 * std::cos(phase - 2.1)),
                clamp01(0.5 + 0.5 * std::cos(phase - 4.2)), 0.7};
    }
    return {0.0, 0.0, 0.0, 0.0};
}

// RGBA rows, top row first; colours are averaged weighted by their coverage, so edges do not darken.
std::vector<unsigned char> paint(int side)
{
    std::vector<unsigned char> rgba(std::size_t(side) * std::size_t(side) * 4);
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            Colour sum{0, 0, 0, 0};
            for (int sy = 0; sy < SUBSAMPLES; ++sy) {
                for (int sx = 0; sx < SUBSAMPLES; ++sx) {
                    Colour c = sample((x + (sx + 0.5) / SUBSAMPLES) / side, (y + (sy + 0.5) / SUBSAMPLES) / side);
                    sum.r += c.r * c.a;
                    sum.g += c.g * c.a;
                    sum.b += c.b * c.a;
                    sum.a += c.a;
                }
            }
            unsigned char* pixel = &rgba[(std::size_t(y) * std::size_t(side) + std::size_t(x)) * 4];
            double alpha = sum.a / (SUBSAMPLES * SUBSAMPLES);
            auto channel = [&](double total) {
                return static_cast<unsigned char>(std::lround(sum.a > 0 ? clamp01(total / sum.a) * 255.0 : 0.0));
            };
            pixel[0] = channel(sum.r);
            pixel[1] = channel(sum.g);
            pixel[2] = channel(sum.b);
            pixel[3] = static_cast<unsigned char>(std::lround(alpha * 255.0));
        }
    }
    return rgba;
}

bool writePng(const char* path, const std::vector<unsigned char>& rgba, int side)
{
    std::FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(file);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, png_uint_32(side), png_uint_32(side), 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < side; ++y)
        png_write_row(png, &rgba[std::size_t(y) * std::size_t(side) * 4]);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(file) == 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.png> [side]\n", argv[0]);
        return 2;
    }
    const long side = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 64;
    // A window icon is at most 256 pixels a side.
    if (side < 1 || side > 256) {
        std::fprintf(stderr, "%s: the side must be between 1 and 256\n", argv[0]);
        return 2;
    }
    if (!writePng(argv[1], paint(static_cast<int>(side)), static_cast<int>(side))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
