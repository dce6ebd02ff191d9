// A slide of the input's bytes: its shape tree read into a slide page, then
// its p:timing into the page's animation timeline, as a slide part is read.
// Every effect that comes in belongs to a click group, begins and lasts a
// time that is not negative and addresses a paragraph its shape has; the
// timing goes out again as it came in while its shapes are on the page, and
// names no shape that is not on the page when one is missing.
#include "../fuzzinput.h"

#include "app/startup/engines.h"
#include "document/pages/animationrecords.h"
#include "document/pages/document.h"
#include "document/pages/slidepage.h"
#include "document/shapes/zorshape.h"
#include "formats/ooxml/drawingml/shapetree.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/timing/slidetiming.h"
#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "platform/ui/ui.h"
#include "shape/form/forms.h"
#include "text/model/textdocument.h"
#include "text/model/textobject.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace OOXML;

namespace {

void CheckTimeline(const Stsa::AnimationTimeline& timeline, CZorSlidePage& page)
{
    for (int g = 0; g < timeline.GroupCount(); ++g) {
        const Stsa::AnimationGroup* group = timeline.GroupAt(g);
        QEL_FUZZ_CHECK(group && group->EventCount() > 0);
        for (int e = 0; e < group->EventCount(); ++e) {
            const Stsa::AnimationEvent& event = *group->EventAt(e);
            QEL_FUZZ_CHECK(event.begin >= 0 && event.duration >= 0 && event.delay >= 0);
            const int paragraph = event.property.GetParagraphIndex();
            if (paragraph < 0) continue;
            const Qel::Shape::Forms& forms = page.GetContent().GetForms();
            const auto form =
                Qel::Shape::FindFormByIdInRange(forms.begin(), forms.end(), uint32_t(event.shapeId));
            CZorTextObject* text = form.Get() ? GetTextObjectOfForm(form.Get()) : nullptr;
            QEL_FUZZ_CHECK(text && text->GetDocument() && paragraph < text->GetDocument()->ParagraphCount());
        }
    }
}

// Whether every shape id (spid) the element and its descendants name is a
// form of the page (a spid that is not a number names no shape).
bool NamedShapesPresent(const CSDObject* e, CZorSlidePage& page)
{
    if (const char* spid = e->GetAttributeText(At::spid)) {
        char* end = nullptr;
        const unsigned long id = std::strtoul(spid, &end, 10);
        const Qel::Shape::Forms& forms = page.GetContent().GetForms();
        if (end != spid && !*end &&
            (id > UINT32_MAX ||
             !Qel::Shape::FindFormByIdInRange(forms.begin(), forms.end(), uint32_t(id)).Get()))
            return false;
    }
    for (const CSDObject* child : e->GetChildList())
        if (!NamedShapesPresent(child, page)) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool started = false;
    if (!started) {
        QelUiSetHeadless(true);
        // The engines start as the viewer starts them, once; they go at exit
        // (the text engine's objects release themselves before).
        QEL_FUZZ_CHECK(StartEngines());
        std::atexit(&StopEnginesAtExit);
        started = true;
    }
    COOXMLPackage package;
    COOXMLPart* slide = package.CreatePartUtf8("/ppt/slides/slide1.xml",
                                               OOXMLUtil::GetContentTypeUtf8(OOX_CONTENTTYPE_SLIDE));
    QEL_FUZZ_CHECK(slide);
    (void)slide->SetData(std::string(reinterpret_cast<const char*>(data), size));
    CSDObject* root = slide->GetRootElement();
    if (!root) return 0;

    CZorDocumentPtr document = CreateDocument();
    CSlidePart part;
    part.CreatePage(document.get());
    part.SetPackagePart(slide);
    CZorSlidePage* page = part.GetPageRef().Get();
    QEL_FUZZ_CHECK(page);
    if (CSDObject* common = root->GetFirstChild(El::p_cSld))
        if (CSDObject* tree = common->GetFirstChild(El::p_spTree)) ImportShapeTree(tree, part);
    CSDObject* timing = root->GetFirstChild(El::p_timing);
    if (!timing) return 0;
    QEL_FUZZ_CHECK(ImportSlideTiming(timing, part, *page) == 1);
    if (const auto* timeline = dynamic_cast<const Stsa::AnimationTimeline*>(page->GetTimeline())) {
        CheckTimeline(*timeline, *page);
        const auto copy = timeline->Clone();
        QEL_FUZZ_CHECK(copy != nullptr);
    }
    // The timing goes out as it came in. When a shape it names is missing,
    // what is written comes from the timeline (or nothing, without effects)
    // and names only shapes of the page.
    const CSDObjectPtr written = CSDObject::Create(El::p_sld);
    QEL_FUZZ_CHECK(written != nullptr);
    QEL_FUZZ_CHECK(ExportSlideTiming(written.get(), part, *page) == 1);
    if (const CSDObject* out = written->GetFirstChild(El::p_timing)) {
        if (NamedShapesPresent(timing, *page))
            QEL_FUZZ_CHECK(SerializeElementTree(out) == SerializeElementTree(timing));
        else
            QEL_FUZZ_CHECK(NamedShapesPresent(out, *page));
    }
    return 0;
}
