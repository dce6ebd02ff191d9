// CZorPlaceholder: the slide shape that stands for a slot of a page's design
// (title, body, date, slide number, a content area, the slide image of a
// notes page). It wraps an inner slide shape and adds the placeholder record,
// the link to its parent page, the page that holds it, a content menu and two
// references through which the wrapped library shape asks for what it does
// not set itself: its placement (CZorTransformationRef) and its look
// (CZorRenderRef). A slide placeholder inherits from its layout's placeholder
// of the same index, a layout placeholder from its master's placeholder of
// its type, and at the top from the master's text styles. Nothing inherited
// is cached: every query looks the parent up again.
#pragma once

#include "document/shapes/izorshape.h"
#include "document/shapes/placeholderpage.h"
#include "shape/style/transformation.h"

#include <memory>

class CZorPlaceholder;
class CZorShape;

// The placeholder types, in the order of the file format's type list.
enum PlaceholderType : int32_t
{
    kPhTitle = 0,
    kPhBody = 1,
    kPhCenteredTitle = 2,
    kPhSubTitle = 3,
    kPhDate = 4,
    kPhSlideNumber = 5,
    kPhFooter = 6,
    kPhHeader = 7,
    kPhObject = 8,
    kPhChart = 9,
    kPhTable = 10,
    kPhClipArt = 11,
    kPhDiagram = 12,
    kPhMedia = 13,
    kPhSlideImage = 14,
    kPhPicture = 15,
};

// The index of a placeholder that has none.
constexpr uint32_t kNoPlaceholderIndex = 0xFFFFFFFFu;

// Every type but the titles, the header and footer kinds and the slide image.
bool IsBodyLikeType(int32_t type);
bool IsTitleClass(int32_t type);
bool IsContentClass(int32_t type);
bool IsHeaderFooterClass(int32_t type);

// The placeholder attributes of the file format's p:ph element.
struct PlaceholderRecord
{
    int32_t type = kPhObject;
    uint32_t idx = 0;
    int32_t orient = 0; // 0 horizontal, 1 vertical
    int32_t sz = 0;     // 0 full, 1 half, 2 quarter
    int32_t hasCustomPrompt = 0;

    bool operator==(const PlaceholderRecord&) const = default;
};

// The attributes of a p:ph element a file named, so that a save writes what
// was read: an attribute is written when the file named it or the model holds
// another value than the format's default.
enum PlaceholderAttribute : uint8_t
{
    kPhNamesType = 0x1,
    kPhNamesIndex = 0x2,
    kPhNamesOrient = 0x4,
    kPhNamesSize = 0x8,
    kPhNamesCustomPrompt = 0x10,
};

// Placeholder change flags beyond the text-reset kinds.
enum PlaceholderChangeFlag : uint32_t
{
    kPhChangeResetOwn = 0x1,
    kPhChangeResetText = 0x2,
    kPhChangeThisOnly = 0x4,
    kPhChangeRelayoutLayouts = 0x8,
    kPhChangeRebindStyles = 0x10,
    kPhChangeMenuLayout = 0x20,
};

class CZorTransformationRef final : public Qel::Shape::TransformationRef
{
public:
    explicit CZorTransformationRef(CZorPlaceholder* owner) : m_owner(owner) {}
    CZorTransformationRef(const CZorTransformationRef&) = delete;
    // A form whose own flags byte is 0 keeps its own placement; otherwise it
    // takes its parent placeholder's (or its own) with the flags byte set to 1.
    void GetTransformation(Qel::Shape::Transformation& out,
                           const Qel::Shape::Transformation& current) override;

private:
    CZorPlaceholder* m_owner;
};

class CZorRenderRef final : public Qel::Shape::RenderRef
{
public:
    explicit CZorRenderRef(CZorPlaceholder* owner) : m_owner(owner) {}
    CZorRenderRef(const CZorRenderRef&) = delete;

