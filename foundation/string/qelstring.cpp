/*
 * Implements the wide and the narrow string as thin classes over one shared template, Impl, with a
 * traits class supplying what differs between them. A string holds a single character pointer; its
 * count, length and capacity sit in a header directly before the characters, so copying shares a
 * block and a change first needs a private one. Allocation, sharing and release go through a few
 * low-level helpers, and editing, searching and formatting build on those. The last part reads
 * string resources and converts between text and hexadecimal notations of UTF-16 units, which the
 * wide string's resource loading uses.
 */
#include "foundation/string/qelstring.h"

#include "foundation/string/qelformat.h"
#include "platform/base/error.h"
#include "platform/win/resource.h"

#include <atomic>
#include <climits>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctype.h>
#include <locale.h>
#include <string>
#include <wctype.h>

namespace {

// The shared empty blocks of this module: a header {-2, 0, 0} and a 0 unit.
struct EmptyW
{
    CQelStringData header;
    // Must follow the header directly: a string points at this unit, and headerOf finds the header
    // by stepping back exactly one header size.
    WCHAR terminator;
};
struct EmptyA
{
    CQelStringData header;
    char terminator;
};
// The negative count marks a block that is not counted, not written and not freed. Capacity 0
// makes a request for one or more units allocate a real block instead.
EmptyW g_emptyW = {{-2, 0, 0}, 0};
EmptyA g_emptyA = {{-2, 0, 0}, 0};

// Wide character classes come from a fixed UTF-8 locale, so the program's
// locale setting never changes what counts as white space or lower case.
locale_t unicodeLocale()
{
    // Created once, on first use, and kept for the life of the program. Where "C.UTF-8" is not
    // available, the plain "C" locale takes its place.
    static locale_t loc = [] {
        locale_t l = newlocale(LC_CTYPE_MASK, "C.UTF-8", static_cast<locale_t>(0));
        return l ? l : newlocale(LC_CTYPE_MASK, "C", static_cast<locale_t>(0));
    }();
    return loc;
}

// The white space of the UTF-8 locale's character classes: Unicode's white
// space without the no-break spaces (U+0085, U+00A0, U+2007, U+202F). A set
// of its own: line breaking asks about every character, and the locale's
// class tables would be loaded (and their pages kept) for this alone.
bool isWideSpace(WCHAR c)
{
    if (c <= 0x20) return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    // Ends the test early for most Latin, Greek and Cyrillic text; U+0085 and U+00A0 also leave
    // here as not white space.
    if (c < 0x1680) return false;
    return c == 0x1680 || (c >= 0x2000 && c <= 0x200A && c != 0x2007) || c == 0x2028 || c == 0x2029 ||
           c == 0x205F || c == 0x3000;
}

WCHAR wideLower(WCHAR c)
{
    // Half of a surrogate pair is no character of its own, so it passes through; characters beyond
    // U+FFFF therefore keep their case.
    if (c >= 0xD800 && c <= 0xDFFF) return c;
    const wint_t l = towlower_l(static_cast<wint_t>(c), unicodeLocale());
    // A result that does not fit one 16-bit unit is dropped in favour of the original, so lowering
    // never changes a text's length.
    return l <= 0xFFFF ? static_cast<WCHAR>(l) : c;
}

// Everything that differs between the wide and the narrow string.
struct WideTraits
{
    using Ch = WCHAR;
    static Ch* empty() { return &g_emptyW.terminator; }
    // (n + 9) with the three low bits cleared, capacity one less.
    static long long unitsFor(int n) { return (static_cast<long long>(n) + 9) & ~7LL; }
    static bool isSpace(Ch c) { return isWideSpace(c); }
};

struct NarrowTraits
{
    using Ch = char;
    static Ch* empty() { return &g_emptyA.terminator; }
    // Exactly n bytes and a terminator.
    static long long unitsFor(int n) { return static_cast<long long>(n) + 1; }
    // The cast is needed because isspace is undefined for negative values, which bytes from 0x80
    // up have where char is signed. Unlike the wide test, this one follows the program's current C
    // locale.
    static bool isSpace(Ch c) { return std::isspace(static_cast<unsigned char>(c)) != 0; }
};

// The count of a block, shared by every copy of the string in any thread:
// every read and write goes through an atomic reference. A count of 1 read
// with acquire order means no other copy is left, so the block may be written.
static_assert(alignof(CQelStringData) >= std::atomic_ref<LONG>::required_alignment);

std::atomic_ref<LONG> countOf(CQelStringData* d)
{
    return std::atomic_ref<LONG>(d->nRefs);
}

LONG refsOf(CQelStringData* d)
{
    return countOf(d).load(std::memory_order_acquire);
}

// Out of line, so the compiler does not take the shared empty blocks, which
// are never freed, for an argument of free().
[[gnu::noinline]] void stringFreeBlock(CQelStringData* d)
{
    std::free(d);
}

template <class Ch>
CQelStringData* headerOf(Ch* p)
{
    // Valid only for a pointer to the first character of a block, not for one into the middle of
    // the text.
    return reinterpret_cast<CQelStringData*>(p) - 1;
}

template <class Ch>
Ch* charsOf(CQelStringData* d)
{
    return reinterpret_cast<Ch*>(d + 1);
}

template <class Ch>
int textLength(const Ch* s)
{
    if (!s) return 0;
    size_t n = 0;
    while (s[n])
        ++n;
    // Lengths are int throughout, so a longer text is reported as INT_MAX rather than wrapping to
    // a negative number.
    return n > INT_MAX ? INT_MAX : static_cast<int>(n);
}

// Length of buf up to its first 0 unit, at most n.
template <class Ch>
int boundedLength(const Ch* buf, int n)
{
    int i = 0;
    while (i < n && buf[i])
        ++i;
    return i;
}

// The operations shared by both strings, on the character pointer of a string.
template <class T>
struct Impl
{
    using Ch = typename T::Ch;

    static CQelStringData* data(Ch* p) { return headerOf(p); }

