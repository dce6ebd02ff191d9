// CZorShape: the presentation's ordinary slide shape. It wraps one library
// form (a shape, connector, picture, group or graphic frame, or one of the
// program's own forms) and adds the document-side text body, the click
// hyperlink, the userDrawn mark of shapes drawn on layouts and masters, and
// the extensions of the shape's element that the program does not interpret.
// What the library knows is passed on to the wrapped form.
#pragma once

#include "document/shapes/izorshape.h"

class CZorTextObject;
namespace Qel::Shape::Table {
class Table;
}

#include <functional>
#include <memory>

// What a file gave for a shape that the program does not interpret and
// keeps only to write it back (the parts of a diagram drawn from its
// drawing); the format layer defines the content.
class ZorKeptSource
{
public:
    virtual ~ZorKeptSource() = default;
};

class CZorShape : public IZorShape
{
public:
    // Takes a share of the form; an empty share throws std::invalid_argument.
    explicit CZorShape(const Qel::Memory::SharePtr<Qel::Shape::Form>& form);
    // The form cloned, the text body, hyperlink and extension list copied;
    // the copy's text is its own, hosted by the copy.
    CZorShape(const CZorShape& other);
    CZorShape& operator=(const CZorShape&) = delete;
    ~CZorShape() override;
    // A text whose host is the form "from" (a copy's text still names its
    // source's owner) is hosted by "to" instead; other texts stay.
    void RebindTextHost(const Qel::Shape::ContentsSite* from, Qel::Shape::ContentsSite* to);

    // Drawable
    Qel::Shape::BlackWhiteMode GetBlackWhiteMode(int context) const override;
    void SetBlackWhiteMode(Qel::Shape::BlackWhiteMode mode) override;
    void Draw(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags) override;
    void GetDrawnBounds(Qel::Shape::OptRectF& out, const Qel::Shape::Theme* theme,
                        const Qel::Type::Flag& flags) override;

    // Transformable
    void GetChildFrame(Qel::Shape::OptRectF& out) const override;
    void SetChildFrame(const Qel::Shape::OptRectF& frame) override;
    const Qel::Shape::Transformation& GetTransform() const override;
    void SetTransform(const Qel::Shape::Transformation& transformation) override;
    void SetTransformationSource(Qel::Shape::TransformationRef* source) override;

    // Form
    // The same class and the same or equal wrapped forms.
    bool Equals(const Qel::Shape::Form& other) const override;
    [[nodiscard]] std::unique_ptr<Qel::Shape::Form> Clone() const override;
    bool IsLocked(unsigned index) const override;
    void SetLocked(unsigned index, bool value) override;
    uint32_t& GetId() override;
    void SetId(uint32_t id) override;
    bool IsHidden() const override;
    void SetHidden(bool hidden) override;
    const CQelStringW& GetName() override;
    void SetName(const CQelStringW& name) override;
    const CQelStringW& GetDescription() const override;
    void SetDescription(const CQelStringW& description) override;
    int GetChildCount() const override;
    void GetChild(Qel::Memory::SharePtr<Qel::Shape::Form>& out, int index) const override;
    // The child then reports this shape as its owner.
    void AppendChild(const Qel::Memory::SharePtr<Qel::Shape::Form>& child) override;
    void InsertChild(int index, const Qel::Memory::SharePtr<Qel::Shape::Form>& child) override;
    void RemoveChild(Qel::Memory::SharePtr<Qel::Shape::Form>& out, int index) override;
    Qel::Shape::Form* GetOwner() override;
    const Qel::Shape::Form* GetOwner() const override;
    void SetOwner(Qel::Shape::Form* owner) override;
    void ExportProperties(Qel::Property::PropertyBag& bag, const Qel::Shape::Theme* theme) override;
    void ImportProperties(Qel::Property::PropertyBag& bag, const Qel::Shape::Theme* theme) override;
    void CreateData(Qel::Memory::SharePtr<Qel::Shape::Data>& out, const Qel::Type::Flag& parts) override;
    // Program visitors visit this shape; library visitors the wrapped form.
    void Accept(Qel::Shape::Visitor& visitor) override;
    bool HitTestOutline(Qel::Shape::Surface& surface, const Qel::Shape::PointF& point,
                        float tolerance) override;
    bool HitTest(Qel::Shape::Surface& surface, const Qel::Shape::PointF& point, bool withFill) override;
    void* GetExtension() override;
    void Changed(int fromChild, bool dropAll) override;

    // ContentsSite: passed to the wrapped library shape; other forms answer
    // the defaults (no contents, a one-inch frame, a black unset background).
    void FitFrameToContents(const Qel::Shape::OptRectF& rect) override;
    void FitFrameToMeasuredContents(const Qel::Shape::OptRectF& rect) override;
    void GetWorldTransform(Qel::Shape::Transformation& out) const override;
    void GetTextRect(Qel::Shape::OptRectF& out) override;
    void GetContents(Qel::Memory::SharePtr<Qel::Shape::Contents>& out) const override;
    void SetContents(std::unique_ptr<Qel::Shape::Contents> contents) override;
    int GetFontReference() const override;
    int32_t GetTextDefaultFontRef() const override { return 0; }
    int32_t GetTextDefaultColor() const override { return 0; }
    int32_t GetTextDefaultBold() const override { return 0; }
    int32_t GetTextDefaultItalic() const override { return 0; }
    void GetContentsBackground(Qel::Shape::OptionalColor& out, const Qel::Shape::Theme* theme) override;
    float GetFrameHeight() const override;
    bool CanFitFrameToContents() const override;
    float GetContentsAlpha(const Qel::Shape::Theme* theme) override;

