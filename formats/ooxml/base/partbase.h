// CPartBase: one package part while it is imported or exported. The import
// and export drivers make one part object for each package part they visit
// and run the part class's load or save; the element importers and exporters
// see the part as their context: its kind, its load status, its package part
// (for relationship look-ups and new parts), its name, the document, the
// counter that numbers the shapes of its shape trees and its root element.
//
// The load status only grows: 0 clean, 1 an element of the part could not be
// read (the rest of the part is kept), 2 the part itself could not be read,
// 3 stop the import; 4 marks a slide whose timing tree could not be read
// (the timeline is dropped, the rest kept).
//
// CCommonSlidePartBase is the base of the parts that fill a page (slide
// masters, layouts, slides, notes slides, notes and handout masters, the
// drawing of a clipboard drawing package).
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <map>
#include <memory>
#include <vector>

namespace OOXML {
class COOXMLPart;
class CSDObject;
} // namespace OOXML

class CAnimationInfo;
class CAnimationInfo_Export;
class COOXMLFilterBase;
class CZorBaseSlide;
class CZorDocument;
class CZorSlidePage;
class MediaExportContext;
namespace Qel::Memory {
template <class T>
class SharePtr;
}
namespace Qel::Shape {
class Color;
class Theme;
} // namespace Qel::Shape
template <class V>
class PartRegistry;

// The slide pages read from the package, by part name (import).
using SlidePageRegistry = PartRegistry<Qel::Memory::SharePtr<CZorSlidePage>>;
// The package part each slide page was written to (export).
using SlideExportParts = std::map<const CZorSlidePage*, OOXML::COOXMLPart*>;

enum PartLoadStatus : int
{
    PartLoadClean = 0,
    PartLoadChildFailed = 1,
    PartLoadPartFailed = 2,
    PartLoadStop = 3,
    PartLoadTimingFailed = 4,
};

// The part kinds.
enum PartKind : int
{
    PartKindPresentation = 0,
    PartKindSlideMaster = 1,
    PartKindSlideLayout = 2,
    PartKindSlide = 3,
    PartKindTheme = 4,
    PartKindViewProperties = 5,
    PartKindPresentationProperties = 6,
    PartKindCommentAuthors = 7,
    PartKindComments = 8,
    PartKindNotesMaster = 9,
    PartKindNotesSlide = 10,
    PartKindHandoutMaster = 11,
    PartKindTableStyles = 12,
    PartKindExtendedProperties = 13,
    PartKindCoreProperties = 14,
    PartKindThemeOverride = 15,
    PartKindDrawing = 16,
    PartKindOther = 99,
};

// One entry of an id list of the presentation or of a slide master: the id
// and the relationship to the part it lists.
struct PresentationListEntry
{
    ULONG id = 0;
    CQelStringW relationshipId;
};

class CPartBase
{
public:
    explicit CPartBase(int kind, OOXML::COOXMLPart* packagePart = nullptr);
    virtual ~CPartBase();
    CPartBase(const CPartBase&) = delete;
    CPartBase& operator=(const CPartBase&) = delete;

    // The object itself as its part base.
    virtual CPartBase* GetPart() { return this; }
    // Empties the page of a failed slide-like part; nothing for other parts.
    virtual void ResetPage() {}

    int GetKind() const { return m_kind; }
    // The package part the part reads or writes.
    OOXML::COOXMLPart* GetPackagePart() const { return m_packagePart; }
    void SetPackagePart(OOXML::COOXMLPart* part);
    // The part's name ("/ppt/slides/slide1.xml"), the key under which the
    // drivers register it; empty until the part knows its package part.
    const CQelStringW& GetName() const { return m_name; }
    // Takes the package part of the root element (and its name) as the
    // part's own.
    void TakeNameFrom(const OOXML::CSDObject* root);
    // The root element of the package part (parsed on first use); null when
    // there is no package part or it holds no readable XML.
    OOXML::CSDObject* GetRootElement() const;

    // The document being loaded or saved.
    CZorDocument* GetDocument() const { return m_document; }
    void SetDocument(CZorDocument* document) { m_document = document; }
    // The importer or exporter handling the part (its status report).
    COOXMLFilterBase* GetFilter() const { return m_filter; }
    void SetFilter(COOXMLFilterBase* filter) { m_filter = filter; }

    int GetLoadStatus() const { return m_loadStatus; }
    // Raises the status to level when it is lower; a status is never lowered.
    void RaiseLoadStatus(int level);

    // The timing import and export states, made on first request.
    CAnimationInfo* GetAnimationInfo();
    CAnimationInfo_Export* GetAnimationExportInfo();

    // A drawing part's root element and the page it fills.
    OOXML::CSDObject* drawingRoot = nullptr;
    CZorBaseSlide* drawingPage = nullptr;
    // The package part of a slide-like part whose content is still to be read.
    OOXML::COOXMLPart* pendingPart = nullptr;
    // The export's media context, handed to the writers of media and related parts.
    MediaExportContext* mediaContext = nullptr;
    // Numbers the shapes of the part's shape trees (2 at creation).
    ULONG shapeIdCounter = 2;
    // While exporting: the package part of every slide written so far (links
    // to slides name them); null when the export keeps none.
    const SlideExportParts* exportedSlides = nullptr;

private:
    std::unique_ptr<CAnimationInfo> m_animation;
    std::unique_ptr<CAnimationInfo_Export> m_animationExport;
    CQelStringW m_name;
    CZorDocument* m_document = nullptr;
    COOXMLFilterBase* m_filter = nullptr;
    int m_kind;
    OOXML::COOXMLPart* m_packagePart;
    int m_loadStatus = PartLoadClean;
};

class CCommonSlidePartBase : public CPartBase
{
public:
    using CPartBase::CPartBase;
    // The page the part fills, or null.
    virtual CZorBaseSlide* GetPage() { return nullptr; }
    // The slide read from the package part of that name (links to slides
    // name them); null when none was read.
    CZorSlidePage* FindSlideByPartName(const CQelStringW& partName) const;

    // The slide pages read so far, by part name (set by the import driver).
    const SlidePageRegistry* slidePages = nullptr;

    // The colour the text of the page's shapes is set against (the page's
    // background's, as GetSlideBackgroundColor answers it), worked out once
    // for the shapes the part reads into that page under its present theme.
    const Qel::Shape::Color& TextBackgroundOf(CZorBaseSlide& page);
    // Forgets that colour: the page's background was read.
    void ForgetTextBackground();

    ~CCommonSlidePartBase() override;

private:
    std::unique_ptr<Qel::Shape::Color> m_textBackground;
    const CZorBaseSlide* m_textBackgroundPage = nullptr;
    const Qel::Shape::Theme* m_textBackgroundTheme = nullptr;
};

// The page a part reads or writes: a slide-like part's page, else a drawing
// part's page (null when it has none).
CZorBaseSlide* PageOfPart(CPartBase* part);

// Imports the part's root element with a root importer made for it (whose
// source is that root element). A part without a readable root element of the
// importer's kind fails whole (status 2); a walk that lost an element only
// raises the status to 1, so what was read of the part stays. Returns the
// importer's result, 0 when there was no root.
template <class RootImporter>
int ImportPartRoot(CPartBase& part, RootImporter& rootImporter)
{
    if (!rootImporter.GetSource()) {
        part.RaiseLoadStatus(PartLoadPartFailed);
        return 0;
    }
    const int result = rootImporter.Import();
    if (!result) part.RaiseLoadStatus(PartLoadChildFailed);
    return result;
}
