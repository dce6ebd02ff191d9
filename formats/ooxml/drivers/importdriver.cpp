/*
 * Reads an opened presentation package into the document model, one kind of part after another,
 * with the part name as the key that ties the steps together. The presentation part comes first
 * and yields the lists of slides, masters and notes masters that the later steps walk. Masters
 * then register their layouts, and slides look their layout up by name, so moving slides ahead of
 * masters would leave every slide without one. Damage is mostly collected as a status while
 * reading goes on, whereas a stop by the user is checked between steps and ends the run. The free
 * functions at the end open the package, hand it to a counted importer and start it.
 */
#include "formats/ooxml/drivers/importdriver.h"

#include "document/model/docsummary.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "formats/engine/zorengine.h"
#include "formats/ooxml/package/notesmasterparts.h"
#include "formats/ooxml/package/partdelayloader.h"
#include "formats/ooxml/package/presentationparts.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/package/themeparts.h"
#include "ooxml/filesource.h"
#include "ooxml/ooxmldoc.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "platform/win/resource.h"
#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"

#include <unistd.h>

using Qel::Memory::SharePtr;
using namespace OOXML;

namespace {

// Compares two part names without regard to case, folding only the ASCII letters: 'S' (0x53)
// becomes 's' (0x73), while an accented capital stays different from its small form. Package part
// names are equivalent under ASCII case folding, so no locale is involved.
bool SameNameNoCase(const CQelStringW& a, const CQelStringW& b)
{
    // Equal lengths let the loop index both strings with one bound; two empty names compare equal.
    if (a.GetLength() != b.GetLength()) return false;
    for (int i = 0; i < a.GetLength(); ++i) {
        WCHAR x = a.GetString()[i], y = b.GetString()[i];
        if (x >= u'A' && x <= u'Z') x = static_cast<WCHAR>(x - u'A' + u'a');
        if (y >= u'A' && y <= u'Z') y = static_cast<WCHAR>(y - u'A' + u'a');
        if (x != y) return false;
    }
    return true;
}

} // namespace

COOXMLFilter_Import::COOXMLFilter_Import(ProgressSink* progress) : COOXMLFilterBase(progress) {}

// The destructor is protected, so outside code cannot delete an importer or keep one on the stack;
// it is held through counted references, as at the end of this file.
COOXMLFilter_Import::~COOXMLFilter_Import() = default;

// Shows a position beside the text that ImportPackage loaded, so that text must be set before the
// first step runs. The steps pass rising positions: 13 after the presentation, 30 to 50 for slide
// masters, 60 to 80 for slides, 90 at the end.
void COOXMLFilter_Import::Progress(int position)
{
    ReportProgress(m_progressText.GetString(), position);
}

// Runs the steps, then closes the import in a fixed order. The result tells only whether the user
// stopped: a damaged package still returns true, and its damage shows through the status that is
// reported here.
bool COOXMLFilter_Import::ImportPackage(CZorDocument* document)
{
    SetDocument(document);
    m_progressText.LoadShortString(QelProgramStringModule(), 319);
    if (!ImportParts()) RaiseHighestStatus(PartLoadPartFailed);
    // The document-level loader is installed even after a failed read, since pages that did come
    // in may still be pending on the package.
    if (document) document->SetPartLoader(std::make_unique<CPartDelayLoader>(this, 1));
    ReportPartStatus();
    SetFinished();
    return !IsStopped();
}