    // IZorShape
    DocTextBody* GetTextBody(bool sync) override;
    Qel::Memory::SharePtr<DocTextBody>& GetTextBodyRef() override { return m_textBody; }
    void SetTextBody(std::unique_ptr<DocTextBody> body, IZorTextStyles* styleSource, bool rebuild) override;
    void RemoveText() override;
    HyperlinkInfo* GetHyperlink() override { return m_hyperlink.Get(); }
    void SetHyperlink(std::unique_ptr<HyperlinkInfo> hyperlink) override;
    int32_t IsUserDrawn() const override { return m_userDrawn; }
    void SetUserDrawn(int32_t value) override { m_userDrawn = value; }
    Qel::Memory::SharePtr<Qel::Shape::Form> GetForm() override { return m_form; }
    int ResetTextFormatting(int kind) override;
    int GetTextParameters(CQelParameterSet& set) override;
    int SetTextParameters(const CQelParameterSet& set) override;
    void ApplyThemeFormatting(const Qel::Shape::Theme* theme, const Qel::Shape::ColorMap* colorMap) override;
    void SetTextStyleContext(const GUID& masterId, int pageType) override;
    bool GetBodyProperties(CQelParameterSet& out) override;
    int GetLevelParagraphProperties(int level, CQelParameterSet& inOut, int32_t& value) override;
    int GetLevelFont(int level, CQelParameterSet& inOut) override;
    int GetLevelBrush(int level, CQelParameterSet& inOut) override;
    // The own list style, then the text's style source.
    int GetLevelBulletPicture(int level, CZorTextBrush& out) override;
    bool LacksListStyle() override;
    IZorTextStyles* GetListStyle() override;
    void SetTextOwner(const Qel::Memory::SharePtr<KinsokuHolder>& owner) override;
    void SetTextBackgroundColor(const Qel::Shape::Color& color) override;
    CZOR_UserExtensionLst* GetExtensionList() override { return m_extensions.get(); }
    void SetExtensionList(std::unique_ptr<CZOR_UserExtensionLst> list) override;
    CZorPlaceholderMenu* GetMenu() override { return nullptr; }
    // Shared with copies; null when there is none.
    const std::shared_ptr<const ZorKeptSource>& GetKeptSource() const { return m_keptSource; }
    void SetKeptSource(std::shared_ptr<const ZorKeptSource> source) { m_keptSource = std::move(source); }

    // The level properties of the shape's own list style alone, without
    // what the text's style source gives: a placeholder inherits along its
    // placeholder chain and the master's text styles, which the default text
    // style attached to its text must not override.
    enum class LevelPart
    {
        Paragraph,
        Font,
        Brush
    };
    int GetOwnLevelProperties(LevelPart part, int level, CQelParameterSet& inOut, int32_t& value);
    // The same for the level's bullet picture.
    int GetOwnLevelBulletPicture(int level, CZorTextBrush& out);

private:
    // Lock 18 of the wrapped form: set for a picture whose hyperlink plays media.
    void UpdateMediaFlag();
    // The level properties: the text's style source, then the shape's own
    // list style over it; null value for the font and fill queries.
    int LevelProperties(CQelParameterSet& inOut, int32_t* value, bool wholeFill, bool withStyleSource,
                        const std::function<IQelParameterSet*(IZorTextLevelSource&, int32_t&)>& query);

    Qel::Memory::SharePtr<Qel::Shape::Form> m_form;
    Qel::Memory::SharePtr<DocTextBody> m_textBody;
    Qel::Memory::SharePtr<HyperlinkInfo> m_hyperlink;
    int32_t m_userDrawn = 0;
    std::unique_ptr<CZOR_UserExtensionLst> m_extensions;
    std::shared_ptr<const ZorKeptSource> m_keptSource;
};

// A new slide shape on the form.
[[nodiscard]] std::unique_ptr<CZorShape> NewZorShape(const Qel::Memory::SharePtr<Qel::Shape::Form>& form);
// A new slide shape on a new form of the preset from the shape engine's
// catalog; std::invalid_argument when the catalog gives no form.
[[nodiscard]] std::unique_ptr<CZorShape> NewZorShapeFromPreset(int presetId);

// The own set takes the inherited set's items it lacks (own items win); an
// empty own set becomes a copy of the inherited one.
void MergeParameterSets(CQelParameterSet& own, IQelParameterSet* inherited);
// Of two level fonts that both name a face set (under the master), the own
// one takes the faces of the script classes it lacks from the inherited one,
// as a face set of its own.
void MergeFaceClasses(CQelParameterSet& own, IQelParameterSet* inherited, const GUID& masterId);

// Gives texts their style source: the text of a shape and of every form
// inside a group takes the style source, the text of a table's cells the
// table style source when there is one, else the style source.
void AttachTextSite(Qel::Shape::Form& form, IZorTextStyles* styleSource, IZorTextStyles* tableStyleSource);
// The table loader's form of SetTextStyleContext: every cell's text takes
// the master and, when given, the style source.
void SetTableTextStyleContext(Qel::Shape::Table::Table& table, IZorTextStyles* styleSource,
                              const GUID& masterId);
// The text of a form: a table's first cell's, a slide shape's or
// placeholder's contents when they are text; else null.
CZorTextObject* GetTextObjectOfForm(Qel::Shape::Form* form);
