// CZorTextObject: the text body held by a shape, a table cell or a notes
// page. It owns the character string, the document (paragraphs and body
// settings) over it, the layout result and the draw attribute. For the shape
// library it is the contents of its host: the host asks it to draw itself, to
// report its bounds and to lay itself out when the host frame changes. Laying
// out and painting go through the text engine's services (textservices.h).
#pragma once

#include "shape/form/contents.h"
#include "shape/form/form.h"
#include "text/fonts/facenametable.h"
#include "text/model/layoutkind.h"
#include "text/model/textdocument.h"
#include "text/model/textdrawattribute.h"
#include "text/model/textsite.h"

#include <memory>
#include <vector>

class IZorShapeTextHost;
class IZorTextLevelSource;
class IZorTextPainter;
struct TextHighlight;

namespace Qel::Shape {
struct OptionalColor;
namespace Table {
class Cell;
}
} // namespace Qel::Shape

// Keys of a whole text body set (class 0x30DA).
namespace ZorTextObjectKey {
constexpr DWORD String = 0x7000;
constexpr DWORD Document = 0x7001;
constexpr DWORD DrawAttribute = 0x7002;
} // namespace ZorTextObjectKey

// What a body of an outline text shows: an entry of the outline view, made
// from the text of one slide element.
class IZorOutlineEntry
{
public:
    virtual ~IZorOutlineEntry() = default;
    // The entry's id, told to change listeners as the host's.
    virtual int GetEntryId() const = 0;
    // The slide of the entry; the bodies of one slide follow each other.
    virtual int GetEntryGroup() const = 0;
    // The contents of the slide element whose text the entry shows; null
    // when there are none.
    virtual Qel::Shape::Contents* GetHolderContents() = 0;
};