    Qel::Shape::BlackWhiteMode GetBlackWhiteMode() override;
    void GetFill(Qel::Memory::UniquePtr<Qel::Shape::Brush>& out,
                 const Qel::Memory::UniquePtr<Qel::Shape::Brush>& own,
                 const Qel::Memory::UniquePtr<Qel::Shape::Style>& style) override;
    void GetLine(Qel::Memory::UniquePtr<Qel::Shape::Pen>& out,
                 const Qel::Memory::UniquePtr<Qel::Shape::Pen>& own,
                 const Qel::Memory::UniquePtr<Qel::Shape::Style>& style) override;
    void GetEffects(Qel::Memory::UniquePtr<Qel::Shape::Effects>& out,
                    const Qel::Memory::UniquePtr<Qel::Shape::Effects>& own,
                    const Qel::Memory::UniquePtr<Qel::Shape::Style>& style) override;
    void GetScene3D(Qel::Memory::UniquePtr<Qel::Shape::Scene3D>& out,
                    const Qel::Memory::UniquePtr<Qel::Shape::Scene3D>& own,
                    const Qel::Memory::UniquePtr<Qel::Shape::Style>& style) override;
    void GetSp3D(Qel::Memory::UniquePtr<Qel::Shape::Sp3D>& out,
                 const Qel::Memory::UniquePtr<Qel::Shape::Sp3D>& own,
                 const Qel::Memory::UniquePtr<Qel::Shape::Style>& style) override;
    void GetStyle(Qel::Memory::UniquePtr<Qel::Shape::Style>& out,
                  const Qel::Memory::UniquePtr<Qel::Shape::Style>& own) override;
    // The parent's geometry when the owner's shape has no paths of its own;
    // std::invalid_argument without an owner or a library shape.
    Qel::Shape::PathList* GetPathList() override;
    Qel::Shape::ShapeGeometry* GetGeometry() override;

private:
    CZorPlaceholder* m_owner;
};

class CZorPlaceholderMenu;

class CZorPlaceholder : public IZorShape
{
public:
    // Wraps the form in a new inner slide shape (std::invalid_argument for
    // an empty form); the record gets its defaults.
    explicit CZorPlaceholder(const Qel::Memory::SharePtr<Qel::Shape::Form>& form);
    // A new library shape with nothing of its own: everything comes through
    // the references.
    explicit CZorPlaceholder(const PlaceholderRecord& record);
    // The record, a deep copy of the inner shape, the parent reference and
    // owning page shared, the menu copied, the extension list copied.
    CZorPlaceholder(const CZorPlaceholder& other);
    CZorPlaceholder& operator=(const CZorPlaceholder&) = delete;
    ~CZorPlaceholder() override;

    const PlaceholderRecord& GetRecord() const { return m_record; }
    int32_t GetType() const { return m_record.type; }
    uint32_t GetIndex() const { return m_record.idx; }
    // Sets the type with its menu, slide image and text-edit lock.
    void SetType(int32_t type);
    // The attributes the file import stores directly.
    void SetIndex(uint32_t idx) { m_record.idx = idx; }
    void SetOrientation(int32_t orient) { m_record.orient = orient; }
    void SetSize(int32_t sz) { m_record.sz = sz; }
    void SetHasCustomPrompt(int32_t on) { m_record.hasCustomPrompt = on; }
    // The attributes the file named (PlaceholderAttribute flags).
    uint8_t GetNamedAttributes() const { return m_named; }
    void SetNamedAttributes(uint8_t named) { m_named = named; }

    const ParentLinkRef& GetParentLinkRef() const { return m_parentLink; }
    void SetParentLinkRef(const ParentLinkRef& link) { m_parentLink = link; }
    IZorPlaceholderPage* GetPage() const { return m_page; }
    CZorPlaceholderMenu* GetMenu() override { return m_menu.Get(); }

