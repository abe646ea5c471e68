// Writes the demo's sky: a cube-map DDS of six square BGRA8 faces, painted per texel from the direction
// the texel looks into, so that the faces meet without seams.
//
// Usage: tessera-sky-generator <output.dds> [face size, a power of two; 512]

#include "Noise.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace {

using tessera::tools::Noise;

struct Vec3 {
    float x, y, z;
};

Vec3 operator+(Vec3 a, Vec3 b)
{
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}
Vec3 operator*(Vec3 a, float s)
{
    return {a.x * s, a.y * s, a.z * s};
}
float dot(Vec3 a, Vec3 b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec3 normalize(Vec3 v)
{
    return v * (1.0f / std::sqrt(dot(v, v)));
}
Vec3 mix(Vec3 a, Vec3 b, float t)
{
    return a + (b + a * -1.0f) * t;
}
float clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}
float smoothstep(float a, float b, float v)
{
    const float t = clamp01((v - a) / (b - a));
    return t * t * (3 - 2 * t);
}

// The direction of texel (a, b) of a face, a and b in [-1, 1] with b growing downwards through the rows.
// Faces in file order +X, -X, +Y, -Y, +Z, -Z, oriented as cube-map textures are sampled.
Vec3 faceDirection(int face, float a, float b)
{
    switch (face) {
    case 0:
        return {1, -b, -a};
    case 1:
        return {-1, -b, a};
    case 2:
        return {a, 1, b};
    case 3:
        return {a, -1, -b};
    case 4:
        return {a, -b, 1};
    default:
        return {-a, -b, -1};
    }
}

class Sky {
public:
    Vec3 colour(Vec3 direction) const
    {
        const Vec3 d = normalize(direction);
        return d.y >= 0 ? above(d) : below(d);
    }

private:
    Vec3 above(Vec3 d) const
    {
        const float elevation = std::asin(std::min(d.y, 1.0f)) / 1.5707963f;
        const Vec3 zenith{0.10f, 0.28f, 0.68f};
        const Vec3 horizon{0.78f, 0.86f, 0.94f};
        Vec3 sky = mix(horizon, zenith, std::pow(elevation, 0.45f));

        // Warm glow around the sun, brighter towards the horizon.
        const float toSun = dot(d, sun);
        sky = sky + Vec3{1.0f, 0.75f, 0.45f} *
                        (0.30f * std::pow(clamp01(toSun), 8.0f) + 0.6f * std::pow(clamp01(toSun), 300.0f));

        // Clouds on a flat layer overhead: looked up where the ray meets the layer.
        if (d.y > 0.01f) {
            const float distance = 1.0f / d.y;
            const float u = d.x * distance * 1.6f, v = d.z * distance * 1.6f;
            const float density = clouds.fractal(u, v, 0.5f, 6);
            const float cover = smoothstep(0.50f, 0.72f, density) * smoothstep(0.02f, 0.25f, d.y);
            const float shade = 0.80f + 0.20f * clouds.fractal(u * 2 + 3, v * 2 + 7, 1.5f, 3);
            const Vec3 cloud =
                Vec3{1.0f, 0.98f, 0.96f} * shade + Vec3{0.25f, 0.18f, 0.08f} * std::pow(clamp01(toSun), 6.0f);
            sky = mix(sky, cloud, cover * 0.9f);
        }

        // The sun's disc over everything, with a soft rim.
        const float disc = smoothstep(0.99880f, 0.99920f, toSun);
        sky = mix(sky, Vec3{1.0f, 0.97f, 0.88f} * 1.2f, disc);
        return sky;
    }

