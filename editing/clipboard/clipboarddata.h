// Clipboard payloads: what a copy in the program's own format carries. A
// payload captures the copied content into a small private document of its
// own (slides with their layouts and masters, masters, layouts, or a content
// page holding shapes or inks) and pastes that content back into any
// document through its marker. The clipboard keeps the payload in memory for
// as long as it offers it; nothing is serialised at copy time.
#pragma once

#include "document/pages/document.h"
#include "foundation/memory/shareptr.h"
#include "foundation/memory/shareptrlist.h"
#include "foundation/string/qelstring.h"

#include <memory>

class CZorBaseSlide;
class CZorSlideMaster;
class IZorMarker;
class SlideBackground;

namespace Qel::Shape {
class Form;
class Forms;
class Theme;
namespace Render {
class Image;
struct ResolvedColor;
} // namespace Render
} // namespace Qel::Shape

// The payload kinds (GetKind).
enum ZorClipboardKind : int
{
    kZorClipSlidePages = 1,
    kZorClipSlideMasters = 2,
    kZorClipSlideLayouts = 3,
    kZorClipSlideShapes = 4,
    kZorClipSlideMasterShapes = 5,
    kZorClipSlideLayoutShapes = 6,
    kZorClipNoteMasterShapes = 7,
    kZorClipNoteSlideShapes = 8,
    kZorClipHandoutMasterShapes = 9,
    kZorClipText = 10,
    kZorClipTableShapes = 11,
    kZorClipOutline = 12,
    kZorClipSlideInks = 13,
};

// How a paste treats formatting (pasteMode).
enum ZorPasteMode : int
{
    PASTE_KEEP_SOURCE = 0,
    PASTE_USE_DESTINATION = 1,
    PASTE_TEXT_ONLY = 2,
};

class CZorClipboardData;

// The paste options button as the payloads see it: after a paste the payload
// hands itself over (owned or not, with the options offered or not) and
// names the page or form the button stands next to. The engine owns the
// button and installs it with SetZorPasteOptions.
class IZorPasteOptions
{
public:
    virtual void SetTarget(CZorClipboardData* data, int owns, int enabled) = 0;
    // Forgets the target (deleting it when owned).
    virtual void Reset() = 0;
    // The page next to which the button shows (slide pastes).
    virtual void SetIndex(int index) = 0;
    // The first pasted form (shape pastes).
    virtual void SetPastedShape(const Qel::Memory::SharePtr<Qel::Shape::Form>& shape) = 0;
    // A paste into the marker is complete (its undo step closed).
    virtual void OnPasted(IZorMarker* marker) { (void)marker; }
    // Pastes the target again in the mode, in place of the paste it made; 0
    // without a target.
    virtual int RepasteAs(IZorMarker* marker, int mode)
    {
        (void)marker;
        (void)mode;
        return 0;
    }

protected:
    ~IZorPasteOptions() = default;
};

// The installed paste options button (null when there is none).
IZorPasteOptions* GetZorPasteOptions();
void SetZorPasteOptions(IZorPasteOptions* options);

// What a paste of pages tells the marker's views when it succeeded: the
// pasted slides' thumbnails drawn anew, the current page's state (after a
// master or layout paste), then an update code for every view. The program
// installs it with SetZorPasteViews; without it pastes tell nobody.
class IZorPasteViews
{
public:
    virtual void RefreshSelectedPages(IZorMarker& marker) = 0;
    virtual void UpdateCurrentPageState(IZorMarker& marker) = 0;
    virtual void UpdateAllViews(IZorMarker& marker, int code) = 0;

protected:
    ~IZorPasteViews() = default;
};

IZorPasteViews* GetZorPasteViews();
void SetZorPasteViews(IZorPasteViews* views);

class DocTextBody;
class IZorShape;

// A value of copied content, asked for by key: set is 0 when the content
// has no value of that key (or there is no content).
struct ZorClipboardValue
{
    int set = 0;
    int value = 0;
};

enum ZorClipboardValueKey : int
{
    kZorClipValueItemCount = 1, // the captured forms of the content page
    kZorClipValuePasteMode = 2,
    kZorClipValueForeign = 3, // read from another program's clipboard data
};

class CZorClipboardData
{
public:
    CZorClipboardData();
    CZorClipboardData(const CZorClipboardData&) = delete;
    CZorClipboardData& operator=(const CZorClipboardData&) = delete;
    virtual ~CZorClipboardData();

