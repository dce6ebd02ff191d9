// A package opened from the input, every part's relationships read and every
// part parsed, each parsed part written to memory (what is written must read
// back), then the package saved with one part changed and opened again.
#include "../fuzzinput.h"
#include "../xmlcheck.h"

#include "ooxml/ooxmlerror.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"

using namespace OOXML;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const QelFuzz::TempFile input(".pptx");
    static const QelFuzz::TempFile saved(".pptx");
    input.Write(data, size);

    COOXMLPackageLimits limits;
    limits.maxDepth = 64;
    limits.maxEntries = 200;
    limits.maxPartSize = limits.maxXmlSize = 4u << 20;
    COOXMLPackage pkg;
    pkg.SetLimits(limits);
    if (pkg.OpenUtf8(input.Path()) != S_OK) return 0;

    COOXMLPart* changed = nullptr;
    for (int i = -1; i < pkg.GetPartCount(); ++i) {
        COOXMLPart* part = i < 0 ? pkg.GetRootPart() : pkg.GetPartAt(i);
        QEL_FUZZ_CHECK(part);
        const int rels = part->GetRelationshipCount();
        for (int r = 0; r < rels; ++r) {
            COOXMLRelationship rel;
            QEL_FUZZ_CHECK(part->GetRelationshipAt(r, &rel));
            part->GetPartByID(rel.id);
        }
        CSDObject* root = part->GetRootElement();
        if (!root) continue;
        QEL_FUZZ_CHECK(root->GetPart() == part);
        // Written to memory: a changed part is serialized from its tree.
        part->MarkModified();
        std::string bytes;
        QEL_FUZZ_CHECK(part->ReadData(bytes) == S_OK);
        const std::string problem = QelFuzz::XmlProblem(bytes);
        if (!problem.empty()) {
            std::fprintf(stderr, "part %s written as: %s\nproblem: %s\n", part->GetNameUtf8().c_str(),
                         bytes.c_str(), problem.c_str());
            QEL_FUZZ_CHECK(problem.empty());
        }
        if (!changed) changed = part;
    }

    if (pkg.SaveUtf8(saved.Path()) != S_OK) return 0;
    COOXMLPackage again;
    again.SetLimits(limits);
    QEL_FUZZ_CHECK(again.OpenUtf8(saved.Path()) == S_OK);
    QEL_FUZZ_CHECK(again.GetPartCount() == pkg.GetPartCount());
    if (changed) {
        COOXMLPart* part = again.GetPartUtf8(changed->GetNameUtf8());
        QEL_FUZZ_CHECK(part && part->GetRootElement());
    }
    return 0;
}
