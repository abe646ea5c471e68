#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>

// A minimal TrueType font made in memory: glyph 0 is empty and the letter 'A' maps to glyph 1, a triangle
// of the given size in font units. With few units per em and a large triangle, a file of a few hundred
// bytes claims glyphs thousands of pixels wide, as a hostile font does. Optionally `extra` more glyphs,
// triangles of extraWidth x extraHeight, for the code points from EXTRA_FIRST on.
class TinyFont {
public:
    static constexpr int EXTRA_FIRST = 0x1000;

    static std::string make(int unitsPerEm, int width, int height, int extra = 0, int extraWidth = 0,
                            int extraHeight = 0)
    {
        std::map<std::string, std::string> tables;
        tables["head"] = head(unitsPerEm, std::max(width, extraWidth), std::max(height, extraHeight));
        tables["hhea"] = hhea(width);
        tables["maxp"] = maxp(2 + extra);
        tables["hmtx"] = u16(width) + u16(0) + u16(width) + u16(0);
        tables["cmap"] = cmap(extra);
        std::string glyphs = triangle(width, height);
        std::string loca = u32(0) + u32(0) + u32(std::uint32_t(glyphs.size()));
        const std::string other = extra ? triangle(extraWidth, extraHeight) : std::string();
        for (int i = 0; i < extra; ++i) {
            glyphs += other;
            loca += u32(std::uint32_t(glyphs.size()));
        }
        tables["glyf"] = glyphs;
        tables["loca"] = loca;
        tables["post"] = u32(0x00030000) + std::string(28, '\0');
        return assemble(tables);
    }

private:
    static std::string u16(int value) { return {char((value >> 8) & 0xFF), char(value & 0xFF)}; }
    static std::string u32(std::uint32_t value) { return u16(int(value >> 16)) + u16(int(value & 0xFFFF)); }

    static std::string head(int unitsPerEm, int width, int height)
    {
        std::string t = u32(0x00010000) + u32(0x00010000) + u32(0) + u32(0x5F0F3CF5);
        t += u16(0x000B) + u16(unitsPerEm) + std::string(16, '\0');
        t += u16(0) + u16(0) + u16(width) + u16(height);
        t += u16(0) + u16(8) + u16(2) + u16(1) + u16(0); // style, smallest size, direction, long offsets, format
        return t;
    }
    static std::string hhea(int width)
    {
        std::string t = u32(0x00010000) + u16(800) + u16(-200 & 0xFFFF) + u16(0) + u16(width);
        t += u16(0) + u16(0) + u16(width) + u16(1) + u16(0) + u16(0) + std::string(8, '\0');
        return t + u16(0) + u16(2);
    }
    static std::string maxp(int glyphs)
    {
        std::string t = u32(0x00010000) + u16(glyphs) + u16(8) + u16(2) + u16(0) + u16(0) + u16(2);
        return t + std::string(16, '\0');
    }
    // Format 4: 'A' to glyph 1, the extra code points to glyphs 2 on, then the closing segment.
    static std::string cmap(int extra)
    {
        std::string sub;
        if (extra)
            sub = u16('A') + u16(EXTRA_FIRST + extra - 1) + u16(0xFFFF) + u16(0) + u16('A') + u16(EXTRA_FIRST) +
                  u16(0xFFFF) + u16((1 - 'A') & 0xFFFF) + u16((2 - EXTRA_FIRST) & 0xFFFF) + u16(1) + u16(0) + u16(0) +
                  u16(0);
        else
            sub = u16('A') + u16(0xFFFF) + u16(0) + u16('A') + u16(0xFFFF) + u16((1 - 'A') & 0xFFFF) + u16(1) + u16(0) +
                  u16(0);
        const int segments = extra ? 3 : 2;
        std::string format4 = u16(4) + u16(14 + int(sub.size())) + u16(0) + u16(2 * segments) + u16(4) + u16(1) +
                              u16(2 * segments - 4) + sub;
        return u16(0) + u16(1) + u16(3) + u16(1) + u32(12) + format4;
    }
    // One contour of three on-curve points, coordinates as 16-bit deltas.
    static std::string triangle(int width, int height)
    {
        std::string g = u16(1) + u16(0) + u16(0) + u16(width) + u16(height);
        g += u16(2) + u16(0) + std::string(3, '\x01');
        g += u16(0) + u16(width) + u16(0);
        g += u16(0) + u16(0) + u16(height);
        while (g.size() % 4)
            g += '\0';
        return g;
    }
    static std::string assemble(const std::map<std::string, std::string>& tables)
    {
        const int count = int(tables.size());
        std::string file = u32(0x00010000) + u16(count) + u16(128) + u16(3) + u16(count * 16 - 128);
        std::string body;
        std::uint32_t offset = 12 + 16 * std::uint32_t(count);
        for (const auto& [tag, table] : tables) {
            file += tag + u32(0) + u32(offset + std::uint32_t(body.size())) + u32(std::uint32_t(table.size()));
            body += table;
            while (body.size() % 4)
                body += '\0';
        }
        return file + body;
    }
};