    // A fresh block for n characters (count 1, length n, terminator at n);
    // the shared empty block for n <= 0; null when memory ran out.
    static Ch* allocBlock(int n)
    {
        if (n <= 0) return T::empty();
        // Units include the terminator. A wide text of 3 gets (3 + 9) & ~7 = 8 units, so capacity
        // 7; one of 7 gets 16 units, capacity 15. A narrow text of 3 gets 4 units, capacity 3.
        const long long units = T::unitsFor(n);
        const size_t bytes = sizeof(CQelStringData) + static_cast<size_t>(units) * sizeof(Ch);
        auto* d = static_cast<CQelStringData*>(std::malloc(bytes));
        if (!d) {
            QelSetError(QEL_ERROR_OUTOFMEMORY);
            return nullptr;
        }
        // Relaxed order is enough, since no other thread can know the new block yet.
        countOf(d).store(1, std::memory_order_relaxed);
        d->nDataLength = n;
        d->nAllocLength = static_cast<LONG>(units - 1);
        Ch* p = charsOf<Ch>(d);
        // Only the terminator is written; the n units before it are uninitialised until the caller
        // fills them.
        p[n] = 0;
        return p;
    }

    static void releaseBlock(Ch* p)
    {
        CQelStringData* d = data(p);
        if (refsOf(d) < 0) return; // the shared empty block, ours or another module's
        // fetch_sub returns the count before the decrement, so 1 means this was the last owner.
        // The acquire-release order makes other threads' use of the block finish before it is
        // freed.
        if (countOf(d).fetch_sub(1, std::memory_order_acq_rel) <= 1) stringFreeBlock(d);
    }

    static void addRef(Ch* p)
    {
        CQelStringData* d = data(p);
        // The caller reaches the block through a string that still holds a count, so it cannot be
        // freed meanwhile and relaxed order suffices.
        if (refsOf(d) >= 0) countOf(d).fetch_add(1, std::memory_order_relaxed);
    }

    static LONG refs(Ch* p) { return refsOf(data(p)); }

    static void release(Ch*& p)
    {
        releaseBlock(p);
        // The pointer must stay valid after the release, because later calls and the destructor
        // read the header before it without a null test.
        p = T::empty();
    }

    static BOOL empty(Ch*& p)
    {
        // A private block whose text is already empty is kept, so its capacity remains for the
        // next text.
        if (data(p)->nDataLength == 0) return TRUE;
        release(p);
        return TRUE;
    }

    // Overwrites p without releasing the block it pointed to; allocBeforeWrite therefore releases
    // first. On failure p is unchanged.
    static BOOL allocBuffer(Ch*& p, int n)
    {
        Ch* fresh = allocBlock(n);
        if (!fresh) return FALSE;
        p = fresh;
        return TRUE;
    }

    static BOOL copyBeforeWrite(Ch*& p)
    {
        // Also true for the shared empty block with its count of -2. Success therefore does not
        // prove that p may be written: callers that write test for a negative count afterwards.
        if (refs(p) <= 1) return TRUE;
        const int len = data(p)->nDataLength;
        Ch* fresh = allocBlock(len);
        if (!fresh) return FALSE;
        // Copies len + 1 units, terminator included; units after a 0 inside the text are kept too.
        std::memcpy(fresh, p, (static_cast<size_t>(len) + 1) * sizeof(Ch));
        releaseBlock(p);
        p = fresh;
        return TRUE;
    }

    // Makes room for n units but does not preserve the text: if the block is shared or too small,
    // it is released before the new one is requested. When that request fails, the string is left
    // empty.
    static BOOL allocBeforeWrite(Ch*& p, int n)
    {
        if (refs(p) <= 1 && data(p)->nAllocLength >= n) return TRUE;
        release(p);
        return allocBuffer(p, n);
    }

    // Returns a private buffer with room for at least n units and the old text still in it. The
    // recorded length stays the old one, so after writing, the caller must call releaseBuffer or
    // set nDataLength. With n of 0 or less, an empty string may return the shared empty block,
    // which must not be written.
    static Ch* getBuffer(Ch*& p, int n)
    {
        CQelStringData* d = data(p);
        if (refsOf(d) > 1 || d->nAllocLength < n) {
            const int len = d->nDataLength;
            Ch* fresh = allocBlock(n > len ? n : len);
            if (!fresh) return nullptr;
            std::memcpy(fresh, p, (static_cast<size_t>(len) + 1) * sizeof(Ch));
            // The new block was recorded with the requested length; put the real one back, but
            // leave the header of the shared empty block alone.
            if (fresh != T::empty()) data(fresh)->nDataLength = len;
            releaseBlock(p);
            p = fresh;
        }
        return p;
    }

    static void releaseBuffer(Ch*& p)
    {
        copyBeforeWrite(p);
        CQelStringData* d = data(p);
        if (refsOf(d) < 0) return;
        // The length is found again by scanning for the first 0, up to the capacity. Text written
        // through the buffer must therefore end with a 0, and anything after it is cut off.
        const int len = boundedLength(p, d->nAllocLength);
        d->nDataLength = len;
        p[len] = 0;
    }

    // Writes n units of buf as the whole text. A source inside the string's
    // own block is copied aside first, since the block may be replaced.
    static BOOL assignCopy(Ch*& p, int n, const Ch* buf)
    {
        if (n < 0) n = 0;
        const CQelStringData* d = data(p);
        // Covers s = s.GetString() + 2, for example. The temporary copy lies outside the block, so
        // the nested call does not come through here again.
        if (n > 0 && buf >= p && buf <= p + d->nAllocLength) {
            const std::basic_string<Ch> copy(buf, static_cast<size_t>(n));
            return assignCopy(p, n, copy.c_str());
        }
        if (!allocBeforeWrite(p, n)) return FALSE;
        // Reached with n = 0 when the old block was shared or already the empty one; its header
        // must not be written.
        if (p == T::empty()) return TRUE;
        if (n > 0) std::memmove(p, buf, static_cast<size_t>(n) * sizeof(Ch));
        data(p)->nDataLength = n;
        p[n] = 0;
        return TRUE;
    }