// Runs the steps in the order their lookups need. A false result means that something was damaged,
// that the user stopped, or that there was no package or document to work with.
bool COOXMLFilter_Import::ImportParts()
{
    CRURIRUvizeviv* package = GetPackageDocument();
    if (!package || !GetDocument()) return false;
    bool result = true;
    ImportDocumentProperties();
    if (IsStopped()) return false;
    // A failure here does not end the run. m_presentationPart then stays null; the optional steps
    // take that as nothing to read, and the master and slide steps return false on it.
    if (!ImportPresentation(package->GetMainClass())) {
        RaiseHighestStatus(PartLoadPartFailed);
        result = false;
    }
    if (IsStopped()) return false;
    // Other than the steps below, a comment author part that is present but fails to load ends the
    // run here, before masters and slides are read. A package without one passes.
    if (!ImportCommentAuthors()) return false;
    ImportTableStyles();
    if (IsStopped()) return false;
    if (!ImportPresentationProperties()) result = false;
    if (IsStopped()) return false;
    if (!ImportViewProperties()) result = false;
    if (IsStopped()) return false;
    if (!ImportSlideMasters()) {
        RaiseHighestStatus(PartLoadPartFailed);
        result = false;
    }
    if (IsStopped()) return false;
    if (!ImportNotesMasters()) result = false;
    if (IsStopped()) return false;
    if (!ImportHandoutMasters()) result = false;
    if (IsStopped()) return false;
    if (!ImportSlides()) result = false;
    if (IsStopped()) return false;
    Progress(85);
    Progress(90);
    return result;
}

// Both property parts fill the same summary, the application part first and the core part second.
// Either may be absent, and the document receives a summary in any case, so an older one does not
// linger.
void COOXMLFilter_Import::ImportDocumentProperties()
{
    CRURIRUvizeviv* package = GetPackageDocument();
    auto summary = std::make_unique<DocumentSummary>();
    if (CSDObject* app = package->GetDocPropAppPartRootClass()) {
        CPropertiesPart part;
        part.Load(app, *this, GetDocument(), *summary);
    }
    if (CSDObject* core = package->GetDocPropCorePartRootClass()) {
        CCorePropertiesPart part;
        part.Load(core, *this, GetDocument(), *summary);
    }
    GetDocument()->SetSummary(std::move(summary));
}

// Loads the main part and creates an empty page for each listed slide the package holds;
// ImportSlides fills in the rest later. m_presentationPart is set only after a successful load, so
// a non-null value tells the other steps that the lists can be used.
bool COOXMLFilter_Import::ImportPresentation(CSDObject* main)
{
    auto part = std::make_shared<CPresentationPart>();
    part->progress = GetProgress();
    if (!main || !part->Load(main, *this, GetDocument())) return false;
    m_presentationPart = part;
    // Every slide page exists before any page is read, so that pages can
    // refer to slides that come later.
    m_listedSlideParts.clear();
    for (const PresentationListEntry& entry : part->SlideIds()) {
        COOXMLPart* slidePackagePart = part->PartOfEntry(entry);
        // A null is stored as well, before the entry is skipped, to keep this vector parallel to
        // SlideIds(). If the second of three entries has no part, the third still sits at index 2,
        // where ImportSlides looks for it.
        m_listedSlideParts.push_back(slidePackagePart);
        if (!slidePackagePart) continue;
        auto slidePart = std::make_shared<CSlidePart>();
        slidePart->CreatePage(GetDocument());
        slidePart->SetPackagePart(slidePackagePart);
        if (slidePart->GetPageRef().Get()) slidePart->GetPageRef()->listId = entry.id;
        const CQelStringW name = slidePackagePart->GetName();
        m_slidePages.RegisterIfAbsent(name, slidePart->GetPageRef());
        NoteSlidePart(slidePart->GetPageRef().Get(), slidePackagePart);
        m_slideParts.RegisterIfAbsent(name, slidePart);
    }
    // Custom shows are resolved through the slide registry, so they have to wait until the loop
    // has registered the slides.
    part->LoadCustomShows(m_slideParts);
    GetDocument()->SetPresentation(part->TakePresentation());
    Progress(13);
    return true;
}

bool COOXMLFilter_Import::ImportCommentAuthors()
{
    COOXMLPart* presentation = m_presentationPart ? m_presentationPart->GetPackagePart() : nullptr;
    CSDObject* root =
        presentation ? presentation->GetObjClassByRelationTypeId(OOX_RELATIONSHIP_COMMENTAUTHORS) : nullptr;
    if (!root) return true;
    CCommentAuthorPart part;
    const int result = part.Load(root, *this, GetDocument());
    Progress(15);
    return result != 0;
}

