/*
 * Turns the picture and embedded-object records of a drawing into temporary files. A picture's
 * path request picks an extension from the record type, rebuilds the bytes in the blip's buffer as
 * a metafile or bitmap, writes them out and drops the buffer. Extraction answers 1 or 0 and leaves
 * the buffer empty on failure. Finished paths are kept in the blip or shape for later calls.
 */
#include "formats/officedrawing/msdoblipfiles.h"

#include "platform/base/tempfile.h"

#include <unistd.h>
#include <zlib.h>

namespace {

bool WriteMsdoFile(int fd, const uint8_t* data, size_t size)
{
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= size_t(n);
    }
    return true;
}

// A new private temporary file holding the bytes; its path, or empty.
std::string WriteMsdoTempFile(const char* prefix, const char* extension, const uint8_t* data, size_t size)
{
    int fd = -1;
    std::string path = QelCreateTempFile(prefix, extension, &fd);
    if (path.empty()) return path;
    const bool written = WriteMsdoFile(fd, data, size);
    // The close stands first in the test so that the descriptor is released even after a failed
    // write; a failing close discards the file too.
    if (::close(fd) != 0 || !written) {
        ::unlink(path.c_str());
        path.clear();
    }
    return path;
}

uint32_t MsdoIdBytes(const MsdoRecord& picture)
{
    // An odd instance means that two 16-byte ids precede the picture data instead of one.
    return (picture.instance & 1) ? 32 : 16;
}

void Put32(uint8_t* out, uint32_t value)
{
    // Low byte first whatever the host's order: 1078 becomes 36 04 00 00 in hex.
    for (int i = 0; i < 4; ++i)
        out[i] = uint8_t(value >> (8 * i));
}

} // namespace

const char* MsdoBlipExtension(uint16_t type)
{
    switch (type) {
    case 0xF01A:
        return "EMF";
    case 0xF01B:
        return "WMF";
    case 0xF01C:
        return "PICT";
    case 0xF01D:
        return "JPG";
    case 0xF01E:
        return "PNG";
    case 0xF01F:
        return "DIB";
    default:
        return nullptr;
    }
}

int ExtractMsdoMetafile(CMSDOBlip& blip)
{
    blip.extracted.clear();
    const MsdoRecord& p = blip.picture;
    const uint32_t header = MsdoIdBytes(p);
    // A 34-byte header follows the ids, so the data starts at 50 or 66.
    const uint32_t start = header + 34;
    if (p.length < start) return 0;
    const uint8_t* h = p.data + header;
    if (h[32] != 0) {
        blip.extracted.assign(p.data + start, p.data + p.length);
        return blip.extracted.size() <= kMaxMsdoPictureBytes ? 1 : (blip.extracted.clear(), 0);
    }
    const uint32_t inflated = MsdoRead32(h);
    const uint32_t stored = MsdoRead32(h + 28);
    // The length is at least start here, so the subtraction cannot wrap; the size cap is checked
    // before the buffer grows.
    if (inflated == 0 || inflated > kMaxMsdoPictureBytes || stored > p.length - start) return 0;
    blip.extracted.resize(inflated);
    uLongf made = inflated;
    if (uncompress(blip.extracted.data(), &made, p.data + start, stored) != Z_OK) {
        blip.extracted.clear();
        return 0;
    }
    blip.extracted.resize(made);
    return 1;
}

int ExtractMsdoBitmap(CMSDOBlip& blip)
{
    blip.extracted.clear();
    const MsdoRecord& p = blip.picture;
    // One further byte follows the ids, so the data starts at 17 or 33.
    const uint32_t start = MsdoIdBytes(p) + 1;
    if (p.length < start || p.length - start > kMaxMsdoPictureBytes) return 0;
    if (p.type != 0xF01F) {
        blip.extracted.assign(p.data + start, p.data + p.length);
        return 1;
    }
    const uint8_t* dib = p.data + start;
    const uint32_t dibSize = p.length - start;
    if (dibSize < 16) return 0;
    const uint32_t headerSize = MsdoRead32(dib);
    if (headerSize < 12 || headerSize > dibSize) return 0;
    uint64_t table = 0;
    uint32_t compression = 0;
    uint32_t imageSize = 0;
    // The 12-byte header has three-byte palette entries, so 8 bits give 3 << 8 = 768 bytes; larger
    // headers use four, giving 1024.
    if (headerSize == 12) {
        const uint32_t bits = MsdoRead16(dib + 10);
        table = bits <= 8 ? 3ull << bits : 0;
    } else {
        if (headerSize < 24) return 0;
        const uint32_t bits = MsdoRead16(dib + 14);
        compression = MsdoRead32(dib + 16);
        imageSize = MsdoRead32(dib + 20);
        // The used-colour count lies in bytes 32 to 35; a shorter header counts as zero.
        const uint32_t used = headerSize > 35 ? MsdoRead32(dib + 32) : 0;
        if (used != 0)
            table = 4ull * used;
        else if (bits <= 8)
            table = 4ull << bits;
        else if (headerSize == 40 && compression == 3)
            table = 12; // the colour masks of bit-field pixels
    }
    const uint64_t fileSize = 14ull + dibSize;
    const uint64_t bitsOffset = 14ull + headerSize + table;
    // With a 40-byte header and a 1024-byte palette, pixels start at 14 + 40 + 1024 = 1078; a
    // declared image size of 100 then requires a file size of exactly 1178.
    if ((compression != 0 || imageSize != 0) && fileSize != uint64_t(imageSize) + bitsOffset) return 0;
    if (bitsOffset > fileSize) return 0;
    blip.extracted.resize(14);
    blip.extracted[0] = 'B';
    blip.extracted[1] = 'M';
    Put32(&blip.extracted[2], uint32_t(fileSize));
    Put32(&blip.extracted[6], 0);
    Put32(&blip.extracted[10], uint32_t(bitsOffset));
    blip.extracted.insert(blip.extracted.end(), dib, dib + dibSize);
    return 1;
}

int ExtractMsdoBlip(CMSDOBlip& blip)
{
    blip.extracted.clear();
    if (!blip.picture.Present()) return 0;
    switch (blip.picture.type) {
    case 0xF01A:
    case 0xF01B:
    case 0xF01C:
        return ExtractMsdoMetafile(blip);
    case 0xF01D:
    case 0xF01E:
    case 0xF01F:
        return ExtractMsdoBitmap(blip);
    default:
        return 0;
    }
}

int MakeMsdoBlipFile(CMSDOBlip& blip)
{
    const char* extension = blip.picture.Present() ? MsdoBlipExtension(blip.picture.type) : nullptr;
    if (!extension || !ExtractMsdoBlip(blip)) return 0;
    blip.path = WriteMsdoTempFile("Mso", extension, blip.extracted.data(), blip.extracted.size());
    blip.extracted.clear();
    blip.extracted.shrink_to_fit();
    return blip.path.empty() ? 0 : 1;
}

std::string GetMsdoBlipPath(CMSDOBlip& blip)
{
    if (!blip.tried) {
        // Set before the attempt, so a failure is remembered and later calls return the empty path
        // without retrying.
        blip.tried = true;
        MakeMsdoBlipFile(blip);
    }
    return blip.path;
}

std::string GetMsdoOlePath(CMSDOShape& shape)
{
    // The first 38 bytes are left out of the file. An empty path is not remembered as a failure,
    // so a failed write is tried again on the next call.
    if (shape.olePath.empty() && shape.ole.Present() && shape.ole.length >= 38)
        shape.olePath = WriteMsdoTempFile("ole", "tmp", shape.ole.data + 38, shape.ole.length - 38);
    return shape.olePath;
}