    static BOOL assign(Ch*& p, Ch* other)
    {
        if (p == other) return TRUE;
        // The shared empty block is not handed over: this string is emptied instead, keeping its
        // own private block if it has one.
        if (refsOf(data(other)) < 0) return assignCopy(p, 0, other);
        // Releasing before counting is sound because p and other differ here, and the other
        // string's own count keeps its block alive.
        releaseBlock(p);
        p = other;
        addRef(p);
        return TRUE;
    }

    // Replaces the text by b1 followed by b2. If both lengths are 0 or negative, the string keeps
    // its present text instead of becoming empty.
    static BOOL concatCopy(Ch*& p, int n1, const Ch* b1, int n2, const Ch* b2)
    {
        if (n1 < 0) n1 = 0;
        if (n2 < 0) n2 = 0;
        if (n1 == 0 && n2 == 0) return TRUE;
        // Added as 64-bit so the sum cannot overflow. The margin of 16 leaves room for the
        // terminator and for rounding the block size up, so the capacity still fits its field.
        if (static_cast<long long>(n1) + n2 > INT_MAX - 16) {
            QelSetError(QEL_ERROR_OUTOFMEMORY);
            return FALSE;
        }
        Ch* fresh = allocBlock(n1 + n2);
        if (!fresh) return FALSE;
        if (n1) std::memcpy(fresh, b1, static_cast<size_t>(n1) * sizeof(Ch));
        if (n2) std::memcpy(fresh + n1, b2, static_cast<size_t>(n2) * sizeof(Ch));
        releaseBlock(p); // b1 and b2 may lie in this block: drop it last
        p = fresh;
        return TRUE;
    }

    static BOOL append(Ch*& p, const Ch* buf, int n)
    {
        if (n <= 0) return TRUE;
        CQelStringData* d = data(p);
        // Appends in place when the block is private and has room. A wide "abc" has capacity 7, so
        // 4 more units fit; with 5 more, concatCopy builds a block for 8 units, capacity 15. The
        // shared empty block has no room, so it is not written.
        if (refsOf(d) <= 1 && d->nAllocLength - d->nDataLength >= n) {
            // buf may be part of this same text, hence memmove.
            std::memmove(p + d->nDataLength, buf, static_cast<size_t>(n) * sizeof(Ch));
            d->nDataLength += n;
            p[d->nDataLength] = 0;
            return TRUE;
        }
        return concatCopy(p, d->nDataLength, p, n, buf);
    }

    // Start and count already clamped; shares the block for the whole text.
    static void piece(Ch* src, Ch*& dest, int start, int count)
    {
        const int len = data(src)->nDataLength;
        if (start == 0 && count == len) {
            assign(dest, src);
            return;
        }
        // A true part ends at the first 0 inside it, whereas a whole text is shared above with its
        // embedded zeros intact.
        assignCopy(dest, boundedLength(src + start, count), src + start);
    }

    static void mid(Ch* src, Ch*& dest, int start, int count)
    {
        const int len = data(src)->nDataLength;
        if (start < 0) start = 0;
        if (count < 0) count = 0;
        int n;
        // With length 5, start 3 and count 10, two units remain, so n = 2. The sum below is 64-bit
        // because count may be as large as INT_MAX. A start at or beyond the end gives an empty
        // result.
        if (start > len)
            n = 0;
        else if (static_cast<long long>(start) + count > len)
            n = len - start;
        else
            n = count;
        if (n == 0) return; // dest stays empty
        piece(src, dest, start, n);
    }

    static void left(Ch* src, Ch*& dest, int count)
    {
        const int len = data(src)->nDataLength;
        if (count < 0) count = 0;
        // Asking for the whole length or more shares the block instead of copying it.
        if (count >= len) {
            assign(dest, src);
            return;
        }
        if (count > 0) piece(src, dest, 0, count);
    }

    static void right(Ch* src, Ch*& dest, int count)
    {
        const int len = data(src)->nDataLength;
        if (count < 0) count = 0;
        if (count >= len) {
            assign(dest, src);
            return;
        }
        // The last 2 units of a text of length 5 start at 3.
        if (count > 0) piece(src, dest, len - count, count);
    }

    // First occurrence of text in s (both end at their first 0), or -1.
    static int find(const Ch* s, const Ch* text)
    {
        // A null or empty text counts as found at position 0, even in an empty string. Callers
        // that step from hit to hit must rule it out, as replace does.
        if (!text || !text[0]) return 0;
        for (int i = 0; s[i]; ++i) {
            int k = 0;
            // Comparing stops at the end of text or at a mismatch, so s is not read beyond its
            // terminator.
            while (text[k] && s[i + k] == text[k])
                ++k;
            if (!text[k]) return i;
        }
        return -1;
    }

    // Makes the block private with room for n units and returns where the old text now starts. If
    // n exceeds the length, the text is moved to the end: length 5 and n = 8 put it at p + 3. The
    // recorded length becomes n at once, so the caller must fill the front. Returns null when
    // memory ran out, leaving the string unchanged.
    static Ch* growAtFront(Ch*& p, int n)
    {
        CQelStringData* d = data(p);
        const int len = d->nDataLength;
        if (n <= len && refsOf(d) == 1 && d->nAllocLength >= len) return p;
        const int want = n > len ? n : len;
        if (refsOf(d) > 1 || d->nAllocLength < want) {
            Ch* fresh = allocBlock(want);
            if (!fresh) return nullptr;
            std::memcpy(fresh, p, (static_cast<size_t>(len) + 1) * sizeof(Ch));
            data(fresh)->nDataLength = len;
            releaseBlock(p);
            p = fresh;
            d = data(p);
        }
        if (n > len) {
            std::memmove(p + (n - len), p, (static_cast<size_t>(len) + 1) * sizeof(Ch));
            d->nDataLength = n;
            return p + (n - len);
        }
        return p;
    }