class CZorTextObject final : public Qel::Shape::Contents,
                             public Qel::Shape::Drawable,
                             public IZorTextParameterSet
{
public:
    // A new text with one paragraph mark; null when it cannot be made.
    [[nodiscard]] static std::unique_ptr<CZorTextObject> Create(FaceNameTable* table,
                                                                Qel::Shape::ContentsSite* host, void* owner,
                                                                int kind, const FaceTableKey& key);
    CZorTextObject(FaceNameTable* table, Qel::Shape::ContentsSite* host, void* owner, int kind,
                   const FaceTableKey& key);
    // A copy of everything but the editing value (the copy is not edited).
    CZorTextObject(const CZorTextObject& other);
    CZorTextObject& operator=(const CZorTextObject&) = delete;
    ~CZorTextObject() override;
    // Exchanges everything two text objects hold; each document is then
    // bound to the string of the object that holds it.
    static void SwapContents(CZorTextObject& a, CZorTextObject& b);

    // Drawable and Contents.
    Qel::Shape::BlackWhiteMode GetBlackWhiteMode(int requested) const override;
    void SetBlackWhiteMode(Qel::Shape::BlackWhiteMode) override {}
    void Draw(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags) override;
    void GetDrawnBounds(Qel::Shape::OptRectF& out, const Qel::Shape::Theme* theme,
                        const Qel::Type::Flag& flags) override;
    void Relayout(int argument) override;
    Qel::Shape::OptRectF GetTextBounds() const override;
    bool IsFlatText() const override;

    // The result of a draw: 1 for the skipped and drawn cases, the editing
    // value while the text is edited, 0 when nothing could be drawn.
    int DrawText(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags, int mode, int first, int count);
    int DrawWithRange(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags, int first, int count);
    // The text's highlight (the show's emphasis of it): its glyphs, bullets
    // and lines in the one colour (COLORREF), of every paragraph (-1) or of
    // that paragraph alone; nothing else of the text is drawn.
    int DrawHighlight(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags, int paragraph,
                      COLORREF colour);
    int DrawToAnimationContainer(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags, void* context);
    Qel::Shape::OptRectF GetDrawnBounds() const;

    bool Equals(const CZorTextObject& other) const;
    bool NotEquals(const CZorTextObject& other) const { return !Equals(other); }
    // A copy made by the copy constructor; CloneText keeps the type.
    [[nodiscard]] std::unique_ptr<Qel::Shape::Contents> Clone() const override;
    std::unique_ptr<CZorTextObject> CloneText() const;
    // An ordinary text holding a copy of one body (of outline text); null
    // past the last body.
    [[nodiscard]] std::unique_ptr<CZorTextObject> CloneBody(int body) const;
    bool HasLayoutRect() const;
    void LayoutInFrame(const Qel::Shape::OptRectF& frame) override;
    void SetHost(Qel::Shape::ContentsSite* host) override
    {
        m_host = host;
        m_shapeHostKnown = false;
    }
    Qel::Shape::ContentsSite* GetHost(int = 0) const { return m_host; }
    bool HasSlideNumberField() const;
    // Writes the number into the slide-number field; no field, no change.
    void SetSlideNumber(int number);
    // Moves the other text to the end of this one (the other keeps one mark).
    void AppendFrom(Qel::Shape::Contents& contents);
    void AppendText(Qel::Shape::Contents& contents) override { AppendFrom(contents); }
    void Clear();
    bool HasTextSpacing() const;
    int FitHostToText(RECT& rect);

    // The string, document and layout of a body: ordinary text has one
    // (whatever the index), outline text one per entry (null past the last).
    CZorTextString* GetString(int body = 0);
    const CZorTextString* GetString(int body = 0) const;
    CZorTextDocument* GetDocument(int body = 0);
    const CZorTextDocument* GetDocument(int body = 0) const;
    CZorTextDocumentSite* GetDocumentSite(int body = 0);
    const CZorTextDocumentSite* GetDocumentSite(int body = 0) const;
    CZorTextDrawAttribute* GetDrawAttribute() { return &m_drawAttribute; }
    const CZorTextDrawAttribute* GetDrawAttribute() const { return &m_drawAttribute; }
    // ZorLayoutOutline for outline text (its bodies stack), else ZorLayoutTextBody.
    ZorLayoutKind GetLayoutKind() const { return IsOutlineText() ? ZorLayoutOutline : ZorLayoutTextBody; }
    bool IsEmpty() const;
    void SetEditing(int value) { m_editing = value; }
    int GetEditing() const { return m_editing; }
    FaceNameTable* GetFaceNameTable() const { return m_faceTable; }
    int GetDocumentCount() const { return 1 + int(m_moreBodies.size()); }

    // Outline text: one body per outline entry, each with its own string,
    // document and layout. The first call makes the text outline text and
    // gives body 0 the entry; each later call adds a body (one empty
    // paragraph) for the entry. Returns the body's index.
    int AddOutlineBody(std::shared_ptr<IZorOutlineEntry> entry);
    // A new body (one empty paragraph) for the entry at the index, the
    // bodies from there on moving one down; only behind body 0 (1 up to the
    // body count). The index, or -1 when refused.
    int InsertOutlineBody(int index, std::shared_ptr<IZorOutlineEntry> entry);
    // Removes a body behind body 0 with its entry; false when there is none.
    bool RemoveOutlineBody(int index);
    bool IsOutlineText() const { return !m_entries.empty(); }
    // The entry a body shows; null for ordinary text or past the last body.
    IZorOutlineEntry* GetOutlineEntry(int body) const;
    // Paragraph changes made through the editor reach whole paragraphs (see
    // the paragraph changer); 0 when made.
    int GetParagraphRangeFlag() const { return m_paragraphRange; }
    void SetParagraphRangeFlag(int value) { m_paragraphRange = value; }
    void ClearParagraphSites();
    // The owner object is the presentation's line-break rule record
    // (LineBreakRuleRecord), shared by the texts of a presentation; the
    // layout reads its prohibited-character sets.
    void SetOwnerObject(void* owner) { m_owner = owner; }
    void* GetOwnerObject() const { return m_owner; }
    void* GetReserved() const { return m_reserved; }
    // The style source the text inherits its level styles from (not owned).
    IZorTextLevelSource* GetSiteObject() const { return m_siteObject; }
    void GetFontReference(FaceTableKey& out) const { out = m_key; }
    const FaceTableKey& GetFontReference() const { return m_key; }
    // Every paragraph mark as a line feed.
    CQelStringW GetPlainText() const;
    bool IsPlaceholderText() const;
    int GetPlaceholderType() const;
    // The kind given when the text was made (the page type of its page),
    // which the layout reads; outline text is told by IsOutlineText.
    int GetKind() const { return m_kind; }
    void SetKind(int kind) { m_kind = kind; }
    bool IsPlaceholderTextShown() const;
    void SetPlaceholderTextShown(int value);
    int GetContentsBackground(Qel::Shape::OptionalColor& out, const Qel::Shape::Theme* theme);
    int CollectRangeProperties(int first, int last, CQelParameterSet& holder);
    void ClearLayout(int = 0) { ClearParagraphSites(); }
    int IsLayoutDirty() const { return m_layoutDirty; }
    void SetLayoutDirty(int value) { m_layoutDirty = value; }
    // Hosted by a table cell (whose margins and anchor the text takes).
    bool IsInTableCell() const { return GetCellHost() != nullptr; }
    // The host as a table cell, when it is one.
    const Qel::Shape::Table::Cell* GetCellHost() const;
    // The table has given the text a layout box of its own.
    bool HasCustomInsets() const override { return HasLayoutRect(); }
    // 0 everything; 1 the override; 2 resolved paragraph data; 3-5 the
    // resolved character formats; 6 the inherited level styles.
    void ClearCaches(int kind);
    // Lets go of the layout, the resolved paragraph data, the override
    // settings and every cached format, as before the text was first laid
    // out: the next draw or bounds query lays it out again. A text being
    // edited keeps them (the editor works on its layout).
    void ReleaseLayout();

    static void SetFontReferenceValues(CZorTextObject& text, const FaceTableKey& key) { text.m_key = key; }
    // Keeps the style source when it is not null and binds it to the text's
    // master; the inherited level styles are then made anew.
    static void AttachSiteObject(CZorTextObject& text, IZorTextLevelSource* object);
    static void SetShapeFitNoWrap(CZorTextObject& text);

    // Updates the frame from the host (insets, autofit on resize, pixels).
    void UpdateTextFrame(bool autofitCheck);
    // Lays the text out with a painter on the screen.
    void LayoutWithScreenPainter(int a, int b, int c, int d);
    // Fits the pixel rectangle to the laid-out text.
    int AdjustRectToText(RECT& rect);
    // The host as a slide shape, when it is one; found once per host (the
    // layout asks it for every paragraph and run).
    IZorShapeTextHost* GetShapeHost() const;

    // By the class id of the holder's set: 0x30DA the whole body (string
    // 0x7000, document 0x7001, draw attribute 0x7002); the formatting classes
    // through the text edit services.
    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

private:
    // A cell's margins become the text's insets, its anchor the text's.
    void TakeCellBodySettings();
    // The host asked to fit its frame to the frame given (the fitting flag
    // set meanwhile); 1.
    int AskHostToFit(const Qel::Shape::OptRectF& asked);
    // DrawText, in the highlight's colour alone when one is given.
    int DrawTextWith(Qel::Shape::Surface& surface, const Qel::Type::Flag& flags, int mode, int first,
                     int count, const TextHighlight* highlight);

    // A body of outline text beyond the first.
    struct OutlineBody
    {
        std::unique_ptr<CZorTextString> string;
        std::unique_ptr<CZorTextDocument> document;
        std::unique_ptr<CZorTextDocumentSite> site;
    };
    const OutlineBody* MoreBody(int body) const;

    std::unique_ptr<CZorTextString> m_string;
    std::unique_ptr<CZorTextDocument> m_document;
    std::unique_ptr<CZorTextDocumentSite> m_site;
    void* m_owner = nullptr;
    FaceNameTable* m_faceTable = nullptr;
    CZorTextDrawAttribute m_drawAttribute;
    void* m_reserved = nullptr;
    int m_editing = 0;
    Qel::Shape::ContentsSite* m_host = nullptr;
    // GetShapeHost's answer for m_host, once it is known.
    mutable IZorShapeTextHost* m_shapeHost = nullptr;
    mutable bool m_shapeHostKnown = false;
    int m_formatting = 0;
    IZorTextLevelSource* m_siteObject = nullptr;
    FaceTableKey m_key;
    int m_kind = 0;
    int m_layoutDirty = 0;
    int m_fitting = 0;
    CZorTextDrawAttribute::FrameF m_previousFrame;
    std::vector<OutlineBody> m_moreBodies;
    std::vector<std::shared_ptr<IZorOutlineEntry>> m_entries;
    int m_paragraphRange = 0;
};

// Replaces the text of the field at the position (or, with no field there,
// the whole text by a new field) by the text in the language; 1 when the
// text object changed.
int SetMetaStringText(CZorTextObject* text, int position, const CQelStringW& newText, const WCHAR* language);
// The start of the first slide-number field, or -1 when there is none.
int FindSlideNumberField(const CZorTextObject& text);