    // The placeholder of the parent page that this one inherits from.
    CZorPlaceholder* GetParentPlaceholder();
    // The owning page; then text host, list style and prompt are brought up
    // to date, and the menu hides on pages other than slides.
    void AttachToPage(IZorPlaceholderPage* page);
    // A new reference to the inner slide shape.
    Qel::Memory::SharePtr<Qel::Shape::Form> GetWrappedForm() const { return m_inner; }
    void SetWrappedForm(const Qel::Memory::SharePtr<Qel::Shape::Form>& form);
    // The library form inside the inner slide shape.
    Qel::Shape::Form* GetLibraryForm() const;
    // Hosted text that is not showing its prompt (an empty text without the
    // prompt counts as text).
    bool HasText();
    // False only for a plain shape without text.
    bool HasContent();
    bool IsGraphicFrame() const;
    // The text styles of the master a placeholder without parent inherits.
    IZorTextStyles* GetInheritedTextStyles();
    void AttachReferences();
    // Drops the own values of the inherited parts the flags select.
    void ResetInherited(uint32_t flags);
    void BindTextHost();
    void EnsureListStyle();
    void UpdatePromptText();
    void MakeSlideImageContent();
    void UpdateSlideImage(uint32_t modeWord);
    // Takes the other placeholder's own look: copies of its shape's own fill,
    // line, effects, 3-D values, geometry and style references replace this
    // shape's (nothing unless both wrap library shapes); what neither sets is
    // still inherited through this placeholder's own references.
    void TakeLookFrom(CZorPlaceholder& other);
    // Keeps the look the placeholder has now whatever its parent becomes:
    // its placement (through SetTransform, so the page is told), and for a
    // library shape its fill, line, effects, 3-D values, style and geometry,
    // become its own, and it inherits nothing more through its references.
    void BakeInheritedLook();

    // Drawable
    Qel::Shape::BlackWhiteMode GetBlackWhiteMode(int context) const override;
    void SetBlackWhiteMode(Qel::Shape::BlackWhiteMode mode) override;
    void Draw(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags) override;
    void GetDrawnBounds(Qel::Shape::OptRectF& out, const Qel::Shape::Theme* theme,
                        const Qel::Type::Flag& flags) override;

    // Transformable (lock 17 freezes the placement)
    void GetChildFrame(Qel::Shape::OptRectF& out) const override;
    void SetChildFrame(const Qel::Shape::OptRectF& frame) override;
    const Qel::Shape::Transformation& GetTransform() const override;
    void SetTransform(const Qel::Shape::Transformation& transformation) override;
    void SetTransformationSource(Qel::Shape::TransformationRef* source) override;

    // Form
    bool Equals(const Qel::Shape::Form& other) const override;
    [[nodiscard]] std::unique_ptr<Qel::Shape::Form> Clone() const override;
    // Lock 8 (no grouping) always reads as set and cannot be changed.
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
    // A placeholder has no children and is never inside a group.
    int GetChildCount() const override { return 0; }
    void GetChild(Qel::Memory::SharePtr<Qel::Shape::Form>& out, int) const override;
    void AppendChild(const Qel::Memory::SharePtr<Qel::Shape::Form>&) override {}
    void InsertChild(int, const Qel::Memory::SharePtr<Qel::Shape::Form>&) override {}
    void RemoveChild(Qel::Memory::SharePtr<Qel::Shape::Form>& out, int) override;
    Qel::Shape::Form* GetOwner() override { return nullptr; }
    const Qel::Shape::Form* GetOwner() const override { return nullptr; }
    void SetOwner(Qel::Shape::Form*) override {}
    void ExportProperties(Qel::Property::PropertyBag& bag, const Qel::Shape::Theme* theme) override;
    // Then, on a page, the own text formatting is dropped and the page told.
    void ImportProperties(Qel::Property::PropertyBag& bag, const Qel::Shape::Theme* theme) override;
    // A snapshot of the inner shape that tells the placeholder when swapped.
    void CreateData(Qel::Memory::SharePtr<Qel::Shape::Data>& out, const Qel::Type::Flag& parts) override;
    void Accept(Qel::Shape::Visitor& visitor) override;
    bool HitTestOutline(Qel::Shape::Surface& surface, const Qel::Shape::PointF& point,
                        float tolerance) override;
    bool HitTest(Qel::Shape::Surface& surface, const Qel::Shape::PointF& point, bool withFill) override;
    void* GetExtension() override;
    void Changed(int fromChild, bool dropAll) override;