    // Counts the hits first, so the final size is known and one pass from front to back can
    // rewrite the text in place. For longer replacements growAtFront opens a gap before the text;
    // shorter ones create a gap as they go. If the size is too large or memory runs out, the text
    // stays as it was.
    static void replace(Ch*& p, const Ch* oldText, const Ch* newText)
    {
        // Either text may lie in this block, which is rewritten below.
        const std::basic_string<Ch> what(oldText ? oldText : empty());
        const std::basic_string<Ch> with(newText ? newText : empty());
        oldText = what.c_str();
        const int oldLen = static_cast<int>(what.size());
        if (oldLen == 0) return; // nothing sensible to replace
        const int newLen = static_cast<int>(with.size());
        const int len = data(p)->nDataLength;
        int count = 0;
        // Stepping by oldLen counts hits that do not overlap: "aaa" contains "aa" once. The loop
        // below must step the same way, since it relies on count hits being there.
        for (const Ch* s = p; (s = locate(s, oldText)) != nullptr; s += oldLen)
            ++count;
        if (count == 0) return;
        // For "a.b.c" with "." replaced by "--", this is 5 + 2 * (2 - 1) = 7.
        const long long resultLen = len + static_cast<long long>(count) * (newLen - oldLen);
        if (resultLen > INT_MAX - 16) {
            QelSetError(QEL_ERROR_OUTOFMEMORY);
            return;
        }
        Ch* read = growAtFront(p, static_cast<int>(resultLen));
        if (!read) return;
        // write cannot overtake read: the gap between them is what the remaining replacements will
        // use up. In the "a.b.c" example read starts at 2 and write at 0; after the first hit they
        // stand at 4 and 3, after the second both at 6.
        Ch* write = p;
        for (int k = 0; k < count; ++k) {
            const Ch* hit = locate(read, oldText);
            const size_t before = static_cast<size_t>(hit - read);
            std::memmove(write, read, before * sizeof(Ch));
            write += before;
            if (newLen) std::memcpy(write, with.data(), static_cast<size_t>(newLen) * sizeof(Ch));
            write += newLen;
            read = const_cast<Ch*>(hit) + oldLen;
        }
        // After a growing replacement the two positions have met, so the tail "c" is already in
        // place. Otherwise it moves down together with its terminator.
        if (oldLen >= newLen) {
            const int tail = textLength(read);
            std::memmove(write, read, (static_cast<size_t>(tail) + 1) * sizeof(Ch));
        }
        data(p)->nDataLength = static_cast<LONG>(resultLen);
        p[resultLen] = 0;
    }

    static const Ch* empty() { return T::empty(); }

    static const Ch* locate(const Ch* s, const Ch* text)
    {
        const int i = find(s, text);
        return i < 0 ? nullptr : s + i;
    }

    static void trimRight(Ch*& p)
    {
        if (!copyBeforeWrite(p)) return;
        CQelStringData* d = data(p);
        if (refsOf(d) < 0) return;
        // Starts from the first 0 unit, so a text with an embedded 0 is also cut there.
        int len = boundedLength(p, d->nDataLength);
        while (len > 0 && T::isSpace(p[len - 1]))
            --len;
        d->nDataLength = len;
        p[len] = 0;
    }

    static void trimRightChar(Ch*& p, Ch ch)
    {
        if (!copyBeforeWrite(p)) return;
        CQelStringData* d = data(p);
        if (refsOf(d) < 0) return;
        int len = boundedLength(p, d->nDataLength);
        while (len > 0 && p[len - 1] == ch)
            --len;
        d->nDataLength = len;
        p[len] = 0;
    }

    static void trimLeft(Ch*& p)
    {
        if (!copyBeforeWrite(p)) return;
        CQelStringData* d = data(p);
        if (refsOf(d) < 0) return;
        int skip = 0;
        while (skip < d->nDataLength && p[skip] && T::isSpace(p[skip]))
            ++skip;
        if (skip == 0) return;
        const int rest = d->nDataLength - skip;
        // rest + 1 units move, so the terminator comes along; the ranges overlap, hence memmove.
        std::memmove(p, p + skip, (static_cast<size_t>(rest) + 1) * sizeof(Ch));
        d->nDataLength = rest;
    }

    // Orders by the numeric value of the units up to the first 0, independent of locale. Null
    // counts as an empty text.
    static int compare(const Ch* a, const Ch* b)
    {
        if (!b) b = empty();
        using U = std::make_unsigned_t<Ch>;
        for (size_t i = 0;; ++i) {
            const U x = static_cast<U>(a[i]);
            const U y = static_cast<U>(b[i]);
            if (x != y) return x < y ? -1 : 1;
            if (!x) return 0;
        }
    }

    // Formats into a separate text first, so arguments that point into this string's own block are
    // read before the block is changed or released. A null format empties the string.
    static BOOL formatV(Ch*& p, const Ch* format, va_list args, bool wide)
    {
        if (!format) return assignCopy(p, 0, empty());
        va_list estimateArgs;
        // The estimate consumes its argument list, and the formatting below needs the arguments
        // again from the start, so the estimate works on a copy.
        va_copy(estimateArgs, args);
        const int estimate = QelFormatEstimate(format, estimateArgs, wide);
        va_end(estimateArgs);
        std::basic_string<Ch> out;
        QelFormatTo(out, format, args, wide);
        if (out.size() > static_cast<size_t>(INT_MAX - 16)) {
            QelSetError(QEL_ERROR_OUTOFMEMORY);
            return FALSE;
        }
        const int outLen = static_cast<int>(out.size());
        // The block is sized by the estimate; a longer result gets a block
        // of its own size instead of overflowing.
        Ch* buf = getBuffer(p, estimate > outLen ? estimate : outLen);
        if (!buf) return FALSE;
        if (!copyBeforeWrite(p)) return FALSE;
        buf = p;
        if (refsOf(data(p)) < 0) return TRUE; // empty result on the shared empty block
        std::memcpy(buf, out.data(), (static_cast<size_t>(outLen) + 1) * sizeof(Ch));
        // A 0 unit produced by the formatting, such as by %c, ends the recorded text there.
        data(p)->nDataLength = boundedLength(buf, outLen);
        return TRUE;
    }
};

using W = Impl<WideTraits>;
using A = Impl<NarrowTraits>;

} // namespace

