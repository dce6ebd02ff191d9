// Reading an XML part into an element tree. pugixml parses the text (it never
// loads a DTD or an external entity, and expands only the predefined and
// numeric character references); the walk below resolves namespaces, applies
// markup compatibility and caps the nesting depth.
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlerror.h"
#include "ooxml/schema.h"

#include <pugixml.hpp>

#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace OOXML {
namespace {

constexpr std::string_view kMarkupCompatibility =
    "http://schemas.openxmlformats.org/markup-compatibility/2006";
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_ws_pcdata_single;

struct Binding
{
    std::string_view prefix;
    std::string_view uri;
};

struct QName
{
    std::string_view prefix;
    std::string_view local;
};

QName Split(const char* name)
{
    std::string_view s(name);
    size_t colon = s.find(':');
    if (colon == std::string_view::npos) return {{}, s};
    return {s.substr(0, colon), s.substr(colon + 1)};
}

bool IsDeclaration(std::string_view name)
{
    return name == "xmlns" || name.substr(0, 6) == "xmlns:";
}

// A name that namespaces allow: a local name, or a prefix and a local name
// (a name in its own right) joined by one colon. XML itself also allows ":",
// "a:", "a:1" and "a:b:c", which no namespace-aware reader accepts and which
// cannot be written back as read.
bool IsQName(std::string_view name)
{
    size_t colon = name.find(':');
    if (colon == std::string_view::npos) return !name.empty();
    if (colon == 0 || colon + 1 == name.size() || name.find(':', colon + 1) != std::string_view::npos)
        return false;
    // The local part starts a name of its own ("a:1" would be written as "1").
    const char c = name[colon + 1];
    return !(c >= '0' && c <= '9') && c != '-' && c != '.';
}

class Reader
{
public:
    Reader(COOXMLPart* part, const COOXMLPackageLimits& limits) : m_part(part), m_limits(limits) {}

    HRESULT Run(pugi::xml_node element, std::unique_ptr<CSDObject>& root)
    {
        m_root = &root;
        Element(element, nullptr);
        if (m_hr == S_OK && !root) m_hr = m_dropped ? OOXML_E_BADXML : OOXML_E_NOTXML;
        if (m_hr == S_OK && m_dropped) m_hr = OOXML_S_NAMESDROPPED;
        return m_hr;
    }

private:
    struct Marks
    {
        size_t scope, ignorable, process;
    };

    Marks Mark() const { return {m_scope.size(), m_ignorable.size(), m_process.size()}; }
    void Restore(const Marks& m)
    {
        m_scope.resize(m.scope);
        m_ignorable.resize(m.ignorable);
        m_process.resize(m.process);
    }

    std::string_view Resolve(std::string_view prefix, bool* declared = nullptr) const
    {
        if (prefix == "xml") {
            if (declared) *declared = true;
            return kXmlNamespace;
        }
        for (auto it = m_scope.rbegin(); it != m_scope.rend(); ++it) {
            if (it->prefix == prefix) {
                if (declared) *declared = true;
                return it->uri;
            }
        }
        if (declared) *declared = prefix.empty();
        return {};
    }

