// The part classes of the slide-like parts: slide masters, slide layouts,
// slides and notes slides. Each creates its page, ties it to its parent
// page (theme for a master, master for a layout, layout and presentation
// for a slide, slide and notes master for a notes slide) and runs the root
// element reader. Masters are read at once. Layouts, slides and notes
// slides are read in two steps: the first (Load) creates the page, names it
// and gives it a pending part loader; the content (LoadContent) is read when
// the loader fires, on the page's first use. A page that was never read is
// saved by copying its package part over (CopyPendingPart) and stays
// pending, on the new package (RearmPending).
#pragma once

#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/filterbase.h"
#include "formats/ooxml/base/partbase.h"
#include "foundation/memory/shareptr.h"

#include <vector>

class CZorNotesMaster;
class CZorNotesSlide;
class CZorSlideLayout;
class CZorSlideMaster;
class CZorSlidePage;

namespace Qel::Shape {
class Theme;
}

class CSlideMasterPart : public CCommonSlidePartBase
{
public:
    CSlideMasterPart();
    ~CSlideMasterPart() override;

    CZorBaseSlide* GetPage() override;
    void ResetPage() override;
    Qel::Memory::SharePtr<CZorSlideMaster> GetPageRef() const;
    void SetPageRef(const Qel::Memory::SharePtr<CZorSlideMaster>& page);
    // A new master on the theme, held by the part.
    void CreatePage(const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);

    // Reads the master at once and appends it to the presentation; 0
    // without a root or without the document's presentation.
    int Load(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document,
             const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);
    // Writes the master element (with the part's page); a failed write gives status 2.
    int Save(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);

    OOXMLElement* root = nullptr;
    Qel::Memory::SharePtr<Qel::Shape::Theme> theme;
    // The master's layout id list, in order (the master reader fills it).
    std::vector<PresentationListEntry> layoutIds;

private:
    Qel::Memory::SharePtr<CZorSlideMaster> m_page;
};

class CSlideLayoutPart : public CCommonSlidePartBase
{
public:
    CSlideLayoutPart();
    ~CSlideLayoutPart() override;

    CZorBaseSlide* GetPage() override;
    void ResetPage() override;
    Qel::Memory::SharePtr<CZorSlideLayout> GetPageRef() const;
    void SetPageRef(const Qel::Memory::SharePtr<CZorSlideLayout>& page);
    void CreatePage(CZorSlideMaster* master);

    // First step: the layout page under the master, left pending on the
    // package part; the master lists it.
    int Load(COOXMLFilterBase& filter, CZorDocument* document, CZorSlideMaster* master,
             OOXML::COOXMLPart* packagePart);
    // The content, read by the loader; a failed read gives status 2.
    int LoadContent(OOXMLElement* root);
    int Save(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);
    // Copies the pending package part into the target unchanged; 0 when the
    // page has no pending part.
    int CopyPendingPart(OOXML::COOXMLPart* target);
    // After a pass-through save: pending again, on the new package part.
    void RearmPending(COOXMLFilterBase& filter, OOXML::COOXMLPart* packagePart);

    OOXMLElement* root = nullptr;
    CZorSlideMaster* master = nullptr;

private:
    void InstallLoader(COOXMLFilterBase& filter);
    Qel::Memory::SharePtr<CZorSlideLayout> m_page;
};

class CSlidePart : public CCommonSlidePartBase
{
public:
    CSlidePart();
    ~CSlidePart() override;

    CZorBaseSlide* GetPage() override;
    void ResetPage() override;
    Qel::Memory::SharePtr<CZorSlidePage> GetPageRef() const;
    void SetPageRef(const Qel::Memory::SharePtr<CZorSlidePage>& page);
    // A new slide page held by the part.
    void CreatePage(CZorDocument* document);

    // First step: the slide page pending on the package part, appended to
    // the presentation; 0 without the document's presentation.
    int Load(COOXMLFilterBase& filter, OOXML::COOXMLPart* packagePart,
             const Qel::Memory::SharePtr<CZorSlideLayout>& layout);
    // The content, read by the loader (its layout read first when still
    // pending); a failed read gives status 2.
    int LoadContent(OOXMLElement* root);
    int Save(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);
    int CopyPendingPart(OOXML::COOXMLPart* target);
    void RearmPending(COOXMLFilterBase& filter, OOXML::COOXMLPart* packagePart);

    OOXMLElement* root = nullptr;
    Qel::Memory::SharePtr<CZorSlideLayout> layout;

private:
    void InstallLoader(COOXMLFilterBase& filter);
    Qel::Memory::SharePtr<CZorSlidePage> m_page;
};

class CNotesSlidePart : public CCommonSlidePartBase
{
public:
    CNotesSlidePart();
    ~CNotesSlidePart() override;

    CZorBaseSlide* GetPage() override;
    void ResetPage() override;
    CZorNotesSlide* GetNotesPage() const { return m_notes; }
    Qel::Memory::SharePtr<CZorSlidePage> GetPageRef() const;

    // First step: a notes page on the notes master becomes the slide's,
    // pending on the package part.
    int Load(COOXMLFilterBase& filter, CZorDocument* document, OOXML::COOXMLPart* packagePart,
             CZorNotesMaster* notesMaster, const Qel::Memory::SharePtr<CZorSlidePage>& slide);
    // The content, read by the loader (the slide read first when still
    // pending): the master-shape flags and the reader's content.
    int LoadContent(OOXMLElement* root);
    // The notes page given to write (the export has no notes part to read).
    void SetNotesPage(CZorNotesSlide* notes) { m_notes = notes; }
    // The master-shape flags (the page read first when pending), then the content.
    int Save(OOXMLElement* root, COOXMLFilterBase& filter, CZorDocument* document);
    int CopyPendingPart(OOXML::COOXMLPart* target);
    void RearmPending(COOXMLFilterBase& filter, OOXML::COOXMLPart* packagePart);

    OOXMLElement* root = nullptr;

private:
    void InstallLoader(COOXMLFilterBase& filter);
    CZorNotesSlide* m_notes = nullptr;
    Qel::Memory::SharePtr<CZorSlidePage> m_slide;
};

// Gives the page's shape list a counter that continues after the highest
// shape id read.
void RenewShapeIds(CZorBaseSlide& page);
// Copies a pending page's package part into the target unchanged (with its
// relationships); 0 when the page's loader has no pending part.
int CopyPendingPagePart(CZorBaseSlide& page, OOXML::COOXMLPart* target);