// ---------------------------------------------------------------- CQelStringW

CQelStringW::CQelStringW() : m_pchData(WideTraits::empty()) {}

// Starts from the shared empty block because assign releases whatever the pointer holds, so it
// must already be valid.
CQelStringW::CQelStringW(const CQelStringW& other) : m_pchData(WideTraits::empty())
{
    W::assign(m_pchData, other.m_pchData);
}

CQelStringW::CQelStringW(CQelStringW&& other) noexcept : m_pchData(other.m_pchData)
{
    // The block changes owner without touching its count; the source must let go of it, or both
    // destructors would release the same count.
    other.m_pchData = WideTraits::empty();
}

CQelStringW::CQelStringW(const WCHAR* text) : m_pchData(WideTraits::empty())
{
    *this = text;
}

CQelStringW::CQelStringW(const WCHAR* buf, int n) : m_pchData(WideTraits::empty())
{
    // Takes exactly n units, embedded zeros included; a null buf gives an empty string.
    if (buf) W::assignCopy(m_pchData, n, buf);
}

CQelStringW::~CQelStringW()
{
    W::releaseBlock(m_pchData);
}

void CQelStringW::Release()
{
    W::release(m_pchData);
}
BOOL CQelStringW::Empty()
{
    return W::empty(m_pchData);
}
BOOL CQelStringW::AllocBuffer(int n)
{
    return W::allocBuffer(m_pchData, n);
}
BOOL CQelStringW::CopyBeforeWrite()
{
    return W::copyBeforeWrite(m_pchData);
}
BOOL CQelStringW::AllocBeforeWrite(int n)
{
    return W::allocBeforeWrite(m_pchData, n);
}
WCHAR* CQelStringW::GetBuffer(int n)
{
    return W::getBuffer(m_pchData, n);
}
void CQelStringW::ReleaseBuffer()
{
    W::releaseBuffer(m_pchData);
}

BOOL CQelStringW::operator=(const CQelStringW& other)
{
    return W::assign(m_pchData, other.m_pchData);
}

BOOL CQelStringW::operator=(CQelStringW&& other) noexcept
{
    // Without this test, moving a string onto itself would release the block it is about to keep.
    if (this != &other) {
        W::releaseBlock(m_pchData);
        m_pchData = other.m_pchData;
        other.m_pchData = WideTraits::empty();
    }
    return TRUE;
}

BOOL CQelStringW::operator=(const WCHAR* text)
{
    // Null has length 0 here, so assigning it empties the string.
    return W::assignCopy(m_pchData, textLength(text), text);
}
BOOL CQelStringW::AssignCopy(int n, const WCHAR* buf)
{
    return W::assignCopy(m_pchData, n, buf);
}

BOOL CQelStringW::AssignN(int n, const WCHAR* buf, BOOL stop)
{
    // With n at 0, boundedLength and assignCopy do not read the null pointer. Without stop, zeros
    // inside the n units become part of the text.
    if (!buf) n = 0;
    return W::assignCopy(m_pchData, stop ? boundedLength(buf, n) : n, buf);
}

BOOL CQelStringW::AssignChar(WCHAR ch)
{
    return W::assignCopy(m_pchData, 1, &ch);
}
BOOL CQelStringW::Append(const WCHAR* buf, int n)
{
    return W::append(m_pchData, buf, n);
}

BOOL CQelStringW::ConcatCopy(int n1, const WCHAR* buf1, int n2, const WCHAR* buf2)
{
    return W::concatCopy(m_pchData, n1, buf1, n2, buf2);
}

BOOL CQelStringW::operator+=(const WCHAR* text)
{
    return W::append(m_pchData, text, textLength(text));
}
BOOL CQelStringW::operator+=(WCHAR ch)
{
    return W::append(m_pchData, &ch, 1);
}

BOOL CQelStringW::operator+=(const CQelStringW& other)
{
    // other may be this string: hold its block while appending.
    CQelStringW keep(other);
    // For s += s the count is now 2, so append does not write in place but joins both halves in a
    // new block.
    return W::append(m_pchData, keep.m_pchData, keep.GetLength());
}

BOOL CQelStringW::AppendN(const WCHAR* buf, int n)
{
    if (!buf) return TRUE;
    return W::append(m_pchData, buf, boundedLength(buf, n));
}

CQelStringW& CQelStringW::AppendText(const WCHAR* text)
{
    *this += text;
    return *this;
}

CQelStringW CQelStringW::Mid(int start, int count) const
{
    CQelStringW r;
    W::mid(m_pchData, r.m_pchData, start, count);
    return r;
}

CQelStringW CQelStringW::Mid(int start) const
{
    // A negative start makes the count larger than the text, which mid then limits: with length 5
    // and start -2, count is 7 and the result is the whole text.
    return Mid(start, GetLength() - start);
}

CQelStringW CQelStringW::Left(int count) const
{
    CQelStringW r;
    W::left(m_pchData, r.m_pchData, count);
    return r;
}

CQelStringW CQelStringW::Right(int count) const
{
    CQelStringW r;
    W::right(m_pchData, r.m_pchData, count);
    return r;
}

int CQelStringW::Find(const WCHAR* text) const
{
    return W::find(m_pchData, text);
}

// Returns the number of units changed; 0 can also mean that no private copy could be made. Runs
// over the full recorded length, past embedded zeros.
int CQelStringW::ReplaceChar(WCHAR oldCh, WCHAR newCh)
{
    if (oldCh == newCh) return 0;
    if (!CopyBeforeWrite()) return 0;
    if (refsOf(GetData()) < 0) return 0;
    int count = 0;
    for (int i = 0; i < GetLength(); ++i)
        if (m_pchData[i] == oldCh) {
            m_pchData[i] = newCh;
            ++count;
        }
    return count;
}