    // Namespace declarations and the markup-compatibility attributes of an element.
    void Declare(pugi::xml_node n)
    {
        for (pugi::xml_attribute a : n.attributes()) {
            std::string_view name = a.name();
            if (name == "xmlns") {
                m_scope.push_back({{}, a.value()});
            } else if (name.substr(0, 6) == "xmlns:") {
                // A prefix is bound to a namespace (never undeclared with ""),
                // xmlns never, xml only to its own.
                std::string_view prefix = name.substr(6), uri = a.value();
                if (IsQName(name) && !uri.empty() && prefix != "xmlns" &&
                    (prefix == "xml") == (uri == kXmlNamespace))
                    m_scope.push_back({prefix, uri});
                else
                    m_dropped = true;
            }
        }
        for (pugi::xml_attribute a : n.attributes()) {
            QName q = Split(a.name());
            if (q.prefix.empty() || Resolve(q.prefix) != kMarkupCompatibility) continue;
            if (q.local == "Ignorable") {
                ForEachToken(a.value(), [&](std::string_view token) {
                    bool declared = false;
                    std::string_view uri = Resolve(token, &declared);
                    if (declared && !uri.empty()) m_ignorable.push_back(uri);
                });
            } else if (q.local == "ProcessContent") {
                ForEachToken(a.value(), [&](std::string_view token) {
                    size_t colon = token.find(':');
                    if (colon == std::string_view::npos) return;
                    std::string_view uri = Resolve(token.substr(0, colon));
                    if (!uri.empty())
                        m_process.push_back(std::string(uri) + '|' + std::string(token.substr(colon + 1)));
                });
            }
        }
    }

    template <class F>
    static void ForEachToken(std::string_view text, F f)
    {
        size_t pos = 0;
        while (pos < text.size()) {
            while (pos < text.size() &&
                   (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
                ++pos;
            size_t end = pos;
            while (end < text.size() &&
                   !(text[end] == ' ' || text[end] == '\t' || text[end] == '\n' || text[end] == '\r'))
                ++end;
            if (end > pos) f(text.substr(pos, end - pos));
            pos = end;
        }
    }

    bool IsIgnorable(std::string_view uri) const
    {
        for (std::string_view u : m_ignorable)
            if (u == uri) return true;
        return false;
    }

    bool ProcessesContent(std::string_view uri, std::string_view local) const
    {
        std::string any = std::string(uri) + "|*";
        std::string one = std::string(uri) + '|' + std::string(local);
        for (const std::string& p : m_process)
            if (p == any || p == one) return true;
        return false;
    }

    static bool Understood(std::string_view uri) { return Schema::FindNamespace(uri) >= 0; }

    // A part has one root: further top-level elements (the second element of
    // an alternate-content choice at the top) are not read.
    bool HasPlace(const CSDObject* parent) const { return parent || !*m_root; }

    void Attach(CSDObject* parent, CSDObject* e)
    {
        if (parent) {
            CElementAccess::AppendParsed(parent, e);
        } else {
            m_root->reset(e);
            CElementAccess::SetPart(e, m_part);
        }
    }

    void Children(pugi::xml_node n, CSDObject* parent)
    {
        for (pugi::xml_node c = n.first_child(); c && m_hr == S_OK; c = c.next_sibling())
            if (c.type() == pugi::node_element) Element(c, parent);
    }

    static void AppendText(pugi::xml_node n, std::string& text)
    {
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling())
            if (c.type() == pugi::node_pcdata || c.type() == pugi::node_cdata) text += c.value();
    }

    void AlternateContent(pugi::xml_node ac, CSDObject* parent)
    {
        pugi::xml_node chosen, fallback;
        for (pugi::xml_node c = ac.first_child(); c && !chosen; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            QName q = Split(c.name());
            Marks m = Mark();
            Declare(c);
            if (Resolve(q.prefix) == kMarkupCompatibility) {
                if (q.local == "Choice") {
                    bool ok = true;
                    ForEachToken(c.attribute("Requires").value(), [&](std::string_view token) {
                        bool declared = false;
                        std::string_view uri = Resolve(token, &declared);
                        if (!declared || !Understood(uri)) ok = false;
                    });
                    if (ok && c.attribute("Requires")) chosen = c;
                } else if (q.local == "Fallback" && !fallback) {
                    fallback = c;
                }
            }
            Restore(m);
        }
        if (!chosen) chosen = fallback;
        if (!chosen) return;
        Marks m = Mark();
        Declare(chosen);
        Children(chosen, parent);
        Restore(m);
    }

    // Whether the element already has an attribute that would be written
    // with the same name (XML allows an attribute once).
    static bool HasAttribute(CSDObject* e, uint16_t id, std::string_view uri, std::string_view local)
    {
        if (id) {
            for (const auto& a : CElementAccess::Attributes(e))
                if (a.id == id) return true;
        } else if (uri.empty()) {
            id = Schema::FindAttribute(Schema::kNoNamespace, local);
            if (id)
                for (const auto& a : CElementAccess::Attributes(e))
                    if (a.id == id) return true;
        }
        if (const auto* extra = CElementAccess::GetExtra(e))
            for (const auto& a : extra->attributes)
                if (a.name.local == local && a.name.ns == uri) return true;
        return false;
    }

    void AddExtraAttribute(CSDObject* e, std::string_view uri, QName q, const char* value)
    {
        if (HasAttribute(e, 0, uri, q.local)) {
            m_dropped = true;
            return;
        }
        CElementAccess::Extra(e).attributes.push_back(
            {{std::string(uri), std::string(q.prefix), std::string(q.local)}, value});
    }

    void Attributes(pugi::xml_node n, CSDObject* e)
    {
        auto& attrs = CElementAccess::Attributes(e);
        for (pugi::xml_attribute a : n.attributes()) {
            std::string_view name = a.name();
            if (!IsQName(name)) {
                m_dropped = true;
                continue;
            }
            if (IsDeclaration(name)) continue;
            QName q = Split(a.name());
            uint16_t ns = Schema::kNoNamespace;
            std::string_view uri;
            if (!q.prefix.empty()) {
                bool declared = false;
                uri = Resolve(q.prefix, &declared);
                if (!declared) {
                    // Without its namespace the attribute would come back as
                    // another one (r:id as id).
                    m_dropped = true;
                    continue;
                }
                if (uri == kMarkupCompatibility) continue; // consumed while reading
                int index = Schema::FindNamespace(uri);
                if (index < 0) {
                    if (IsIgnorable(uri)) continue;
                    AddExtraAttribute(e, uri, q, a.value());
                    continue;
                }
                ns = static_cast<uint16_t>(index);
            }
            uint16_t id = Schema::FindAttribute(ns, q.local);
            if (id && e->GetType() != 0) {
                if (HasAttribute(e, id, uri, q.local))
                    m_dropped = true;
                else
                    attrs.push_back({id, a.value()});
            } else {
                AddExtraAttribute(e, uri, q, a.value());
            }
        }
    }

    // Children of an extension that the model does not know stay XML text.
    bool KeepsRaw(pugi::xml_node n, uint16_t type)
    {
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            Marks m = Mark();
            Declare(c);
            QName q = Split(c.name());
            int ns = Schema::FindNamespace(Resolve(q.prefix));
            const Schema::ElementInfo* info = Schema::FindElement(ns, q.local);
            bool known = info && Schema::FindParticle(type, info->id);
            Restore(m);
            if (!known) return true;
        }
        return false;
    }

