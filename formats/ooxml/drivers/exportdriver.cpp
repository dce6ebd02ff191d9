/*
 * Writes a presentation document into a new OOXML package and saves it to a path.
 * WritePresentationPackage picks the kind of package, lets the exporter fill it through RunSteps,
 * checks the disk space, saves, and then binds the document to the package just written. Slide
 * parts are made before any content, so that links can lead to slides not yet written. Masters and
 * layouts come before slides, because later steps find the earlier parts in maps keyed by page
 * pointer. A page still pending is copied from its source part where the document allows it, and
 * its relationships are then pointed at the parts written here.
 */
#include "formats/ooxml/drivers/exportdriver.h"

#include "document/model/docsummary.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/render/sliderender.h"
#include "formats/ooxml/drivers/ooxmlfilterbase.h"
#include "formats/ooxml/package/notesmasterparts.h"
#include "formats/ooxml/package/partdelayloader.h"
#include "formats/ooxml/package/presentationparts.h"
#include "formats/ooxml/package/slideparts.h"
#include "formats/ooxml/package/themeparts.h"
#include "formats/ooxml/vml/vmlexport.h"
#include "foundation/ui/messagebox.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmldoc.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "platform/base/disk.h"
#include "platform/base/tempfile.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "shape/core/imagefilekind.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "shape/style/theme.h"
#include "shape/style/themeoverride.h"

#include <algorithm>
#include <initializer_list>
#include <set>
#include <unistd.h>

using Qel::Memory::SharePtr;
using namespace OOXML;

namespace {

// A null parent gives a null part, so a caller can create first and test just the result.
COOXMLPart* CreatePart(COOXMLPart* from, int relationship, int contentType)
{
    return from ? CreateRelatedPart(from, relationship, contentType) : nullptr;
}

// Null passes through here too. PrepareExport relies on it when a slide's part could not be made.
CSDObject* RootOf(COOXMLPart* part)
{
    return part ? part->GetRootElement() : nullptr;
}

// The part a relationship of the type leads to, and the relationship's id.
COOXMLPart* RelatedPart(COOXMLPart* part, int relationshipType, CQelStringW* id)
{
    const WCHAR* type = OOXMLUtil::GetRelationshipType(relationshipType);
    const int count = part->GetRelationshipCount();
    // The first relationship of the type ends the search. The id is filled in before the part is
    // looked up, so it tells which relationship matched whatever the lookup returns.
    for (int i = 0; i < count; ++i) {
        COOXMLRelationship rel;
        if (!part->GetRelationshipAt(i, &rel) || rel.type.Compare(type) != 0) continue;
        if (id) *id = rel.id;
        return part->GetPartByID(rel.id.GetString());
    }
    return nullptr;
}

// The relationship ids the XML of a part names (r:id, r:embed ...).
void CollectNamedIds(const CSDObject* e, std::set<std::string>& ids)
{
    // Matching goes by the attribute's namespace and not by its local name, so an attribute of any
    // name in this namespace counts.
    static const std::string kRelationships =
        "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
    for (const CSDObject::AttributeText& a : e->GetAttributeTexts())
        if (a.ns == kRelationships) ids.insert(a.value);
    // The whole tree is walked, since pictures, links and extension data deep inside a part can
    // name relationships. An id named several times is held once.
    for (const CSDObject* child : e->GetChildList())
        CollectNamedIds(child, ids);
}

// A presentation whose macros came along keeps the macro-enabled kind of its
// main part's content type (other programs refuse a plain presentation that
// holds macros).
void KeepMacroContentType(COOXMLPart* from, COOXMLPart* to)
{
    if (!from || !to) return;
    // The kind of the source decides whether anything is done: a source that was not macro-enabled
    // leaves the written content type alone.
    const int read = from->GetContentTypeId();
    if (read != OOX_CONTENTTYPE_PRESENTATION_MACRO && read != OOX_CONTENTTYPE_TEMPLATE_MACRO &&
        read != OOX_CONTENTTYPE_SLIDESHOW_MACRO)
        return;
    static const std::u16string kMacros =
        u"http://schemas.microsoft.com/office/2006/relationships/vbaProject";
    bool macros = false;
    // The written package is searched, not the source. The macro part must therefore have been
    // copied already, and a macro relationship without a part behind it does not count.
    for (int i = 0; i < to->GetRelationshipCount() && !macros; ++i)
        if (COOXMLRelationship rel; to->GetRelationshipAt(i, &rel))
            macros = rel.type.Compare(kMacros.c_str()) == 0 && to->GetPartByID(rel.id.GetString());
    if (!macros) return;
    int kind = -1;
    // The kind being written picks the macro kind, not the kind that was read. A macro-enabled
    // presentation saved as a template, for example, has TEMPLATE here and becomes TEMPLATE_MACRO.
    // Other kinds are left as they are.
    switch (to->GetContentTypeId()) {
    case OOX_CONTENTTYPE_PRESENTATION:
        kind = OOX_CONTENTTYPE_PRESENTATION_MACRO;
        break;
    case OOX_CONTENTTYPE_TEMPLATE:
        kind = OOX_CONTENTTYPE_TEMPLATE_MACRO;
        break;
    case OOX_CONTENTTYPE_SLIDESHOW:
        kind = OOX_CONTENTTYPE_SLIDESHOW_MACRO;
        break;
    default:
        return;
    }
    if (const WCHAR* type = OOXMLUtil::GetContentType(kind)) to->SetContentType(QelUtf16ToUtf8(type));
}

// Copies the relationships of from (a part of another package) that the
// export does not write and its XML does not name, with the parts they lead
// to, onto to.
void CopyUnreadRelationships(COOXMLPart* from, COOXMLPart* to, std::initializer_list<int> written)
{
    if (!from || !to) return;
    std::set<std::string> named;
    // The package root holds relationships but no XML of its own, so there are no named ids to
    // gather for it.
    if (!from->IsRootPart())
        if (const CSDObject* root = from->GetRootElement()) CollectNamedIds(root, named);
    COOXMLPackage* package = to->GetPackage();
    const int count = from->GetRelationshipCount();
    for (int i = 0; i < count; ++i) {
        COOXMLRelationship rel;
        if (!from->GetRelationshipAt(i, &rel) || named.count(QelUtf16ToUtf8(rel.id.GetString()))) continue;
        bool ours = false;
        for (int type : written)
            if (rel.type.Compare(OOXMLUtil::GetRelationshipType(type)) == 0) ours = true;
        if (ours) continue;
        // An external relationship has a target but no part in the package, so it is carried over
        // as it is, with its id, and no bytes are copied.
        if (rel.targetMode == OOXML_TARGETMODE_EXTERNAL) {
            to->AddExternalRelationship(rel.type.GetString(), rel.target.GetString(), rel.id.GetString());
            continue;
        }
        COOXMLPart* source = from->GetPartByID(rel.id.GetString());
        std::string bytes;
        // A part that cannot be read is left out with its relationship.
        if (!source || FAILED(source->ReadData(bytes))) continue;
        std::string name = source->GetNameUtf8();
        if (package->GetPartUtf8(name)) {
            const size_t slash = name.rfind('/');
            const std::string file = name.substr(slash + 1);
            const size_t dot = file.rfind('.');
            std::string base = dot == std::string::npos ? file : file.substr(0, dot);
            while (!base.empty() && base.back() >= '0' && base.back() <= '9')
                base.pop_back();
            name = package->MakeUniquePartName(name.substr(0, slash + 1), base,
                                               dot == std::string::npos ? "" : file.substr(dot));
        }
        COOXMLPart* copy = package->CreatePartUtf8(name, source->GetContentTypeUtf8());
        if (!copy) continue;
        // The relationship is added after the content has arrived. When that fails the new part is
        // deleted again, so no empty part stays in the package.
        if (!copy->AdoptContent(source)) {
            package->DeletePart(copy);
            continue;
        }
        to->AddRelationship(rel.type.GetString(), copy, rel.id.GetString());
    }
}

// Each save numbers the legacy drawings it makes, their ink shapes and the
// OLE shapes of each page's drawing from the start: the same document saved
// again writes the same ids.
void ResetLegacyDrawingCounters(PresentationModel& presentation)
{
    // The counter has to be zero before the pages are walked, because the walk raises it to the
    // highest number found. With drawings numbered 3, 7 and 5 it ends at 7, and new ones are
    // numbered from there.
    presentation.legacyDrawingCounter = 0;
    presentation.legacyInkShapeId = PresentationModel::kFirstLegacyInkShapeId;
    // Drawings the save makes are numbered past every drawing read (which
    // keep their numbers).
    const auto reset = [&presentation](CZorBaseSlide* page) {
        // Null is accepted because a slide may have no notes slide and the lists may hold empty
        // entries. The loops below test for null themselves just where they go on to use the page.
        if (!page) return;
        page->LegacyShapeCounter() = 0;
        presentation.legacyDrawingCounter =
            std::max(presentation.legacyDrawingCounter, ReadLegacyDrawingNumber(*page));
    };
    for (const SharePtr<CZorSlideMaster>& master : presentation.GetMasters().GetItems()) {
        if (!master.Get()) continue;
        reset(master.Get());
        for (const SharePtr<CZorSlideLayout>& layout : master->GetLayouts().GetItems())
            reset(layout.Get());
    }
    for (const SharePtr<CZorNotesMaster>& master : presentation.GetNotesMasters().GetItems())
        reset(master.Get());
    for (const SharePtr<CZorHandoutMaster>& master : presentation.GetHandoutMasters().GetItems())
        reset(master.Get());
    for (const SharePtr<CZorSlidePage>& slide : presentation.GetSlides().GetItems()) {
        if (!slide.Get()) continue;
        reset(slide.Get());
        reset(slide->GetNotesSlide());
    }
}

} // namespace

