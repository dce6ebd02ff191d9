// IZorShape: the presentation's shape interface, the library's form (with its
// Drawable and Transformable faces) and contents-site faces followed by the
// presentation's own operations. CZorShape (an ordinary slide shape) and
// CZorPlaceholder implement it; both wrap a library form and pass on what the
// library already knows.
//
// IZorVisitor: the program's visitor, the library's visitor followed by one
// visit per program shape class. Program shapes call these visits for program
// visitors and let library visitors see the form they wrap.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/params/qelparameterset.h"
#include "shape/core/keptmarkup.h"
#include "shape/form/contents.h"
#include "shape/form/form.h"
#include "text/model/texthost.h"

#include <memory>
#include <utility>

namespace Qel::Shape {
class Color;
class ColorMap;
class Theme;
} // namespace Qel::Shape

class CZorShape;
class CZorPlaceholder;
class CZorPlaceholderMenu;
class CZorGlyphora;
class CZorInk;
class CZOR_UserExtensionLst;
class DocTextBody;
class HyperlinkInfo;
class IZorTextStyles;
struct KinsokuHolder;

class IZorVisitor : public Qel::Shape::Visitor
{
public:
    static constexpr int kKinds = 1;
    int ExtendedKinds() const final { return kKinds; }
    // The visitor as one of the slide shapes' kinds too, or null.
    static IZorVisitor* From(Qel::Shape::Visitor& visitor)
    {
        return visitor.ExtendedKinds() == kKinds ? static_cast<IZorVisitor*>(&visitor) : nullptr;
    }

    virtual void VisitZorShape(CZorShape* shape) = 0;
    virtual void VisitPlaceholder(CZorPlaceholder* placeholder) = 0;
    virtual void VisitGlyphora(CZorGlyphora* glyphora) = 0;
    virtual void VisitInk(CZorInk* ink) = 0;
};

// The extensions of a shape's element that the program does not interpret.
class IZorUserExtension
{
public:
    virtual ~IZorUserExtension() = default;
    virtual void Clear() = 0;
};

// What the hosted text asks of its slide shape (IZorShapeTextHost) is
// answered through the shape operations below: the body properties and the
// level properties of the level, the placeholder type and the font reference
// of the shape's style.
class IZorShape : public Qel::Shape::Form, public Qel::Shape::ContentsSite, public IZorShapeTextHost
{
public:
    int GetInheritedBodySet(CQelParameterSet& out) final;
    int GetLevelParaDataSet(int levelPlusOne, CQelParameterSet& out, CZorTextBrush* bulletPictureBrush) final;
    int GetLevelFontSet(int levelPlusOne, CQelParameterSet& out) final;
    int GetLevelBrushSet(int levelPlusOne, CQelParameterSet& out) final;
    int GetPlaceholderType() const final;
    bool GetTextFontReference(int& themeFontIndex, Qel::Shape::Color& colour) const final;