void COOXMLFilter_Import::ImportTableStyles()
{
    COOXMLPart* presentation = m_presentationPart ? m_presentationPart->GetPackagePart() : nullptr;
    CSDObject* root =
        presentation ? presentation->GetObjClassByRelationTypeId(OOX_RELATIONSHIP_TABLESTYLES) : nullptr;
    if (!root) return;
    CTableStyleListPart part;
    part.Load(root, *this, GetDocument());
    Progress(20);
}

bool COOXMLFilter_Import::ImportPresentationProperties()
{
    COOXMLPart* presentation = m_presentationPart ? m_presentationPart->GetPackagePart() : nullptr;
    CSDObject* root =
        presentation ? presentation->GetObjClassByRelationTypeId(OOX_RELATIONSHIP_PRESPROPS) : nullptr;
    if (!root) return true;
    CPresentationPropertiesPart part;
    const int result = part.Load(root, *this, GetDocument());
    Progress(25);
    return result != 0;
}

// Hands over the slide registry before loading, so the view settings can refer to slide pages.
// Load is called even with a null root; the return expression then turns that case into success.
bool COOXMLFilter_Import::ImportViewProperties()
{
    COOXMLPart* presentation = m_presentationPart ? m_presentationPart->GetPackagePart() : nullptr;
    CSDObject* root =
        presentation ? presentation->GetObjClassByRelationTypeId(OOX_RELATIONSHIP_VIEWPROPS) : nullptr;
    CViewPropertiesPart part;
    part.slidePages = &m_slidePages;
    const int result = part.Load(root, *this, GetDocument());
    Progress(30);
    // View properties are optional: a package without them is not damaged.
    return result != 0 || !root;
}

// Finds the theme part through the master's relationship and uses its name as the cache key. Two
// masters that relate the same part get the same theme object, because the second call finds the
// entry made by the first.
SharePtr<Qel::Shape::Theme> ImportRelatedTheme(CSDObject* masterElement,
                                               PartRegistry<std::shared_ptr<CThemePart>>& themeParts,
                                               COOXMLFilterBase& filter)
{
    COOXMLPart* masterPart = masterElement ? masterElement->GetPart() : nullptr;
    CSDObject* themeRoot =
        masterPart ? masterPart->GetObjClassByRelationTypeId(OOX_RELATIONSHIP_THEME) : nullptr;
    if (!themeRoot || !themeRoot->GetPart()) return {};
    const CQelStringW name = themeRoot->GetPart()->GetName();
    std::shared_ptr<CThemePart> part;
    if (!themeParts.Find(name, part)) {
        part = std::make_shared<CThemePart>();
        part->Load(themeRoot, filter, filter.GetDocument());
        // The part is stored whatever Load made of it, so a damaged theme is read once and not
        // again for each master that relates it.
        themeParts.Insert(name, part);
    }
    return part->GetThemeRef();
}

// Walks the master's layout list, resolving each entry through the master part's own
// relationships. A master that has no page or package part counts as success with nothing to do,
// since its failure was already noted by the caller.
bool ImportMasterLayouts(CSlideMasterPart& master, COOXMLFilterBase& filter,
                         PartRegistry<SharePtr<CZorSlideLayout>>* layoutPages,
                         PartRegistry<std::shared_ptr<CSlideLayoutPart>>& layoutParts,
                         const PartRegistry<SharePtr<CZorSlidePage>>* slidePages)
{
    COOXMLPart* masterPart = master.GetPackagePart();
    if (!master.GetPageRef().Get() || !masterPart) return true;
    for (const PresentationListEntry& entry : master.layoutIds) {
        COOXMLPart* layoutPackagePart = masterPart->GetPartByID(entry.relationshipId.GetString());
        auto layoutPart = std::make_shared<CSlideLayoutPart>();
        layoutPart->slidePages = slidePages;
        const bool read =
            layoutPart->Load(filter, filter.GetDocument(), master.GetPageRef().Get(), layoutPackagePart) != 0;
        if (layoutPart->GetPageRef().Get()) layoutPart->GetPageRef()->listId = entry.id;
        // Registration comes before the check of the read result, so a layout whose load failed is
        // still registered if it has a part. The page registry is optional and may be null; the
        // part registry is required.
        if (layoutPackagePart) {
            if (layoutPages)
                layoutPages->RegisterIfAbsent(layoutPackagePart->GetName(), layoutPart->GetPageRef());
            layoutParts.RegisterIfAbsent(layoutPackagePart->GetName(), layoutPart);
        }
        if (!read) return false;
    }
    return true;
}

