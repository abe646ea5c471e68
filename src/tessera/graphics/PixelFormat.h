#pragma once

#include <cstdint>

namespace tessera::graphics {

// Pixel layout codes. Bits 16-23 of an integer format hold its bits per pixel (RGB16 and BGR16 carry 16
// although their pixels are 6 bytes wide); the resize filter dispatches on that byte. The enum is unscoped
// so that a code reads as the number it is and any other value (what a texture reports for an unknown
// internal format) can be held.
enum PixelFormat : std::uint32_t {
    FORMAT_NONE = 0,
    INDEX8 = 0x80006,
    ALPHA8 = 0x8000D,
    RGB5A1 = 0x100002,
    RGB565 = 0x100003,
    RGB16 = 0x100009,
    BGR16 = 0x10000B,
    ALPHA16 = 0x10000E,
    FORMAT_0F = 0x10000F,
    DUDV8 = 0x100011,
    RGB8 = 0x180004,
    BGR8 = 0x180007,
    RGBA8 = 0x200001,
    BGRA8 = 0x200008,
    FORMAT_10 = 0x200010,
    FORMAT_12 = 0x200012,
    FORMAT_05 = 0x240005,
    RGBA16 = 0x40000A,
    BGRA16 = 0x40000C,
    HALF1 = 0x10100017,
    HALF2 = 0x10200018,
    HALF3 = 0x10300014,
    HALF3_B = 0x10300016,
    HALF4 = 0x10400013,
    HALF4_B = 0x10400015,
    FLOAT3 = 0x3060001A,
    FLOAT3_B = 0x3060001C,
    FLOAT4 = 0x30800019,
    FLOAT4_B = 0x3080001B,
    DXT1 = 0x40000040,
    DXT3 = 0x40000041,
    DXT5 = 0x40000042,
};

// Bytes of one pixel; 0 for the compressed formats and for any code outside the table.
constexpr std::int32_t bytesPerPixel(PixelFormat format)
{
    switch (format) {
    case INDEX8:
    case ALPHA8:
        return 1;
    case RGB5A1:
    case RGB565:
    case ALPHA16:
    case FORMAT_0F:
    case DUDV8:
    case HALF1:
        return 2;
    case RGB8:
    case BGR8:
        return 3;
    case RGBA8:
    case BGRA8:
    case FORMAT_10:
    case FORMAT_12:
    case HALF2:
        return 4;
    case FORMAT_05:
        return 5;
    case RGB16:
    case BGR16:
    case HALF3:
    case HALF3_B:
        return 6;
    case RGBA16:
    case BGRA16:
    case HALF4:
    case HALF4_B:
        return 8;
    case FLOAT3:
    case FLOAT3_B:
        return 12;
    case FLOAT4:
    case FLOAT4_B:
        return 16;
    default:
        return 0;
    }
}

// The bits-per-pixel byte of a code (bits 16-23).
constexpr std::uint32_t bitsPerPixelByte(PixelFormat format)
{
    return (format >> 16) & 0xFF;
}

} // namespace tessera::graphics
