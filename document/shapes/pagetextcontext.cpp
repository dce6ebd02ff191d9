/*
 * Keeps one process-wide page text context and writes the text of an empty template text box from
 * it. Starting the services creates the context and registers the hyperlink record reader;
 * stopping undoes both. In between, saving builds the template shape from the context's theme,
 * master, colour and defaults while the context is dirty, and reuses that shape afterwards.
 */
#include "document/shapes/pagetextcontext.h"

#include "document/model/textservices.h"
#include "document/shapes/texthyperlinkrecord.h"
#include "document/shapes/zorshape.h"
#include "foundation/process/qelprocessobjectgetter.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/theme.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/textfont.h"
#include "text/model/textdrawattribute.h"
#include "text/model/texthyperlink.h"
#include "text/model/textobject.h"
#include "text/model/textstring.h"

using Qel::Memory::SharePtr;

namespace {

// The preset of the template text box.
constexpr int kTemplatePreset = 200;
// The face slot the template's empty text is given.
constexpr WORD kTemplateFaceIndex = 7;

// The services' process-wide object ("Zor_Page_Text"), made on first use and
// released at exit as the document engine is.
struct PageTextServices
{
    std::unique_ptr<PageTextContext> context;
};

PageTextServices* PageTextServicesObject()
{
    static CQelProcessObjectGetter getter(u"Zor_Page_Text", &QelNewProcessObject<PageTextServices>,
                                          &QelDeleteProcessObject<PageTextServices>);
    return static_cast<PageTextServices*>(getter.Get());
}

} // namespace

PageTextContext::PageTextContext() = default;
PageTextContext::~PageTextContext() = default;

// Returns what the text's Save returns, or 0 when there is no shape or text to save. The dirty
// flag decides between reusing the kept template and building a new one, so a change to the
// context's inputs shows up only once dirty is set.
int PageTextContext::SaveEmptyText(PageTextContext& context, CQelParameterSet& sink)
{
    if (!context.dirty) {
        if (!context.templateShape) return 0;
        SharePtr<Qel::Shape::Contents> contents;
        context.templateShape->GetContents(contents);
        auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
        return text ? text->Save(sink) : 0;
    }

    Qel::Shape::ShapeEngine* engine = Qel::Shape::ShapeEngine::Instance();
    SharePtr<Qel::Shape::Form> form;
    // Without a catalog (an engine not started) the template is a plain
    // shape, as the catalog itself answers for a preset it cannot make.
    if (engine->catalog)
        form = SharePtr<Qel::Shape::Form>::Adopt(
            engine->catalog->CreateForm(kTemplatePreset, context.theme.Get()));
    else
        form = SharePtr<Qel::Shape::Form>::Adopt(Qel::Shape::Shape::Create(
            Qel::Memory::UniquePtr<Qel::Shape::Brush>(), Qel::Memory::UniquePtr<Qel::Shape::Pen>(),
            Qel::Memory::UniquePtr<Qel::Shape::Effects>(), Qel::Memory::UniquePtr<Qel::Shape::Scene3D>(),
            Qel::Memory::UniquePtr<Qel::Shape::Sp3D>()));
    // Replaces the previous template. A null result leaves dirty set, so the next call tries
    // again.
    context.templateShape = form.Get() ? NewZorShape(form) : nullptr;
    if (!context.templateShape) return 0;

    CZorShape& shape = *context.templateShape;
    // The text object is handed the addresses of the shape and of the context's kinsoku, which
    // ties it to both.
    shape.SetContents(CZorTextObject::Create(&TextFontManagerObject()->GetFaceNameTable(), &shape,
                                             &context.kinsoku, context.pageType,
                                             MasterFaceKey(context.masterId)));
    SharePtr<Qel::Shape::Contents> contents;
    shape.GetContents(contents);
    auto* text = dynamic_cast<CZorTextObject*>(contents.Get());
    if (!text || !text->GetDrawAttribute()) return 0;
    text->GetDrawAttribute()->SetColor(std::make_unique<Qel::Shape::Color>(context.backgroundColor));

    CZorTextString* string = text->GetString();
    if (!string) return 0;
    // Each run's own font is taken and only its face index changed, then written back under the
    // Faces mask.
    for (auto it = string->Begin(); it != string->End(); ++it) {
        CZorTextFont font = it->GetRunFormat().GetFont();
        font.SetFaceIndex(kTemplateFaceIndex);
        it->SetFontWithMask(font, static_cast<WORD>(ZorFontApplied::Faces));
    }
    // The form is non-null here, since a template shape is made only from a non-null form.
    if (context.objectDefaults) context.objectDefaults->ApplyTo(*form, true);
    // Cleared only now, so that every early return above leads to a full rebuild on the next call.
    context.dirty = 0;
    return text->Save(sink);
}

void StartPageTextServices()
{
    PageTextServicesObject()->context = std::make_unique<PageTextContext>();
    SetTextLinkRecordReader(&ReadTextHyperlinkRecord);
}

void StopPageTextServices()
{
    // The template goes first, while the kinsoku its text was given a pointer to still exists.
    PageTextServices* services = PageTextServicesObject();
    if (services->context) services->context->templateShape.reset();
    services->context.reset();
    SetTextLinkRecordReader(nullptr);
}

// Null before the services start and after they stop; a pointer kept across either call is no
// longer valid.
PageTextContext* GetPageTextContext()
{
    return PageTextServicesObject()->context.get();
}
