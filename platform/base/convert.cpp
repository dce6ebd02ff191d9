/*
 * Converts text between 8-bit code pages and UTF-16, with its own routines for UTF-8 and iconv for
 * the other code pages. The two buffer-based calls check their arguments, resolve code page 0
 * through one shared atomic setting, build the whole result in a string, and then report its
 * length or copy it, so a buffer that is too small is left untouched. The whole-string helpers go
 * straight to the UTF-8 routines and do not consult the setting.
 */
#include "platform/base/convert.h"

#include "platform/base/error.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <iconv.h>
#include <vector>

namespace {

std::atomic<UINT> g_ansiCodePage{CP_UTF8};

constexpr char16_t kReplacement = 0xFFFD;

// Decodes UTF-8 leniently: every malformed sequence, overlong form, surrogate
// or value above U+10FFFF yields one U+FFFD and decoding resumes after it.
void utf8ToUtf16(const unsigned char* s, size_t n, std::u16string& out)
{
    size_t i = 0;
    while (i < n) {
        const unsigned c = s[i];
        if (c < 0x80) {
            out.push_back(static_cast<char16_t>(c));
            ++i;
            continue;
        }
        // extra is the number of continuation bytes the lead byte promises, cp collects the value
        // bits, and min is the smallest value that needs this length, used below to detect
        // overlong forms.
        int extra;
        char32_t cp;
        char32_t min;
        if ((c & 0xE0) == 0xC0) {
            extra = 1, cp = c & 0x1F, min = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            extra = 2, cp = c & 0x0F, min = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            extra = 3, cp = c & 0x07, min = 0x10000;
        } else {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t j = 1;
        for (; j <= static_cast<size_t>(extra) && i + j < n; ++j) {
            const unsigned cc = s[i + j];
            if ((cc & 0xC0) != 0x80) break;
            cp = (cp << 6) | (cc & 0x3F);
        }
        // The sequence was cut short by another byte or the end of the input. For E2 82 41 the
        // loop stops at j = 2, one U+FFFD is written, and decoding resumes at 41, which gives 'A'.
        if (j != static_cast<size_t>(extra) + 1) {
            out.push_back(kReplacement);
            i += j; // skip the lead byte and the continuation bytes read
            continue;
        }
        i += j;
        // C0 80 decodes to 0, below the minimum 0x80 of a two-byte form, and so becomes a single
        // U+FFFD.
        if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(kReplacement);
        } else if (cp >= 0x10000) {
            // Splits the value into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits 0x3D
            // give D83D and whose lower ten bits 0x200 give DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
}

// Encodes UTF-16 as UTF-8; lone surrogates become U+FFFD.
void utf16ToUtf8(const char16_t* s, size_t n, std::string& out, bool* replaced)
{
    for (size_t i = 0; i < n; ++i) {
        char32_t cp = s[i];
        // The i + 1 < n test comes before the read of the next unit, so a high surrogate at the
        // very end falls through to the replacement branch.
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = kReplacement;
            // The flag is raised here but not cleared, so the caller must set it to false
            // beforehand.
            if (replaced) *replaced = true;
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
}

UINT resolve(UINT codePage)
{
    return codePage == CP_ACP ? g_ansiCodePage.load() : codePage;
}

// The iconv name of a Windows code page.
std::string iconvName(UINT cp)
{
    switch (cp) {
    case 20127:
        return "ASCII";
    case 936:
        return "GBK";
    case 950:
        return "BIG5";
    case 10000:
        return "MACINTOSH";
    case 20866:
        return "KOI8-R";
    case 21866:
        return "KOI8-U";
    case 51949:
        return "EUC-KR";
    case 54936:
        return "GB18030";
    default:
        break;
    }
    // The ISO code pages are numbered in a row: 28591 gives "ISO-8859-1" and 28605 gives
    // "ISO-8859-15". Other numbers are passed on as, say, "CP1252", and iconv_open decides whether
    // it knows them.
    if (cp >= 28591 && cp <= 28606) return "ISO-8859-" + std::to_string(cp - 28590);
    return "CP" + std::to_string(cp);
}

// Owns one iconv descriptor and closes it at the end of the scope. iconv_open signals failure with
// -1, not null, so test ok() before using cd. Do not copy an instance: both copies would close the
// same descriptor.
struct Iconv
{
    iconv_t cd;
    explicit Iconv(const std::string& to, const std::string& from) : cd(iconv_open(to.c_str(), from.c_str()))
    {}
    ~Iconv()
    {
        if (ok()) iconv_close(cd);
    }
    bool ok() const { return cd != reinterpret_cast<iconv_t>(-1); }
};

// Bytes in a legacy code page to UTF-16; undecodable bytes become U+FFFD.
bool legacyToUtf16(UINT cp, const char* s, size_t n, std::u16string& out)
{
    // Naming the byte order keeps a byte order mark out of the output and lets the loop below
    // assemble units low byte first on any host.
    Iconv cv("UTF-16LE", iconvName(cp));
    if (!cv.ok()) return false;
    char* in = const_cast<char*>(s);
    size_t inLeft = n;
    std::vector<char> buf(4 * n + 8);
    while (inLeft > 0) {
        char* o = buf.data();
        size_t oLeft = buf.size();
        const size_t r = iconv(cv.cd, &in, &inLeft, &o, &oLeft);
        const size_t produced = buf.size() - oLeft;
        // Output is taken over before the result is tested, because iconv may have converted good
        // text before it stopped at a bad byte.
        for (size_t k = 0; k + 1 < produced; k += 2)
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buf[k]) |
                                                (static_cast<unsigned char>(buf[k + 1]) << 8)));
        if (r == static_cast<size_t>(-1)) {
            // The output buffer was full. iconv has advanced in and inLeft, so the next round goes
            // on from there with the buffer empty again.
            if (errno == E2BIG) continue;
            // EILSEQ or EINVAL (truncated sequence): replace one byte and go on.
            out.push_back(kReplacement);
            ++in;
            --inLeft;
            // Returns the converter to its initial shift state, so the failed sequence cannot
            // influence the bytes after it.
            iconv(cv.cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    return true;
}

// UTF-16 to a legacy code page, one character at a time so that characters the
// code page lacks can be replaced by the default character.
bool utf16ToLegacy(UINT cp, const char16_t* s, size_t n, std::string& out, const char* def, bool& usedDefault)
{
    Iconv cv(iconvName(cp), "UTF-16LE");
    if (!cv.ok()) return false;
    const char* fallback = def ? def : "?";
    for (size_t i = 0; i < n; ++i) {
        char16_t unit[2] = {s[i], 0};
        size_t units = 1;
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            unit[1] = s[i + 1];
            units = 2;
        } else if (s[i] >= 0xD800 && s[i] <= 0xDFFF) {
            out += fallback;
            usedDefault = true;
            continue;
        }
        // The units are laid out low byte first to match "UTF-16LE". A surrogate pair fills all
        // four bytes and goes to iconv in one call, since half a pair is not a character.
        unsigned char le[4];
        for (size_t k = 0; k < units; ++k) {
            le[2 * k] = static_cast<unsigned char>(unit[k] & 0xFF);
            le[2 * k + 1] = static_cast<unsigned char>(unit[k] >> 8);
        }
        char* in = reinterpret_cast<char*>(le);
        size_t inLeft = units * 2;
        char buf[16];
        char* o = buf;
        size_t oLeft = sizeof buf;
        if (iconv(cv.cd, &in, &inLeft, &o, &oLeft) == static_cast<size_t>(-1)) {
            iconv(cv.cd, nullptr, nullptr, nullptr, nullptr);
            out += fallback;
            usedDefault = true;
        } else {
            out.append(buf, sizeof buf - oLeft);
        }
        // Steps over the low surrogate when a pair was converted; the loop's own ++i accounts for
        // the first unit.
        i += units - 1;
    }
    return true;
}

} // namespace

UINT QelGetAnsiCodePage()
{
    return g_ansiCodePage.load();
}

BOOL QelIsCodePageSupported(UINT codePage)
{
    codePage = resolve(codePage);
    if (codePage == CP_UTF8) return TRUE;
    Iconv cv("UTF-16LE", iconvName(codePage));
    return cv.ok() ? TRUE : FALSE;
}

BOOL QelSetAnsiCodePage(UINT codePage)
{
    // Code page 0 has to be refused by itself: the support check would resolve it to the current
    // setting and accept it, and a stored 0 would leave resolve() with nothing real to return.
    if (codePage == CP_ACP || !QelIsCodePageSupported(codePage)) return FALSE;
    g_ansiCodePage = codePage;
    return TRUE;
}

int QelAnsiToUnicode(UINT codePage, DWORD, const char* src, int srcLen, WCHAR* dst, int dstLen, void*)
{
    if (!src || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) {
        QelSetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // With -1 the terminator counts as input: "ab" is converted as three characters and, in UTF-8,
    // yields a length of 3.
    const size_t n = srcLen == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcLen);
    std::u16string out;
    const UINT cp = resolve(codePage);
    if (cp == CP_UTF8) {
        utf8ToUtf16(reinterpret_cast<const unsigned char*>(src), n, out);
    } else if (!legacyToUtf16(cp, src, n, out)) {
        QelSetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (out.size() > 0x7FFFFFFF) return 0;
    const int need = static_cast<int>(out.size());
    // A length query ends here, after a full conversion. Empty input (srcLen 0) also returns 0,
    // without an error being set.
    if (dstLen == 0) return need;
    if (need > dstLen) {
        QelSetError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size() * sizeof(WCHAR));
    return need;
}

int QelUnicodeToAnsi(UINT codePage, DWORD, const WCHAR* src, int srcLen, char* dst, int dstLen,
                     const char* defaultChar, BOOL* usedDefault)
{
    // Cleared first so that the caller reads a defined value even when the arguments are rejected.
    if (usedDefault) *usedDefault = FALSE;
    if (!src || srcLen < -1 || dstLen < 0 || (dstLen > 0 && !dst)) {
        QelSetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n;
    if (srcLen == -1) {
        n = 0;
        while (src[n])
            ++n;
        ++n; // the terminator is converted too
    } else {
        n = static_cast<size_t>(srcLen);
    }
    std::string out;
    bool used = false;
    const UINT cp = resolve(codePage);
    // For UTF-8 defaultChar plays no part; used then means that a lone surrogate became U+FFFD.
    if (cp == CP_UTF8) {
        utf16ToUtf8(src, n, out, &used);
    } else if (!utf16ToLegacy(cp, src, n, out, defaultChar, used)) {
        QelSetError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Stored before the length checks, so a query with dstLen 0 also tells whether characters
    // would be lost.
    if (usedDefault) *usedDefault = used ? TRUE : FALSE;
    if (out.size() > 0x7FFFFFFF) return 0;
    const int need = static_cast<int>(out.size());
    if (dstLen == 0) return need;
    if (need > dstLen) {
        QelSetError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, out.data(), out.size());
    return need;
}

std::u16string QelUtf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input, as no byte produces more than one unit: four bytes make at most a
    // pair.
    out.reserve(text.size());
    utf8ToUtf16(reinterpret_cast<const unsigned char*>(text.data()), text.size(), out);
    return out;
}

std::string QelUtf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    utf16ToUtf8(text.data(), text.size(), out, nullptr);
    return out;
}