// Whether the target's drive has room for the pictures written for the
// package, with 3 MB more on drives that are not removable. A drive whose
// free space cannot be read passes: the save itself then tells.
bool EnoughSpaceForExport(const WCHAR* path, MediaExportContext& media)
{
    // Everything in the export's media folder; the folder exists once a
    // file was written into it (asking for it before would make it).
    uint64_t needed = 0;
    if (!media.GetWrittenFiles().empty())
        needed = CZorFilterItemOOXMLBase::GetFolderSize(QelUtf8ToUtf16(media.GetFolder()).c_str());
    // The folder is what stands before the last slash. For deck.pptx it is the current folder, for
    // /deck.pptx it is /, and for /home/docs/deck.pptx it is /home/docs.
    const std::string target = QelUtf16ToUtf8(path);
    const size_t slash = target.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : target.substr(0, slash);
    // With 5 MB of pictures written, a fixed drive needs 8 MB free and a removable one 5 MB.
    // Exactly the needed amount is enough.
    if (QelGetDriveType(folder) != DRIVE_REMOVABLE) needed += 0x300000;
    ULONGLONG available = 0;
    ULONGLONG total = 0;
    if (!QelGetDiskFreeSpaceEx(folder, &available, &total)) return true;
    return available >= needed;
}

// The media context is there from the start, so the steps can hand out its address. ExportPackage
// sets its resolution before the steps run; ExportPackageForClipboard leaves it as constructed.
COOXMLFilter_Export::COOXMLFilter_Export(ProgressSink* progress)
    : COOXMLFilterBase(progress), m_media(std::make_unique<MediaExportContext>(0.0f))
{}

// Removes the temporary thumbnail when FinishExport has not done so already.
COOXMLFilter_Export::~COOXMLFilter_Export()
{
    if (!m_thumbnail.empty()) ::unlink(m_thumbnail.c_str());
}

