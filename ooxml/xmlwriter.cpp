// Writing an element tree as the XML of a part. Every namespace the tree uses
// is declared on the root element with the standard prefix; the program's own
// extension namespaces used outside an alternate-content choice are marked
// ignorable, so other consumers skip them.
#include "foundation/text/xmlescape.h"
#include "ooxml/elementaccess.h"
#include "ooxml/schema.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>

namespace OOXML {
namespace {

// Turns an element tree into XML text in two walks. The first gathers the namespaces in use and
// the second writes the markup, because the root's start tag comes out first and has to declare
// what elements far below it need. Between the walks each namespace gets its final prefix.
// Namespaces in the schema tables are tracked by index and others by URI, and both walks must
// treat a name the same way, or a prefix would be written undeclared. The state lives in one
// writer object that serves a single tree.
constexpr std::string_view kWriterXmlNamespace = "http://www.w3.org/XML/1998/namespace";

// Namespaces whose content other programs do not understand.
bool IsOwnExtension(int ns)
{
    // The index is not checked here, so callers must have ruled out negative values first.
    std::string_view prefix = Schema::kNamespaces[ns].prefix;
    return prefix == "zp" || prefix == "zc";
}

// Runs of spaces yield no empty tokens: " a  b " calls f with "a" and then "b". After trailing
// spaces end equals pos, so f is not called.
template <class F>
void ForEachToken(std::string_view text, F f)
{
    size_t pos = 0;
    while (pos < text.size()) {
        while (pos < text.size() && text[pos] == ' ')
            ++pos;
        size_t end = text.find(' ', pos);
        if (end == std::string_view::npos) end = text.size();
        if (end > pos) f(text.substr(pos, end - pos));
        pos = end;
    }
}

class Writer
{
public:
    std::string Run(const CSDObject* root)
    {
        // The root starts outside any choice. Collecting and assigning must both finish before
        // Element runs, since it only looks prefixes up.
        Collect(root, false);
        AssignPrefixes();
        m_out.reserve(4096);
        m_out += "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n";
        Element(root, true);
        // A member is not moved implicitly on return; without the move the whole text would be
        // copied. It leaves the writer spent.
        return std::move(m_out);
    }

private:
    static const Schema::ElementInfo* Info(const CSDObject* e)
    {
        return Schema::FindElementById(e->GetType());
    }

    void UseKnown(int ns, bool inChoice)
    {
        // A negative index is a failed lookup, such as a Requires token that matches no known
        // prefix.
        if (ns < 0) return;
        // The xml prefix is built into XML, and a namespace with an empty prefix is written
        // without one, so neither gets a declaration.
        if (Schema::kNamespaces[ns].uri == kWriterXmlNamespace || !*Schema::kNamespaces[ns].prefix) return;
        m_known.insert(ns);
        // One use outside a choice is enough: later uses inside a choice do not take the mark
        // back.
        if (!inChoice && IsOwnExtension(ns)) m_ignorable.insert(ns);
    }

    void UseUnknown(const UnknownName& name)
    {
        if (name.ns.empty() || name.ns == kWriterXmlNamespace) return;
        int ns = Schema::FindNamespace(name.ns);
        if (ns >= 0) {
            // A name kept as text may still carry a schema URI. It then shares the standard
            // prefix, and passing true keeps this path from marking it ignorable.
            UseKnown(ns, true);
            return;
        }
        // The first use of a URI fixes its place in the declarations and its preferred prefix;
        // later uses with another prefix are written with the same final one.
        if (!m_unknown.count(name.ns)) {
            m_unknown.emplace(name.ns, std::string());
            m_unknownOrder.push_back(name.ns);
            m_preferred.emplace(name.ns, name.prefix);
        }
    }

    // The flag is passed by value, so it covers a choice and its descendants but not the siblings
    // that follow.
    void Collect(const CSDObject* e, bool inChoice)
    {
        if (e->GetType() == El::mc_Choice) {
            inChoice = true;
            // Requires names prefixes inside a plain attribute value, so they need declaring even
            // when no element or attribute uses them.
            if (const char* required = e->GetAttributeText(At::Requires))
                ForEachToken(required,
                             [&](std::string_view p) { UseKnown(Schema::FindNamespaceByPrefix(p), true); });
        }
        if (const Schema::ElementInfo* info = Info(e))
            UseKnown(info->ns, inChoice);
        else if (const auto* extra = CElementAccess::GetExtra(e))
            UseUnknown(extra->name);
        for (const auto& a : CElementAccess::Attributes(e)) {
            const Schema::AttributeName* name = Schema::GetAttributeName(a.id);
            if (name && name->ns != Schema::kNoNamespace) UseKnown(name->ns, inChoice);
        }
        // Not part of the else above: an element the schema knows can carry extra attributes too.
        if (const auto* extra = CElementAccess::GetExtra(e))
            for (const auto& a : extra->attributes)
                UseUnknown(a.name);
        for (const CSDObject* c : e->GetChildList())
            Collect(c, inChoice);
    }