    // The document-side text body; with sync set it is first rebuilt from the
    // live text. Null when the shape has none.
    virtual DocTextBody* GetTextBody(bool sync) = 0;
    virtual Qel::Memory::SharePtr<DocTextBody>& GetTextBodyRef() = 0;
    // The body becomes the shape's text body; the text object gets the style
    // source (when not null) and, with rebuild set, is refilled from the body.
    virtual void SetTextBody(std::unique_ptr<DocTextBody> body, IZorTextStyles* styleSource,
                             bool rebuild) = 0;
    // Drops the text body and the hosted text.
    virtual void RemoveText() = 0;
    virtual HyperlinkInfo* GetHyperlink() = 0;
    virtual void SetHyperlink(std::unique_ptr<HyperlinkInfo> hyperlink) = 0;
    virtual int32_t IsUserDrawn() const = 0;
    virtual void SetUserDrawn(int32_t value) = 0;
    // A new share of the wrapped form.
    virtual Qel::Memory::SharePtr<Qel::Shape::Form> GetForm() = 0;
    // Resets the text's formatting of a kind (0 to 7; 0 also lays the whole
    // text out again); groups pass it to their members.
    virtual int ResetTextFormatting(int kind) = 0;
    // The text properties of the shape's text (saved text parameters),
    // gathered over group members and the selected (or all) table cells:
    // items that differ are marked as conflicts, or the set is emptied when
    // it holds one item. A shape without text gives the default text's.
    virtual int GetTextParameters(CQelParameterSet& set) = 0;
    // Applies text parameters to the text, the group members or the table
    // cells; 0 for a shape whose text may not be edited or has no text.
    virtual int SetTextParameters(const CQelParameterSet& set) = 0;
    // Makes the style-derived fill, line and effects explicit, every scheme
    // colour resolved to RGB against the theme's colour scheme and the map.
    virtual void ApplyThemeFormatting(const Qel::Shape::Theme* theme,
                                      const Qel::Shape::ColorMap* colorMap) = 0;
    // The master the text's master-bound formats belong to and the page kind.
    virtual void SetTextStyleContext(const GUID& masterId, int pageType) = 0;
    // The body properties as a parameter set, to be read only (it may be the
    // set the properties keep); false without them.
    virtual bool GetBodyProperties(CQelParameterSet& out) = 0;
    // Level text properties (level 0 the default level, 1 to 9 the outline
    // levels) written into the caller's set; non-zero when something was
    // inherited.
    virtual int GetLevelParagraphProperties(int level, CQelParameterSet& inOut, int32_t& value) = 0;
    virtual int GetLevelFont(int level, CQelParameterSet& inOut) = 0;
    virtual int GetLevelBrush(int level, CQelParameterSet& inOut) = 0;
    // The picture of the level's bullet where the nearest list style that
    // says something of the level's bullet names a picture (1); 0 when it
    // names another bullet, -1 when none says anything.
    virtual int GetLevelBulletPicture(int level, CZorTextBrush& out)
    {
        (void)level;
        (void)out;
        return -1;
    }
    virtual bool LacksListStyle() = 0;
    virtual IZorTextStyles* GetListStyle() = 0;
    // The presentation's line-breaking rules, kept by the text as its owner
    // object; groups pass them to their members.
    virtual void SetTextOwner(const Qel::Memory::SharePtr<KinsokuHolder>& owner) = 0;
    // The colour automatic text colours are chosen against.
    virtual void SetTextBackgroundColor(const Qel::Shape::Color& color) = 0;
    virtual CZOR_UserExtensionLst* GetExtensionList() = 0;
    virtual void SetExtensionList(std::unique_ptr<CZOR_UserExtensionLst> list) = 0;
    // The content menu of a placeholder; plain shapes have none.
    virtual CZorPlaceholderMenu* GetMenu() = 0;

    // What the shape's element gave that no model value holds (extensions
    // and custom data of its non-visual properties ...), written back with
    // it; copies of the shape share it.
    const Qel::Shape::KeptMarkupPtr& GetKeptMarkup() const { return m_kept; }
    void SetKeptMarkup(Qel::Shape::KeptMarkupPtr kept) { m_kept = std::move(kept); }

protected:
    Qel::Shape::KeptMarkupPtr m_kept;
};

// The text of the invalid-argument error raised for an empty form.
const char* NullFormArgumentText();

// The kinds of draw requests in the second word of the draw flags that the
// pages and placeholders act on.
enum ZorDrawRequest : uint32_t
{
    kDrawRequestPlaceholderFrame = 0x2, // dotted outline of empty placeholders
    kDrawRequestNoHeaderFooter = 0x4,   // header and footer placeholders left out
    kDrawRequestMenu = 0x8,             // the content menu
    kDrawRequestMenuPressed = 0x10,     // the content menu, pressed
    kDrawRequestNoPrompt = 0x20,        // empty placeholders do not show their prompt
    kDrawRequestMarkHeader = 0x200,     // the header-footer preview marks
    kDrawRequestMarkFooter = 0x400,
    kDrawRequestMarkSlideNumber = 0x800,
    kDrawRequestMarkDate = 0x1000,
};