void COOXMLFilter_Export::Progress(int position)
{
    ReportProgress(m_progressText.GetString(), position);
}

// Serializes a part as soon as its writer is done with it, when m_flush is set. Call it after the
// last change to the part's tree. Null is accepted, so callers need not test whether the part
// could be made.
void COOXMLFilter_Export::Flush(COOXMLPart* part)
{
    if (m_flush && part && part->HasContent()) part->Serialize();
}

// Decides whether a page may be copied from its source part instead of being written from the
// model. It must be a full export, the page must still be pending and the document must allow it;
// a clipboard export therefore writes its pages from the model.
bool COOXMLFilter_Export::PassThrough(CZorBaseSlide& page) const
{
    return m_fullExport && page.IsPending() && DocumentAllowsPassThrough(GetDocument());
}

// A snapshot taken just before a pending page is copied. Relink compares against it to tell parts
// that came along with the copy from parts the export had already made.
std::set<std::string> COOXMLFilter_Export::PartNames()
{
    std::set<std::string> names;
    COOXMLPackage* package = GetPackageDocument()->GetPackage();
    for (int i = 0; i < package->GetPartCount(); ++i)
        if (COOXMLPart* part = package->GetPartAt(i)) names.insert(part->GetNameUtf8());
    return names;
}

// Points the part's relationship of one type at the expected part. A slide copied whole, for
// example, may bring its own layout; that relationship is removed, the layout written here is
// related instead, and the brought layout is deleted because its name is not in namesBefore. A
// part that was there before the copy stays, since other parts may relate it.
void COOXMLFilter_Export::Relink(COOXMLPart* part, int relationshipType, COOXMLPart* expected,
                                 const std::set<std::string>& namesBefore)
{
    if (!part || !expected) return;
    CQelStringW id;
    COOXMLPart* current = RelatedPart(part, relationshipType, &id);
    if (current == expected) return;
    if (current) part->RemoveRelationship(id.GetString());
    // The relationships handled here (slide to layout, notes to notes master and slide) are found
    // by type and are not named by id in the XML, so a new id breaks nothing.
    OOXML::AddPart(part, relationshipType, expected);
    if (current && !namesBefore.count(current->GetNameUtf8()))
        GetPackageDocument()->GetPackage()->DeletePart(current);
}

// Runs a full export into the package adopted beforehand. It succeeds when every step succeeded,
// m_failed was not set and the highest status stayed below PartLoadPartFailed, so lesser problems
// noted on the way do not fail the save.
bool COOXMLFilter_Export::ExportPackage(CZorDocument* document, bool screenRequest, float pictureResolution,
                                        const PackageExportRecord* record)
{
    SetDocument(document);
    if (record) m_media->record = *record;
    this->screenRequest = screenRequest ? 1 : 0;
    m_media->resolution = pictureResolution;
    // A screen request overrides the resolution passed in: with 220 given, the pictures are still
    // written at 96.
    if (screenRequest) {
        m_media->screen = true;
        m_media->resolution = 96.0f;
    }
    m_fullExport = true;
    const bool ok = RunSteps(true);
    SetFinished();
    return ok && !m_failed && GetHighestStatus() < PartLoadPartFailed;
}

// Writes the presentation parts without thumbnail, document properties or unread parts, and with
// pass-through off. Success is judged as in ExportPackage.
bool COOXMLFilter_Export::ExportPackageForClipboard(CZorDocument* document)
{
    SetDocument(document);
    m_fullExport = false;
    const bool ok = RunSteps(false);
    SetFinished();
    return ok && !m_failed && GetHighestStatus() < PartLoadPartFailed;
}

// Replacing the media context destroys the one whose address the part writers were given, and the
// thumbnail file goes too. Call this after the package has been saved and after the space check,
// which reads the list of written files from that context.
bool COOXMLFilter_Export::FinishExport()
{
    m_media = std::make_unique<MediaExportContext>(0.0f);
    if (!m_thumbnail.empty()) ::unlink(m_thumbnail.c_str());
    m_thumbnail.clear();
    return true;
}

bool COOXMLFilter_Export::RunSteps(bool full)
{
    // Without a document, a presentation and a main part to hang the other parts on, nothing is
    // started.
    if (!GetDocument() || !GetDocument()->GetPresentation() || !GetPackageDocument() ||
        !GetPackageDocument()->GetMainPart())
        return false;
    m_progressText.LoadShortString(QelProgramStringModule(), 320);
    bool ok = PrepareExport();
    // The thumbnail is drawn before any page is written. Drawing the first
    // slide reads it (and what it shows of its layout) when it was never
    // read; read only after its part was copied unread, it would be read from
    // the copy, and the copy written from the tree that reading left.
    if (full) DrawThumbnail();
    // Each step is called before the earlier result is looked at, so a failed step does not stop
    // the later ones. The failure is carried in ok to the end.
    ok = ExportPresentationProperties() && ok;
    Progress(15);
    ok = ExportViewProperties() && ok;
    Progress(20);
    ok = ExportSlideMasters() && ok;
    ok = ExportNotesMasters() && ok;
    ok = ExportHandoutMasters() && ok;
    ok = ExportSlides() && ok;
    // Comes after masters and slides, because those steps fill the lists of written parts in
    // m_presentationPart that its Save is given.
    ok = ExportPresentation() && ok;
    Progress(75);
    if (full) {
        ok = ExportDocumentProperties() && ok;
        Progress(85);
        // A missing thumbnail does not fail the export, so the result is not used. The unread
        // parts follow last, when the names of all parts written here are known and clashes can be
        // avoided.
        ExportThumbnail();
        CopyUnreadParts();
        Progress(85);
    }
    return ok;
}