    enum class Fragment
    {
        Ok,
        TooDeep,
        BadName, // a name that could not be read back, or an attribute given twice
    };

    // The prefixes a subtree uses that it does not declare itself, and whether
    // it can be kept as it is: names that namespaces allow, every prefix
    // declared (inside or further up), no attribute twice.
    Fragment CollectPrefixes(pugi::xml_node top, std::set<std::string>& used) const
    {
        uint32_t depth = m_depth + 1;
        std::vector<std::pair<uint32_t, Binding>> inner; // declarations inside, by depth
        auto resolve = [&](std::string_view prefix, bool* declared) -> std::string_view {
            if (prefix == "xml") {
                *declared = true;
                return kXmlNamespace;
            }
            for (auto it = inner.rbegin(); it != inner.rend(); ++it)
                if (it->second.prefix == prefix) {
                    *declared = true;
                    return it->second.uri;
                }
            return Resolve(prefix, declared);
        };
        pugi::xml_node n = top;
        while (n) {
            if (depth > m_limits.maxDepth) return Fragment::TooDeep;
            while (!inner.empty() && inner.back().first >= depth)
                inner.pop_back();
            std::string_view name = n.name();
            if (!IsQName(name)) return Fragment::BadName;
            for (pugi::xml_attribute a : n.attributes()) {
                std::string_view an = a.name();
                if (!IsQName(an)) return Fragment::BadName;
                for (pugi::xml_attribute b = n.first_attribute(); b != a; b = b.next_attribute())
                    if (an == b.name()) return Fragment::BadName;
                if (!IsDeclaration(an)) continue;
                std::string_view prefix = an == "xmlns" ? std::string_view() : an.substr(6);
                std::string_view uri = a.value();
                if (prefix == "xmlns" || (prefix == "xml") != (uri == kXmlNamespace) ||
                    (!prefix.empty() && uri.empty()))
                    return Fragment::BadName;
                inner.push_back({depth, {prefix, uri}});
            }
            QName q = Split(name.data());
            if (q.prefix == "xmlns") return Fragment::BadName;
            bool declared = false;
            resolve(q.prefix, &declared);
            if (!declared && !q.prefix.empty()) return Fragment::BadName;
            if (q.prefix.empty() || !std::any_of(inner.begin(), inner.end(),
                                                 [&](const auto& d) { return d.second.prefix == q.prefix; }))
                used.insert(std::string(q.prefix));
            // Attributes: prefixes declared, expanded names all different.
            std::vector<std::pair<std::string_view, std::string_view>> expanded;
            for (pugi::xml_attribute a : n.attributes()) {
                if (IsDeclaration(a.name())) continue;
                QName aq = Split(a.name());
                std::string_view uri;
                if (!aq.prefix.empty()) {
                    bool known = false;
                    uri = resolve(aq.prefix, &known);
                    if (!known) return Fragment::BadName;
                    if (aq.prefix != "xml" && !std::any_of(inner.begin(), inner.end(), [&](const auto& d) {
                            return d.second.prefix == aq.prefix;
                        }))
                        used.insert(std::string(aq.prefix));
                }
                for (const auto& e : expanded)
                    if (e.first == uri && e.second == aq.local) return Fragment::BadName;
                expanded.emplace_back(uri, aq.local);
            }
            // Next element in document order, without recursion.
            pugi::xml_node next = n.first_child();
            while (next && next.type() != pugi::node_element)
                next = next.next_sibling();
            if (next) {
                ++depth;
                n = next;
                continue;
            }
            while (n && n != top) {
                next = n.next_sibling();
                while (next && next.type() != pugi::node_element)
                    next = next.next_sibling();
                if (next) break;
                n = n.parent();
                --depth;
            }
            if (!n || n == top) break;
            n = next;
        }
        return Fragment::Ok;
    }

