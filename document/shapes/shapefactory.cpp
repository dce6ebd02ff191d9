/*
 * Wraps plain forms in slide shapes or placeholders, and finds out what a given form is. The type
 * tests rest on visitors: the form calls the visit that fits it, and a small holder keeps the
 * pointer it was given. HeldBy runs one holder over a form, and the program's As functions are
 * single calls of it. ClassifyShape chains those tests with the library's holders, and the media
 * picture tests build on ClassifyShape. The pointers handed back are plain ones and do not keep a
 * form alive.
 */
#include "document/shapes/shapefactory.h"

#include "document/shapes/chart.h"
#include "document/shapes/glyphora.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/oleobject.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/zorshape.h"
#include "shape/form/holders.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/theme.h"
#include "shape/table/table.h"

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

namespace {

// The preset of new text boxes.
constexpr int kTextBoxPreset = 200;
// The form type id of word art (the word-art element's id).
constexpr int kWordArtFormTypeId = 0x0A000202;

// A visitor that answers none of the visits; the holders below answer one.
class NoVisits : public IZorVisitor
{
public:
    void VisitForm(Form*) override {}
    void VisitGroup(Group*) override {}
    void VisitShape(Shape*) override {}
    void VisitConnection(Connection*) override {}
    void VisitPicture(Picture*) override {}
    void VisitGraphicFrame(GraphicFrame*) override {}
    void VisitWidget(Form*) override {}
    void VisitZorShape(CZorShape*) override {}
    void VisitPlaceholder(CZorPlaceholder*) override {}
    void VisitGlyphora(CZorGlyphora*) override {}
    void VisitInk(CZorInk*) override {}
};

// Catches both wrappers through the interface they share. It does not go into the wrapped form, so
// the caller gets the wrapper itself.
class ZorShapeHolder final : public NoVisits
{
public:
    void VisitZorShape(CZorShape* shape) override { held = shape; }
    void VisitPlaceholder(CZorPlaceholder* placeholder) override { held = placeholder; }
    IZorShape* held = nullptr;
};

// Slide shapes fall to the empty VisitZorShape of NoVisits, so held stays null for them.
class PlaceholderHolder final : public NoVisits
{
public:
    void VisitPlaceholder(CZorPlaceholder* placeholder) override { held = placeholder; }
    CZorPlaceholder* held = nullptr;
};

class GlyphoraHolder final : public NoVisits
{
public:
    void VisitGlyphora(CZorGlyphora* glyphora) override { held = glyphora; }
    // Word art inside a slide shape or a placeholder is found in the wrapped form.
    void VisitZorShape(CZorShape* shape) override
    {
        // The local share keeps the wrapped form alive during the visit. The same visitor is
        // passed on, so a wrapper inside a wrapper is followed as well. The pointer caught
        // outlives this share and is good only while something else, such as the wrapper, holds
        // the form.
        SharePtr<Form> form = shape->GetForm();
        if (form.Get()) form->Accept(*this);
    }
    void VisitPlaceholder(CZorPlaceholder* placeholder) override
    {
        SharePtr<Form> form = placeholder->GetWrappedForm();
        if (form.Get()) form->Accept(*this);
    }
    CZorGlyphora* held = nullptr;
};

// Unlike GlyphoraHolder, it does not look inside slide shapes or placeholders itself.
class InkHolder final : public NoVisits
{
public:
    void VisitInk(CZorInk* ink) override { held = ink; }
    CZorInk* held = nullptr;
};

// What the holder caught when the form accepted it.
template <class Holder>
auto HeldBy(Form* form)
{
    Holder holder;
    // A null form skips the visit and held keeps its initial null, so callers of the As functions
    // need no null check of their own.
    if (form) form->Accept(holder);
    return holder.held;
}

// Follows form, hyperlink and action in turn, and a gap anywhere gives false. The picture test
// comes first, so a media hyperlink on another kind of form does not count.
bool IsMediaPicture(Form* form, int mediaKind)
{
    if (ClassifyShape(form) != kShapeKindPicture) return false;
    IZorShape* shape = AsZorShape(form);
    HyperlinkInfo* link = shape ? shape->GetHyperlink() : nullptr;
    IZorHyperlinkAction* action = link ? link->GetAction() : nullptr;
    if (!action || action->GetKind() != kHyperlinkActionMedia) return false;
    auto* media = dynamic_cast<IZorHyperlinkMediaAction*>(action);
    return media && media->GetMediaKind() == mediaKind;
}

} // namespace

std::unique_ptr<CZorShapeFactory> CZorShapeFactory::Create()
{
    return std::make_unique<CZorShapeFactory>();
}

void CZorShapeFactory::Wrap(SharePtr<Form>& out, const SharePtr<Form>& form)
{
    out = form.Get() ? SharePtr<Form>::Adopt(NewZorShape(form)) : SharePtr<Form>();
}

// out is emptied first, so an id that is not handled does not leave the caller with the share's
// earlier content. For word art two objects are made: the word-art form goes into a share, and the
// slide shape wrapped around it is what out receives.
void CZorShapeFactory::CreateOfKind(SharePtr<Form>& out, int formTypeId)
{
    // Only word art is made by kind: a new word-art shape in a slide shape.
    out = SharePtr<Form>();
    if (formTypeId == kWordArtFormTypeId)
        out = SharePtr<Form>::Adopt(NewZorShape(SharePtr<Form>::Adopt(CZorGlyphora::CreateGlyphora())));
}