SharePtr<Qel::Shape::Theme> COOXMLFilter_Import::ImportMasterTheme(CSDObject* masterElement)
{
    return ImportRelatedTheme(masterElement, m_themeParts, *this);
}

// Reads each listed master with its theme, then its layouts. An empty list gives false, because
// slides cannot be placed without a master and its layouts.
bool COOXMLFilter_Import::ImportSlideMasters()
{
    if (!m_presentationPart) return false;
    const std::vector<PresentationListEntry>& masters = m_presentationPart->SlideMasterIds();
    const int n = static_cast<int>(masters.size());
    // Every master must come in: one that fails fails the import, wherever
    // it stands in the list.
    bool result = n > 0;
    for (int i = 0; i < n; ++i) {
        COOXMLPart* packagePart = m_presentationPart->PartOfEntry(masters[static_cast<size_t>(i)]);
        CSDObject* element = packagePart ? packagePart->GetRootElement() : nullptr;
        CSlideMasterPart part;
        part.slidePages = &m_slidePages;
        // The theme is fetched first because the master's Load takes it as an argument; it may be
        // empty when the master relates none.
        const SharePtr<Qel::Shape::Theme> theme = ImportMasterTheme(element);
        if (!part.Load(element, *this, GetDocument(), theme)) result = false;
        if (part.GetPageRef().Get()) part.GetPageRef()->listId = masters[static_cast<size_t>(i)].id;
        if (IsStopped()) return false;
        // A master that fails to load lets the loop go on, but a layout that fails ends it, and
        // the masters after it are not read. Slides that use layouts of those masters are then
        // left out by ImportSlides.
        if (!ImportMasterLayouts(part, *this, &m_layoutPages, m_layoutParts, &m_slidePages)) return false;
        // Multiplying before dividing keeps the integer steps even: three masters give 36, 43 and
        // 50. The division is reached only inside the loop, so n is never zero here.
        Progress(30 + 20 * (i + 1) / n);
    }
    return result;
}

// An empty list is fine here, unlike for slide masters, as a presentation need not have notes. One
// failed master does not keep the others from being read; two masters move the progress to 52 and
// then 55.
bool COOXMLFilter_Import::ImportNotesMasters()
{
    if (!m_presentationPart) return false;
    const std::vector<PresentationListEntry>& masters = m_presentationPart->NotesMasterIds();
    const int n = static_cast<int>(masters.size());
    bool result = true;
    for (int i = 0; i < n; ++i) {
        if (!ImportNotesMasterPart(m_presentationPart->PartOfEntry(masters[static_cast<size_t>(i)])))
            result = false;
        Progress(50 + 5 * (i + 1) / n);
    }
    return result;
}

bool COOXMLFilter_Import::ImportNotesMasterPart(COOXMLPart* packagePart)
{
    CSDObject* element = packagePart ? packagePart->GetRootElement() : nullptr;
    CNotesMasterPart part;
    // Slide jumps of the master's shapes name slides of the registry.
    part.slidePages = &m_slidePages;
    const SharePtr<Qel::Shape::Theme> theme = ImportMasterTheme(element);
    const bool read = part.Load(element, *this, GetDocument(), theme) != 0;
    // The page is registered even if the load reported a failure, as long as it exists, so notes
    // slides can still find their master by name.
    if (part.GetPageRef().Get() && packagePart)
        m_notesMasterPages.RegisterIfAbsent(packagePart->GetName(), part.GetPageRef());
    return read;
}

