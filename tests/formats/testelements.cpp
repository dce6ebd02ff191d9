/*
 * Builds element trees from XML snippets and turns trees back into text that tests can compare.
 * Parse makes the snippet self-contained by adding the namespaces, creates a root of the requested
 * type and lets the SAX reader fill it. Xml, ChildNames and Attr go the other way, and SameXml
 * reports where two texts part. Linking this code in also registers a clean-up step that runs once
 * all tests are done.
 */
#include "testelements.h"

#include "ooxml/elementaccess.h"
#include "ooxml/saxreader.h"
#include "platform/gdiplus/startup.h"

#include <gtest/gtest.h>

namespace FormatsTest {

namespace {

// Each declaration starts with a space, so the whole string can go straight after an element name.
const char* const kNamespaces =
    " xmlns:a=\"http://schemas.openxmlformats.org/drawingml/2006/main\""
    " xmlns:p=\"http://schemas.openxmlformats.org/presentationml/2006/main\""
    " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\""
    " xmlns:pic=\"http://schemas.openxmlformats.org/drawingml/2006/picture\""
    " xmlns:xdr=\"http://schemas.openxmlformats.org/drawingml/2006/spreadsheetDrawing\""
    " xmlns:dsp=\"http://schemas.microsoft.com/office/drawing/2008/diagram\""
    " xmlns:lc=\"http://schemas.openxmlformats.org/drawingml/2006/lockedCanvas\""
    " xmlns:zp=\"urn:pellimore-viewer:ooxml:2010:main\"";

// Characters outside ASCII become '?', so names can be compared as plain strings.
std::string TestElementsNarrow(const CQelStringW& s)
{
    std::string out;
    for (int i = 0; i < s.GetLength(); ++i)
        out += s[i] < 0x80 ? static_cast<char>(s[i]) : '?';
    return out;
}

} // namespace

ElementPtr Parse(DWORD type, const std::string& xml)
{
    std::string text = xml;
    // The search starts at 1 to pass the opening bracket: in <a:off x="1"/> it stops at 6, just
    // after the name. The snippet must therefore begin with its root element; after an XML
    // declaration the namespaces would land inside that declaration.
    const size_t nameEnd = text.find_first_of(" />", 1);
    if (nameEnd != std::string::npos) text.insert(nameEnd, kNamespaces);
    ElementPtr root(OOXML::CSDObject::Create(type));
    OOXML::COOXMLSaxReader reader;
    if (!root || !reader.ParseMemory(text.data(), text.size(), root.get())) {
        // This failure is not fatal, so the test goes on and the caller has to check for null
        // before using the tree.
        ADD_FAILURE() << "cannot parse " << xml;
        return nullptr;
    }
    return root;
}

ElementPtr Make(DWORD type)
{
    return ElementPtr(OOXML::CSDObject::Create(type));
}

std::string Attr(const OOXML::CSDObject* e, DWORD attribute)
{
    // A null element and an absent attribute both give "".
    const char* text = e ? e->GetAttributeText(attribute) : nullptr;
    return text ? text : "";
}

std::string ChildNames(const OOXML::CSDObject* e)
{
    std::string out;
    if (!e) return out;
    for (const OOXML::CSDObject* child : e->GetChildList()) {
        if (!out.empty()) out += ' ';
        out += TestElementsNarrow(child->GetLocalName());
    }
    return out;
}

} // namespace FormatsTest

namespace {

// Releases cairo's and the font system's caches after the last test, so the
// leak checker sees only what the code under test left behind.
class LayerEnvironment : public ::testing::Environment
{
public:
    void TearDown() override { Qel::Gdiplus::ReleaseCaches(); }
};
// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest owns the environment and deletes it, so nothing here may.
const auto* const g_testElementsEnvironment = ::testing::AddGlobalTestEnvironment(new LayerEnvironment);

} // namespace

namespace FormatsTest {

std::string Xml(const OOXML::CSDObject* e)
{
    std::string text = OOXML::SerializeElementTree(e);
    const size_t start = text.find("?>");
    return start == std::string::npos ? text : text.substr(start + 2);
}

::testing::AssertionResult SameXml(const std::string& got, const std::string& want)
{
    if (got == want) return ::testing::AssertionSuccess();
    // Finds the first difference; when one text is the start of the other, this is the shorter
    // length.
    size_t at = 0;
    while (at < got.size() && at < want.size() && got[at] == want[at])
        ++at;
    // Starts up to 80 characters before the difference, or at 0 when it comes sooner, which keeps
    // the unsigned subtraction from wrapping. A difference at 100 shows the text from 20 on.
    const size_t from = at > 80 ? at - 80 : 0;
    return ::testing::AssertionFailure() << "differ at " << at << "\n got: " << got.substr(from, 240)
                                         << "\nwant: " << want.substr(from, 240);
}

// Declares no namespace itself, so the prefix a must be in scope where the result is placed, as it
// is inside text given to Parse.
std::string Xfrm(long long x, long long y, long long cx, long long cy)
{
    return "<a:xfrm><a:off x=\"" + std::to_string(x) + "\" y=\"" + std::to_string(y) + "\"/><a:ext cx=\"" +
           std::to_string(cx) + "\" cy=\"" + std::to_string(cy) + "\"/></a:xfrm>";
}

} // namespace FormatsTest