// Makes an empty part for each slide before any page is written. A shape on a master or on the
// first slide can then link to the last slide, since m_exportedSlides already leads to its part.
bool COOXMLFilter_Export::PrepareExport()
{
    COOXMLPart* main = GetPackageDocument()->GetMainPart();
    PresentationModel* presentation = GetDocument()->GetPresentation();
    bool ok = true;
    ResetLegacyDrawingCounters(*presentation);
    m_exportedSlides.clear();
    for (const SharePtr<CZorSlidePage>& slide : presentation->GetSlides().GetItems()) {
        if (!slide.Get()) continue;
        auto part = std::make_shared<CSlidePart>();
        // A slide whose part cannot be made is still put in the order with a null part.
        // ExportSlides then reports it as failed instead of passing over it silently.
        COOXMLPart* slidePart = CreatePart(main, OOX_RELATIONSHIP_SLIDE, OOX_CONTENTTYPE_SLIDE);
        if (!slidePart) ok = false;
        part->SetPackagePart(slidePart);
        part->root = RootOf(slidePart);
        part->mediaContext = m_media.get();
        part->SetFilter(this);
        part->SetPageRef(slide);
        m_slideParts[slide.Get()] = part;
        m_slideOrder.push_back(slide);
        if (slidePart) m_exportedSlides[slide.Get()] = slidePart;
        // The address of the map is handed out, not a copy, so this writer also sees the slides
        // added in later rounds of the loop.
        part->exportedSlides = &m_exportedSlides;
        NoteSlidePart(slide.Get(), slidePart);
    }
    // A page copied whole relates the slide written here for a slide it links
    // to, whatever the order of writing, never a copy of that slide's part.
    const auto* loader = dynamic_cast<const CPartDelayLoader*>(GetDocument()->GetPartLoader());
    if (const COOXMLFilterBase* source = loader ? loader->GetFilter() : nullptr; source && source != this)
        for (const auto& [page, read] : source->SlideParts()) {
            const auto written = m_exportedSlides.find(page);
            if (written != m_exportedSlides.end() && written->second && read)
                GetPackageDocument()->GetPackage()->StandIn(read, written->second);
        }
    // Made before the masters and slides are written, because those steps append to its lists as
    // they go.
    m_presentationPart = std::make_shared<CPresentationPart>();
    m_presentationPart->mediaContext = m_media.get();
    m_presentationPart->exportedSlides = &m_exportedSlides;
    return ok;
}

bool COOXMLFilter_Export::ExportPresentationProperties()
{
    // The part is always written: a document without presentation
    // properties writes its element empty.
    COOXMLPart* main = GetPackageDocument()->GetMainPart();
    COOXMLPart* part = CreatePart(main, OOX_RELATIONSHIP_PRESPROPS, OOX_CONTENTTYPE_PRESPROPS);
    CPresentationPropertiesPart writer;
    writer.mediaContext = m_media.get();
    OOXMLElement* root = part ? RootOf(part) : nullptr;
    const bool held = GetDocument()->GetPresentationProperties() != nullptr;
    // A failed Save counts just when the document holds presentation properties. Without them the
    // part with its empty root is a valid result, but the root itself must exist.
    const bool ok = root && (writer.Save(root, *this, GetDocument()) != 0 || !held);
    Flush(part);
    return ok;
}

bool COOXMLFilter_Export::ExportViewProperties()
{
    COOXMLPart* main = GetPackageDocument()->GetMainPart();
    COOXMLPart* part = CreatePart(main, OOX_RELATIONSHIP_VIEWPROPS, OOX_CONTENTTYPE_VIEWPROPS);
    CViewPropertiesPart writer;
    writer.mediaContext = m_media.get();
    writer.exportedSlides = &m_exportedSlides;
    // The part is always written, its element empty for a document without
    // view properties; they are optional, so the save goes on either way.
    if (part) {
        writer.Save(RootOf(part), *this, GetDocument());
        Flush(part);
    }
    return true;
}

COOXMLPart* COOXMLFilter_Export::ThemePartFor(COOXMLPart* from, const SharePtr<Qel::Shape::Theme>& theme,
                                              bool* created)
{
    *created = false;
    if (!theme.Get()) return nullptr;
    // Themes are told apart by identity: two themes of the same name are two parts.
    auto found = m_themeRoots.find(theme.Get());
    // A theme already met gets another relationship to its part and created stays false. With two
    // masters sharing one theme, the first call makes the part and the caller writes its content;
    // the second merely relates it.
    if (found != m_themeRoots.end()) {
        OOXML::AddPart(from, OOX_RELATIONSHIP_THEME, found->second);
        return found->second;
    }
    COOXMLPart* part = CreatePart(from, OOX_RELATIONSHIP_THEME, OOX_CONTENTTYPE_THEME);
    if (part) {
        // Keyed by the theme's address and recorded before the content is written, so a later
        // master finds the part from here on.
        m_themeRoots[theme.Get()] = part;
        *created = true;
    }
    return part;
}

// Both the result of Save and the status of the writer must be good. A null part fails before Save
// is reached.
bool COOXMLFilter_Export::ExportTheme(COOXMLPart* themePart, const Qel::Shape::Theme& theme)
{
    CThemePart writer;
    writer.mediaContext = m_media.get();
    const bool ok = themePart && writer.Save(RootOf(themePart), *this, GetDocument(), theme) != 0 &&
                    writer.GetLoadStatus() < PartLoadPartFailed;
    Flush(themePart);
    return ok;
}