void CQelStringW::Replace(const WCHAR* oldText, const WCHAR* newText)
{
    W::replace(m_pchData, oldText, newText);
}
WCHAR* CQelStringW::GrowAtFront(int n)
{
    return W::growAtFront(m_pchData, n);
}

void CQelStringW::MakeLower()
{
    if (!CopyBeforeWrite() || refsOf(GetData()) < 0) return;
    for (int i = 0; i < GetLength(); ++i)
        m_pchData[i] = wideLower(m_pchData[i]);
}

void CQelStringW::TrimRight()
{
    W::trimRight(m_pchData);
}
void CQelStringW::TrimRight(WCHAR ch)
{
    W::trimRightChar(m_pchData, ch);
}
void CQelStringW::TrimLeft()
{
    W::trimLeft(m_pchData);
}
int CQelStringW::Compare(const WCHAR* text) const
{
    return W::compare(m_pchData, text);
}
bool CQelStringW::IsEqual(const WCHAR* text) const
{
    // Null equals nothing here, not even the empty text, unlike Compare and the == operator for a
    // text pointer.
    return text && W::compare(m_pchData, text) == 0;
}
BOOL CQelStringW::FormatV(const WCHAR* format, va_list args)
{
    return W::formatV(m_pchData, format, args, true);
}

BOOL CQelStringW::Format(const WCHAR* format, ...)
{
    va_list args;
    va_start(args, format);
    const BOOL ok = FormatV(format, args);
    va_end(args);
    return ok ? TRUE : FALSE;
}

BOOL CQelStringW::FormatResource(HMODULE module, UINT id, ...)
{
    CQelStringW format;
    // The format passes through LoadShortString, so it is limited to 1023 units and its /uXXXX
    // escapes are already expanded. An id that is not found leaves an empty format.
    format.LoadShortString(module, id);
    va_list args;
    va_start(args, id);
    const BOOL ok = FormatV(format.GetString(), args);
    va_end(args);
    return ok;
}

namespace {
// The entry id % 16 of the string block holding id: its units and length.
bool findResourceEntry(HMODULE module, UINT id, const WCHAR** text, int* length)
{
    // String resources are stored in blocks of 16 numbered from 1: id 1000 is entry 8 of block 63,
    // as 1000 = 62 * 16 + 8.
    HRSRC res = FindResourceW(module, MAKEINTRESOURCEW(id / 16 + 1), RT_STRING);
    if (!res) return false;
    const auto* p = static_cast<const WCHAR*>(LockResource(LoadResource(module, res)));
    if (!p) return false;
    const WCHAR* end = p + SizeofResource(module, res) / sizeof(WCHAR);
    for (UINT i = 0; i < id % 16; ++i) {
        if (p >= end) return false;
        // An entry is one unit holding the length, followed by that many units without a
        // terminator; an empty entry is a single 0.
        p += 1 + *p;
    }
    // The length unit and the whole text must lie inside the resource before the pointer is given
    // out. It points into the resource itself, so callers copy the text by length.
    if (p >= end || p + 1 + *p > end) return false;
    *length = *p;
    *text = p + 1;
    return true;
}
} // namespace

// Returns the length stored in the resource; the string itself ends at the first 0, so it can be
// shorter. If the id is not found, returns 0 and leaves the string as it was.
int CQelStringW::LoadRawString(HMODULE module, UINT id)
{
    const WCHAR* text;
    int length;
    if (!findResourceEntry(module, id, &text, &length)) return 0;
    if (!AssignN(length, text, TRUE)) return 0;
    return length;
}

int CQelStringW::LoadString(HMODULE module, UINT id)
{
    LoadRawString(module, id);
    if (!CopyBeforeWrite() || refsOf(GetData()) < 0) return GetLength();
    // Expanding in place works because an escape of 6 units shrinks to 1. The size passed includes
    // the terminator, hence capacity + 1.
    const int len = ExpandUnicodeEscapes(m_pchData, m_pchData, GetAllocLength() + 1);
    GetData()->nDataLength = len;
    return len;
}

BOOL CQelStringW::LoadShortString(HMODULE module, UINT id)
{
    WCHAR buffer[1024];
    LoadResourceString(module, id, buffer, 1024);
    return *this = buffer;
}

CQelStringW CQelStringW::FromGuid(const GUID& g)
{
    char buf[40];
    const int n = std::snprintf(buf, sizeof buf, "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}",
                                static_cast<unsigned>(g.Data1), g.Data2, g.Data3, g.Data4[0], g.Data4[1],
                                g.Data4[2], g.Data4[3], g.Data4[4], g.Data4[5], g.Data4[6], g.Data4[7]);
    // 32 hex digits, 4 dashes and 2 braces make 38 characters, which fit buf with the terminator.
    if (n != 38) return CQelStringW();
    return FromNarrow(buf);
}

CQelStringW CQelStringW::FromNarrow(const char* text)
{
    CQelStringW r;
    const int n = textLength(text);
    // An empty text skips GetBuffer, which could return the shared empty block that must not be
    // written.
    WCHAR* p = n ? r.GetBuffer(n) : nullptr;
    if (!p) return r;
    for (int i = 0; i < n; ++i)
        p[i] = static_cast<unsigned char>(text[i]);
    p[n] = 0;
    r.GetData()->nDataLength = n;
    return r;
}

// Compares the recorded lengths and all units, so embedded zeros matter here, while Compare and
// the < operator end at the first 0.
bool operator==(const CQelStringW& a, const CQelStringW& b)
{
    return a.GetLength() == b.GetLength() &&
           std::memcmp(a.GetString(), b.GetString(), static_cast<size_t>(a.GetLength()) * sizeof(WCHAR)) == 0;
}

