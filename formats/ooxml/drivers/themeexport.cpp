/*
 * Builds a theme package from a document's slide masters and saves it to a path. WriteThemePackage
 * creates the package, hands it to a COOXMLTheme_Export and has it filled, then checks the disk
 * space and saves. Within the export the masters come first, each with its theme and layouts, and
 * the presentation part follows because it is given the lists of masters they leave behind. The
 * media context and the thumbnail file are shared state that has to last until the save is over,
 * so FinishExport comes last on each way out.
 */
#include "formats/ooxml/drivers/themeexport.h"

#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/render/sliderender.h"
#include "formats/ooxml/drivers/exportdriver.h"
#include "formats/ooxml/package/presentationparts.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/package/themeparts.h"
#include "foundation/ui/messagebox.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmldoc.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "shape/core/imagefilekind.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "shape/style/theme.h"

#include <unistd.h>

using Qel::Memory::SharePtr;
using namespace OOXML;

COOXMLTheme_Export::COOXMLTheme_Export() : m_media(std::make_unique<MediaExportContext>(0.0f)) {}

// Catches a thumbnail file that FinishExport has not removed. FinishExport empties the name, so
// the file is not unlinked twice.
COOXMLTheme_Export::~COOXMLTheme_Export()
{
    if (!m_thumbnail.empty()) ::unlink(m_thumbnail.c_str());
}

// A fresh context replaces the old one instead of leaving null, because GetMediaContext
// dereferences it. Parts hold raw pointers to the old context, so nothing may be written through
// them after this call.
void COOXMLTheme_Export::FinishExport()
{
    m_media = std::make_unique<MediaExportContext>(0.0f);
    if (!m_thumbnail.empty()) ::unlink(m_thumbnail.c_str());
    m_thumbnail.clear();
}

// Returns false when the document, its presentation or the main part is missing. A failing part
// does not stop the rest from being written, but it makes the result false, as does a highest
// status of PartLoadPartFailed or above.
bool COOXMLTheme_Export::ExportThemePackage(CZorDocument* document, bool screenRequest,
                                            float pictureResolution)
{
    SetDocument(document);
    this->screenRequest = screenRequest ? 1 : 0;
    if (pictureResolution != 0.0f) m_media->resolution = pictureResolution;
    // Comes after the caller's resolution so that the screen setting wins: a request for 200 with
    // screenRequest set ends at 96.
    if (screenRequest) {
        m_media->screen = true;
        m_media->resolution = 96.0f;
    }
    COOXMLPart* main = GetPackageDocument() ? GetPackageDocument()->GetMainPart() : nullptr;
    if (!document || !document->GetPresentation() || !main) return false;
    m_presentationPart = std::make_shared<CPresentationPart>();
    m_presentationPart->mediaContext = m_media.get();
    COOXMLPart* presentationPart =
        CreateRelatedPart(main, OOX_RELATIONSHIP_OFFICEDOCUMENT, OOX_CONTENTTYPE_PRESENTATION);
    if (!presentationPart) return false;
    bool ok = ExportThemeMasters(presentationPart);
    // The call stands before "&& ok" so that it runs even when a master has failed. Save reads the
    // master lists that ExportThemeMasters filled, so the two cannot change places.
    ok = m_presentationPart->Save(0, presentationPart->GetRootElement(), *this, document, true) != 0 && ok;
    // A package without its pictures is still a theme package.
    ExportThemeThumbnails();
    SetFinished();
    return ok && GetHighestStatus() < PartLoadPartFailed;
}

