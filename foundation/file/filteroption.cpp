/*
 * Reads and edits the "key:value;key:value" text handed to a filter, and passes modify passwords
 * to a registered hashing function. Readers and editors first copy the text into a Wiped buffer,
 * then split that copy with forEachToken and match keys with hasKey, so the caller's buffer can be
 * overwritten while the tokens are still being read. SetPasswordOption first runs
 * RemovePasswordOption, so old password tokens are gone before the new one is appended. The
 * verifier is shared process state, and HashModifyPassword returns 1 until SetModifyVerifier has
 * stored one.
 */
#include "foundation/file/filteroption.h"

#include <atomic>
#include <cstring>
#include <string.h>
#include <string>
#include <vector>

namespace {

std::atomic<ModifyVerifierFn> g_verifier{nullptr};

// A fixed buffer of option text that is wiped when it goes.
struct Wiped
{
    WCHAR text[kFilterOptionSize] = {};
    // A plain memset on an object about to die may be dropped by the optimizer; explicit_bzero may
    // not.
    ~Wiped() { explicit_bzero(text, sizeof text); }
};

size_t length(const WCHAR* s)
{
    return std::char_traits<char16_t>::length(s);
}

// Copies at most kFilterOptionSize - 1 units of src into dst.
void copyCut(WCHAR* dst, const WCHAR* src)
{
    size_t n = 0;
    for (; src[n] && n < kFilterOptionSize - 1; ++n)
        dst[n] = src[n];
    dst[n] = 0;
}

// Calls fn(token, length) for each non-empty ';'-separated token.
template <class Fn>
void forEachToken(const WCHAR* text, Fn fn)
{
    for (const WCHAR* p = text; *p;) {
        const WCHAR* end = p;
        while (*end && *end != u';')
            ++end;
        if (end > p) fn(p, size_t(end - p));
        p = *end ? end + 1 : end;
    }
}

// Whether the token's key (the text before ':', or the whole token) is key.
bool hasKey(const WCHAR* token, size_t n, const WCHAR* key, size_t keyLength)
{
    // The unit after the key must be ':' or the token's end, so key "pw" matches "pw" and "pw:x"
    // but not "pwd:x".
    return n >= keyLength && std::memcmp(token, key, keyLength * sizeof(WCHAR)) == 0 &&
           (n == keyLength || token[keyLength] == u':');
}

// Rebuilds the text without the password tokens into out.
void withoutPassword(const WCHAR* text, WCHAR* out)
{
    size_t used = 0;
    forEachToken(text, [&](const WCHAR* token, size_t n) {
        if (hasKey(token, n, u"pw", 2)) return;
        // The separator goes in only once something has been kept, so dropping the first token
        // leaves no leading ';'.
        if (used && used + 1 < kFilterOptionSize) out[used++] = u';';
        for (size_t i = 0; i < n && used + 1 < kFilterOptionSize; ++i)
            out[used++] = token[i];
    });
    out[used] = 0;
}

} // namespace

BOOL GetFilterOption(WCHAR* value, const WCHAR* key, const WCHAR* options)
{
    if (!value || !key || !options) return FALSE;
    Wiped work;
    copyCut(work.text, options);
    const size_t keyLength = length(key);
    bool found = false;
    forEachToken(work.text, [&](const WCHAR* token, size_t n) {
        if (found || !hasKey(token, n, key, keyLength)) return;
        found = true;
        // Steps over the key and its ':'. For key "pw" and token "pw:ab", n is 5 and start is 3,
        // which copies "ab"; a bare key starts at its own end and gives an empty value.
        const size_t start = n > keyLength ? keyLength + 1 : n;
        size_t out = 0;
        for (size_t i = start; i < n && out + 1 < kFilterOptionSize; ++i)
            value[out++] = token[i];
        value[out] = 0;
    });
    return found;
}

BOOL RemovePasswordOption(WCHAR* options)
{
    if (!options) return FALSE;
    Wiped work, result;
    copyCut(work.text, options);
    withoutPassword(work.text, result.text);
    std::memcpy(options, result.text, (length(result.text) + 1) * sizeof(WCHAR));
    return TRUE;
}

BOOL SetPasswordOption(const WCHAR* password, WCHAR* options)
{
    if (!options) return FALSE;
    if (!password) password = u"";
    const size_t passwordLength = length(password);
    // "pw:", 256 units and the terminator fill the 260 units of token.text exactly. The test
    // stands before the removal so that a refusal leaves the text as it was.
    if (passwordLength > 256) return FALSE;
    // FALSE only without text, which was refused above.
    (void)RemovePasswordOption(options);
    Wiped token;
    token.text[0] = u'p';
    token.text[1] = u'w';
    token.text[2] = u':';
    std::memcpy(token.text + 3, password, passwordLength * sizeof(WCHAR));
    token.text[3 + passwordLength] = 0;
    const size_t used = length(options);
    // Counts the separator only when other tokens remain: "a:1" and password "xy" give 3 + 1 + 3 +
    // 2 = 9. The terminator is not included, hence the >= in the test.
    const size_t total = used + (used ? 1 : 0) + 3 + passwordLength;
    if (total >= kFilterOptionSize) return FALSE;
    size_t at = used;
    if (used) options[at++] = u';';
    std::memcpy(options + at, token.text, (3 + passwordLength + 1) * sizeof(WCHAR));
    return TRUE;
}

void SetModifyVerifier(ModifyVerifierFn verifier)
{
    g_verifier.store(verifier);
}

int HashModifyPassword(const WCHAR* password, CQelStringW& hash, CQelStringW& salt)
{
    if (!password || !*password) return 2;
    if (length(password) > 255) return 3;
    const ModifyVerifierFn verifier = g_verifier.load();
    if (!verifier) return 1;
    verifier(hash, password, salt);
    return 0;
}
