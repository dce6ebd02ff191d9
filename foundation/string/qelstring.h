// CQelStringW and CQelStringA: reference-counted strings of UTF-16 units and
// of bytes. The object is one pointer to the characters; a 12-byte header
// (reference count, length, capacity) sits right before them. Copies share
// the block until one of them writes. Counts change atomically; the shared
// empty block has the count -2 and is never freed.
//
// Operations that can allocate return nonzero on success and 0 only when
// memory ran out (the base library's error is then 2); the string stays valid.
// The named operations' results must be read; the assignment and appending
// operators leave theirs optional, like any assignment.
#pragma once

#include "platform/base/qelassert.h"
#include "platform/base/wintypes.h"

#include <cstdarg>

struct CQelStringData
{
    LONG nRefs;        // -2 for the shared empty block
    LONG nDataLength;  // units, terminator not counted
    LONG nAllocLength; // capacity in units, terminator not counted
};
static_assert(sizeof(CQelStringData) == 12);

class CQelStringW
{
public:
    CQelStringW();
    CQelStringW(const CQelStringW& other);
    CQelStringW(CQelStringW&& other) noexcept;
    CQelStringW(const WCHAR* text);
    // The first n units of buf, embedded 0 units included.
    CQelStringW(const WCHAR* buf, int n);
    ~CQelStringW();

    // Blocks and sharing.
    void Release();
    BOOL Empty();
    [[nodiscard]] BOOL AllocBuffer(int n);
    [[nodiscard]] BOOL CopyBeforeWrite();
    [[nodiscard]] BOOL AllocBeforeWrite(int n);
    WCHAR* GetBuffer(int n);
    void ReleaseBuffer();

    // Reading.
    int GetLength() const { return GetData()->nDataLength; }
    int GetAllocLength() const { return GetData()->nAllocLength; }
    bool IsEmpty() const { return GetLength() == 0; }
    const WCHAR* GetString() const { return m_pchData; }
    operator const WCHAR*() const { return m_pchData; }
    // The index is within the text or at its terminating zero.
    WCHAR operator[](int index) const
    {
        QEL_ASSERT(index >= 0 && index <= GetLength());
        return m_pchData[index];
    }
    WCHAR GetAt(int index) const { return (*this)[index]; }
    CQelStringData* GetData() const { return reinterpret_cast<CQelStringData*>(m_pchData) - 1; }

    // Assignment.
    BOOL operator=(const CQelStringW& other);
    BOOL operator=(CQelStringW&& other) noexcept;
    BOOL operator=(const WCHAR* text);
    [[nodiscard]] BOOL AssignCopy(int n, const WCHAR* buf);
    [[nodiscard]] BOOL AssignN(int n, const WCHAR* buf, BOOL stop);
    [[nodiscard]] BOOL AssignChar(WCHAR ch);

    // Appending.
    [[nodiscard]] BOOL Append(const WCHAR* buf, int n);
    [[nodiscard]] BOOL ConcatCopy(int n1, const WCHAR* buf1, int n2, const WCHAR* buf2);
    BOOL operator+=(const WCHAR* text);
    BOOL operator+=(WCHAR ch);
    BOOL operator+=(const CQelStringW& other);
    [[nodiscard]] BOOL AppendN(const WCHAR* buf, int n);
    // Appends a 0-terminated text (null or empty: nothing).
    CQelStringW& AppendText(const WCHAR* text);

    // Pieces, search and in-place changes.
    CQelStringW Mid(int start, int count) const;
    CQelStringW Mid(int start) const;
    CQelStringW Left(int count) const;
    CQelStringW Right(int count) const;
    int Find(const WCHAR* text) const;
    int ReplaceChar(WCHAR oldCh, WCHAR newCh);
    void Replace(const WCHAR* oldText, const WCHAR* newText);
    WCHAR* GrowAtFront(int n);
    void MakeLower();
    void TrimRight();
    void TrimRight(WCHAR ch);
    void TrimLeft();

    // Comparison: unit by unit as unsigned values, -1, 0 or 1.
    int Compare(const WCHAR* text) const;
    bool IsEqual(const WCHAR* text) const;

    // Formatting (printf-style, see the .cpp for the conversions). Format
    // fails only when memory runs out, leaving the string as it was, so a
    // caller may leave its result unread.
    [[nodiscard]] BOOL FormatV(const WCHAR* format, va_list args);
    BOOL Format(const WCHAR* format, ...);
    [[nodiscard]] BOOL FormatResource(HMODULE module, UINT id, ...);

