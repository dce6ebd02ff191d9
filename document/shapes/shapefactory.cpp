#include "document/shapes/shapefactory.h"

#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/zorshape.h"
#include "shape/form/shape.h"
#include "shape/form/shapeengine.h"
#include "shape/style/objectdefaults.h"
#include "shape/style/theme.h"

using namespace Qel::Shape;
using Qel::Memory::SharePtr;

namespace {

// The preset of new text boxes.
constexpr int kTextBoxPreset = 200;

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

class ZorShapeHolder final : public NoVisits
{
public:
    void VisitZorShape(CZorShape* shape) override { held = shape; }
    void VisitPlaceholder(CZorPlaceholder* placeholder) override { held = placeholder; }
    IZorShape* held = nullptr;
};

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
    // Word art inside a slide shape is found in the wrapped form.
    void VisitZorShape(CZorShape* shape) override
    {
        SharePtr<Form> form = shape->GetForm();
        if (form.Get()) form->Accept(*this);
    }
    CZorGlyphora* held = nullptr;
};

class InkHolder final : public NoVisits
{
public:
    void VisitInk(CZorInk* ink) override { held = ink; }
    CZorInk* held = nullptr;
};

// The library's kind tests: plain visitors, so slide shapes let them see the
// form they wrap.
class LibraryKind final : public Visitor
{
public:
    void VisitForm(Form*) override {}
    void VisitGroup(Group*) override { group = true; }
    void VisitShape(Shape* s) override { shape = s; }
    void VisitConnection(Connection*) override { connector = true; }
    void VisitPicture(Picture*) override { picture = true; }
    void VisitGraphicFrame(GraphicFrame*) override { graphicFrame = true; }
    void VisitWidget(Form*) override {}

    Shape* shape = nullptr;
    bool connector = false;
    bool picture = false;
    bool group = false;
    bool graphicFrame = false;
};

LibraryKind KindOf(Form* form)
{
    LibraryKind kind;
    if (form) form->Accept(kind);
    return kind;
}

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

SharePtr<Form> FormFactory::CreateForm(int)
{
    return SharePtr<Form>();
}

std::unique_ptr<CZorShapeFactory> CZorShapeFactory::Create()
{
    return std::make_unique<CZorShapeFactory>();
}

SharePtr<Form> CZorShapeFactory::WrapForm(const SharePtr<Form>& form)
{
    if (!form.Get()) return SharePtr<Form>();
    return SharePtr<Form>::Adopt(NewZorShape(form));
}

SharePtr<Form> CZorShapeFactory::CreateForm(int)
{
    // Word art (0x0A000202) is made by the word-art shape, which the program
    // does not have yet; no other id makes a form.
    return SharePtr<Form>();
}

std::unique_ptr<CZorPlaceholderFactory> CZorPlaceholderFactory::Create()
{
    return std::make_unique<CZorPlaceholderFactory>();
}

SharePtr<Form> CZorPlaceholderFactory::WrapForm(const SharePtr<Form>& form)
{
    if (!form.Get()) return SharePtr<Form>();
    return SharePtr<Form>::Adopt(NewPlaceholder(form));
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

int ClassifyShape(Form* form)
{
    if (!form) return kShapeKindNone;
    const LibraryKind kind = KindOf(form);
    if (kind.connector) return kShapeKindConnector;
    if (kind.picture) return kShapeKindPicture;
    if (kind.group) return kShapeKindGroup;
    // Tables, charts and OLE objects are graphics of graphic frames; word art
    // and ink are program forms.
    if (AsGlyphora(form)) return kShapeKindWordArt;
    if (AsInk(form)) return kShapeKindInk;
    if (kind.shape) return kind.shape->GetRecord().textBox ? kShapeKindTextBox : kShapeKindShape;
    if (AsPlaceholder(form)) return kShapeKindPlaceholder;
    return kShapeKindNone;
}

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
    ZorShapeHolder holder;
    if (form) form->Accept(holder);
    return holder.held;
}

CZorPlaceholder* AsPlaceholder(Form* form)
{
    PlaceholderHolder holder;
    if (form) form->Accept(holder);
    return holder.held;
}

CZorGlyphora* AsGlyphora(Form* form)
{
    GlyphoraHolder holder;
    if (form) form->Accept(holder);
    return holder.held;
}

CZorInk* AsInk(Form* form)
{
    InkHolder holder;
    if (form) form->Accept(holder);
    return holder.held;
}

bool IsGraphicFrameForm(Form* form)
{
    return KindOf(form).graphicFrame;
}

Shape* AsLibraryShape(Form* form)
{
    return KindOf(form).shape;
}

std::unique_ptr<CZorShape> CreateTextBox(const Theme* theme)
{
    ShapeEngine* engine = ShapeEngine::Instance();
    SharePtr<Form> form;
    if (engine->catalog) form = SharePtr<Form>::Adopt(engine->catalog->CreateForm(kTextBoxPreset, theme));
    if (!form.Get()) return nullptr;
    if (Shape* shape = AsLibraryShape(form.Get())) shape->GetRecord().textBox = true;
    if (const ObjectDefaults* defaults = theme ? theme->GetObjectDefaults(true) : nullptr)
        defaults->ApplyTo(*form, false);
    return NewZorShape(form);
}
