/*
 * Cuts text into tokens with a cursor that only moves forward, one token per call. The path
 * tokenizer sorts characters into separators, delimiters and the rest, and copies each token out.
 * The space splitter instead returns pointers into the caller's text, which must outlive them.
 */
#include "shape/render/pathtokenizer.h"

PathStringTokenizer::PathStringTokenizer(const CQelStringW& emptyToken, const WCHAR* separators,
                                         const WCHAR* delimiters, const CQelStringW& source, bool emitEmpty)
    : m_separators(separators ? separators : u""), m_delimiters(delimiters ? delimiters : u""),
      m_source(source), m_emitEmpty(emitEmpty), m_emptyToken(emptyToken)
{}

bool PathStringTokenizer::IsSeparator(WCHAR c) const
{
    return m_separators.find(c) != std::u16string::npos;
}

bool PathStringTokenizer::IsDelimiter(WCHAR c) const
{
    return m_delimiters.find(c) != std::u16string::npos;
}

bool PathStringTokenizer::Next(CQelStringW& out)
{
    const WCHAR* s = m_source.GetString();
    const int n = m_source.GetLength();
    for (int i = m_pos; i < n; ++i) {
        const WCHAR ch = s[i];
        if (IsDelimiter(ch)) {
            // Text before a delimiter goes out first; the cursor stops on the delimiter, so the
            // next call returns it.
            if (i > m_pos) {
                (void)out.AssignCopy(i - m_pos, s + m_pos);
                m_pos = i;
                return true;
            }
            // A separator right before a delimiter leaves an empty place: with comma as separator
            // and l as delimiter, "5,l" gives 5, the empty token, then l. The cursor stays put, so
            // m_pending keeps the next call from emitting the empty token again.
            if (m_emitEmpty && !m_pending && i > 0 && IsSeparator(s[i - 1])) {
                out = m_emptyToken;
                m_pending = true;
                return true;
            }
            m_pending = false;
            (void)out.AssignCopy(1, s + i);
            m_pos = i + 1;
            return true;
        }
        if (IsSeparator(ch)) {
            if (i > m_pos) {
                (void)out.AssignCopy(i - m_pos, s + m_pos);
                m_pos = i + 1;
                return true;
            }
            if (m_emitEmpty) {
                out = m_emptyToken;
                m_pos = i + 1;
                return true;
            }
            m_pos = i + 1;
            continue;
        }
        // The last token may end with the source instead of a separator.
        if (i == n - 1) {
            (void)out.AssignCopy(n - m_pos, s + m_pos);
            m_pos = n;
            return true;
        }
    }
    return false;
}

const WCHAR* SpaceSplitter::Next(int* length)
{
    if (!m_text) return nullptr;
    while (m_pos < m_length && m_text[m_pos] == u' ')
        ++m_pos;
    if (m_pos >= m_length) return nullptr;
    const int start = m_pos;
    while (m_pos < m_length && m_text[m_pos] != u' ')
        ++m_pos;
    // The token has no terminator of its own, so its length is needed to read it.
    if (length) *length = m_pos - start;
    const WCHAR* token = m_text + start;
    if (m_pos < m_length) ++m_pos; // past the space
    return token;
}
