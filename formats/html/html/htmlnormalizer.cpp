// The normaliser: HTML text rewritten as XHTML the XML parser accepts. Only
// the elements of the tag table survive, in upper case; elements HTML leaves
// open are closed where the next tag implies it; white space between block
// tags goes and the spaces of inline text stay; comments and the content of
// STYLE and SCRIPT become XML comments. Whatever the input, every end tag
// written closes the element opened last, and the elements still open at the
// end are closed, so the output is always well-nested.
#include "formats/html/html/htmlsourceloader.h"

#include "formats/html/html/htmltagscanner.h"
#include "formats/html/htmltext.h"
#include "platform/base/convert.h"
#include "platform/ui/progresspanel.h"

#include <pugixml.hpp>

#include <algorithm>

namespace HtmlNormalizerImpl {

constexpr uint32_t kClosesSame = 0x100;
constexpr uint32_t kClosesInner = 0x10000;

char16_t UpperAscii(char16_t c)
{
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c;
}

bool StartsNoCase(std::u16string_view text, std::u16string_view prefix)
{
    return text.size() >= prefix.size() && EqualsAsciiNoCase(text.substr(0, prefix.size()), prefix);
}

bool IsNameStart(char16_t c)
{
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_' || c == u':' || c >= 0x80;
}

bool IsNameChar(char16_t c)
{
    return IsNameStart(c) || (c >= u'0' && c <= u'9') || c == u'-' || c == u'.';
}

// What separates the parts of a tag: the white space that ends a tag's
// name (the no-break space and form feed too) and control characters.
bool IsTagSpace(char16_t c)
{
    return IsHtmlSpace(c) || c < 0x20;
}

// The current name matches a word when it is the word's beginning.
bool MatchesInline(std::u16string_view name)
{
    static constexpr std::u16string_view kInline[] = {u"SPAN", u"P", u"/SPAN", u"B", u"I", u"/B", u"/I"};
    if (name.empty()) return false;
    return std::any_of(std::begin(kInline), std::end(kInline),
                       [&](std::u16string_view word) { return word.starts_with(name); });
}

// Every "--" of a comment's inner text broken up, and no "-" at its end.
std::u16string SafeCommentBody(std::u16string body)
{
    for (size_t at = body.find(u"--"); at != std::u16string::npos; at = body.find(u"--", at))
        body.insert(at + 1, 1, u' ');
    if (!body.empty() && body.back() == u'-') body.push_back(u' ');
    return body;
}

bool IsScriptLike(std::u16string_view name)
{
    return name == u"STYLE" || name == u"SCRIPT" || name == u"NOSCRIPT";
}

// The content of a STYLE, SCRIPT or NOSCRIPT element from position on: STYLE
// and SCRIPT content written as one comment, NOSCRIPT content dropped.
// position stops at the end tag that ends the content (or the end).
void CopyScriptContent(const std::u16string& source, size_t& position, std::u16string_view name,
                       std::u16string& out)
{
    size_t i = position;
    while (i < source.size() && IsHtmlSpace(source[i]))
        ++i;
    const size_t start = i;
    const std::u16string ownEnd = u"</" + std::u16string(name);
    bool inComment = false;
    char16_t quote = 0;
    for (; i < source.size(); ++i) {
        const std::u16string_view at = std::u16string_view(source).substr(i);
        if (!inComment && StartsNoCase(at, ownEnd)) break;
        if (!quote && (StartsNoCase(at, u"</SCRIPT>") || StartsNoCase(at, u"</STYLE>"))) break;
        const char16_t c = source[i];
        if (inComment) {
            if (at.starts_with(u"-->") || at.starts_with(u"->")) inComment = false;
            continue;
        }
        if (quote) {
            if (c == quote) quote = 0;
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (at.starts_with(u"<!-")) {
            inComment = true;
            i += 2;
        }
    }
    position = i;
    if (name == u"NOSCRIPT") return;
    std::u16string body = source.substr(start, i - start);
    if (StartsNoCase(body, u"<!--")) body.erase(0, 4);
    size_t last = body.size();
    while (last > 0 && (body[last - 1] <= u' '))
        --last;
    body.resize(last);
    if (body.ends_with(u"-->")) body.resize(body.size() - 3);
    out += u"<!-- ";
    out += SafeCommentBody(std::move(body));
    out += u" -->";
}

} // namespace HtmlNormalizerImpl

bool IsWellFormedHtmlTag(std::u16string_view tag, std::u16string_view name)
{
    if (tag.size() < 2 || tag.front() != u'<' || tag.back() != u'>') return false;
    if (tag.substr(1, name.size()) != name) return false;
    const size_t after = 1 + name.size();
    if (after < tag.size() && (tag[after] == u'\r' || tag[after] == u'\n')) return false;
    for (size_t i = after; i + 1 < tag.size(); ++i)
        if (tag[i] != u' ' && tag[i] != u'\t') return false;
    return true;
}

std::u16string QuoteHtmlAttributeValues(std::u16string_view tag)
{
    using namespace HtmlNormalizerImpl;
    std::u16string out;
    out.reserve(tag.size() + 16);
    size_t i = 0;
    while (i < tag.size()) {
        char16_t c = tag[i];
        if (c == u'\r' || c == u'\n') c = u' ';
        if (c != u'=') {
            out.push_back(c);
            ++i;
            continue;
        }
        out.push_back(u'=');
        ++i;
        while (i < tag.size() && IsTagSpace(tag[i]))
            ++i;
        if (i < tag.size() && (tag[i] == u'"' || tag[i] == u'\'')) {
            const char16_t quote = tag[i];
            const size_t close = tag.find(quote, i + 1);
            const size_t end = close == std::u16string_view::npos ? tag.size() - 1 : close + 1;
            if (close == std::u16string_view::npos) {
                // An unclosed quote: the value runs to the tag's end.
                out.append(tag.substr(i, end - i));
                out.push_back(quote);
            } else {
                out.append(tag.substr(i, end - i));
            }
            i = end;
            continue;
        }
        out.push_back(u'"');
        while (i < tag.size() && !IsTagSpace(tag[i]) && tag[i] != u'>') {
            if (tag[i] == u'"')
                out += u"&quot;";
            else
                out.push_back(tag[i]);
            ++i;
        }
        out.push_back(u'"');
    }
    return out;
}

std::u16string DropBareHtmlAttributes(std::u16string_view tag)
{
    using namespace HtmlNormalizerImpl;
    if (tag.size() < 2 || tag.front() != u'<') return std::u16string(tag);
    size_t i = 1;
    while (i < tag.size() && !IsTagSpace(tag[i]) && tag[i] != u'>')
        ++i;
    // A "/" before the end is left out: the normaliser writes every end tag
    // itself, so a start tag is never self-closing.
    std::u16string out(tag.substr(0, i));
    while (i < tag.size()) {
        while (i < tag.size() && IsTagSpace(tag[i]))
            ++i;
        if (i >= tag.size() || tag[i] == u'>') break;
        if (tag[i] == u'/') {
            ++i;
            continue;
        }
        const size_t nameStart = i;
        while (i < tag.size() && !IsTagSpace(tag[i]) && tag[i] != u'=' && tag[i] != u'>' && tag[i] != u'/')
            ++i;
        const std::u16string_view name = tag.substr(nameStart, i - nameStart);
        size_t j = i;
        while (j < tag.size() && IsTagSpace(tag[j]))
            ++j;
        if (j >= tag.size() || tag[j] != u'=') {
            if (i == nameStart) ++i; // a stray character
            continue;
        }
        // A value: quoted by QuoteHtmlAttributeValues.
        ++j;
        while (j < tag.size() && IsTagSpace(tag[j]))
            ++j;
        size_t valueEnd = j;
        if (j < tag.size() && (tag[j] == u'"' || tag[j] == u'\'')) {
            const size_t close = tag.find(tag[j], j + 1);
            valueEnd = close == std::u16string_view::npos ? tag.size() : close + 1;
        } else {
            while (valueEnd < tag.size() && !IsTagSpace(tag[valueEnd]) && tag[valueEnd] != u'>')
                ++valueEnd;
        }
        // Names the XML parser refuses go with their values.
        bool good = !name.empty() && IsNameStart(name.front());
        for (char16_t c : name)
            good = good && IsNameChar(c);
        if (good && valueEnd > j && (tag[j] == u'"' || tag[j] == u'\'') && valueEnd - j >= 2 &&
            tag[valueEnd - 1] == tag[j]) {
            out.push_back(u' ');
            out.append(name);
            out.push_back(u'=');
            out.append(tag.substr(j, valueEnd - j));
        }
        i = valueEnd;
    }
    out += u">";
    return out;
}

std::u16string RewriteHtmlComment(std::u16string_view comment)
{
    std::u16string inner;
    if (comment.size() > 7) inner.assign(comment.substr(4, comment.size() - 7));
    return u"<!-- " + HtmlNormalizerImpl::SafeCommentBody(std::move(inner)) + u" -->";
}

int HtmlSourceLoader::OpenCount(const HtmlTagRecord* record) const
{
    for (const auto& [r, n] : m_openCounts)
        if (r == record) return n;
    return 0;
}

bool HtmlSourceLoader::Push(const std::u16string& name, HtmlTagRecord* record)
{
    if (m_stack.size() >= kStackCapacity) return false;
    m_stack.push_back({name, record});
    auto it = std::find_if(m_openCounts.begin(), m_openCounts.end(),
                           [&](const auto& e) { return e.first == record; });
    if (it == m_openCounts.end())
        m_openCounts.emplace_back(record, 1);
    else
        ++it->second;
    return true;
}

void HtmlSourceLoader::CloseTop(std::u16string& out)
{
    if (m_stack.empty()) return;
    out += u"</" + m_stack.back().name + u">";
    for (auto& [r, n] : m_openCounts)
        if (r == m_stack.back().record) --n;
    m_stack.pop_back();
}

void HtmlSourceLoader::RewriteHtmlTag(std::u16string& tag)
{
    // The html start tag alone, made self-closing, as XML: its namespace
    // declarations give the prefixes whose elements keep their whole name.
    if (tag.size() < 2) return;
    std::u16string alone = tag;
    size_t last = alone.size() - 1;
    if (last > 0 && alone[last - 1] != u'/') alone.insert(last, 1, u'/');
    std::unique_ptr<pugi::xml_document> parsed = ParseXml(alone);
    if (!parsed) return;
    const pugi::xml_node element = parsed->document_element();
    pugi::xml_document out;
    pugi::xml_node copy = out.append_child(element.name());
    for (const pugi::xml_attribute& a : element.attributes()) {
        const std::string_view name = a.name();
        if (name == "xmlns") continue;
        copy.append_attribute(a.name()).set_value(a.value());
        if (name.starts_with("xmlns:") && name.size() > 6)
            m_prefixes.push_back(QelUtf8ToUtf16(name.substr(6)));
    }
    // Written by hand: the element's name, then each attribute with its value
    // escaped for XML.
    std::u16string text = u"<" + QelUtf8ToUtf16(copy.name());
    for (const pugi::xml_attribute& a : copy.attributes()) {
        text += u" " + QelUtf8ToUtf16(a.name()) + u"=\"";
        for (char16_t c : QelUtf8ToUtf16(a.value())) {
            if (c == u'&')
                text += u"&amp;";
            else if (c == u'"')
                text += u"&quot;";
            else if (c == u'<')
                text += u"&lt;";
            else
                text.push_back(c);
        }
        text += u"\"";
    }
    tag = text + u">";
}

void HtmlSourceLoader::CopyTextRun(const std::u16string& source, size_t& position, std::u16string& out) const
{
    // The run ends at the next tag, found once: a run of any length costs
    // one pass.
    size_t end = source.find(u'<', position);
    if (end == std::u16string::npos) end = source.size();
    const std::u16string_view run = std::u16string_view(source).substr(position, end - position);
    position = end;
    const bool keepSpaces = m_currentName.empty() || HtmlNormalizerImpl::MatchesInline(m_currentName);
    const bool blank = run.find_first_not_of(u" \t\r\n") == std::u16string_view::npos;
    if (blank && !keepSpaces) {
        // Layout between block tags is dropped; the spaces of a cell that
        // holds only spaces are its content.
        if (m_currentName == u"TD" && end < source.size() &&
            HtmlNormalizerImpl::StartsNoCase(std::u16string_view(source).substr(end), u"</td"))
            for (char16_t c : run)
                if (c == u' ') out.push_back(u' ');
        return;
    }
    out.reserve(out.size() + run.size());
    if (!keepSpaces) {
        // Text directly in a block element: each run of white space is one
        // space between words, as a browser shows it.
        bool space = false;
        for (const char16_t c : run) {
            if (c == u'\r') continue; // a line end is its LF; a lone CR is removed markup
            const bool white = c == u' ' || c == u'\t' || c == u'\n';
            if (white && space) continue;
            out.push_back(white ? u' ' : c);
            space = white;
        }
        return;
    }
    // Inside inline elements spaces and tabs are kept one by one (runs of
    // spaces are content there); a line end in the source (LF or CR LF) is a
    // space. A lone CR is what the pre-passes left of removed markup.
    for (size_t i = 0; i < run.size(); ++i) {
        const char16_t c = run[i];
        if (c == u'\r') {
            if (i + 1 < run.size() && run[i + 1] == u'\n') {
                out.push_back(u' ');
                ++i;
            }
        } else if (c == u'\n') {
            out.push_back(u' ');
        } else {
            out.push_back(c);
        }
    }
}

void HtmlSourceLoader::WriteStartTag(HtmlTagRecord* record, const std::u16string& name,
                                     const std::u16string& tag, std::u16string& out)
{
    using namespace HtmlNormalizerImpl;
    if (record->flags == 0) {
        // An empty element: written as a start tag and its end tag.
        std::u16string t = tag;
        if (t.size() >= 2) {
            size_t k = t.size() - 1; // the ">"
            while (k > 0 && t[k - 1] == u' ')
                --k;
            if (k > 0 && t[k - 1] == u'/') t.erase(k - 1, 1);
        }
        out += t;
        out += u"</" + name + u">";
        return;
    }
    if ((record->flags & kClosesSame) && !EqualsAsciiNoCase(name, u"P") &&
        !EqualsAsciiNoCase(name, u"SPAN")) {
        for (size_t i = m_stack.size(); i-- > 0;) {
            const std::u16string& entry = m_stack[i].name;
            if (entry == record->firstLimit) break;
            if (entry == record->secondLimit && entry != name) break;
            if (entry == name && OpenCount(record) > 0) {
                while (m_stack.size() > i)
                    CloseTop(out);
                break;
            }
        }
    }
    // A full stack takes no more elements: the tag is left out (its content
    // stays) so that every element written can be closed.
    if (!Push(name, record)) return;
    out += tag;
}

void HtmlSourceLoader::WriteEndTag(HtmlTagRecord* record, const std::u16string& name,
                                   const std::u16string& tag, std::u16string& out)
{
    using namespace HtmlNormalizerImpl;
    if (!record || record->flags == 0 || OpenCount(record) < 1) return;
    if (record->flags & kClosesInner) {
        bool endedOnStop = false;
        while (m_stack.size() >= 2) {
            const std::u16string& entry = m_stack.back().name;
            if (entry == name) break;
            if (entry == record->firstLimit || entry == record->secondLimit) {
                endedOnStop = true;
                break;
            }
            CloseTop(out);
        }
        if (endedOnStop) {
            if (!Push(name, record)) return;
            out += u"<" + name + u">";
        }
    }
    // The end tag closes the innermost open element of its name, with every
    // element opened inside it; without one it is left out.
    size_t at = m_stack.size();
    while (at > 0 && m_stack[at - 1].name != name)
        --at;
    if (at == 0) return;
    while (m_stack.size() > at)
        CloseTop(out);
    std::u16string end = tag;
    if (!IsWellFormedHtmlTag(end, u"/" + name)) end = u"</" + name + u">";
    out += end;
    for (auto& [r, n] : m_openCounts)
        if (r == m_stack.back().record) --n;
    m_stack.pop_back();
}

int HtmlSourceLoader::Normalize(std::u16string& text)
{
    using namespace HtmlNormalizerImpl;
    InitHtmlTagTable();
    m_stack.clear();
    m_openCounts.clear();
    m_currentName.clear();
    size_t skip = 0;
    while (skip < text.size() &&
           (text[skip] == u'\t' || text[skip] == u'\n' || text[skip] == u'\r' || text[skip] == u' '))
        ++skip;
    HtmlTagScanState state;
    state.text = text.substr(skip);
    std::u16string out;
    out.reserve(state.text.size() + state.text.size() / 4);
    std::u16string name;
    std::u16string tag;
    while (ScanNextHtmlTag(state, name, tag)) {
        // A paste the user cancelled stops here.
        if (!QelLongWorkStep(0.1 + 0.3 * double(state.position) / double(state.text.size()))) {
            text.clear();
            return 0;
        }
        for (char16_t& c : name)
            c = UpperAscii(c);
        if (!tag.empty() && tag.size() > name.size() && !name.empty()) {
            std::copy(name.begin(), name.end(), tag.begin() + 1);
            // The name stands apart from what follows it (the scanner's cut
            // of a value-less word can join them), so that the attribute
            // steps below never take the rest for part of the name.
            const size_t after = 1 + name.size();
            if (after < tag.size() && !IsTagSpace(tag[after]) && tag[after] != u'>' && tag[after] != u'/')
                tag.insert(after, 1, u' ');
        }
        if (name == u"HTML") {
            // Quoted first, so that the tag parses as XML on its own.
            if (!IsWellFormedHtmlTag(tag, name)) tag = DropBareHtmlAttributes(QuoteHtmlAttributeValues(tag));
            RewriteHtmlTag(tag);
        }
        m_currentName = name;
        bool isEnd = false;
        HtmlTagRecord* record = FindHtmlTagOrEnd(name, isEnd, &m_prefixes);
        const std::u16string base = isEnd ? name.substr(1) : name;
        // A name XML would refuse (a known prefix followed by anything)
        // counts as outside the vocabulary.
        if (record && (base.empty() || !IsNameStart(base.front()) ||
                       !std::all_of(base.begin(), base.end(), IsNameChar)))
            record = nullptr;
        if (isEnd) {
            WriteEndTag(record, base, tag, out);
            if (base == u"HTML") break;
            CopyTextRun(state.text, state.position, out);
        } else if (record) {
            std::u16string t = tag;
            if (!t.empty() && !IsWellFormedHtmlTag(t, name))
                t = DropBareHtmlAttributes(QuoteHtmlAttributeValues(t));
            const size_t depth = m_stack.size();
            WriteStartTag(record, name, t, out);
            if (IsScriptLike(name) && m_stack.size() > depth)
                CopyScriptContent(state.text, state.position, name, out);
            CopyTextRun(state.text, state.position, out);
        } else if (tag.starts_with(u"<!-")) {
            out += RewriteHtmlComment(tag);
            CopyTextRun(state.text, state.position, out);
        } else {
            CopyTextRun(state.text, state.position, out);
        }
        if (state.position >= state.text.size()) break;
    }
    while (!m_stack.empty())
        CloseTop(out);
    text = std::move(out);
    return 1;
}