bool COOXMLFilter_Export::ExportSlideMasters()
{
    COOXMLPart* main = GetPackageDocument()->GetMainPart();
    PresentationModel* presentation = GetDocument()->GetPresentation();
    const auto& masters = presentation->GetMasters().GetItems();
    const int n = static_cast<int>(masters.size());
    // A presentation without a slide master counts as failed, since slides need a layout and
    // layouts are written under their master. Notes and handout masters may be absent.
    bool ok = n > 0;
    for (int i = 0; i < n; ++i) {
        const SharePtr<CZorSlideMaster>& master = masters[static_cast<size_t>(i)];
        COOXMLPart* masterPart = CreatePart(main, OOX_RELATIONSHIP_SLIDEMASTER, OOX_CONTENTTYPE_SLIDEMASTER);
        if (!master.Get() || !masterPart) {
            ok = false;
            continue;
        }
        CSlideMasterPart part;
        part.mediaContext = m_media.get();
        part.exportedSlides = &m_exportedSlides;
        part.SetPageRef(master);
        bool created = false;
        COOXMLPart* themePart = ThemePartFor(masterPart, master->GetTheme(), &created);
        if (created) ok = ExportTheme(themePart, *master->GetTheme()) && ok;
        // The main part also relates a theme, and it takes that of the first master. The part is
        // shared, not written twice.
        if (i == 0 && themePart) OOXML::AddPart(main, OOX_RELATIONSHIP_THEME, themePart);
        for (const SharePtr<CZorSlideLayout>& layout : master->GetLayouts().GetItems()) {
            if (!layout.Get()) continue;
            COOXMLPart* layoutPart =
                CreatePart(masterPart, OOX_RELATIONSHIP_SLIDELAYOUT, OOX_CONTENTTYPE_SLIDELAYOUT);
            if (!layoutPart) {
                ok = false;
                continue;
            }
            // The relationship goes both ways: CreatePart related the layout from the master, and
            // this relates the master from the layout.
            OOXML::AddPart(layoutPart, OOX_RELATIONSHIP_SLIDEMASTER, masterPart);
            ok = ExportSlideLayout(layoutPart, layout) && ok;
            // Recorded even when writing the layout reported a failure, so that its slides can
            // still be related to it and written.
            m_layoutRoots[layout.Get()] = layoutPart;
        }
        // The master is saved after its layouts, so its part already relates them when its XML is
        // written.
        ok = part.Save(RootOf(masterPart), *this, GetDocument()) != 0 && ok;
        // The two lists are filled together: the part and the page at the same index belong to one
        // master.
        m_presentationPart->writtenMasters.push_back(masterPart);
        m_presentationPart->writtenMasterPages.push_back(master.Get());
        Flush(masterPart);
        // Masters take the range from 20 to 40. With four masters the positions are 25, 30, 35 and
        // 40.
        Progress(20 + 20 * (i + 1) / n);
    }
    return ok;
}

// Writes one layout, by copying its unread part where PassThrough allows it and from the model
// otherwise.
bool COOXMLFilter_Export::ExportSlideLayout(COOXMLPart* layoutPart, const SharePtr<CZorSlideLayout>& layout)
{
    auto part = std::make_shared<CSlideLayoutPart>();
    part->mediaContext = m_media.get();
    part->exportedSlides = &m_exportedSlides;
    part->SetPageRef(layout);
    part->master = layout->GetMaster();
    const bool pending = PassThrough(*layout);
    bool ok = false;
    if (pending) {
        const std::set<std::string> before = PartNames();
        ok = part->CopyPendingPart(layoutPart) != 0;
        if (ok)
            Relink(layoutPart, OOX_RELATIONSHIP_SLIDEMASTER,
                   RelatedPart(layoutPart, OOX_RELATIONSHIP_SLIDEMASTER, nullptr), before);
    }
    // A copy that failed falls back to Save, so a pending layout is still written. A successful
    // copy in a full export is rearmed with its new part instead, as the page itself has not been
    // read.
    if (!ok)
        ok = part->Save(RootOf(layoutPart), *this, GetDocument()) != 0;
    else if (m_fullExport)
        part->RearmPending(*this, layoutPart);
    m_layoutParts.RegisterIfAbsent(layoutPart->GetName(), part);
    Flush(layoutPart);
    return ok;
}

// A master without a theme is accepted. Content is written just when this call made the part; for
// a theme met before, relating it is enough.
bool COOXMLFilter_Export::ExportOwnTheme(COOXMLPart* masterPart, const SharePtr<Qel::Shape::Theme>& theme)
{
    if (!theme.Get()) return true;
    // A theme the file shared with another master stays one part.
    bool created = false;
    COOXMLPart* themePart = ThemePartFor(masterPart, theme, &created);
    return !created || ExportTheme(themePart, *theme);
}

bool COOXMLFilter_Export::ExportNotesMasters()
{
    COOXMLPart* main = GetPackageDocument()->GetMainPart();
    const auto& masters = GetDocument()->GetPresentation()->GetNotesMasters().GetItems();
    const int n = static_cast<int>(masters.size());
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const SharePtr<CZorNotesMaster>& master = masters[static_cast<size_t>(i)];
        COOXMLPart* masterPart = CreatePart(main, OOX_RELATIONSHIP_NOTESMASTER, OOX_CONTENTTYPE_NOTESMASTER);
        if (!master.Get() || !masterPart) {
            ok = false;
            continue;
        }
        CNotesMasterPart part;
        part.mediaContext = m_media.get();
        // Slide jumps of the master's shapes relate the slides written.
        part.exportedSlides = &m_exportedSlides;
        part.SetPageRef(master);
        // Entered before the master is saved, so notes slides find their master even when Save
        // reports a problem.
        m_notesMasterRoots[master.Get()] = masterPart;
        ok = ExportOwnTheme(masterPart, master->GetTheme()) && ok;
        ok = part.Save(RootOf(masterPart), *this, GetDocument()) &&
             part.GetLoadStatus() < PartLoadPartFailed && ok;
        m_presentationPart->writtenNotesMasters.push_back(masterPart);
        Flush(masterPart);
        // Notes masters move the position from 40 to 45: with two of them it goes to 42 and then
        // 45, as the division drops the fraction.
        Progress(40 + 5 * (i + 1) / n);
    }
    return ok;
}