bool operator==(const CQelStringW& a, const WCHAR* b)
{
    return a.Compare(b) == 0;
}
bool operator<(const CQelStringW& a, const CQelStringW& b)
{
    return a.Compare(b.GetString()) < 0;
}

CQelStringW operator+(const CQelStringW& a, const CQelStringW& b)
{
    // If the joined text cannot be allocated, this empty string is what the operator returns.
    CQelStringW r;
    (void)r.ConcatCopy(a.GetLength(), a.GetString(), b.GetLength(), b.GetString());
    return r;
}

CQelStringW operator+(const CQelStringW& a, const WCHAR* b)
{
    CQelStringW r;
    (void)r.ConcatCopy(a.GetLength(), a.GetString(), textLength(b), b);
    return r;
}

CQelStringW operator+(const WCHAR* a, const CQelStringW& b)
{
    CQelStringW r;
    (void)r.ConcatCopy(textLength(a), a, b.GetLength(), b.GetString());
    return r;
}

CQelStringW operator+(const CQelStringW& a, WCHAR b)
{
    CQelStringW r;
    (void)r.ConcatCopy(a.GetLength(), a.GetString(), 1, &b);
    return r;
}

// ---------------------------------------------------------------- CQelStringA

CQelStringA::CQelStringA() : m_pchData(NarrowTraits::empty()) {}

CQelStringA::CQelStringA(const CQelStringA& other) : m_pchData(NarrowTraits::empty())
{
    A::assign(m_pchData, other.m_pchData);
}

CQelStringA::CQelStringA(CQelStringA&& other) noexcept : m_pchData(other.m_pchData)
{
    other.m_pchData = NarrowTraits::empty();
}

CQelStringA::CQelStringA(const char* text) : m_pchData(NarrowTraits::empty())
{
    // Null leaves the new string empty.
    if (text) *this = text;
}

CQelStringA::CQelStringA(const char* buf, int n) : m_pchData(NarrowTraits::empty())
{
    if (buf) A::assignCopy(m_pchData, n, buf);
}

CQelStringA::~CQelStringA()
{
    A::releaseBlock(m_pchData);
}

void CQelStringA::Release()
{
    A::release(m_pchData);
}
BOOL CQelStringA::Empty()
{
    return A::empty(m_pchData);
}
BOOL CQelStringA::AllocBuffer(int n)
{
    return A::allocBuffer(m_pchData, n);
}
BOOL CQelStringA::CopyBeforeWrite()
{
    return A::copyBeforeWrite(m_pchData);
}
BOOL CQelStringA::AllocBeforeWrite(int n)
{
    return A::allocBeforeWrite(m_pchData, n);
}
char* CQelStringA::GetBuffer(int n)
{
    return A::getBuffer(m_pchData, n);
}
void CQelStringA::ReleaseBuffer()
{
    A::releaseBuffer(m_pchData);
}
BOOL CQelStringA::operator=(const CQelStringA& other)
{
    return A::assign(m_pchData, other.m_pchData);
}

BOOL CQelStringA::operator=(CQelStringA&& other) noexcept
{
    if (this != &other) {
        A::releaseBlock(m_pchData);
        m_pchData = other.m_pchData;
        other.m_pchData = NarrowTraits::empty();
    }
    return TRUE;
}

BOOL CQelStringA::operator=(const char* text)
{
    // Unlike the wide string, a null text is refused and the present text is kept.
    if (!text) return FALSE;
    return A::assignCopy(m_pchData, textLength(text), text);
}

BOOL CQelStringA::AssignCopy(int n, const char* buf)
{
    return A::assignCopy(m_pchData, n, buf);
}

BOOL CQelStringA::AssignN(int n, const char* buf)
{
    if (!buf) n = 0;
    // Ends at the first 0 within n units, as the wide AssignN does when stop is set.
    return A::assignCopy(m_pchData, boundedLength(buf, n), buf);
}

BOOL CQelStringA::Append(const char* buf, int n)
{
    return A::append(m_pchData, buf, n);
}

BOOL CQelStringA::ConcatCopy(int n1, const char* buf1, int n2, const char* buf2)
{
    return A::concatCopy(m_pchData, n1, buf1, n2, buf2);
}

BOOL CQelStringA::operator+=(const char* text)
{
    return A::append(m_pchData, text, textLength(text));
}
BOOL CQelStringA::operator+=(char ch)
{
    return A::append(m_pchData, &ch, 1);
}

BOOL CQelStringA::operator+=(const CQelStringA& other)
{
    // Holds a second count on the block, so appending a string to itself reads from memory that
    // stays alive.
    CQelStringA keep(other);
    return A::append(m_pchData, keep.m_pchData, keep.GetLength());
}

CQelStringA CQelStringA::Mid(int start, int count) const
{
    CQelStringA r;
    A::mid(m_pchData, r.m_pchData, start, count);
    return r;
}

CQelStringA CQelStringA::Mid(int start) const
{
    return Mid(start, GetLength() - start);
}

CQelStringA CQelStringA::Left(int count) const
{
    CQelStringA r;
    A::left(m_pchData, r.m_pchData, count);
    return r;
}

CQelStringA CQelStringA::Right(int count) const
{
    CQelStringA r;
    A::right(m_pchData, r.m_pchData, count);
    return r;
}

int CQelStringA::Find(const char* text) const
{
    return A::find(m_pchData, text);
}
void CQelStringA::Replace(const char* oldText, const char* newText)
{
    A::replace(m_pchData, oldText, newText);
}
char* CQelStringA::GrowAtFront(int n)
{
    return A::growAtFront(m_pchData, n);
}
void CQelStringA::TrimRight()
{
    A::trimRight(m_pchData);
}
void CQelStringA::TrimLeft()
{
    A::trimLeft(m_pchData);
}
int CQelStringA::Compare(const char* text) const
{
    return A::compare(m_pchData, text);
}
BOOL CQelStringA::FormatV(const char* format, va_list args)
{
    // The last argument says the format belongs to the narrow string, so 's' takes an 8-bit text
    // and 'S' a wide one.
    return A::formatV(m_pchData, format, args, false);
}

