#include "formats/xhtml/htmlformattokenizer.h"

#include "platform/base/convert.h"
#include "platform/ui/progresspanel.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr size_t kNone = std::u16string::npos;
// Elements skipped inside skipped elements: deeper nesting is not followed
// (the skip fails as if the input had ended), so hostile input cannot run
// the stack out.
constexpr int kMaxSkipDepth = 256;

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

void TrimBlanks(std::string& text)
{
    size_t first = 0;
    while (first < text.size() && IsBlank(text[first]))
        ++first;
    size_t last = text.size();
    while (last > first && IsBlank(text[last - 1]))
        --last;
    text = text.substr(first, last - first);
}

char LowerAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
}

// The ">" that ends a tag whose first candidate is at g, when a CDATA
// section opens before it: the first ">" behind the "]]" of the last
// section that opens before that ">"; kNone when a section is not closed.
size_t ApplyCdataRule(std::u16string_view buffer, size_t g)
{
    static constexpr std::u16string_view kOpen = u"[CDATA[";
    // Only a section that opens before the candidate counts.
    size_t section = buffer.substr(0, g).find(kOpen);
    if (section == kNone) return g;
    for (;;) {
        const size_t close = buffer.find(u"]]", section);
        if (close == kNone) return kNone;
        const size_t end = buffer.find(u'>', close + 2);
        if (end == kNone) return kNone;
        const size_t next = buffer.find(kOpen, close + 2);
        if (next == kNone || next > end) return end;
        section = next;
    }
}

} // namespace

int HtmlFormatReader::Read(char* out, int count)
{
    if (count <= 0 || m_at >= m_bytes.size()) return 0;
    // A paste the user cancelled reads no further: the input ends here.
    if (!QelLongWorkStep(0.9 * double(m_at) / double(m_bytes.size()))) return 0;
    const size_t n = std::min(size_t(count), m_bytes.size() - m_at);
    std::copy_n(m_bytes.data() + m_at, n, out);
    m_at += n;
    return int(n);
}

bool CXMLFormatter::ReadLine(std::string& line)
{
    line.clear();
    bool any = false;
    char c = 0;
    for (;;) {
        if (m_pending >= 0) {
            c = char(m_pending);
            m_pending = -1;
        } else if (m_reader.Read(&c, 1) != 1) {
            break;
        }
        any = true;
        if (c == '\n') break;
        if (c == '\r') {
            // The line feed of a CR LF pair goes with it; any other byte
            // starts the next line and is kept for it.
            char next = 0;
            if (m_reader.Read(&next, 1) == 1 && next != '\n') m_pending = static_cast<unsigned char>(next);
            break;
        }
        line.push_back(c);
    }
    return any;
}

void CXMLFormatter::Consume(size_t count)
{
    m_head += count;
    if (m_head >= m_buffer.size()) {
        m_buffer.clear();
        m_head = 0;
    } else if (m_head > 4096 && m_head > m_buffer.size() / 2) {
        // What was read goes now and then, not at every tag, so that a long
        // line costs no more than its length.
        m_buffer.erase(0, m_head);
        m_head = 0;
    }
}