std::unique_ptr<CZorPlaceholderFactory> CZorPlaceholderFactory::Create()
{
    return std::make_unique<CZorPlaceholderFactory>();
}

void CZorPlaceholderFactory::Wrap(SharePtr<Form>& out, const SharePtr<Form>& form)
{
    out = form.Get() ? SharePtr<Form>::Adopt(NewPlaceholder(form)) : SharePtr<Form>();
}

std::unique_ptr<FormFactory> CreatePlaceholderFactory()
{
    return CZorPlaceholderFactory::Create();
}

std::unique_ptr<FormFactory> CreateFormFactory(int placeholder)
{
    if (placeholder) return CZorPlaceholderFactory::Create();
    return CZorShapeFactory::Create();
}

namespace {

// The graphic a graphic frame holds (through a slide shape too); null for
// any other form.
const Form* FramedGraphic(Form* form)
{
    GraphicFrame* frame = GraphicFrameHolder(form).Get();
    return frame ? frame->GetGraphic().Get() : nullptr;
}

} // namespace

// The order matters because one form can pass several tests. Word art inside a placeholder, for
// example, is caught by AsGlyphora and gives kShapeKindWordArt, since the placeholder test comes
// last. To learn whether a form is a placeholder, ask IsPlaceholder instead of comparing this
// code.
int ClassifyShape(Form* form)
{
    if (!form) return kShapeKindNone;
    if (ConnectionHolder(form).Get()) return kShapeKindConnector;
    if (PictureHolder(form).Get()) return kShapeKindPicture;
    if (GroupHolder(form).Get()) return kShapeKindGroup;
    // Tables, charts and OLE objects are graphics of graphic frames; word art
    // and ink are program forms.
    const Form* graphic = FramedGraphic(form);
    if (Table::TableFromGraphicFrame(form)) return kShapeKindTable;
    if (graphic && dynamic_cast<const CZorChart*>(graphic)) return kShapeKindChart;
    if (AsGlyphora(form)) return kShapeKindWordArt;
    if (graphic && dynamic_cast<const CZorOleObject*>(graphic)) return kShapeKindOleObject;
    if (AsInk(form)) return kShapeKindInk;
    // ShapeHolder also catches connectors and pictures, so it has to run after their tests. What
    // is left is split by the record's flag into text box (3) and plain shape (2).
    if (Shape* shape = ShapeHolder(form).Get())
        return shape->GetRecord().textBox ? kShapeKindTextBox : kShapeKindShape;
    if (AsPlaceholder(form)) return kShapeKindPlaceholder;
    return kShapeKindNone;
}

// Looks at the wrapper alone, so it is true whatever kind ClassifyShape reports for the content.
bool IsPlaceholder(Form* form)
{
    return AsPlaceholder(form) != nullptr;
}

int GetPlaceholderType(Form* form)
{
    CZorPlaceholder* placeholder = AsPlaceholder(form);
    return placeholder ? placeholder->GetType() : -1;
}

bool IsMediaPicture4(Form* form)
{
    return IsMediaPicture(form, 4);
}

bool IsAudioPicture(Form* form)
{
    return IsMediaPicture(form, 3);
}

bool IsMediaPicture6(Form* form)
{
    return IsMediaPicture(form, 6);
}

IZorShape* AsZorShape(Form* form)
{
    return HeldBy<ZorShapeHolder>(form);
}

CZorPlaceholder* AsPlaceholder(Form* form)
{
    return HeldBy<PlaceholderHolder>(form);
}

CZorGlyphora* AsGlyphora(Form* form)
{
    return HeldBy<GlyphoraHolder>(form);
}

CZorInk* AsInk(Form* form)
{
    return HeldBy<InkHolder>(form);
}

bool IsGraphicFrameForm(Form* form)
{
    return GraphicFrameHolder(form).Get() != nullptr;
}

bool FramesTable(Form* form)
{
    return Table::TableFromGraphicFrame(form) != nullptr;
}

Shape* AsLibraryShape(Form* form)
{
    return ShapeHolder(form).Get();
}

std::unique_ptr<CZorShape> CreateTextBox(const Theme* theme)
{
    ShapeEngine* engine = ShapeEngine::Instance();
    SharePtr<Form> form;
    // Made without the theme: the text defaults are given once it is a text
    // box, not the shape defaults the catalog would give it.
    if (engine->catalog) form = SharePtr<Form>::Adopt(engine->catalog->CreateForm(kTextBoxPreset, nullptr));
    // Without a catalog, or when the catalog makes no form, the result is null, and callers have
    // to test for it.
    if (!form.Get()) return nullptr;
    if (Shape* shape = AsLibraryShape(form.Get())) shape->GetRecord().textBox = true;
    // A null theme, or one without these defaults, leaves the form as the catalog made it apart
    // from the text-box flag.
    if (const ObjectDefaults* defaults = theme ? theme->GetObjectDefaults(true) : nullptr)
        defaults->ApplyTo(*form, false);
    return NewZorShape(form);
}
