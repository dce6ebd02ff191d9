// What the element writer must never produce: text that a namespace-aware
// XML reader refuses. Shared by the targets that write element trees.
#pragma once

#include <pugixml.hpp>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace QelFuzz {

namespace XmlCheckDetail {

// Looks for the first reason why text is not namespace-correct XML and returns it as a string.
// pugixml tests the basic syntax, then a recursive walk adds the rules on names, prefixes and
// duplicate attributes. The walk shares one list of the declarations in scope: an element appends
// its own, its children resolve prefixes against them, and the list is cut back afterwards. An
// empty string means no problem.
constexpr std::string_view kXmlNamespace = "http://www.w3.org/XML/1998/namespace";

inline bool IsQName(std::string_view name)
{
    size_t colon = name.find(':');
    if (colon == std::string_view::npos) return !name.empty();
    if (colon == 0 || colon + 1 == name.size() || name.find(':', colon + 1) != std::string_view::npos)
        return false;
    // The part after the colon must itself begin like a name, so "a:1b" is refused although a
    // digit may stand later in it.
    const char c = name[colon + 1];
    return !(c >= '0' && c <= '9') && c != '-' && c != '.';
}

inline std::string_view PrefixOf(std::string_view name)
{
    size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

inline std::string_view LocalOf(std::string_view name)
{
    size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

using Scope = std::vector<std::pair<std::string, std::string>>;

inline const std::string* Resolve(const Scope& scope, std::string_view prefix)
{
    // The search starts at the newest entry, so an inner declaration of a prefix hides an outer
    // one.
    for (auto it = scope.rbegin(); it != scope.rend(); ++it)
        if (it->first == prefix) return &it->second;
    return nullptr;
}

inline std::string Walk(pugi::xml_node n, Scope& scope, int depth)
{
    if (depth > 1000) return "nested too deeply to check";
    const size_t mark = scope.size();
    std::string_view name = n.name();
    // Declarations are gathered in a pass of their own, since the element's name or an earlier
    // attribute may use a prefix that a later xmlns attribute declares.
    for (pugi::xml_attribute a : n.attributes()) {
        std::string_view an = a.name();
        if (!IsQName(an)) return "attribute name '" + std::string(an) + "'";
        for (pugi::xml_attribute b = n.first_attribute(); b != a; b = b.next_attribute())
            if (an == b.name()) return "attribute '" + std::string(an) + "' twice";
        if (an == "xmlns" || PrefixOf(an) == "xmlns") {
            std::string_view prefix = an == "xmlns" ? std::string_view() : LocalOf(an);
            std::string_view uri = a.value();
            if (prefix == "xmlns") return "the xmlns prefix declared";
            // Both sides must agree: xml bound to its own URI passes, while xml bound elsewhere,
            // or another prefix bound to that URI, is refused.
            if ((prefix == "xml") != (uri == kXmlNamespace)) return "the xml prefix or namespace rebound";
            // An empty URI is allowed for the default namespace alone, where xmlns="" takes it
            // away.
            if (!prefix.empty() && uri.empty()) return "prefix '" + std::string(prefix) + "' undeclared";
            scope.emplace_back(std::string(prefix), std::string(uri));
        }
    }
    if (!IsQName(name)) return "element name '" + std::string(name) + "'";
    auto declared = [&](std::string_view prefix) {
        return prefix.empty() || prefix == "xml" || Resolve(scope, prefix) != nullptr;
    };
    if (PrefixOf(name) == "xmlns") return "element '" + std::string(name) + "' in the xmlns prefix";
    if (!declared(PrefixOf(name))) return "element '" + std::string(name) + "' of an undeclared prefix";
    // Expanded names of the attributes (declarations aside) differ.
    std::vector<std::pair<std::string, std::string_view>> expanded;
    for (pugi::xml_attribute a : n.attributes()) {
        std::string_view an = a.name();
        if (an == "xmlns" || PrefixOf(an) == "xmlns") continue;
        std::string_view prefix = PrefixOf(an);
        if (!declared(prefix)) return "attribute '" + std::string(an) + "' of an undeclared prefix";
        // An attribute without a prefix has no namespace, even under a default xmlns. With p and q
        // both bound to u, p:id and q:id clash, but id and p:id do not. The dereference relies on
        // the declared check above.
        std::string uri = prefix.empty()    ? std::string()
                          : prefix == "xml" ? std::string(kXmlNamespace)
                                            : *Resolve(scope, prefix);
        for (const auto& e : expanded)
            if (e.first == uri && e.second == LocalOf(an))
                return "attribute '" + std::string(an) + "' twice by namespace";
        expanded.emplace_back(std::move(uri), LocalOf(an));
    }
    for (pugi::xml_node c = n.first_child(); c; c = c.next_sibling()) {
        if (c.type() != pugi::node_element) continue;
        std::string why = Walk(c, scope, depth + 1);
        if (!why.empty()) return why;
    }
    // Siblings must not see this element's declarations. Returns with a problem skip this, as they
    // end the whole walk.
    scope.resize(mark);
    return {};
}

} // namespace XmlCheckDetail

// Why a namespace-aware reader would refuse the text; empty when it reads.
inline std::string XmlProblem(std::string_view xml)
{
    pugi::xml_document doc;
    pugi::xml_parse_result result =
        doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_utf8);
    if (!result) return std::string("not well-formed: ") + result.description();
    if (!doc.document_element()) return "no element";
    XmlCheckDetail::Scope scope;
    return XmlCheckDetail::Walk(doc.document_element(), scope, 0);
}

} // namespace QelFuzz