// Creates a part for each master, with its theme and layouts related to it, and keeps going after
// a failure so that one bad part only lowers the result. Empty pointers in the lists are skipped
// without counting as failures, but an empty list of masters is one.
bool COOXMLTheme_Export::ExportThemeMasters(COOXMLPart* presentationPart)
{
    const auto& masters = GetDocument()->GetPresentation()->GetMasters().GetItems();
    bool ok = !masters.empty();
    for (const SharePtr<CZorSlideMaster>& master : masters) {
        if (!master.Get()) continue;
        master->EnsureLoaded();
        COOXMLPart* masterPart =
            CreateRelatedPart(presentationPart, OOX_RELATIONSHIP_SLIDEMASTER, OOX_CONTENTTYPE_SLIDEMASTER);
        if (!masterPart) {
            ok = false;
            continue;
        }
        // A theme written already (shared by an earlier master) is related,
        // not written again. Themes are told apart by identity: another
        // theme that only shares the name gets a part of its own, so that
        // its colours and fonts are not lost.
        if (const SharePtr<Qel::Shape::Theme>& theme = master->GetTheme(); theme.Get()) {
            const Qel::Shape::Theme* key = theme.Get();
            const auto written = m_themesWritten.find(key);
            if (written != m_themesWritten.end()) {
                // If masters A and B share one theme, A writes the part and B gets only a
                // relationship to it.
                ok = !AddPart(masterPart, OOX_RELATIONSHIP_THEME, written->second).IsEmpty() && ok;
            } else {
                COOXMLPart* themePart =
                    CreateRelatedPart(masterPart, OOX_RELATIONSHIP_THEME, OOX_CONTENTTYPE_THEME);
                CThemePart writer;
                writer.mediaContext = m_media.get();
                ok = themePart &&
                     writer.Save(themePart->GetRootElement(), *this, GetDocument(), *theme) != 0 &&
                     writer.GetLoadStatus() < PartLoadPartFailed && ok;
                // Recorded even when the save failed, so a later master with the same theme
                // relates to this part instead of writing another. The failure is kept in ok.
                if (themePart) m_themesWritten.emplace(key, themePart);
            }
        }
        for (const SharePtr<CZorSlideLayout>& layout : master->GetLayouts().GetItems()) {
            if (!layout.Get()) continue;
            layout->EnsureLoaded();
            COOXMLPart* layoutPart =
                CreateRelatedPart(masterPart, OOX_RELATIONSHIP_SLIDELAYOUT, OOX_CONTENTTYPE_SLIDELAYOUT);
            // The relationship is needed both ways: the master lists its layouts, and each layout
            // points back to its master.
            if (!layoutPart || AddPart(layoutPart, OOX_RELATIONSHIP_SLIDEMASTER, masterPart).IsEmpty()) {
                ok = false;
                continue;
            }
            CSlideLayoutPart part;
            part.mediaContext = m_media.get();
            part.SetPageRef(layout);
            part.master = master.Get();
            ok = part.Save(layoutPart->GetRootElement(), *this, GetDocument()) != 0 && ok;
        }
        // The master's own content is saved once its theme and layouts are related to it.
        CSlideMasterPart part;
        part.mediaContext = m_media.get();
        part.SetPageRef(master);
        ok = part.Save(masterPart->GetRootElement(), *this, GetDocument()) != 0 && ok;
        // The two lists run in parallel: entry i of one is the part written for the page at entry
        // i of the other. They must be extended together, and a master without a part appears in
        // neither.
        m_presentationPart->writtenMasters.push_back(masterPart);
        m_presentationPart->writtenMasterPages.push_back(master.Get());
    }
    return ok;
}

// Renders the first master at a quarter of the slide size into a temporary JPEG file. The caller
// ignores the result, so a failure here costs only the thumbnails.
bool COOXMLTheme_Export::ExportThemeThumbnails()
{
    PresentationModel* presentation = GetDocument()->GetPresentation();
    if (presentation->GetMasters().GetCount() == 0) return false;
    CZorSlideMaster* master = presentation->GetMasters().GetItems().front().Get();
    const SlideSizeRecord& size = presentation->SlideSize();
    const SlidePicture picture =
        RenderSlideToImage(Qel::Shape::SizeF{static_cast<float>(size.cx), static_cast<float>(size.cy)},
                           *master, 0.25f, Qel::Type::Flag());
    if (!picture.Get() || !picture->GetImpl()) return false;
    const std::string path = QelCreateTempFile("thumbnail", "jpeg");
    if (path.empty()) return false;
    const std::u16string wide = QelUtf8ToUtf16(path);
    if (!picture->GetImpl()->SaveToFile(CQelStringW(wide.c_str()), Qel::Shape::kImageJpeg, 0)) {
        ::unlink(path.c_str());
        return false;
    }
    // Remembered only once the picture is written; the failure exit above unlinks the file itself.
    // From here on FinishExport or the destructor deletes it.
    m_thumbnail = path;
    // The one picture under the three names a theme package carries; each
    // part reads the file when the package is saved.
    COOXMLPart* main = GetPackageDocument()->GetMainPart();
    // Three separate results, so that a failure of one part does not keep the others from being
    // created.
    const bool a = !CreateThumbnailPart(GetPackageDocument()->GetRootPart(), wide.c_str(), 1).IsEmpty();
    const bool b = !CreateAuxThumbnailPart(main, wide.c_str(), 1).IsEmpty();
    const bool c = !CreateThemeThumbnailPart(main, wide.c_str(), 1).IsEmpty();
    return a && b && c;
}

bool WriteThemePackage(CZorDocument* document, const WCHAR* path, int mode, bool screenRequest,
                       float pictureResolution)
{
    if (!document || !path) return false;
    auto package = std::make_unique<CThemeDoc>();
    if (!package->CreateMainPart()) return false;
    // Ownership moves to the exporter below, so this plain pointer is what the save uses. It is
    // good only while the exporter holds the package.
    CRURIRUvizeviv* raw = package.get();
    const auto exporter = QelMakeCounted<COOXMLTheme_Export>();
    exporter->mode = mode;
    exporter->AdoptPackageDocument(std::move(package));
    const bool exported = exporter->ExportThemePackage(document, screenRequest, pictureResolution);
    // A package that could not be written whole replaces nothing.
    if (!exported) {
        exporter->FinishExport();
        return false;
    }
    // Checked after the export, when the media context has seen the pictures, and before the
    // target is touched.
    if (!EnoughSpaceForExport(path, exporter->GetMediaContext())) {
        RuzuResourceMessageBox(MB_OK | MB_ICONHAND, QelProgramStringModule(), 17612);
        exporter->FinishExport();
        return false;
    }
    const bool saved = raw->Save(path) != FALSE;
    // The thumbnail parts read their file during Save, so the cleanup has to wait until here.
    exporter->FinishExport();
    return saved;
}
