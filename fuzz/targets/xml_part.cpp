// One XML part read into an element tree, every value read through its
// typed getters, the tree copied and written; what is written must read back
// (with nothing left out) and write again to the same text.
#include "../fuzzinput.h"
#include "../xmlcheck.h"

#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlerror.h"
#include "ooxml/sdobject.h"

#include <vector>

using namespace OOXML;

namespace {

// Drives the element tree code through a round trip and compares serialized texts, not trees. Each
// attribute is first read through the typed getters whatever it holds, so conversions meet values
// that do not suit them. The text written from the parsed tree then serves as the reference: it
// goes through the XML check, a clone must serialize to it, and parsing it again must lead back to
// it.
void ReadValues(const CSDObject* e)
{
    // The explicit stack keeps the depth of the tree off the call stack; siblings come off last to
    // first, which does not matter as no check depends on order.
    std::vector<const CSDObject*> stack{e};
    while (!stack.empty()) {
        const CSDObject* n = stack.back();
        stack.pop_back();
        n->GetName();
        n->GetNamespaceURI();
        n->GetText();
        n->GetMaintainData();
        for (const auto& a : CElementAccess::Attributes(n)) {
            BOOL b;
            LONG l;
            ULONG u;
            LONGLONG ll;
            double d;
            int en;
            CQelStringW s;
            CST_AdjCoordinate coordinate;
            CST_AdjAngle angle;
            CST_TLTime time;
            CST_TLTimeAnimateValueTime animateTime;
            (void)n->GetBool(a.id, &b);
            (void)n->GetInt(a.id, &l);
            (void)n->GetUInt(a.id, &u);
            (void)n->GetLong(a.id, &ll);
            // NaN is the one value unequal to itself, so a successful read must not give one; an
            // infinity would pass.
            if (n->GetDouble(a.id, &d)) QEL_FUZZ_CHECK(d == d);
            (void)n->GetEnum(a.id, &en);
            (void)n->GetString(a.id, &s);
            (void)n->GetAdjCoordinate(a.id, &coordinate);
            (void)n->GetAdjAngle(a.id, &angle);
            (void)n->GetTLTime(a.id, &time);
            (void)n->GetTLTimeAnimateValueTime(a.id, &animateTime);
        }
        for (const CSDObject* c : n->GetChildList())
            stack.push_back(c);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    COOXMLPackageLimits limits;
    limits.maxDepth = 64; // deep nesting costs time, not coverage
    HRESULT hr = S_OK;
    std::unique_ptr<CSDObject> root =
        ParseElementTree(std::string_view(reinterpret_cast<const char*>(data), size), nullptr, limits, &hr);
    if (!root) {
        QEL_FUZZ_CHECK(FAILED(hr));
        return 0;
    }
    // Dropped names are accepted for the input only; the reread of the written text below must
    // return plain S_OK.
    QEL_FUZZ_CHECK(hr == S_OK || hr == OOXML_S_NAMESDROPPED);
    ReadValues(root.get());

    const std::string written = SerializeElementTree(root.get());
    const std::string problem = QelFuzz::XmlProblem(written);
    if (!problem.empty()) {
        std::fprintf(stderr, "written XML: %s\nproblem: %s\n", written.c_str(), problem.c_str());
        QEL_FUZZ_CHECK(problem.empty());
    }
    const CSDObjectPtr copy = root->Clone();
    QEL_FUZZ_CHECK(SerializeElementTree(copy.get()) == written);

    HRESULT again = S_OK;
    std::unique_ptr<CSDObject> reread = ParseElementTree(written, nullptr, limits, &again);
    QEL_FUZZ_CHECK(reread && again == S_OK);
    const std::string rewritten = SerializeElementTree(reread.get());
    if (rewritten != written) {
        std::fprintf(stderr, "written:   %s\nrewritten: %s\n", written.c_str(), rewritten.c_str());
        QEL_FUZZ_CHECK(rewritten == written);
    }
    return 0;
}
