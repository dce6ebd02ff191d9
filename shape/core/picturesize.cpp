/*
 * Reads a picture's pixel size from the first bytes of its file, without decoding. ReadPictureSize
 * tries the five format readers in turn and stops at the first that succeeds. Each reader checks
 * its signature and the byte count before it reads a field, so a short or foreign buffer gives
 * false. The be and le helpers assemble numbers byte by byte, which makes the result independent
 * of the host's byte order and of alignment.
 */
#include "shape/core/picturesize.h"

#include <cstdlib>
#include <cstring>

namespace Qel::Shape {

namespace {

uint32_t be16(const BYTE* p)
{
    return uint32_t(p[0]) << 8 | p[1];
}
uint32_t be32(const BYTE* p)
{
    // The casts come before the shifts because a byte of 0x80 or more, promoted to int, would be
    // shifted into the sign bit.
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t le16(const BYTE* p)
{
    return uint32_t(p[1]) << 8 | p[0];
}
uint32_t le32(const BYTE* p)
{
    return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

bool png(const BYTE* b, size_t n, uint32_t& w, uint32_t& h)
{
    static const BYTE signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // IHDR must be the first chunk: 8 signature bytes and 4 length bytes put its name at 12, the
    // width at 16 and the height at 20.
    if (n < 24 || std::memcmp(b, signature, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    w = be32(b + 16);
    h = be32(b + 20);
    return true;
}

bool jpeg(const BYTE* b, size_t n, uint32_t& w, uint32_t& h)
{
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    size_t at = 2;
    while (at + 4 <= n) {
        if (b[at] != 0xFF) return false;
        const BYTE marker = b[at + 1];
        if (marker == 0xFF) { // fill byte
            // Moves one byte only, since the second 0xFF may itself be the prefix of the real
            // marker.
            ++at;
            continue;
        }
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) { // no length
            at += 2;
            continue;
        }
        if (marker == 0xD9 || marker == 0xDA) return false; // end, or scan data before any frame
        const size_t length = be16(b + at + 2);
        if (length < 2) return false;
        // C4, C8 and CC lie within the range of the frame markers but do not start a frame, so
        // they are skipped by length like other segments.
        const bool frame =
            marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            // The length counts its own 2 bytes, then 1 of precision, 2 of height and 2 of width:
            // 7 at least.
            if (at + 9 > n || length < 7) return false;
            h = be16(b + at + 5);
            w = be16(b + at + 7);
            return true;
        }
        at += 2 + length;
    }
    return false;
}

bool gif(const BYTE* b, size_t n, uint32_t& w, uint32_t& h)
{
    if (n < 10 || (std::memcmp(b, "GIF87a", 6) != 0 && std::memcmp(b, "GIF89a", 6) != 0)) return false;
    w = le16(b + 6);
    h = le16(b + 8);
    return true;
}

bool bmp(const BYTE* b, size_t n, uint32_t& w, uint32_t& h)
{
    if (n < 26 || b[0] != 'B' || b[1] != 'M') return false;
    const uint32_t header = le32(b + 14);
    if (header == 12) {
        w = le16(b + 18);
        h = le16(b + 20);
        return true;
    }
    if (header < 40 || n < 26) return false;
    const int32_t sw = int32_t(le32(b + 18)), sh = int32_t(le32(b + 22));
    // Negating in unsigned arithmetic also works for the lowest int32_t, which has no positive
    // counterpart.
    w = sw < 0 ? uint32_t(0) - uint32_t(sw) : uint32_t(sw);
    h = sh < 0 ? uint32_t(0) - uint32_t(sh) : uint32_t(sh); // negative: rows top down
    return true;
}

bool tiff(const BYTE* b, size_t n, uint32_t& w, uint32_t& h)
{
    if (n < 8) return false;
    const bool little = b[0] == 'I' && b[1] == 'I';
    if (!little && !(b[0] == 'M' && b[1] == 'M')) return false;
    auto u16 = [&](size_t at) { return little ? le16(b + at) : be16(b + at); };
    auto u32 = [&](size_t at) { return little ? le32(b + at) : be32(b + at); };
    if (u16(2) != 42) return false;
    const size_t ifd = u32(4);
    if (ifd > n || n - ifd < 2) return false;
    const size_t entries = u16(ifd);
    bool haveW = false, haveH = false;
    for (size_t i = 0; i < entries; ++i) {
        const size_t e = ifd + 2 + 12 * i;
        // Subtracting from n, rather than adding to e, keeps the bounds test from wrapping.
        if (e > n || n - e < 12) return false;
        const uint32_t tag = u16(e), type = u16(e + 2);
        uint32_t value;
        if (type == 3)
            value = u16(e + 8); // SHORT
        else if (type == 4)
            value = u32(e + 8); // LONG
        else
            continue;
        if (tag == 256) {
            w = value;
            haveW = true;
        } else if (tag == 257) {
            h = value;
            haveH = true;
        }
        if (haveW && haveH) return true;
    }
    return false;
}

} // namespace

bool ReadPictureSize(const BYTE* bytes, size_t count, uint32_t& width, uint32_t& height)
{
    if (!bytes) return false;
    uint32_t w = 0, h = 0;
    if (!(png(bytes, count, w, h) || jpeg(bytes, count, w, h) || gif(bytes, count, w, h) ||
          bmp(bytes, count, w, h) || tiff(bytes, count, w, h)))
        return false;
    // The caller's variables are written only on success; a reader may have set w or h before
    // failing.
    width = w;
    height = h;
    return true;
}

} // namespace Qel::Shape