    // String resources.
    int LoadRawString(HMODULE module, UINT id);
    int LoadString(HMODULE module, UINT id);
    BOOL LoadShortString(HMODULE module, UINT id);

    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" in upper-case hexadecimal.
    static CQelStringW FromGuid(const GUID& guid);
    // Each byte becomes one unit of the same value; null gives the empty text.
    static CQelStringW FromNarrow(const char* text);

private:
    WCHAR* m_pchData;
};

bool operator==(const CQelStringW& a, const CQelStringW& b);
bool operator==(const CQelStringW& a, const WCHAR* b);
bool operator<(const CQelStringW& a, const CQelStringW& b);
CQelStringW operator+(const CQelStringW& a, const CQelStringW& b);
CQelStringW operator+(const CQelStringW& a, const WCHAR* b);
CQelStringW operator+(const WCHAR* a, const CQelStringW& b);
CQelStringW operator+(const CQelStringW& a, WCHAR b);

class CQelStringA
{
public:
    CQelStringA();
    CQelStringA(const CQelStringA& other);
    CQelStringA(CQelStringA&& other) noexcept;
    CQelStringA(const char* text);
    CQelStringA(const char* buf, int n);
    ~CQelStringA();

    void Release();
    BOOL Empty();
    [[nodiscard]] BOOL AllocBuffer(int n);
    [[nodiscard]] BOOL CopyBeforeWrite();
    [[nodiscard]] BOOL AllocBeforeWrite(int n);
    char* GetBuffer(int n);
    void ReleaseBuffer();

    int GetLength() const { return GetData()->nDataLength; }
    int GetAllocLength() const { return GetData()->nAllocLength; }
    bool IsEmpty() const { return GetLength() == 0; }
    const char* GetString() const { return m_pchData; }
    operator const char*() const { return m_pchData; }
    char operator[](int index) const
    {
        QEL_ASSERT(index >= 0 && index <= GetLength());
        return m_pchData[index];
    }
    CQelStringData* GetData() const { return reinterpret_cast<CQelStringData*>(m_pchData) - 1; }

    BOOL operator=(const CQelStringA& other);
    BOOL operator=(CQelStringA&& other) noexcept;
    // A null text fails and leaves the string unchanged.
    BOOL operator=(const char* text);
    [[nodiscard]] BOOL AssignCopy(int n, const char* buf);
    // Always stops at the first 0 byte within n.
    [[nodiscard]] BOOL AssignN(int n, const char* buf);

    [[nodiscard]] BOOL Append(const char* buf, int n);
    [[nodiscard]] BOOL ConcatCopy(int n1, const char* buf1, int n2, const char* buf2);
    BOOL operator+=(const char* text);
    BOOL operator+=(char ch);
    BOOL operator+=(const CQelStringA& other);

    CQelStringA Mid(int start, int count) const;
    CQelStringA Mid(int start) const;
    CQelStringA Left(int count) const;
    CQelStringA Right(int count) const;
    int Find(const char* text) const;
    void Replace(const char* oldText, const char* newText);
    char* GrowAtFront(int n);
    void TrimRight();
    void TrimLeft();
    int Compare(const char* text) const;

    [[nodiscard]] BOOL FormatV(const char* format, va_list args);
    // As the wide string's Format.
    BOOL Format(const char* format, ...);

private:
    char* m_pchData;
};

bool operator==(const CQelStringA& a, const CQelStringA& b);
bool operator==(const CQelStringA& a, const char* b);
bool operator<(const CQelStringA& a, const CQelStringA& b);
CQelStringA operator+(const CQelStringA& a, const CQelStringA& b);
CQelStringA operator+(const CQelStringA& a, const char* b);

// White space as Unicode classes it, whatever the program's locale.
bool QelIsWideSpace(WCHAR c);

// String resources and the "U+" notation.
int LoadResourceString(HMODULE module, UINT id, WCHAR* buffer, int size);
int ExpandUnicodeEscapes(WCHAR* dest, const WCHAR* src, int destSize);
int HexDigitValue(WCHAR ch);
int ParseHex4(const WCHAR* text);
// out must have room for length / 4 + 1 units.
int ParseUnicodeNotation(const WCHAR* text, WCHAR* out);
// out must have room for 260 units.
int FormatUnicodeNotation(const WCHAR* text, WCHAR* out);
