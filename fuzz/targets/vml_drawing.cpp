// A slide's legacy drawing part of the input's bytes read into the slide's
// ink (through the package's XML reader and its limits), the ink written into
// another slide's new drawing, and that drawing read again without a failure.
#include "../fuzzinput.h"

#include "document/pages/document.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/vml/vmlexport.h"
#include "formats/ooxml/vml/vmlimport.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "platform/ui/ui.h"

#include <string>

using namespace OOXML;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    QelUiSetHeadless(true);
    COOXMLPackage package;
    const char* slideType = OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_SLIDE);
    COOXMLPart* first = package.CreatePartUtf8("/ppt/slides/slide1.xml", slideType);
    COOXMLPart* second = package.CreatePartUtf8("/ppt/slides/slide2.xml", slideType);
    COOXMLPart* drawing = package.CreatePartUtf8("/ppt/drawings/vmlDrawing1.vml",
                                                 OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_VMLDRAWING));
    QEL_FUZZ_CHECK(first && second && drawing);
    (void)drawing->SetData(std::string(reinterpret_cast<const char*>(data), size));
    first->AddRelationship(OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_VMLDRAWING), drawing);

    CZorDocumentPtr document = CreateDocument();
    CSlidePart reading;
    reading.CreatePage(document.get());
    reading.SetPackagePart(first);
    ImportLegacyDrawing(nullptr, reading);
    CZorSlidePage* page = reading.GetPageRef().Get();
    if (!page || page->GetInk().GetCount() == 0) return 0;

    CSlidePart writing;
    writing.CreatePage(document.get());
    writing.SetPackagePart(second);
    QEL_FUZZ_CHECK(ExportSlideInk(writing, *page) == 1);
    COOXMLPart* written =
        second->GetPartByRelationType(OOXMLUtil::GetRelationshipType(OOX_RELATIONSHIP_VMLDRAWING));
    QEL_FUZZ_CHECK(written && written->Serialize() == S_OK);
    ImportLegacyDrawing(nullptr, writing);
    QEL_FUZZ_CHECK(writing.GetLoadStatus() == 0);
    return 0;
}