    struct StringWriter : pugi::xml_writer
    {
        std::string* out;
        void write(const void* data, size_t size) override
        {
            out->append(static_cast<const char*>(data), size);
        }
    };

    void KeepRaw(pugi::xml_node n, CSDObject* e)
    {
        std::string& raw = CElementAccess::Extra(e).raw;
        CElementAccess::Extra(e).hasRaw = true;
        StringWriter writer;
        writer.out = &raw;
        for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
            if (c.type() != pugi::node_element) continue;
            // Make the fragment stand alone: declare the prefixes it uses that
            // were declared further up.
            std::set<std::string> used;
            Fragment kept = CollectPrefixes(c, used);
            if (kept == Fragment::TooDeep) {
                m_hr = OOXML_E_TOODEEP;
                return;
            }
            if (kept == Fragment::BadName) {
                m_dropped = true;
                continue;
            }
            for (const std::string& prefix : used) {
                std::string attr = prefix.empty() ? std::string("xmlns") : "xmlns:" + prefix;
                if (c.attribute(attr.c_str())) continue;
                bool declared = false;
                std::string_view uri = Resolve(prefix, &declared);
                if (!declared || (prefix.empty() && uri.empty())) continue;
                c.prepend_attribute(attr.c_str()).set_value(std::string(uri).c_str());
            }
            c.print(writer, "", pugi::format_raw, pugi::encoding_utf8);
        }
    }