bool COOXMLFilter_Export::ExportHandoutMasters()
{
    COOXMLPart* main = GetPackageDocument()->GetMainPart();
    const auto& masters = GetDocument()->GetPresentation()->GetHandoutMasters().GetItems();
    const int n = static_cast<int>(masters.size());
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const SharePtr<CZorHandoutMaster>& master = masters[static_cast<size_t>(i)];
        COOXMLPart* masterPart =
            CreatePart(main, OOX_RELATIONSHIP_HANDOUTMASTER, OOX_CONTENTTYPE_HANDOUTMASTER);
        if (!master.Get() || !masterPart) {
            ok = false;
            continue;
        }
        CHandoutMasterPart part;
        part.mediaContext = m_media.get();
        part.exportedSlides = &m_exportedSlides;
        part.SetPageRef(master);
        // Works as for notes masters, but the part is not entered in a map, because slides and
        // notes do not relate a handout master.
        ok = ExportOwnTheme(masterPart, master->GetTheme()) && ok;
        ok = part.Save(RootOf(masterPart), *this, GetDocument()) &&
             part.GetLoadStatus() < PartLoadPartFailed && ok;
        m_presentationPart->writtenHandoutMasters.push_back(masterPart);
        Progress(45 + 5 * (i + 1) / n);
        Flush(masterPart);
    }
    return ok;
}

// Fills the slide parts made in PrepareExport, in presentation order. It needs m_layoutRoots and
// m_notesMasterRoots to be complete, so it must follow the masters.
bool COOXMLFilter_Export::ExportSlides()
{
    COOXMLPackage* package = GetPackageDocument()->GetPackage();
    const int n = static_cast<int>(m_slideOrder.size());
    bool ok = true;
    for (int i = 0; i < n; ++i) {
        const SharePtr<CZorSlidePage>& slide = m_slideOrder[static_cast<size_t>(i)];
        std::shared_ptr<CSlidePart> part = m_slideParts[slide.Get()];
        COOXMLPart* slidePart = part ? part->GetPackagePart() : nullptr;
        auto layoutRoot = m_layoutRoots.find(slide->GetLayout());
        // A slide needs both its own part and the part of its layout. When the layout was not
        // written, the empty slide part is deleted, so the package holds no slide without content,
        // and the export as a whole is marked failed.
        if (!slidePart || layoutRoot == m_layoutRoots.end()) {
            // This slide cannot be written; the others are.
            if (slidePart) package->DeletePart(slidePart);
            if (part) {
                part->RaiseLoadStatus(PartLoadPartFailed);
                MergePartStatus(*part);
            }
            m_failed = true;
            ok = false;
            continue;
        }
        const bool pending = PassThrough(*slide);
        bool copied = false;
        if (pending) {
            const std::set<std::string> before = PartNames();
            // The copy brings the parts the slide relates, so comments, notes and theme override
            // need no writing of their own. The snapshot has to be taken before it, or Relink
            // could not tell the brought parts from the export's own.
            copied = part->CopyPendingPart(slidePart) != 0;
            if (copied) {
                Relink(slidePart, OOX_RELATIONSHIP_SLIDELAYOUT, layoutRoot->second, before);
                // Notes that came along lead to the notes master written here.
                CZorNotesSlide* notes = slide->GetNotesSlide();
                if (COOXMLPart* notesPart = RelatedPart(slidePart, OOX_RELATIONSHIP_NOTESSLIDE, nullptr);
                    notesPart && notes) {
                    auto master = m_notesMasterRoots.find(notes->GetNotesMaster());
                    if (master != m_notesMasterRoots.end())
                        Relink(notesPart, OOX_RELATIONSHIP_NOTESMASTER, master->second, before);
                }
            }
        }
        // Reached for slides that are not pending and for those whose copy failed. Everything the
        // slide relates is then written from the model, starting with the layout relationship.
        if (!copied) {
            OOXML::AddPart(slidePart, OOX_RELATIONSHIP_SLIDELAYOUT, layoutRoot->second);
            if (!part->Save(RootOf(slidePart), *this, GetDocument())) ok = false;
            ok = ExportSlideComments(slidePart, slide) && ok;
            ok = ExportNotesSlide(slidePart, *slide) && ok;
            // The slide's own override is tested first, so a slide without one gets no override
            // part. The content is then taken from the record that GetThemeOverride returns.
            if (slide->GetOwnThemeOverride().Get()) {
                std::unique_ptr<Qel::Shape::ThemeOverride> record = slide->GetThemeOverride();
                COOXMLPart* overridePart =
                    CreatePart(slidePart, OOX_RELATIONSHIP_THEMEOVERRIDE, OOX_CONTENTTYPE_THEMEOVERRIDE);
                CThemeOverridePart writer;
                writer.mediaContext = m_media.get();
                if (!overridePart || !record) {
                    ok = false;
                } else {
                    writer.Save(RootOf(overridePart), *this, GetDocument(), *record);
                    ok = writer.GetLoadStatus() < PartLoadPartFailed && ok;
                    Flush(overridePart);
                }
            }
        } else if (m_fullExport) {
            part->RearmPending(*this, slidePart);
        }
        if (part->GetLoadStatus() >= PartLoadPartFailed) ok = false;
        // Slides left out above do not get here, so the two lists stay in step and name no deleted
        // part.
        m_presentationPart->writtenSlides.push_back(slidePart);
        m_presentationPart->writtenSlidePages.push_back(slide.Get());
        Flush(slidePart);
        // Slides take the range from 50 to 70. With three slides the positions are 56, 63 and 70.
        Progress(50 + 20 * (i + 1) / n);
    }
    if (!ok) m_failed = true;
    return ok;
}

