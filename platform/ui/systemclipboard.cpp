/*
 * Names each clipboard format for the desktop and turns packed DIBs into BMP files and back. The
 * names are worked out on each call from the format number, and for registered formats from the
 * name the clipboard holds for it. Both BMP conversions check the sizes given in the bytes before
 * using them and answer with an empty vector when a check fails. Nothing is kept between calls
 * here; the installer only hands the toolkit's clipboard on as the system clipboard.
 */
#include "platform/ui/systemclipboard.h"

#include "platform/base/convert.h"
#include "platform/ui/toolkit.h"
#include "platform/win/oleclipboard.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Built low byte first, so the pointer needs no alignment and the host's byte order does not
// matter. Each byte is widened before its shift, which keeps a top byte of 0x80 or more out of a
// sign bit.
uint32_t Read32(const uint8_t* bytes)
{
    return uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24;
}

uint16_t Read16(const uint8_t* bytes)
{
    return uint16_t(bytes[0] | bytes[1] << 8);
}

void Append32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

uint32_t PaletteColours(uint32_t bitCount)
{
    return bitCount == 1 ? 2 : bitCount == 4 ? 16 : bitCount == 8 ? 256 : 0;
}

std::string RegisteredName(unsigned format)
{
    WCHAR name[256];
    const int length = GetClipboardFormatNameW(format, name, 256);
    return length > 0 ? QelUtf16ToUtf8(std::u16string_view(name, size_t(length))) : std::string();
}

} // namespace

std::vector<std::string> QelDesktopClipboardTargets(unsigned format)
{
    if (format == CF_UNICODETEXT) return {"UTF8_STRING", "text/plain;charset=utf-8"};
    if (format == CF_TIFF) return {"image/tiff"};
    // Handed over as a BMP file (QelDibToBmpFile).
    if (format == CF_DIB) return {"image/bmp"};
    // Metafiles travel as their files, under the names picture programs and
    // office suites give them.
    if (format == CF_METAFILEPICT)
        return {"image/x-wmf", "image/wmf", "application/x-openoffice-wmf;windows_formatname=\"Image WMF\""};
    if (format == CF_ENHMETAFILE)
        return {"image/x-emf", "image/emf", "application/x-openoffice-emf;windows_formatname=\"Image EMF\""};
    if (format < QEL_FIRST_REGISTERED_FORMAT) return {};
    const std::string name = RegisteredName(format);
    if (name.empty()) return {};
    if (name == "PNG") return {"image/png"};
    if (name == "GIF") return {"image/gif"};
    if (name == "JFIF") return {"image/jpeg"};
    if (name == "HTML Format") return {"HTML Format", "text/html"};
    // A name with a control character could not be an atom.
    for (unsigned char c : name)
        if (c < 0x20) return {};
    return {name};
}

bool QelInstallDesktopClipboard()
{
    IQelUiToolkit* toolkit = QelUiToolkit();
    if (!toolkit) return false;
    QelSetSystemClipboard(toolkit->DesktopClipboard());
    return true;
}

std::vector<uint8_t> QelDibToBmpFile(const uint8_t* dib, size_t size)
{
    std::vector<uint8_t> file;
    // The upper limit leaves room for the 14 bytes added, so the file size fits its 32-bit field.
    // Twelve bytes cover the header size and the short header's bit count at offset 10.
    if (!dib || size < 12 || size > size_t(UINT32_MAX) - 14) return file;
    const uint32_t headerSize = Read32(dib);
    if (headerSize < 12 || headerSize > size) return file;
    uint64_t table = 0;
    if (headerSize == 12) {
        table = 3ull * PaletteColours(Read16(dib + 10));
    } else {
        // 36 bytes reach just past the count of used colours, read at offset 32.
        if (headerSize < 36) return file;
        const uint32_t bitCount = Read16(dib + 14);
        const uint32_t compression = Read32(dib + 16);
        const uint32_t used = Read32(dib + 32) & 0xFFFF;
        // With 8 bits per pixel and a count of 0 the table takes 4 * 256 = 1024 bytes; after a
        // 40-byte header the bits then start at 14 + 40 + 1024 = 1078.
        table = 4ull * (used ? used : PaletteColours(bitCount));
        // A plain info header is followed by the three colour masks of
        // bit-field pixels; later headers hold them inside.
        if (headerSize == 40 && (compression == 3 || compression == 6)) table += compression == 3 ? 12 : 16;
    }
    const uint64_t bitsOffset = 14ull + headerSize + table;
    if (bitsOffset > 14ull + size) return file;
    file.reserve(14 + size);
    file.push_back('B');
    file.push_back('M');
    Append32(file, uint32_t(size + 14));
    Append32(file, 0);
    Append32(file, uint32_t(bitsOffset));
    file.insert(file.end(), dib, dib + size);
    return file;
}

std::vector<uint8_t> QelBmpFileToDib(const uint8_t* file, size_t size)
{
    // 26 bytes are the file header and the shortest DIB header, so the header size at offset 14
    // can be read.
    if (!file || size < 14 + 12 || file[0] != 'B' || file[1] != 'M') return {};
    const uint32_t headerSize = Read32(file + 14);
    if (headerSize < 12 || headerSize > size - 14) return {};
    return std::vector<uint8_t>(file + 14, file + size);
}