    // Hazy distant hills, then fields and meadows fading into the haze at the horizon.
    Vec3 below(Vec3 d) const
    {
        const float depression = -d.y;
        const float azimuth = std::atan2(d.z, d.x);
        const float hills = 0.07f * ground.fractal(std::cos(azimuth) * 3 + 10, std::sin(azimuth) * 3 + 10, 2.0f, 4);
        const Vec3 haze{0.74f, 0.80f, 0.86f};
        if (depression < hills) {
            const float far = depression / std::max(hills, 1e-4f);
            return mix(haze, Vec3{0.30f, 0.38f, 0.46f}, 0.55f + 0.35f * far);
        }
        const float distance = 1.0f / std::max(depression, 1e-3f);
        const float u = d.x * distance * 4, v = d.z * distance * 4;
        const float field = ground.fractal(u, v, 7.0f, 5);
        const Vec3 grass = mix(Vec3{0.18f, 0.30f, 0.10f}, Vec3{0.42f, 0.46f, 0.20f}, field);
        const Vec3 soil = Vec3{0.38f, 0.30f, 0.20f};
        const Vec3 land = mix(grass, soil, smoothstep(0.62f, 0.72f, ground.fractal(u * 0.5f, v * 0.5f, 3.0f, 3)));
        return mix(haze, land, smoothstep(hills, hills + 0.25f, depression));
    }

    Vec3 sun = normalize({0.55f, 0.32f, -0.62f});
    Noise clouds{0x5eed1234u};
    Noise ground{0x0badf00du};
};

void putWord(std::vector<unsigned char>& out, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[offset + i] = static_cast<unsigned char>(value >> (8 * i));
}

// The 128-byte header of an uncompressed cube map, one level, BGRA8. The pixel format carries both the
// Direct3D format number 21 and the RGB masks, so readers of either convention take it.
std::vector<unsigned char> header(std::uint32_t size)
{
    std::vector<unsigned char> out(128, 0);
    putWord(out, 0, 0x20534444);                     // "DDS "
    putWord(out, 4, 124);                            // header size
    putWord(out, 8, 0x1 | 0x2 | 0x4 | 0x8 | 0x1000); // caps, height, width, pitch, pixel format
    putWord(out, 12, size);
    putWord(out, 16, size);
    putWord(out, 20, size * 4);
    putWord(out, 76, 32);         // pixel-format size
    putWord(out, 80, 0x40 | 0x1); // RGB with alpha
    putWord(out, 84, 21);         // D3DFMT_A8R8G8B8
    putWord(out, 88, 32);
    putWord(out, 92, 0x00FF0000);
    putWord(out, 96, 0x0000FF00);
    putWord(out, 100, 0x000000FF);
    putWord(out, 104, 0xFF000000);
    putWord(out, 108, 0x8 | 0x1000);   // complex, texture
    putWord(out, 112, 0x200 | 0xFC00); // cube map with all six faces
    return out;
}

unsigned char toByte(float linear)
{
    // Gamma-encode for display; the values above were chosen as linear light.
    const float encoded = std::pow(clamp01(linear), 1.0f / 2.2f);
    return static_cast<unsigned char>(std::lround(encoded * 255.0f));
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output.dds> [face size]\n", argv[0]);
        return 2;
    }
    const long size = argc > 2 ? std::strtol(argv[2], nullptr, 10) : 512;
    if (size < 1 || size > 4096 || (size & (size - 1)) != 0) {
        std::fprintf(stderr, "%s: the face size must be a power of two up to 4096\n", argv[0]);
        return 2;
    }

    const Sky sky;
    std::vector<unsigned char> file = header(static_cast<std::uint32_t>(size));
    const std::size_t faceBytes = static_cast<std::size_t>(size) * size * 4;
    file.reserve(file.size() + 6 * faceBytes);
    for (int face = 0; face < 6; ++face) {
        for (long row = 0; row < size; ++row) {
            for (long column = 0; column < size; ++column) {
                const float a = 2.0f * (column + 0.5f) / size - 1.0f;
                const float b = 2.0f * (row + 0.5f) / size - 1.0f;
                const Vec3 c = sky.colour(faceDirection(face, a, b));
                file.insert(file.end(), {toByte(c.z), toByte(c.y), toByte(c.x), 255});
            }
        }
    }

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