    void Unknown(pugi::xml_node n, CSDObject* parent, std::string_view uri, QName q)
    {
        if (!HasPlace(parent)) return;
        CSDObject* e =
            CElementAccess::NewUnknown({std::string(uri), std::string(q.prefix), std::string(q.local)});
        Attach(parent, e);
        Attributes(n, e);
        AppendText(n, CElementAccess::Text(e));
        Children(n, e);
    }

    void Element(pugi::xml_node n, CSDObject* parent)
    {
        if (++m_depth > m_limits.maxDepth) {
            m_hr = OOXML_E_TOODEEP;
            return;
        }
        Marks marks = Mark();
        Declare(n);
        if (!IsQName(n.name())) {
            // The element and its content are lost; the part says so.
            m_dropped = true;
            Restore(marks);
            --m_depth;
            return;
        }
        QName q = Split(n.name());
        bool declared = false;
        std::string_view uri = Resolve(q.prefix, &declared);
        int ns = declared ? Schema::FindNamespace(uri) : -1;
        if (uri == kMarkupCompatibility) {
            if (q.local == "AlternateContent") AlternateContent(n, parent);
        } else if (ns < 0 && declared && !uri.empty() && IsIgnorable(uri)) {
            if (ProcessesContent(uri, q.local)) Children(n, parent);
        } else if (const Schema::ElementInfo* info = ns >= 0 ? Schema::FindElement(ns, q.local) : nullptr) {
            if (HasPlace(parent)) {
                uint16_t type = parent && parent->GetType()
                                    ? Schema::ChildType(CElementAccess::TypeIndex(parent), *info)
                                    : info->defaultType;
                CSDObject* e = CElementAccess::NewElement(info->id, type);
                Attach(parent, e);
                Attributes(n, e);
                uint8_t flags = Schema::GetType(type).flags;
                if (flags & Schema::kTypeText) AppendText(n, CElementAccess::Text(e));
                if ((flags & Schema::kTypeExtension) && KeepsRaw(n, type))
                    KeepRaw(n, e);
                else
                    Children(n, e);
            }
        } else {
            Unknown(n, parent, uri, q);
        }
        Restore(marks);
        --m_depth;
    }

    COOXMLPart* m_part;
    const COOXMLPackageLimits& m_limits;
    std::unique_ptr<CSDObject>* m_root = nullptr;
    std::vector<Binding> m_scope;
    std::vector<std::string_view> m_ignorable;
    std::vector<std::string> m_process;
    uint32_t m_depth = 0;
    HRESULT m_hr = S_OK;
    bool m_dropped = false; // something with an invalid name was left out
};

} // namespace

std::unique_ptr<CSDObject> ParseElementTree(std::string_view xml, COOXMLPart* part,
                                            const COOXMLPackageLimits& limits, HRESULT* hr)
{
    pugi::xml_document doc;
    pugi::xml_parse_result result =
        doc.load_buffer(xml.data(), xml.size(), kParseOptions, pugi::encoding_auto);
    if (!result) {
        *hr = OOXML_E_BADXML;
        return nullptr;
    }
    pugi::xml_node top = doc.document_element();
    if (!top) {
        *hr = OOXML_E_NOTXML;
        return nullptr;
    }
    std::unique_ptr<CSDObject> root;
    Reader reader(part, limits);
    *hr = reader.Run(top, root);
    if (FAILED(*hr)) root.reset();
    return root;
}

bool IsWellFormedFragment(std::string_view xml)
{
    pugi::xml_document doc;
    return static_cast<bool>(doc.load_buffer(
        xml.data(), xml.size(), pugi::parse_default | pugi::parse_fragment, pugi::encoding_utf8));
}

} // namespace OOXML