// Works like the notes master step, but the pages are not registered, since no later step here
// looks a handout master up by name.
bool COOXMLFilter_Import::ImportHandoutMasters()
{
    if (!m_presentationPart) return false;
    const std::vector<PresentationListEntry>& masters = m_presentationPart->HandoutMasterIds();
    const int n = static_cast<int>(masters.size());
    bool result = true;
    for (int i = 0; i < n; ++i) {
        COOXMLPart* packagePart = m_presentationPart->PartOfEntry(masters[static_cast<size_t>(i)]);
        CSDObject* element = packagePart ? packagePart->GetRootElement() : nullptr;
        CHandoutMasterPart part;
        part.slidePages = &m_slidePages;
        const SharePtr<Qel::Shape::Theme> theme = ImportMasterTheme(element);
        if (!part.Load(element, *this, GetDocument(), theme)) result = false;
        Progress(55 + 5 * (i + 1) / n);
    }
    return result;
}

// Leaves the page untouched when the part relates no override. Otherwise the page receives a
// clone, so it does not share the record with the part object that read it.
void COOXMLFilter_Import::ApplyThemeOverride(COOXMLPart* from, CZorBaseSlide& page)
{
    CSDObject* root = from->GetObjClassByRelationTypeId(OOX_RELATIONSHIP_THEMEOVERRIDE);
    if (!root) return;
    CThemeOverridePart part;
    part.Load(root, *this, GetDocument());
    if (const auto& record = part.GetThemeOverrideRef(); record.Get())
        page.ApplyThemeOverride(Qel::Shape::ThemeOverride::Clone(record.Get()));
}

// Completes the pages that ImportPresentation created. An entry that cannot be used is skipped and
// makes the result false, while the entries after it are still read; only a stop by the user
// leaves the loop early.
bool COOXMLFilter_Import::ImportSlides()
{
    if (!m_presentationPart) return false;
    const std::vector<PresentationListEntry>& slides = m_presentationPart->SlideIds();
    const int n = static_cast<int>(slides.size());
    bool result = true;
    for (int i = 0; i < n; ++i) {
        const size_t at = static_cast<size_t>(i);
        COOXMLPart* packagePart = at < m_listedSlideParts.size()
                                      ? m_listedSlideParts[at]
                                      : m_presentationPart->PartOfEntry(slides[at]);
        std::shared_ptr<CSlidePart> slidePart;
        if (!packagePart || !m_slideParts.Find(packagePart->GetName(), slidePart)) {
            // The list names a slide the package does not hold: it is lost.
            RaiseHighestStatus(PartLoadPartFailed);
            result = false;
            continue;
        }
        COOXMLPart* layoutPackagePart = packagePart->GetPartByRelationTypeId(OOX_RELATIONSHIP_SLIDELAYOUT);
        SharePtr<CZorSlideLayout> layout;
        // Only layouts registered by ImportSlideMasters are found here, so a layout that no master
        // lists counts as missing even if the package holds it.
        if (!layoutPackagePart || !m_layoutPages.Find(layoutPackagePart->GetName(), layout) ||
            !layout.Get()) {
            // A slide without its layout cannot be shown: it is left out and
            // reported, and the other slides are read.
            slidePart->RaiseLoadStatus(PartLoadPartFailed);
            MergePartStatus(*slidePart);
            result = false;
            continue;
        }
        slidePart->slidePages = &m_slidePages;
        SharePtr<CZorSlidePage> page = slidePart->GetPageRef();
        // The page is tied to its layout before its part is loaded.
        CZorSlidePage::SetLayout(*page, layout.Get());
        if (!slidePart->Load(*this, packagePart, layout)) result = false;
        ApplyThemeOverride(packagePart, *page);
        if (CSDObject* comments = packagePart->GetObjClassByRelationTypeId(OOX_RELATIONSHIP_COMMENTS)) {
            CCommentPart part;
            part.Load(comments, *this, GetDocument(), page);
        }
        if (COOXMLPart* notes = packagePart->GetPartByRelationTypeId(OOX_RELATIONSHIP_NOTESSLIDE)) {
            if (!ImportNotesSlide(page, notes)) {
                // A slide whose notes were refused does not stay pending: its content is read now
                // and its loader is then removed. The order matters, because once the loader is
                // gone a pending page would have nothing to read its content through. The result
                // of this step is not changed by refused notes.
                if (page->IsPending()) page->EnsureLoaded();
                CZorSlidePage::SetPendingLoader(0, *page, nullptr);
            }
        }
        if (IsStopped()) return false;
        // Eight slides move the progress from 62 for the first to 80 for the last.
        Progress(60 + 20 * (i + 1) / n);
    }
    return result;
}

