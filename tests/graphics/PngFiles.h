/*
 * Builds and edits PNG files in memory for tests. chunksOf walks a finished file into Chunk
 * records, findChunk picks one of them, and fixCrc seals it again after its bytes were edited;
 * PngBuilder goes the other way and joins the results of chunk() into a file. A Chunk holds
 * offsets, not bytes, so after an insertion or removal in the buffer the chunks behind that place
 * have to be listed anew.
 */
#pragma once

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace tessera::test {

using Bytes = std::vector<unsigned char>;

// Appends the value with its most significant byte first, the order PNG uses: 13 goes out as 00 00
// 00 0D.
inline void putWord(Bytes& out, std::uint32_t value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

// Overwrites four bytes in place and never grows the vector, so offset + 4 must not exceed its
// size.
inline void setWord(Bytes& bytes, std::size_t offset, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<unsigned char>(value >> (24 - 8 * i));
}

inline std::uint32_t getWord(const Bytes& bytes, std::size_t offset)
{
    // Each byte is widened to 32 unsigned bits first; as a plain int, a first byte of 0x80 or more
    // would be shifted into the sign bit.
    return std::uint32_t(bytes[offset]) << 24 | std::uint32_t(bytes[offset + 1]) << 16 |
           std::uint32_t(bytes[offset + 2]) << 8 | std::uint32_t(bytes[offset + 3]);
}

// One chunk of a PNG file: where its length field starts, its data length and its type.
struct Chunk {
    std::size_t offset;
    std::uint32_t length;
    std::string type;
    // The length and the type take four bytes each. For an IHDR at offset 8 with 13 data bytes,
    // the data starts at 16 and the CRC at 29.
    std::size_t data() const { return offset + 8; }
    std::size_t crc() const { return offset + 8 + length; }
};

// The chunks of a well-formed file, in order.
inline std::vector<Chunk> chunksOf(const Bytes& png)
{
    std::vector<Chunk> chunks;
    // Starts behind the 8-byte signature. An empty chunk takes 12 bytes (length, type, CRC), so
    // the condition guarantees that the length and type can be read.
    for (std::size_t offset = 8; offset + 12 <= png.size();) {
        const std::uint32_t length = getWord(png, offset);
        chunks.push_back(
            {offset, length,
             std::string(png.begin() + std::ptrdiff_t(offset + 4), png.begin() + std::ptrdiff_t(offset + 8))});
        offset += 12 + std::size_t(length);
    }
    return chunks;
}

// Answers null when no chunk has the type. The result points into the given vector, which must
// therefore outlive it. With `last` the scan runs on, so that the final match wins.
inline const Chunk* findChunk(const std::vector<Chunk>& chunks, const std::string& type, bool last = false)
{
    const Chunk* found = nullptr;
    for (const Chunk& chunk : chunks)
        if (chunk.type == type) {
            found = &chunk;
            if (!last)
                break;
        }
    return found;
}

// Recomputes a chunk's CRC after its type or data were changed.
inline void fixCrc(Bytes& png, const Chunk& chunk)
{
    // The CRC covers the type and the data but not the length field, hence the start at offset +
    // 4.
    const auto crc = crc32(0, png.data() + chunk.offset + 4, 4 + chunk.length);
    setWord(png, chunk.crc(), static_cast<std::uint32_t>(crc));
}

inline Bytes chunk(const std::string& type, const Bytes& data)
{
    Bytes out;
    putWord(out, static_cast<std::uint32_t>(data.size()));
    out.insert(out.end(), type.begin(), type.end());
    out.insert(out.end(), data.begin(), data.end());
    // Taken before it is appended, so that the sum does not include itself; the + 4 skips the
    // length.
    putWord(out, static_cast<std::uint32_t>(crc32(0, out.data() + 4, uInt(4 + data.size()))));
    return out;
}

inline Bytes compressBytes(const Bytes& raw, int level = 9)
{
    // compressBound gives the worst case; compress2 then replaces size with the length really
    // used, and the resize drops the rest.
    uLongf size = compressBound(uLong(raw.size()));
    Bytes out(size);
    compress2(out.data(), &size, raw.data(), uLong(raw.size()), level);
    out.resize(size);
    return out;
}

// A zlib stream of the prefix and then `count` zero bytes, made without holding them: a decompression
// bomb.
inline Bytes zeroBomb(std::uint64_t count, const Bytes& prefix = {})
{
    // Zeroed because deflateInit reads the allocator fields, where null selects zlib's own.
    z_stream stream{};
    deflateInit(&stream, 9);
    const Bytes zeros(1 << 20, 0);
    Bytes out;
    unsigned char buffer[1 << 14];
    stream.next_in = const_cast<Bytef*>(prefix.data());
    stream.avail_in = uInt(prefix.size());
    // The prefix goes in first, and new zeros are supplied only once the input is used up. A count
    // of 2.5 MiB is fed as pieces of 1, 1 and 0.5 MiB.
    while (count > 0 || stream.avail_in > 0) {
        if (stream.avail_in == 0) {
            const std::uint64_t piece = std::min<std::uint64_t>(count, zeros.size());
            stream.next_in = const_cast<Bytef*>(zeros.data());
            stream.avail_in = uInt(piece);
            count -= piece;
        }
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        deflate(&stream, Z_NO_FLUSH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    }
    int status = Z_OK;
    // Z_FINISH has to be repeated with fresh output space until zlib reports the end of the
    // stream; a full buffer only means that more is waiting.
    while (status != Z_STREAM_END) {
        stream.next_out = buffer;
        stream.avail_out = sizeof buffer;
        status = deflate(&stream, Z_FINISH);
        out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
    }
    deflateEnd(&stream);
    return out;
}

// A PNG file put together chunk by chunk: IHDR, the given chunks, the rows (each with its filter byte)
// compressed into one IDAT, IEND.
struct PngBuilder {
    std::uint32_t width = 1;
    std::uint32_t height = 1;
    int depth = 8;
    int type = 0;
    std::vector<std::pair<std::string, Bytes>> chunks;
    Bytes rows;

    Bytes build() const
    {
        Bytes png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
        Bytes header;
        putWord(header, width);
        putWord(header, height);
        header.insert(header.end(), {static_cast<unsigned char>(depth), static_cast<unsigned char>(type), 0, 0, 0});
        const Bytes ihdr = chunk("IHDR", header);
        png.insert(png.end(), ihdr.begin(), ihdr.end());
        // The extra chunks keep their given order and land between IHDR and IDAT, where PNG
        // expects a palette, for example.
        for (const auto& [name, data] : chunks) {
            const Bytes bytes = chunk(name, data);
            png.insert(png.end(), bytes.begin(), bytes.end());
        }
        const Bytes idat = chunk("IDAT", compressBytes(rows));
        png.insert(png.end(), idat.begin(), idat.end());
        const Bytes iend = chunk("IEND", {});
        png.insert(png.end(), iend.begin(), iend.end());
        return png;
    }
};

} // namespace tessera::test