    // Schema prefixes are reserved first, so unknown namespaces give way to them. If two unknown
    // URIs both prefer a free "q", the first keeps it and the second becomes "ns1", or "ns2" if
    // "ns1" is taken.
    void AssignPrefixes()
    {
        std::set<std::string> taken;
        for (int ns : m_known)
            taken.insert(Schema::kNamespaces[ns].prefix);
        taken.insert("xml");
        taken.insert("xmlns");
        int counter = 0;
        for (const std::string& uri : m_unknownOrder) {
            std::string prefix = m_preferred[uri];
            // XML reserves names that begin with "xml", so such a preference is replaced.
            if (prefix.empty() || taken.count(prefix) || prefix.substr(0, 3) == "xml") {
                do
                    prefix = "ns" + std::to_string(++counter);
                while (taken.count(prefix));
            }
            taken.insert(prefix);
            m_unknown[uri] = prefix;
        }
        // The root will carry mc:Ignorable, whose own prefix then needs a declaration even if the
        // tree never uses it.
        if (!m_ignorable.empty())
            UseKnown(Schema::FindNamespace("http://schemas.openxmlformats.org/markup-compatibility/2006"),
                     true);
    }

    // Tests in the same order as UseUnknown, so a collected name finds the prefix declared for it.
    // An empty result means the name is written bare.
    std::string Prefix(const UnknownName& name) const
    {
        if (name.ns.empty()) return {};
        if (name.ns == kWriterXmlNamespace) return "xml";
        int ns = Schema::FindNamespace(name.ns);
        if (ns >= 0) return Schema::kNamespaces[ns].prefix;
        auto it = m_unknown.find(name.ns);
        return it == m_unknown.end() ? std::string() : it->second;
    }

    // Writes both the start and the end tag's name, which keeps the two identical.
    void Name(const CSDObject* e)
    {
        if (const Schema::ElementInfo* info = Info(e)) {
            const char* prefix = Schema::kNamespaces[info->ns].prefix;
            if (*prefix) {
                m_out += prefix;
                m_out += ':';
            }
            m_out += info->local;
        } else if (const auto* extra = CElementAccess::GetExtra(e)) {
            std::string prefix = Prefix(extra->name);
            if (!prefix.empty()) {
                m_out += prefix;
                m_out += ':';
            }
            m_out += extra->name.local;
        } else {
            m_out += "unknown";
        }
    }

    // Writes an attribute of the element being written, unless the element
    // has one of that name already (a start tag never names one twice).
    void Attribute(std::string_view prefix, std::string_view local, std::string_view value)
    {
        const size_t start = m_out.size();
        m_out += ' ';
        if (!prefix.empty()) {
            m_out += prefix;
            m_out += ':';
        }
        m_out += local;
        const std::string_view name = std::string_view(m_out).substr(start + 1);
        // Earlier names are kept as positions because m_out may reallocate as it grows, which
        // would leave views dangling. With start at 10, "r:id" is recorded as (11, 4).
        for (const auto& [at, length] : m_attributeNames)
            if (std::string_view(m_out).substr(at, length) == name) {
                // Cuts off the space and name just appended, so the first value given wins.
                m_out.resize(start);
                return;
            }
        m_attributeNames.emplace_back(start + 1, name.size());
        m_out += "=\"";
        AppendEscaped(m_out, value, true);
        m_out += '"';
    }

    // A block written as it was read (an alternate content block), its start
    // tag without any attribute given twice (a namespace declared twice
    // included). A start tag that cannot be taken apart goes as it is.
    void AppendBlock(const std::string& block)
    {
        const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
        size_t at = 1;
        if (block.empty() || block[0] != '<') {
            m_out += block;
            return;
        }
        while (at < block.size() && !space(block[at]) && block[at] != '>' && block[at] != '/')
            ++at;
        // The filtered tag is built aside, so that any break below can still write the block
        // untouched.
        std::string head = block.substr(0, at);
        std::vector<std::string_view> names;
        for (;;) {
            while (at < block.size() && space(block[at]))
                ++at;
            if (at >= block.size()) break;
            if (block[at] == '>' || block[at] == '/') {
                // Only the first tag is filtered; everything from its end onward is copied
                // verbatim.
                head += std::string_view(block).substr(at);
                m_out += head;
                return;
            }
            const size_t nameStart = at;
            while (at < block.size() && block[at] != '=' && !space(block[at]))
                ++at;
            const std::string_view name = std::string_view(block).substr(nameStart, at - nameStart);
            while (at < block.size() && space(block[at]))
                ++at;
            if (at >= block.size() || block[at] != '=') break;
            ++at;
            while (at < block.size() && space(block[at]))
                ++at;
            if (at >= block.size() || (block[at] != '"' && block[at] != '\'')) break;
            const char quote = block[at];
            ++at;
            // Skips to the matching quote, so a '>' or '/' inside a value does not end the tag.
            while (at < block.size() && block[at] != quote)
                ++at;
            if (at >= block.size()) break;
            ++at;
            // The position is already past the value, so a repeat is simply dropped: x="1" x="2"
            // y="3" becomes x="1" y="3".
            if (std::find(names.begin(), names.end(), name) != names.end()) continue;
            names.push_back(name);
            head += ' ';
            head += std::string_view(block).substr(nameStart, at - nameStart);
        }
        m_out += block;
    }

