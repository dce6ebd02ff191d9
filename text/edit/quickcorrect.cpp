/*
 * Finds web and e-mail addresses in typed text and buffers the keys and characters of a word until
 * Reset. FindAddress scans from left to right and hands a prefix or an '@' to a helper that grows
 * the span around it; comparisons go through QcFold, so capitals and full-width forms match too.
 * PushKey and AppendText fill fixed arrays that drop what doesn't fit, and GetText copies the
 * characters out. The Forward methods call function pointers shared by the whole process and
 * answer 0 while these are null.
 */
#include "text/edit/quickcorrect.h"

#include "platform/win/message.h"
#include "platform/win/module.h"

namespace {

// Both the plain space and the ideographic space lie outside these ranges, so either one ends a
// web address.
bool QcPrintable(WCHAR c)
{
    return (c >= 0x21 && c <= 0x7F) || (c >= 0xFF01 && c <= 0xFF5F);
}

// Full-width forms as their ASCII characters, capitals as small letters.
WCHAR QcFold(WCHAR c)
{
    // Width is folded before case, so a full-width capital passes both steps: 0xFF21 becomes 'A',
    // then 'a'.
    if (c >= 0xFF01 && c <= 0xFF5E) c = WCHAR(c - 0xFEE0);
    if (c >= 'A' && c <= 'Z') c = WCHAR(c + ('a' - 'A'));
    return c;
}

bool QcLetterOrDigit(WCHAR c)
{
    const WCHAR f = QcFold(c);
    return (f >= 'a' && f <= 'z') || (f >= '0' && f <= '9');
}

// The characters an e-mail name is made of.
bool QcNameChar(WCHAR c)
{
    if (QcLetterOrDigit(c)) return true;
    const WCHAR f = QcFold(c);
    // The three ranges are Hangul jamo, compatibility jamo and Hangul syllables. They are tested
    // on c itself, since folding doesn't touch them.
    return f == '_' || f == '-' || (c >= 0x1100 && c <= 0x11FF) || (c >= 0x3130 && c <= 0x318F) ||
           (c >= 0xAC00 && c <= 0xD7A3);
}

bool QcSpace(WCHAR c)
{
    return c == ' ' || c == 0x3000 || c == '\t' || c == '\r' || c == '\n';
}

// Whether the prefix starts at the position with at least one character
// behind it.
bool QcStartsWith(const WCHAR* text, int length, int at, const char* prefix)
{
    // The text is folded but the prefix is not, so prefixes must be given in small letters.
    int i = 0;
    for (; prefix[i]; ++i)
        if (at + i >= length || QcFold(text[at + i]) != WCHAR(prefix[i])) return false;
    return at + i < length;
}

int QcWebAddress(const WCHAR* text, int length, int from, int& start, int& count)
{
    int end = from, dots = 0;
    while (end < length && QcPrintable(text[end])) {
        if (QcFold(text[end]) == '.') ++dots;
        ++end;
    }
    if (end - from <= 7 || dots == 0) return 0;
    while (end > from && !QcLetterOrDigit(text[end - 1]) && QcFold(text[end - 1]) != '/')
        --end;
    start = from;
    count = end - from;
    return 1;
}

bool QcEmailAddress(const WCHAR* text, int length, int at, int& start, int& count)
{
    int first = at;
    while (first > 0 && QcNameChar(text[first - 1]))
        --first;
    if (first == at) return false;
    int end = at + 1, dots = 0;
    for (; end < length; ++end) {
        const WCHAR c = text[end];
        if (QcSpace(c)) break;
        if (QcFold(c) == '.') {
            ++dots;
            continue;
        }
        if (dots > 0 && !QcLetterOrDigit(c)) break;
    }
    if (dots < 1 || dots > 3 || end - (at + 1) <= 3) return false;
    start = first;
    count = end - first;
    return true;
}

} // namespace

CQCorrectMan::Function6 CQCorrectMan::s_function6 = nullptr;
CQCorrectMan::Function9 CQCorrectMan::s_function9 = nullptr;
CQCorrectMan::Function2 CQCorrectMan::s_function2 = nullptr;

CQCorrectMan::~CQCorrectMan()
{
    if (m_module) FreeLibrary(m_module);
    s_function6 = nullptr;
}

CQCorrectMan& CQCorrectMan::Instance()
{
    static CQCorrectMan instance;
    return instance;
}

LONG_PTR CQCorrectMan::Forward2(LONG_PTR a, LONG_PTR b)
{
    return s_function2 ? s_function2(a, b) : 0;
}

LONG_PTR CQCorrectMan::Forward9(LONG_PTR a, LONG_PTR b, LONG_PTR c, LONG_PTR d, LONG_PTR e, LONG_PTR f,
                                LONG_PTR g, LONG_PTR h, LONG_PTR i)
{
    return s_function9 ? s_function9(a, b, c, d, e, f, g, h, i) : 0;
}

LONG_PTR CQCorrectMan::Forward6(LONG_PTR a, LONG_PTR b, LONG_PTR c, LONG_PTR d, LONG_PTR e, LONG_PTR f)
{
    return s_function6 ? s_function6(a, b, c, d, e, f) : 0;
}

void CQCorrectMan::PushKey(int key)
{
    if (m_keyCount >= kMaxKeys) return;
    m_keys[m_keyCount] = key;
    // The high bit says Shift is down as of the key message being handled, so the key must be
    // pushed during that message.
    m_shift[m_keyCount] = (GetKeyState(0x10 /* VK_SHIFT */) & 0x8000) != 0;
    ++m_keyCount;
}

void CQCorrectMan::AppendText(const WCHAR* text)
{
    if (!text) return;
    int length = 0;
    // No length is stored, so the end is searched for. The array has one element more than
    // kMaxChars, which leaves room for the terminator even when full.
    while (length < kMaxChars && m_text[length])
        ++length;
    for (; *text && length < kMaxChars; ++text)
        m_text[length++] = *text;
    m_text[length] = 0;
}

void CQCorrectMan::Reset()
{
    // Old keys and characters stay in the arrays but are out of reach behind the zero count and
    // the terminator.
    m_keyCount = 0;
    m_text[0] = 0;
}

int CQCorrectMan::ToggleImeMode(HWND)
{
    return 0;
}

int CQCorrectMan::Replay(HWND window, WCHAR* target, int capacity)
{
    if (!target || capacity <= 0 || m_keyCount == 0) return 0;
    // Without control over the input mode nothing can be replayed; the
    // target is left an empty text.
    target[0] = 0;
    if (ToggleImeMode(window) == 0) return 0;
    return 0;
}

int CQCorrectMan::GetText(WCHAR* target, int capacity)
{
    if (!target || capacity <= 0) return 0;
    int copied = 0;
    // The capacity includes the terminator: 5 gives at most four characters.
    for (; copied < capacity - 1 && m_text[copied]; ++copied)
        target[copied] = m_text[copied];
    target[copied] = 0;
    return copied;
}

int CQCorrectMan::FindAddress(const WCHAR* text, int length, int& start, int& count)
{
    if (!text || length <= 0) return 0;
    static const char* const kWebPrefixes[] = {"http://", "ftp://", "mailto:", "www."};
    for (int i = 0; i < length; ++i) {
        const WCHAR c = QcFold(text[i]);
        for (const char* prefix : kWebPrefixes)
            if (c == WCHAR(prefix[0]) && QcStartsWith(text, length, i, prefix))
                return QcWebAddress(text, length, i, start, count);
        if (c == '@' && i > 0 && QcEmailAddress(text, length, i, start, count)) return 2;
    }
    return 0;
}
