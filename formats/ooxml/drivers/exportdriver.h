// COOXMLFilter_Export: writes the document model into a new presentation
// package held by the object model, in a fixed order (presentation and view
// properties, slide masters with their themes and layouts, notes masters,
// handout masters, slides with their layout links, comments, notes slides and
// theme overrides, the presentation, the document properties and the
// thumbnail), each part written out the moment it is complete. A layout,
// slide or notes slide that was never read is copied from the package it
// came from, unchanged, and afterwards stays pending on the new package.
//
// Every part that cannot be written is reported like a damaged part on
// import, and the export's result is false; the other parts are still
// written.
#pragma once

#include "formats/ooxml/base/filterbase.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drawingml/mediaexportcontext.h"
#include "foundation/memory/shareptr.h"
#include "shape/render/imagesource.h"

#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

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
class CSlidePart;
class CZorBaseSlide;
class CZorNotesMaster;
class CZorSlideLayout;
class CZorSlideMaster;
class CZorSlidePage;

// The kinds of package the export writes (the root's content type).
enum PackageExportMode : int
{
    kExportDesignTemplate = 1,
    kExportTheme = 2,
    kExportPresentation = 3,
    kExportTemplate = 4,
    kExportShow = 5,
    kExportOfficeTheme = 6,
};

class COOXMLFilter_Export : public COOXMLFilterBase
{
public:
    explicit COOXMLFilter_Export(ProgressSink* progress = nullptr);

    // The full export into the package document the exporter owns (its main
    // part created). False when any part could not be written.
    [[nodiscard]] bool ExportPackage(CZorDocument* document, bool screenRequest, float pictureResolution,
                                     const PackageExportRecord* record = nullptr);
    // The export of a copied selection: pages are written through the model
    // (nothing copied, pending pages stay on their source), without document
    // properties and thumbnail.
    [[nodiscard]] bool ExportPackageForClipboard(CZorDocument* document);
    // After the package document was saved: the temporary media go.
    bool FinishExport();

    MediaExportContext& GetMediaContext() { return *m_media; }
    bool IsFullExport() const { return m_fullExport; }

protected:
    ~COOXMLFilter_Export() override;

private:
    bool RunSteps(bool full);
    bool PrepareExport();
    bool ExportPresentationProperties();
    bool ExportViewProperties();
    bool ExportSlideMasters();
    bool ExportSlideLayout(OOXML::COOXMLPart* layoutPart,
                           const Qel::Memory::SharePtr<CZorSlideLayout>& layout);
    bool ExportTheme(OOXML::COOXMLPart* themePart, const Qel::Shape::Theme& theme);
    // Notes and handout masters write a theme part of their own.
    bool ExportOwnTheme(OOXML::COOXMLPart* masterPart, const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);
    bool ExportNotesMasters();
    bool ExportHandoutMasters();
    bool ExportSlides();
    bool ExportSlideComments(OOXML::COOXMLPart* slidePart, const Qel::Memory::SharePtr<CZorSlidePage>& slide);
    bool ExportNotesSlide(OOXML::COOXMLPart* slidePart, CZorSlidePage& slide);
    bool ExportPresentation();
    bool ExportDocumentProperties();
    // The thumbnail is drawn (into a temporary file) before any page is
    // written, and its part made after the document properties.
    bool DrawThumbnail();
    bool ExportThumbnail();
    // The parts the document's source package relates from its root and its
    // main part that no model holds (printer settings, custom properties,
    // custom XML data ...) are copied with their relationships.
    void CopyUnreadParts();
    // The theme part of a master: one per theme object.
    OOXML::COOXMLPart* ThemePartFor(OOXML::COOXMLPart* from,
                                    const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme, bool* created);
    bool PassThrough(CZorBaseSlide& page) const;
    // After a page's part was copied from its source: its relationship of a
    // kind leads to the part written here, and a copy of the source's part
    // that the copy brought along (a name not in the package before) goes.
    void Relink(OOXML::COOXMLPart* part, int relationshipType, OOXML::COOXMLPart* expected,
                const std::set<std::string>& namesBefore);
    std::set<std::string> PartNames();
    void Flush(OOXML::COOXMLPart* part);
    void Progress(int position);

    std::map<const CZorNotesMaster*, OOXML::COOXMLPart*> m_notesMasterRoots;
    std::map<const Qel::Shape::Theme*, OOXML::COOXMLPart*> m_themeRoots;
    std::map<const CZorSlideLayout*, OOXML::COOXMLPart*> m_layoutRoots;
    PartRegistry<std::shared_ptr<CSlideLayoutPart>> m_layoutParts;
    PartRegistry<std::shared_ptr<CNotesSlidePart>> m_notesSlideParts;
    std::map<const CZorSlidePage*, std::shared_ptr<CSlidePart>> m_slideParts;
    std::vector<Qel::Memory::SharePtr<CZorSlidePage>> m_slideOrder;
    // The package part made for every slide (links and custom shows name them).
    SlideExportParts m_exportedSlides;
    std::shared_ptr<CPresentationPart> m_presentationPart;
    bool m_flush = true;
    bool m_fullExport = true;
    bool m_failed = false;
    std::unique_ptr<MediaExportContext> m_media;
    std::string m_thumbnail;
    CQelStringW m_progressText;
};

// Writes the document as a package of the mode at the path: the package is
// written beside the target and renamed over it, so a failed save leaves
// the target as it was. After the save the document's pages that were never
// read stay pending on the new file. False when the package could not be
// written whole (nothing replaced the target) or a part could not be written.
[[nodiscard]] bool WritePresentationPackage(CZorDocument* document, const WCHAR* path, int mode,
                                            bool screenRequest, float pictureResolution,
                                            ProgressSink* progress);
// Whether the target's drive has room for the pictures written for the
// package, with 3 MB more on drives that are not removable. A drive whose
// free space cannot be read passes: the save itself then tells.
bool EnoughSpaceForExport(const WCHAR* path, MediaExportContext& media);
