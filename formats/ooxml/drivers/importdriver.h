// COOXMLFilter_Import: turns an opened OOXML presentation package into the
// document model. It reads the parts in one fixed order (document
// properties, presentation, comment authors, table styles, presentation and
// view properties, slide masters with their themes and layouts, notes
// masters, handout masters, slides with their theme overrides, comments and
// notes slides), keeps one status for the whole package and asks the user at
// most once what to do about damaged parts. Slides and notes slides are left
// pending: their content is read on first use (CPartDelayLoader).
//
// The importer owns the package document; the pending part loaders and the
// document-level loader each hold a reference, so both live until the last
// page that may still read from the package lets go.
#pragma once

#include "formats/ooxml/base/filterbase.h"
#include "foundation/memory/shareptr.h"

#include <memory>
#include <vector>

namespace OOXML {
class COOXMLPart;
class CSDObject;
} // namespace OOXML
namespace Qel::Shape {
class Theme;
}

class CNotesSlidePart;
class CPresentationPart;
class CSlideLayoutPart;
class CSlideMasterPart;
class CSlidePart;
class CThemePart;
class CZorBaseSlide;
class CZorFileSource;
class CZorNotesMaster;
class CZorSlideLayout;
class CZorSlideMaster;
class CZorSlidePage;

class COOXMLFilter_Import : public COOXMLFilterBase
{
public:
    explicit COOXMLFilter_Import(ProgressSink* progress = nullptr);

    // The whole import into the document, from the package document the
    // importer owns (AdoptPackageDocument). True unless the user stopped it.
    [[nodiscard]] bool ImportPackage(CZorDocument* document);

    // The registries, by part name.
    PartRegistry<Qel::Memory::SharePtr<CZorSlideLayout>>& LayoutPages() { return m_layoutPages; }
    PartRegistry<std::shared_ptr<CSlideLayoutPart>>& LayoutParts() { return m_layoutParts; }
    PartRegistry<std::shared_ptr<CThemePart>>& ThemeParts() { return m_themeParts; }
    PartRegistry<Qel::Memory::SharePtr<CZorSlidePage>>& SlidePages() { return m_slidePages; }
    PartRegistry<std::shared_ptr<CSlidePart>>& SlideParts() { return m_slideParts; }
    PartRegistry<Qel::Memory::SharePtr<CZorNotesMaster>>& NotesMasterPages() { return m_notesMasterPages; }
    PartRegistry<std::shared_ptr<CNotesSlidePart>>& NotesSlideParts() { return m_notesSlideParts; }
    const std::shared_ptr<CPresentationPart>& GetPresentationPart() const { return m_presentationPart; }

    // The theme a master, notes master or handout master element relates,
    // read once per theme part (null when it relates none).
    Qel::Memory::SharePtr<Qel::Shape::Theme> ImportMasterTheme(OOXML::CSDObject* masterElement);

protected:
    ~COOXMLFilter_Import() override;

private:
    bool ImportParts();
    void ImportDocumentProperties();
    bool ImportPresentation(OOXML::CSDObject* main);
    bool ImportCommentAuthors();
    void ImportTableStyles();
    bool ImportPresentationProperties();
    bool ImportViewProperties();
    bool ImportSlideMasters();
    bool ImportNotesMasters();
    // Reads one notes master part and registers its page; false when it
    // could not be read.
    bool ImportNotesMasterPart(OOXML::COOXMLPart* packagePart);
    bool ImportHandoutMasters();
    bool ImportSlides();
    bool ImportNotesSlide(const Qel::Memory::SharePtr<CZorSlidePage>& slide, OOXML::COOXMLPart* notesPart);
    void ApplyThemeOverride(OOXML::COOXMLPart* from, CZorBaseSlide& page);
    void Progress(int position);

    PartRegistry<Qel::Memory::SharePtr<CZorSlideLayout>> m_layoutPages;
    PartRegistry<std::shared_ptr<CSlideLayoutPart>> m_layoutParts;
    PartRegistry<std::shared_ptr<CThemePart>> m_themeParts;
    PartRegistry<Qel::Memory::SharePtr<CZorSlidePage>> m_slidePages;
    PartRegistry<std::shared_ptr<CSlidePart>> m_slideParts;
    PartRegistry<Qel::Memory::SharePtr<CZorNotesMaster>> m_notesMasterPages;
    PartRegistry<std::shared_ptr<CNotesSlidePart>> m_notesSlideParts;
    std::shared_ptr<CPresentationPart> m_presentationPart;
    // The package part of each entry of the slide list (null for an entry
    // the package does not hold), found once for ImportSlides.
    std::vector<OOXML::COOXMLPart*> m_listedSlideParts;
    CQelStringW m_progressText;
};

// The theme a master, notes master or handout master element relates, read
// once per theme part and shared by the masters that relate the same part;
// empty when it relates none.
Qel::Memory::SharePtr<Qel::Shape::Theme>
ImportRelatedTheme(OOXML::CSDObject* masterElement, PartRegistry<std::shared_ptr<CThemePart>>& themeParts,
                   COOXMLFilterBase& filter);
// The layouts of a master that was read, left pending, in the order of the
// master's layout list, registered by part name; false when one could not be made.
bool ImportMasterLayouts(CSlideMasterPart& master, COOXMLFilterBase& filter,
                         PartRegistry<Qel::Memory::SharePtr<CZorSlideLayout>>* layoutPages,
                         PartRegistry<std::shared_ptr<CSlideLayoutPart>>& layoutParts,
                         const PartRegistry<Qel::Memory::SharePtr<CZorSlidePage>>* slidePages);

// Opens the presentation package at the path and imports it into the
// document; false when the package cannot be opened or the user stopped the
// import. A temporary package file (a decrypted copy) is deleted with the
// package once the document no longer reads from it, or at once when it
// cannot be opened. The messages name shownPath when given (the file the
// user opened, of which the package is a copy), else the path.
[[nodiscard]] bool ImportPresentationPackage(const WCHAR* path, CZorDocument* document,
                                             ProgressSink* progress, bool temporaryFile = false,
                                             const WCHAR* shownPath = nullptr);
// The same for a file already opened on the open road: the package opens
// from the source (sharing its zip archive) and the file is not opened
// again. A file written over since the source opened it is not read.
[[nodiscard]] bool ImportPresentationPackage(CZorFileSource& source, CZorDocument* document,
                                             ProgressSink* progress, bool temporaryFile = false,
                                             const WCHAR* shownPath = nullptr);