    virtual CZorDocument* GetDocument() { return m_document.get(); }
    // Fills the private document from the marker's selection; the payload,
    // or null when nothing could be captured.
    virtual CZorClipboardData* Capture(IZorMarker* marker) = 0;
    // Puts the captured content into the marker's document by pasteMode;
    // non-zero on success.
    virtual int Paste(IZorMarker* marker) = 0;
    virtual int GetKind() = 0;
    virtual CQelStringW GetFormatName();
    // Appends full copies of the private document's slide masters (with
    // their layouts) to the target presentation, named apart from the
    // target's masters, and selects them. Non-zero on success.
    virtual int PasteMasters(IZorMarker* marker);
    // The page of the private document that holds captured shapes or text.
    virtual CZorBaseSlide* GetContentPage() { return nullptr; }
    virtual Qel::Shape::Theme* GetContentTheme();
    // The background of the content page (null without one).
    [[nodiscard]] virtual std::unique_ptr<SlideBackground> GetContentBackground();
    // A picture of the captured shapes on the colour (none: transparent);
    // the base has none to give.
    virtual Qel::Memory::SharePtr<Qel::Shape::Render::Image>
    RenderPicture(const Qel::Shape::Render::ResolvedColor* background);

    // Hands the payload to the paste options button without offering the
    // options.
    virtual void RegisterPasteOptions(IZorMarker* marker);

    // The readers hand the read document over (the previous one goes).
    void SetDocument(CZorDocumentPtr document) { m_document = std::move(document); }

    // The document the content was copied from, held by a counted reference
    // so that it stays valid for as long as the copy lives (null for content
    // another program put on the clipboard).
    void SetSourceDocument(IZorDocument* document) { m_source = document; }
    IZorDocument* GetSourceDocument() const { return m_source.Get(); }
    // The captured forms of the content page, in order: the form, its slide
    // shape and that shape's text (null past the end, for content without
    // forms, or for a form without a slide shape or text).
    Qel::Memory::SharePtr<Qel::Shape::Form> GetItem(int index);
    IZorShape* GetItemShape(int index);
    DocTextBody* GetItemContents(int index);
    // Fills the record with the value of the key; false (and set 0) for a
    // key the content has no value of.
    bool GetValue(ZorClipboardValue& out, int key);

    int pasteMode = PASTE_USE_DESTINATION;
    int ownedByPasteOptions = 0;
    int foreign = 0;

protected:
    // A new private document whose presentation takes the marker's default
    // text style, first slide number, slide size and notes size; false
    // without a marker or presentation.
    bool ResetDocument(IZorMarker* marker);
    PresentationModel* PrivatePresentation() const;
    // The payload goes to the paste options button, offering the options
    // when they are switched on and the pasted content's theme differs from
    // the target's.
    static bool PasteOptionsWanted(int themesDiffer);

    CZorDocumentPtr m_document;
    CQelComPtr<IZorDocument> m_source;
};

// One paste is one undo step: every record made while it lives joins the
// step that the first one opens (nothing is recorded for a paste that
// changed nothing).
class CZorPasteUndoStep
{
public:
    explicit CZorPasteUndoStep(IZorMarker* marker);
    ~CZorPasteUndoStep();
    CZorPasteUndoStep(const CZorPasteUndoStep&) = delete;
    CZorPasteUndoStep& operator=(const CZorPasteUndoStep&) = delete;

private:
    IZorMarker* m_marker;
};

// Every embedded or linked object framed by the forms (group members
// included), or by the forms of the page, takes the marker's document as its
// site in place of the document it was copied from; its server connection is
// dropped and its preview picture, the only look this system has of it, is
// kept.
void RelinkOleObjects(IZorMarker* marker, const Qel::Shape::Forms& forms);
// The same with a document (a payload's own, at capture).
void RelinkOleObjects(CZorDocument* document, const Qel::Shape::Forms& forms);
void RelinkOleObjects(IZorMarker* marker, CZorBaseSlide& page);
// The master's and its layouts'.
void RelinkMasterOleObjects(IZorMarker* marker, CZorSlideMaster& master);

// The format name of a kind ("" for a kind outside the table).
CQelStringW ZorClipboardFormatName(int kind);

// A new payload of the kind (1 to 11 and 13); null for any other kind.
[[nodiscard]] std::unique_ptr<CZorClipboardData> CreateClipboardDataOfKind(int kind);
// A new payload of the kind that fits the marker's view and selection; null
// when none fits. It has not captured anything.
[[nodiscard]] std::unique_ptr<CZorClipboardData> CreateClipboardData(IZorMarker* marker);
// CreateClipboardData, then Capture; null when no kind fits or the capture
// failed.
[[nodiscard]] std::unique_ptr<CZorClipboardData> MakeClipboardData(IZorMarker* marker);

// A full copy of the master with all its layouts, loaded, named apart from
// the masters of the list (a same-named master equal in content keeps the
// name; otherwise "1_name", "2_name" ...) and marked to be preserved.
Qel::Memory::SharePtr<CZorSlideMaster>
CopyMasterForPaste(CZorSlideMaster& master, Qel::Memory::SharePtrList<CZorSlideMaster>& targets);