bool COOXMLFilter_Export::ExportSlideComments(COOXMLPart* slidePart, const SharePtr<CZorSlidePage>& slide)
{
    // A slide without comments gets no comments part, and that is a success.
    if (slide->GetComments().empty()) return true;
    COOXMLPart* commentPart = CreatePart(slidePart, OOX_RELATIONSHIP_COMMENTS, OOX_CONTENTTYPE_COMMENTS);
    CCommentPart writer;
    writer.mediaContext = m_media.get();
    const bool ok = commentPart && writer.Save(RootOf(commentPart), *this, GetDocument(), slide) != 0;
    Flush(commentPart);
    return ok;
}

bool COOXMLFilter_Export::ExportNotesSlide(COOXMLPart* slidePart, CZorSlidePage& slide)
{
    CZorNotesSlide* notes = slide.GetNotesSlide();
    if (!notes) return true;
    auto master = m_notesMasterRoots.find(notes->GetNotesMaster());
    // Notes whose master was not written cannot be related to one, so they are reported as failed
    // before a part is made for them.
    if (master == m_notesMasterRoots.end()) return false;
    COOXMLPart* notesPart = CreatePart(slidePart, OOX_RELATIONSHIP_NOTESSLIDE, OOX_CONTENTTYPE_NOTESSLIDE);
    if (!notesPart) return false;
    auto part = std::make_shared<CNotesSlidePart>();
    part->mediaContext = m_media.get();
    part->exportedSlides = &m_exportedSlides;
    part->SetNotesPage(notes);
    bool ok = false;
    bool copied = false;
    // The notes can be pending although the slide was written from the model, so they are tested
    // for themselves.
    if (PassThrough(*notes)) {
        const std::set<std::string> before = PartNames();
        copied = part->CopyPendingPart(notesPart) != 0;
        if (copied) {
            Relink(notesPart, OOX_RELATIONSHIP_NOTESMASTER, master->second, before);
            // Notes relate back to their slide. The copied part may lead to a slide that came
            // along with it; this makes it lead to the slide part written here.
            Relink(notesPart, OOX_RELATIONSHIP_SLIDE, slidePart, before);
            ok = true;
            if (m_fullExport) part->RearmPending(*this, notesPart);
        }
    }
    // Both relationships are added before Save, so they are in place while the XML is written.
    if (!copied) {
        OOXML::AddPart(notesPart, OOX_RELATIONSHIP_NOTESMASTER, master->second);
        OOXML::AddPart(notesPart, OOX_RELATIONSHIP_SLIDE, slidePart);
        ok = part->Save(RootOf(notesPart), *this, GetDocument()) != 0;
    }
    m_notesSlideParts.RegisterIfAbsent(notesPart->GetName(), part);
    Flush(notesPart);
    return ok;
}

bool COOXMLFilter_Export::ExportPresentation()
{
    COOXMLPart* main = GetPackageDocument()->GetMainPart();
    bool ok = m_presentationPart->Save(0, RootOf(main), *this, GetDocument(), false) != 0;
    PresentationModel* presentation = GetDocument()->GetPresentation();
    // The authors part is left out when there are no authors. The table styles part below is
    // written in either case.
    if (presentation->GetCommentAuthors() && !presentation->GetCommentAuthors()->authors.empty()) {
        COOXMLPart* authorsPart =
            CreatePart(main, OOX_RELATIONSHIP_COMMENTAUTHORS, OOX_CONTENTTYPE_COMMENTAUTHORS);
        CCommentAuthorPart writer;
        writer.mediaContext = m_media.get();
        ok = authorsPart && writer.Save(RootOf(authorsPart), *this, GetDocument()) != 0 && ok;
        Flush(authorsPart);
    }
    // The document's own table styles (the list names its default style
    // even when it holds none).
    COOXMLPart* stylesPart = CreatePart(main, OOX_RELATIONSHIP_TABLESTYLES, OOX_CONTENTTYPE_TABLESTYLES);
    CTableStyleListPart styles;
    styles.mediaContext = m_media.get();
    ok = stylesPart && styles.Save(RootOf(stylesPart), *this, GetDocument()) != 0 && ok;
    Flush(stylesPart);
    // The main part is flushed last, after the authors and table styles have been related to it.
    Flush(main);
    return ok;
}

// Writes the application and the core properties, each to its own part. A document without a
// summary has nothing to write and succeeds. A failure of the first part does not keep the second
// from being written.
bool COOXMLFilter_Export::ExportDocumentProperties()
{
    const DocumentSummary* summary = GetDocument()->GetSummary();
    if (!summary) return true;
    CRURIRUvizeviv* package = GetPackageDocument();
    CPropertiesPart app;
    app.mediaContext = m_media.get();
    CCorePropertiesPart core;
    CSDObject* appRoot = package->SetDocPropAppPartRootClass();
    bool ok = appRoot && app.Save(appRoot, *this, GetDocument(), *summary) != 0;
    Flush(appRoot ? appRoot->GetPart() : nullptr);
    Progress(80);
    CSDObject* coreRoot = package->SetDocPropCorePartRootClass();
    ok = coreRoot && core.Save(coreRoot, *this, GetDocument(), *summary) != 0 && ok;
    Flush(coreRoot ? coreRoot->GetPart() : nullptr);
    return ok;
}