BOOL CQelStringA::Format(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const BOOL ok = FormatV(format, args);
    va_end(args);
    return ok ? TRUE : FALSE;
}

bool operator==(const CQelStringA& a, const CQelStringA& b)
{
    return a.GetLength() == b.GetLength() &&
           std::memcmp(a.GetString(), b.GetString(), static_cast<size_t>(a.GetLength())) == 0;
}

bool operator==(const CQelStringA& a, const char* b)
{
    return a.Compare(b) == 0;
}
bool operator<(const CQelStringA& a, const CQelStringA& b)
{
    return a.Compare(b.GetString()) < 0;
}

CQelStringA operator+(const CQelStringA& a, const CQelStringA& b)
{
    CQelStringA r;
    (void)r.ConcatCopy(a.GetLength(), a.GetString(), b.GetLength(), b.GetString());
    return r;
}

CQelStringA operator+(const CQelStringA& a, const char* b)
{
    CQelStringA r;
    (void)r.ConcatCopy(a.GetLength(), a.GetString(), textLength(b), b);
    return r;
}

// ------------------------------------------------------ resources and "U+" text

int LoadResourceString(HMODULE module, UINT id, WCHAR* buffer, int size)
{
    if (size <= 0 || !buffer) return 0;
    buffer[0] = 0;
    if (size == 1) return 0;
    const WCHAR* text;
    int length;
    if (!findResourceEntry(module, id, &text, &length) || length == 0) return 0;
    // The cut comes before the expansion, so an escape split by it stays as plain text: with size
    // 8, "ab/u0041" is copied as "ab/u004" and remains so.
    const int n = length < size - 1 ? length : size - 1;
    std::memcpy(buffer, text, static_cast<size_t>(n) * sizeof(WCHAR));
    buffer[n] = 0;
    return ExpandUnicodeEscapes(buffer, buffer, size);
}

bool QelIsWideSpace(WCHAR c)
{
    return isWideSpace(c);
}

int HexDigitValue(WCHAR ch)
{
    if (ch >= u'0' && ch <= u'9') return ch - u'0';
    if (ch >= u'a' && ch <= u'f') return ch - u'a' + 10;
    if (ch >= u'A' && ch <= u'F') return ch - u'A' + 10;
    // A unit that is no hex digit looks the same as '0', so ExpandUnicodeEscapes tests with isHex
    // first.
    return 0;
}

int ParseHex4(const WCHAR* text)
{
    int value = 0;
    // A shorter text gives the value of the digits present: "41" yields 0x41. A sign such as '-'
    // counts as digit 0 but still takes a place, so "4-1" yields 0x401.
    for (int i = 0; i < 4 && text[i]; ++i) {
        const WCHAR c = text[i];
        int digit = 0;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'z')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'Z')
            digit = c - u'A' + 10;
        value = value * 16 + digit;
    }
    return value;
}

namespace {
bool isHex(WCHAR c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}
} // namespace

// Turns "/u0041" or "/U0041" into the single unit 'A' and copies everything else unchanged. dest
// may be src, since the write position never passes the read position. Output stops at destSize -
// 1 units, leaving room for the terminator, and the count returned excludes it.
int ExpandUnicodeEscapes(WCHAR* dest, const WCHAR* src, int destSize)
{
    if (!dest || !src || destSize <= 0) return 0;
    int w = 0;
    for (int r = 0; src[r] && w < destSize - 1;) {
        // The tests run left to right and stop at the first failure, so a terminator inside an
        // unfinished escape ends them before anything after it is read.
        if (src[r] == u'/' && (src[r + 1] == u'u' || src[r + 1] == u'U') && isHex(src[r + 2]) &&
            isHex(src[r + 3]) && isHex(src[r + 4]) && isHex(src[r + 5])) {
            const WCHAR value =
                static_cast<WCHAR>((HexDigitValue(src[r + 2]) << 12) | (HexDigitValue(src[r + 3]) << 8) |
                                   (HexDigitValue(src[r + 4]) << 4) | HexDigitValue(src[r + 5]));
            dest[w++] = value;
            r += 6;
        } else {
            dest[w++] = src[r++];
        }
    }
    dest[w] = 0;
    return w;
}

// Reads "U+" followed by groups of four hex digits, one unit per group, and returns the number of
// units. out needs room for one unit more than that, as no size is passed.
int ParseUnicodeNotation(const WCHAR* text, WCHAR* out)
{
    if (!text || !out) return 0;
    const int len = textLength(text);
    if (len < 6 || text[0] != u'U' || text[1] != u'+') return 0;
    // The two units of "U+" vanish in the division: "U+00410042" has length 10, giving 2 groups,
    // and becomes "AB". Two or three digits left at the end form a group of their own, while a
    // single one is ignored.
    const int groups = len / 4;
    for (int i = 0; i < groups; ++i) {
        const int at = 2 + 4 * i;
        out[i] = at < len ? static_cast<WCHAR>(ParseHex4(text + at)) : 0;
    }
    out[groups] = 0;
    return groups;
}

int FormatUnicodeNotation(const WCHAR* text, WCHAR* out)
{
    if (!out) return 0;
    // Cleared before text is measured, so the two must not be the same buffer, and a refused text
    // leaves out empty.
    out[0] = 0;
    const int len = textLength(text);
    // Two units for "U+", four for each unit of text and one terminator must fit 260. 64 units
    // need 259 and pass; 65 would need 263. out must have room for that much.
    if (4LL * len + 3 > 260) return 0;
    static const char digits[] = "0123456789abcdef";
    int w = 0;
    out[w++] = u'U';
    out[w++] = u'+';
    for (int i = 0; i < len; ++i)
        for (int shift = 12; shift >= 0; shift -= 4)
            out[w++] = static_cast<WCHAR>(digits[(text[i] >> shift) & 0xF]);
    out[w] = 0;
    return w;
}