    // ContentsSite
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
    Qel::Memory::SharePtr<DocTextBody>& GetTextBodyRef() override;
    // The shared text body record (its properties and list style) of the
    // wrapped shape, which placeholder comparisons take part in.
    const Qel::Memory::SharePtr<DocTextBody>& GetTextBodyHandle() const;
    void SetTextBody(std::unique_ptr<DocTextBody> body, IZorTextStyles* styleSource, bool rebuild) override;
    void RemoveText() override;
    HyperlinkInfo* GetHyperlink() override;
    void SetHyperlink(std::unique_ptr<HyperlinkInfo> hyperlink) override;
    int32_t IsUserDrawn() const override;
    void SetUserDrawn(int32_t value) override;
    Qel::Memory::SharePtr<Qel::Shape::Form> GetForm() override;
    int ResetTextFormatting(int kind) override;
    int GetTextParameters(CQelParameterSet& set) override;
    int SetTextParameters(const CQelParameterSet& set) override;
    void ApplyThemeFormatting(const Qel::Shape::Theme* theme, const Qel::Shape::ColorMap* colorMap) override;
    void SetTextStyleContext(const GUID& masterId, int pageType) override;
    // Inherited along the placeholder chain, merged with the own values.
    bool GetBodyProperties(CQelParameterSet& out) override;
    int GetLevelParagraphProperties(int level, CQelParameterSet& inOut, int32_t& value) override;
    int GetLevelFont(int level, CQelParameterSet& inOut) override;
    int GetLevelBrush(int level, CQelParameterSet& inOut) override;
    // The own list style, then the parent placeholder, then the master's
    // text styles.
    int GetLevelBulletPicture(int level, CZorTextBrush& out) override;
    bool LacksListStyle() override;
    IZorTextStyles* GetListStyle() override;
    void SetTextOwner(const Qel::Memory::SharePtr<KinsokuHolder>& owner) override;
    void SetTextBackgroundColor(const Qel::Shape::Color& color) override;
    CZOR_UserExtensionLst* GetExtensionList() override { return m_extensions.get(); }
    void SetExtensionList(std::unique_ptr<CZOR_UserExtensionLst> list) override;

private:
    friend class CZorRenderRef;
    friend class CZorTransformationRef;

    IZorShape* Inner() const;
    CZorShape* InnerShape() const;
    void Initialise();
    void SetMenuVisibleFromContent(bool onlyOnSlides);
    // After a change of the own placement: the own text formatting dropped and
    // the page told.
    void NotifyPlacementChanged(bool reset);
    void DrawMenu(bool pressed, Qel::Shape::Surface& surface);
    void FillFrame(Qel::Shape::Surface& surface);

    PlaceholderRecord m_record;
    uint8_t m_named = 0;
    Qel::Memory::SharePtr<Qel::Shape::Form> m_inner;
    CZorTransformationRef m_transformRef{this};
    CZorRenderRef m_renderRef{this};
    ParentLinkRef m_parentLink;
    IZorPlaceholderPage* m_page = nullptr;
    Qel::Memory::SharePtr<CZorPlaceholderMenu> m_menu;
    Qel::Shape::Transformation m_frozen;
    std::unique_ptr<CZOR_UserExtensionLst> m_extensions;
};

[[nodiscard]] std::unique_ptr<CZorPlaceholder>
NewPlaceholder(const Qel::Memory::SharePtr<Qel::Shape::Form>& form);

// A new ordinary slide shape that looks as the placeholder does: a copy of
// its inner slide shape (with its text body, click hyperlink and
// drawn-by-the-user mark) whose form carries the placement, geometry, style,
// fill, line, effects and 3-D values it inherits, with no link to any
// placeholder (a slide image shows no slide picture). The hosted text is not
// copied.
[[nodiscard]] std::unique_ptr<CZorShape> PlaceholderToForm(CZorPlaceholder& placeholder);
// A new placeholder of the record of an existing one.
[[nodiscard]] std::unique_ptr<CZorPlaceholder> NewPlaceholderFromRecord(const CZorPlaceholder& placeholder);