// Carries over what the export does not write, once for the package root and once for the main
// part. The signature origin is listed with the root's own relationships although no step here
// writes it: a digital signature covers the old bytes and would not match the new package.
void COOXMLFilter_Export::CopyUnreadParts()
{
    // The source is the package the document was read from (or last saved to).
    const auto* loader = dynamic_cast<const CPartDelayLoader*>(GetDocument()->GetPartLoader());
    // The source is used just when the document's loader was made with pass-through 1, as
    // WritePresentationPackage does after a save. Without such a loader nothing is copied.
    COOXMLFilterBase* source = loader && loader->GetPassThrough() == 1 ? loader->GetFilter() : nullptr;
    CRURIRUvizeviv* from = source && source != this ? source->GetPackageDocument() : nullptr;
    CRURIRUvizeviv* to = GetPackageDocument();
    if (!from || !to || !from->GetMainPart()) return;
    // What the export writes itself: the document properties and thumbnail,
    // and the parts of the presentation.
    CopyUnreadRelationships(from->GetRootPart(), to->GetRootPart(),
                            {OOX_RELATIONSHIP_OFFICEDOCUMENT, OOX_RELATIONSHIP_EXTENDEDPROPERTIES,
                             OOX_RELATIONSHIP_COREPROPERTIES, OOX_RELATIONSHIP_THUMBNAIL,
                             OOX_RELATIONSHIP_DIGITALSIGNATUREORIGIN});
    CopyUnreadRelationships(
        from->GetMainPart(), to->GetMainPart(),
        {OOX_RELATIONSHIP_SLIDE, OOX_RELATIONSHIP_SLIDEMASTER, OOX_RELATIONSHIP_NOTESMASTER,
         OOX_RELATIONSHIP_HANDOUTMASTER, OOX_RELATIONSHIP_COMMENTAUTHORS, OOX_RELATIONSHIP_PRESPROPS,
         OOX_RELATIONSHIP_VIEWPROPS, OOX_RELATIONSHIP_THEME, OOX_RELATIONSHIP_TABLESTYLES});
    // Must follow the copying above, because it looks for the macro part in the written package.
    KeepMacroContentType(from->GetMainPart(), to->GetMainPart());
}

// Draws the first slide to a temporary JPEG file, whose path is kept in m_thumbnail for
// ExportThumbnail. An empty presentation or a failed drawing leaves the path as it was, and the
// package goes without a thumbnail.
bool COOXMLFilter_Export::DrawThumbnail()
{
    if (m_slideOrder.empty()) return false;
    PresentationModel* presentation = GetDocument()->GetPresentation();
    const SlideSizeRecord& size = presentation->SlideSize();
    const SlidePicture picture =
        RenderSlideToImage(Qel::Shape::SizeF{static_cast<float>(size.cx), static_cast<float>(size.cy)},
                           *m_slideOrder.front(), 0.25f, Qel::Type::Flag());
    if (!picture.Get() || !picture->GetImpl()) return false;
    const std::string path = QelCreateTempFile("thumbnail", "jpeg");
    if (path.empty()) return false;
    const std::u16string wide = QelUtf8ToUtf16(path);
    if (!picture->GetImpl()->SaveToFile(CQelStringW(wide.c_str()), Qel::Shape::kImageJpeg, 0)) {
        ::unlink(path.c_str());
        return false;
    }
    // An earlier thumbnail file is removed just before its path is overwritten, as nothing would
    // know of it afterwards.
    if (!m_thumbnail.empty()) ::unlink(m_thumbnail.c_str());
    m_thumbnail = path;
    return true;
}

// Attaches the picture drawn earlier to the package root. The temporary file must still exist
// here; FinishExport removes it later.
bool COOXMLFilter_Export::ExportThumbnail()
{
    if (m_thumbnail.empty()) return false;
    const std::u16string wide = QelUtf8ToUtf16(m_thumbnail);
    return !CreateThumbnailPart(GetPackageDocument()->GetRootPart(), wide.c_str(), 1).IsEmpty();
}

// Exports the document and saves it at the path, returning true once the file is saved. On each
// failure the document keeps the part loader it had, so its pending pages can still be read.
bool WritePresentationPackage(CZorDocument* document, const WCHAR* path, int mode, bool screenRequest,
                              float pictureResolution, ProgressSink* progress)
{
    if (!document || !path) return false;
    std::unique_ptr<CRURIRUvizeviv> package;
    // The mode picks the class of package and with it the kind of main part. Both template modes
    // share one class, and a mode not named here gives an ordinary presentation.
    if (mode == kExportDesignTemplate || mode == kExportTemplate)
        package = std::make_unique<COfficePresentationDoc>();
    else if (mode == kExportShow)
        package = std::make_unique<CPresentationRuzuDoc>();
    else
        package = std::make_unique<CPresentationDoc>();
    if (!package->CreateMainPart()) return false;
    // The exporter takes ownership of the package below, so this plain pointer is kept for the
    // call to Save. It is good for as long as the exporter holds the package.
    CRURIRUvizeviv* raw = package.get();
    const auto exporter = QelMakeCounted<COOXMLFilter_Export>(progress);
    exporter->mode = mode;
    exporter->AdoptPackageDocument(std::move(package));
    const PackageExportRecord record{mode, CQelStringW(path)};
    // A failed export saves nothing and leaves the document bound to the
    // package it reads its pending pages from: the package just built is
    // incomplete and goes with the exporter.
    if (!exporter->ExportPackage(document, screenRequest, pictureResolution, &record)) {
        exporter->FinishExport();
        return false;
    }
    // Checked after the export, because the size of the pictures is known just then, and before
    // FinishExport, which discards the media context.
    if (!EnoughSpaceForExport(path, exporter->GetMediaContext())) {
        RuzuResourceMessageBox(MB_OK | MB_ICONHAND, QelProgramStringModule(), 17612);
        exporter->FinishExport();
        return false;
    }
    // The package is written beside the target and renamed over it.
    const bool saved = raw->Save(path) != FALSE;
    // Runs whether or not the save succeeded, but after it, since it drops the media context and
    // the thumbnail file.
    exporter->FinishExport();
    // From now on pending pages are read from the package just saved, and the next save finds it
    // as the source of its unread parts. This is done after a successful save, so the document is
    // not bound to a package that did not reach the disk.
    if (saved) document->SetPartLoader(std::make_unique<CPartDelayLoader>(exporter.get(), 1));
    return saved;
}