bool CXMLFormatter::ReadCore(std::string& tag, std::u16string* before, bool endTagMode)
{
    const std::u16string_view marker = endTagMode ? u"</" : u"<";
    const auto rest = [this] { return std::u16string_view(m_buffer).substr(m_head); };
    bool needInput = rest().empty();
    bool found = false;
    bool ended = false;
    // Indexes into the unread part.
    size_t resume = kNone;    // the ">" inside a quoted value last found
    size_t markerFrom = 0;    // the marker is not found before this index
    size_t closeFrom = 0;     // no ">" lies before this index
    size_t quoteOpen = kNone; // the first double quote of the tag
    size_t quoteClose = kNone;
    size_t quoteFrom = 0; // no double quote (or no second one) lies before this index
    for (;;) {
        if (needInput) {
            std::u16string decoded;
            do {
                ++m_line;
                std::string raw;
                if (!ReadLine(raw)) {
                    if (rest().empty()) return false;
                    ended = true;
                } else {
                    decoded = QelUtf8ToUtf16(raw);
                }
            } while (decoded.empty() && !ended);
            needInput = false;
            // A line end is white space between words, also when all that
            // came before it was read already.
            if (!m_buffer.empty() || m_line > 1) m_buffer.push_back(u' ');
            m_buffer += decoded;
        }
        bool searched = true;
        if (!found) {
            const std::u16string_view unread = rest();
            const size_t p = unread.find(marker, markerFrom);
            if (p == kNone) {
                markerFrom = unread.size() >= marker.size() ? unread.size() - marker.size() + 1 : 0;
                needInput = true;
                searched = false;
            } else {
                found = true;
                if (p > 0) {
                    if (before) before->assign(unread.substr(0, p));
                    Consume(p);
                }
            }
        }
        if (searched) {
            const std::u16string_view unread = rest();
            const size_t from = std::max(resume == kNone ? 0 : resume + 1, closeFrom);
            size_t g = unread.find(u'>', from);
            bool quoted = false;
            if (g == kNone) {
                closeFrom = unread.size();
            } else {
                g = ApplyCdataRule(unread, g);
                if (g != kNone) {
                    // A ">" between the first pair of double quotes lies
                    // inside a value. The quotes found stay where they are
                    // while the tag grows; only new input is searched.
                    if (quoteOpen == kNone) {
                        // A quote behind the candidate does not count yet.
                        quoteOpen = unread.substr(0, g).find(u'"', std::min(quoteFrom, g));
                        quoteFrom = quoteOpen == kNone ? g : quoteOpen + 1;
                    }
                    if (quoteOpen != kNone && quoteClose == kNone) {
                        quoteClose = unread.find(u'"', quoteFrom);
                        quoteFrom = quoteClose == kNone ? unread.size() : quoteClose + 1;
                    }
                    if (quoteOpen != kNone && quoteClose != kNone && quoteClose > g) {
                        quoted = true;
                        resume = g;
                    }
                }
            }
            if (g != kNone && !quoted) {
                tag = QelUtf16ToUtf8(unread.substr(1, g - 1));
                Consume(g + 1);
                TrimBlanks(tag);
                return true;
            }
            needInput = true;
        }
        if (ended) return false;
    }
}

bool CXMLFormatter::ReadTag(std::string& tag, std::string* text, bool endTagMode)
{
    std::u16string before;
    if (text) text->clear();
    if (!ReadCore(tag, &before, endTagMode)) return false;
    if (text && !before.empty()) *text = QelUtf16ToUtf8(before);
    return true;
}

bool CXMLFormatter::ReadTagWide(std::string& tag, std::u16string& text)
{
    std::u16string before;
    if (!ReadCore(tag, &before, false)) return false;
    if (!before.empty()) text = std::move(before);
    return true;
}

bool CXMLFormatter::SkipElement(const std::string& tag, const std::string& name)
{
    return SkipElementAt(tag, name, 0);
}

bool CXMLFormatter::SkipElementAt(const std::string& tag, const std::string& name, int depth)
{
    if (!tag.empty() && tag.back() == '/') return true;
    if (depth >= kMaxSkipDepth) return false;
    std::string inner;
    for (;;) {
        if (!ReadTag(inner, nullptr, false)) return false;
        if (inner.empty() || IsCommentTag(inner)) continue;
        if (IsEndTagOf(inner, name)) return true;
        if (!SkipElementAt(inner, HtmlTagName(inner), depth + 1)) return false;
    }
}

void CXMLFormatter::ReadElementText(const std::string& name, std::string& text)
{
    text.clear();
    if (m_atEnd) return;
    // Inside a script only "</" starts a tag.
    const bool endTagMode = name == "SCRIPT";
    std::string tag, before;
    while (ReadTag(tag, &before, endTagMode)) {
        if (tag.empty() || IsCommentTag(tag) || tag.front() == '?') continue;
        text += before;
        if (IsEndTagOf(tag, name)) return;
    }
}

void CHTMLFormatter::Log(int kind, const std::string& name)
{
    char line[32];
    std::snprintf(line, sizeof line, " on line %d\n", Line());
    if (kind == 1)
        m_log += "Ignoer Unknown tag [" + name + "]";
    else
        m_log += "cannot found " + name + "'s end tag";
    m_log += line;
}

bool IsCommentTag(std::string_view tag)
{
    return (tag.size() > 2 && tag.starts_with("//")) || (tag.size() >= 4 && tag.starts_with("!--"));
}

bool HtmlEqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string HtmlTagName(std::string_view tag)
{
    size_t end = 0;
    while (end < tag.size() && !IsBlank(tag[end]))
        ++end;
    return std::string(tag.substr(0, end));
}

std::string HtmlTagAttributes(std::string_view tag)
{
    size_t end = 0;
    while (end < tag.size() && !IsBlank(tag[end]))
        ++end;
    if (end < tag.size()) ++end;
    return std::string(tag.substr(end));
}

bool IsEndTagOf(std::string_view tag, std::string_view name)
{
    if (tag.size() < 2 || tag.front() != '/') return false;
    return HtmlEqualsNoCase(HtmlTagName(tag.substr(1)), name);
}