// Checks that slide and notes belong together, finds or reads the notes master, then loads the
// notes slide onto the slide. False makes the caller read the slide at once and drop its loader.
bool COOXMLFilter_Import::ImportNotesSlide(const SharePtr<CZorSlidePage>& slide, COOXMLPart* notesPart)
{
    // The notes part must lead back to a slide whose notes it is.
    if (COOXMLPart* back =
            notesPart->GetPartByContentType(OOXMLUtil::GetContentType(OOX_CONTENTTYPE_SLIDE))) {
        COOXMLPart* notesOfBack =
            back->GetPartByContentType(OOXMLUtil::GetContentType(OOX_CONTENTTYPE_NOTESSLIDE));
        if (!notesOfBack || !SameNameNoCase(notesOfBack->GetName(), notesPart->GetName())) {
            const CQelStringW version = GetDocument() ? GetDocument()->GetAppVersion() : CQelStringW();
            // For documents of these two versions the mismatch is not raised as damage, but the
            // notes are refused all the same.
            const bool oldWriter = version.Compare(u"8.0") == 0 || version.Compare(u"8.1") == 0;
            if (!oldWriter || !GetDocument()) RaiseHighestStatus(PartLoadPartFailed);
            return false;
        }
    }
    COOXMLPart* masterPart = notesPart->GetPartByRelationTypeId(OOX_RELATIONSHIP_NOTESMASTER);
    SharePtr<CZorNotesMaster> master;
    if (!masterPart) return false;
    // A notes master the presentation does not list is read when its first
    // notes slide needs it (and saved with them).
    if (!m_notesMasterPages.Find(masterPart->GetName(), master) &&
        (!ImportNotesMasterPart(masterPart) || !m_notesMasterPages.Find(masterPart->GetName(), master)))
        return false;
    auto part = std::make_shared<CNotesSlidePart>();
    const int result = part->Load(*this, GetDocument(), notesPart, master.Get(), slide);
    part->slidePages = &m_slidePages;
    m_notesSlideParts.RegisterIfAbsent(notesPart->GetName(), part);
    // The notes page is taken from the slide, so this has to follow the load that attaches it;
    // without a notes page there is nothing to override.
    if (CZorNotesSlide* notes = slide->GetNotesSlide()) ApplyThemeOverride(notesPart, *notes);
    return result != 0;
}

// Wraps the path in a file source and leaves everything else, including the removal of a temporary
// file, to the overload below. A null path fails before anything is opened.
bool ImportPresentationPackage(const WCHAR* path, CZorDocument* document, ProgressSink* progress,
                               bool temporaryFile)
{
    if (!path) return false;
    CZorFileSource source(path);
    const bool read = ImportPresentationPackage(source, document, progress, temporaryFile);
    return read;
}

bool ImportPresentationPackage(CZorFileSource& source, CZorDocument* document, ProgressSink* progress,
                               bool temporaryFile)
{
    auto package = std::make_unique<OOXML::CPresentationDoc>();
    // A file written over since it was opened is not read: what the
    // detection saw is no longer what the import would read.
    const bool opened = document && source.Open() && source.IsUnchanged() && package->Open(source);
    if (!opened) {
        // No importer exists yet to take over the temporary file, so it is deleted here. A source
        // without a path has nothing to delete.
        if (temporaryFile && source.HasPath()) ::unlink(QelUtf16ToUtf8(source.GetPath()).c_str());
        return false;
    }
    const auto importer = QelMakeCounted<COOXMLFilter_Import>(progress);
    // The package must be handed over before ImportPackage, which reads from the importer's
    // package and fails without one. The temporary file goes to the importer too, as pending pages
    // may need it after this function returns.
    importer->AdoptPackageDocument(std::move(package));
    if (temporaryFile) importer->AdoptTemporaryFile(CQelStringW(source.GetPath()));
    const bool result = importer->ImportPackage(document);
    return result;
}