    void Element(const CSDObject* e, bool root)
    {
        // The stored block replaces the whole element, children included. The root is exempt
        // because its start tag must carry the declarations.
        if (const auto* extra = CElementAccess::GetExtra(e); extra && extra->writeAlternate && !root) {
            AppendBlock(extra->alternate);
            return;
        }
        m_out += '<';
        Name(e);
        // Children are written after this start tag is closed, so one list can serve every level.
        m_attributeNames.clear();
        if (root) {
            for (int ns : m_known)
                Attribute("xmlns", Schema::kNamespaces[ns].prefix, Schema::kNamespaces[ns].uri);
            for (const std::string& uri : m_unknownOrder)
                Attribute("xmlns", m_unknown[uri], uri);
            if (!m_ignorable.empty()) {
                std::string list;
                for (int ns : m_ignorable) {
                    if (!list.empty()) list += ' ';
                    list += Schema::kNamespaces[ns].prefix;
                }
                Attribute("mc", "Ignorable", list);
            }
        }
        for (const auto& a : CElementAccess::Attributes(e)) {
            const Schema::AttributeName* attr = Schema::GetAttributeName(a.id);
            if (!attr) continue;
            // The computed list was written above and replaces the tree's own value, which is kept
            // only when nothing was marked ignorable.
            if (root && a.id == At::mc_Ignorable && !m_ignorable.empty()) continue;
            std::string_view prefix =
                attr->ns == Schema::kNoNamespace ? std::string_view() : Schema::kNamespaces[attr->ns].prefix;
            Attribute(prefix, attr->local, a.Value());
        }
        const auto* extra = CElementAccess::GetExtra(e);
        if (extra)
            for (const auto& a : extra->attributes)
                Attribute(Prefix(a.name.ns.empty() ? UnknownName{} : a.name), a.name.local, a.value);
        const std::string& text = e->GetTextUtf8();
        bool raw = extra && extra->hasRaw && !extra->raw.empty();
        // The short form is used only when text, children and raw content are all absent.
        if (text.empty() && e->GetChildList().empty() && !raw) {
            m_out += "/>";
            return;
        }
        m_out += '>';
        // The order is fixed: text, then children, then raw markup, which goes out unescaped.
        AppendEscaped(m_out, text, false);
        for (const CSDObject* c : e->GetChildList())
            Element(c, false);
        if (raw) m_out += extra->raw;
        m_out += "</";
        Name(e);
        m_out += '>';
    }

    std::set<int> m_known;
    std::set<int> m_ignorable;
    std::map<std::string, std::string> m_unknown;
    std::map<std::string, std::string> m_preferred;
    // Keeps first-use order, which the maps lose by sorting on URI; it decides who gets a
    // contested prefix.
    std::vector<std::string> m_unknownOrder;
    // Where the names of the attributes written on the element being
    // written stand in the output.
    std::vector<std::pair<size_t, size_t>> m_attributeNames;
    std::string m_out;
};

} // namespace

void AppendEscaped(std::string& out, std::string_view text, bool attribute)
{
    // Attribute values also need quotes escaped, since they delimit the value, and line breaks,
    // which a parser would otherwise turn into spaces.
    AppendXmlEscaped(
        out, text, attribute ? kXmlEscapeQuote | kXmlEscapeBreaks | kXmlEscapeControls : kXmlEscapeControls);
}

std::string SerializeElementTree(const CSDObject* root)
{
    Writer writer;
    return writer.Run(root);
}

std::string ElementXml(const CSDObject* e)
{
    // Null gives an empty string here, whereas SerializeElementTree needs a real element because
    // Collect dereferences it at once.
    return e ? SerializeElementTree(e) : std::string();
}

} // namespace OOXML
