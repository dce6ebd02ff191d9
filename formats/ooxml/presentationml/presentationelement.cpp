/*
 * Carries the root element of a presentation between its XML and the document model, in both
 * directions. Reading starts in ImportPresentationElement: attributes go straight into the
 * PresentationModel, the child walk of CZOR_Presentation fills the model, the document and the
 * part's id lists, and several children without a reader are kept as markup. Writing runs in
 * ExportPresentationElement, which needs the part's lists of written masters and slides filled
 * beforehand, since its id lists point at those package parts. Ids kept on the pages are reused
 * where they fit, and new ones are counted on from them.
 */
#include "formats/ooxml/presentationml/presentationelement.h"

#include "document/model/textservices.h"
#include "document/pages/baseslide.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/drawingml/shapetreeexport.h"
#include "formats/ooxml/package/encryptioninfo.h"
#include "formats/ooxml/package/presentationparts.h"
#include "formats/ooxml/presentationml/background.h"
#include "formats/ooxml/presentationml/customshows.h"
#include "foundation/file/filteroption.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/form/form.h"
#include "shape/style/style.h"

#include <algorithm>
#include <atomic>
#include <memory>
#include <set>
#include <string>

namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;

namespace {

// The extension of p:presentation that carries the content-licence marking.
constexpr char16_t kLicenceExtensionUri[] = u"4E2CAFE9-79F3-46ef-8B4E-3D505A737EB8";
// Used by WriteKinsoku when the settings carry no language of their own.
constexpr char16_t kDefaultKinsokuLanguage[] = u"ko-KR";

// Positions of the verifier's enumerations in the schema's lists.
constexpr int kCryptProviderRsaFull = 1;
constexpr int kAlgorithmClassHash = 0;
constexpr int kAlgorithmTypeAny = 0;
constexpr ULONG kShaAlgorithmSid = 4;
// The file states this count beside the hash, and checking a password means repeating the hashing
// that many times, so it has to match the count behind the result of HashModifyPassword.
constexpr ULONG kVerifierSpinCount = 100000;

// The attributes of p:modifyVerifier, kept by name when read.
struct VerifierAttribute
{
    DWORD id;
    const char* name;
};
// Both directions go through this table: ReadModifyVerifier looks attributes up by id and stores
// them by name, and WriteModifyVerifier matches the names back to ids. An attribute without a row
// here is dropped on reading and so cannot be written back.
constexpr VerifierAttribute kVerifierAttributes[] = {
    {At::algorithmName, "algorithmName"},
    {At::hashValue, "hashValue"},
    {At::saltValue, "saltValue"},
    {At::spinValue, "spinValue"},
    {At::cryptProviderType, "cryptProviderType"},
    {At::cryptAlgorithmClass, "cryptAlgorithmClass"},
    {At::cryptAlgorithmType, "cryptAlgorithmType"},
    {At::cryptAlgorithmSid, "cryptAlgorithmSid"},
    {At::spinCount, "spinCount"},
    {At::saltData, "saltData"},
    {At::hashData, "hashData"},
    {At::cryptProvider, "cryptProvider"},
    {At::algIdExt, "algIdExt"},
    {At::algIdExtSource, "algIdExtSource"},
    {At::cryptProviderTypeExt, "cryptProviderTypeExt"},
    {At::cryptProviderTypeExtSource, "cryptProviderTypeExtSource"},
};

// Shared by the whole process and not reset between exports. It is only the fallback for masters
// and layouts that come without a planned id; being atomic, it gives two threads different
// numbers.
std::atomic<ULONG> g_nextMasterOrLayoutId{0x80000001u};

// An absent or unreadable attribute returns the current value, so a default already in the model
// survives the import. Number follows the same rule for integers.
int32_t PresElementFlag(const OOXMLElement* element, DWORD attribute, int32_t current)
{
    BOOL value = FALSE;
    return element->GetBool(attribute, &value) ? (value ? 1 : 0) : current;
}

int32_t Number(const OOXMLElement* element, DWORD attribute, int32_t current)
{
    LONG value = 0;
    return element->GetInt(attribute, &value) ? static_cast<int32_t>(value) : current;
}

// The part's own presentation wins over the one of its document. The result may be null, so each
// caller tests it before use.
PresentationModel* ModelOf(CPresentationPart& part)
{
    PresentationModel* presentation = part.GetPresentation();
    if (!presentation && part.GetDocument()) presentation = part.GetDocument()->GetPresentation();
    return presentation;
}

// The relationship id from the element's part to the target, made when the
// export has not related them yet.
CQelStringW RelationshipTo(OOXMLElement* element, int relationshipType, OOXML::COOXMLPart* target)
{
    OOXML::COOXMLPart* from = element ? element->GetPart() : nullptr;
    // The empty id tells ExportIdList to leave the entry out instead of writing one that leads
    // nowhere.
    if (!from || !target) return CQelStringW();
    CQelStringW id = from->GetRelationshipID(target);
    if (id.IsEmpty()) id = OOXML::AddPart(from, relationshipType, target);
    return id;
}

void PresElementWriteAttributes(OOXMLElement* root, const PresentationModel& p)
{
    root->SetBool(At::autoCompressPictures, p.autoCompressPictures != 0);
    root->SetBool(At::compatMode, p.compatMode != 0);
    root->SetBool(At::embedTrueTypeFonts, p.embedTrueTypeFonts != 0);
    root->SetInt(At::firstSlideNum, p.firstSlideNum);
    root->SetBool(At::removePersonalInfoOnSave, p.removePersonalInfoOnSave != 0);
    root->SetBool(At::rtl, p.rtl != 0);
    root->SetBool(At::saveSubsetFonts, p.saveSubsetFonts != 0);
    root->SetInt(At::serverZoom, p.serverZoom);
    root->SetBool(At::showSpecialPlsOnTitleSld, p.ruzuSpecialPlsOnTitleSld != 0);
    root->SetBool(At::strictFirstAndLastChars, p.strictFirstAndLastChars != 0);
}

void WriteSizes(OOXMLElement* root, const PresentationModel& p)
{
    SlideSizeRecord size;
    // One record serves both sizes: GetNotesSize below overwrites it, so the slide size has to be
    // written out before that call.
    p.GetSlideSize(size);
    if (OOXMLElement* slide = root->SetChild(El::p_sldSz)) {
        slide->SetInt(At::cx, size.cx);
        slide->SetInt(At::cy, size.cy);
        // The type is written as a position in an enumeration, so a negative value or one at or
        // past kSlideSizeTypeCount goes out as custom, while the width and height stay as they
        // are.
        const bool known = size.type >= 0 && size.type < kSlideSizeTypeCount;
        slide->SetEnum(At::type, known ? size.type : kSlideSizeCustom);
    }
    p.GetNotesSize(size);
    if (OOXMLElement* notes = root->SetChild(El::p_notesSz)) {
        notes->SetLong(At::cx, size.cx);
        notes->SetLong(At::cy, size.cy);
    }
}

void WriteKinsoku(OOXMLElement* root, const PresentationModel& p)
{
    const SharePtr<KinsokuHolder>& holder = p.GetKinsokuHolder();
    // Settings go out only when they are marked as the document's own. ReadKinsoku sets that mark,
    // which is what brings settings read from a file back into it on saving.
    if (holder.IsEmpty() || !holder->settings.ownSets) return;
    OOXMLElement* element = root->SetChild(El::p_kinsoku);
    if (!element) return;
    const CQelStringW& language = holder->language;
    element->SetString(At::lang, language.IsEmpty() ? kDefaultKinsokuLanguage : language.GetString());
    element->SetString(At::invalStChars, holder->settings.lineStartProhibited.GetString());
    element->SetString(At::invalEndChars, holder->settings.lineEndProhibited.GetString());
}

int WriteDefaultTextStyle(OOXMLElement* root, CPresentationPart& part, const PresentationModel& p)
{
    const IZorTextStyles* style = p.GetDefaultTextStyle();
    // Having no style is a success and leaves the element out. A style that exists but has no
    // writer, or no element to go into, returns 0, which the export passes on as its own result.
    if (!style) return 1;
    OOXMLElement* element = root->SetChild(El::p_defaultTextStyle);
    const auto& writer = RegisteredWriter(GetPartElementWriters().textListStyle, "textListStyle");
    if (!element || !writer) return 0;
    return writer(element, part, *style);
}

// A new verifier of the document's modify password, or the verifier read
// with the document. 0 when the password cannot be hashed: no verifier is
// written then (one without its hash would protect nothing).
int WriteModifyVerifier(OOXMLElement* root, const CZorDocument& document)
{
    // A password set on the document takes precedence over the verifier that was read. Only
    // without one is the old record copied back, so an untouched document keeps its protection
    // although the password itself is not known.
    if (document.HasModifyPassword()) {
        CQelStringW hash, salt;
        const CQelStringW password = document.GetModifyPassword();
        if (HashModifyPassword(password.GetString(), hash, salt) != 0) return 0;
        OOXMLElement* element = root->SetChild(El::p_modifyVerifier);
        if (!element) return 0;
        element->SetEnum(At::cryptProviderType, kCryptProviderRsaFull);
        element->SetEnum(At::cryptAlgorithmClass, kAlgorithmClassHash);
        element->SetEnum(At::cryptAlgorithmType, kAlgorithmTypeAny);
        element->SetUInt(At::cryptAlgorithmSid, kShaAlgorithmSid);
        element->SetUInt(At::spinCount, kVerifierSpinCount);
        element->SetString(At::saltData, salt.GetString());
        element->SetString(At::hashData, hash.GetString());
        return 1;
    }
    const ModifyVerifierRecord* record = document.GetModifyVerifier();
    if (!record || record->attributes.empty()) return 1;
    OOXMLElement* element = root->SetChild(El::p_modifyVerifier);
    if (!element) return 0;
    // Values go back as the text they were read as, with no conversion, so a verifier made with
    // another algorithm or spin count is not altered by passing through here.
    for (const auto& [name, value] : record->attributes)
        for (const VerifierAttribute& a : kVerifierAttributes)
            if (name == a.name) element->SetAttributeText(a.id, value);
    return 1;
}

void WriteLicenceMarking(OOXMLElement* root, const CZorDocument& document)
{
    const LicenceMarking* marking = document.GetLicenceMarking();
    if (!marking) return;
    OOXMLElement* list = root->SetChild(El::p_extLst);
    OOXMLElement* extension = list ? list->AddChild(El::p_ext) : nullptr;
    if (!extension) return;
    extension->SetString(At::uri, kLicenceExtensionUri);
    OOXMLElement* ccl = extension->SetChild(El::zp_qelCCL);
    if (!ccl) return;
    ccl->SetBool(At::cclDoc, marking->cclDoc != 0);
    ccl->SetInt(At::com, marking->com);
    ccl->SetInt(At::mod, marking->mod);
    ccl->SetInt(At::nationalCode, marking->nationalCode);
    ccl->SetInt(At::markType, marking->markType);
    ccl->SetInt(At::markSize, marking->markSize);
}

} // namespace

// The five entry types share one handler because each is read the same way, as a numeric id and a
// relationship id. The list element that is being walked decides which vector they end up in.
void CZOR_IdList::RegisterHandlers()
{
    AddChildHandler(El::p_sldMasterId, &CZOR_IdList::ReadEntry);
    AddChildHandler(El::p_notesMasterId, &CZOR_IdList::ReadEntry);
    AddChildHandler(El::p_handoutMasterId, &CZOR_IdList::ReadEntry);
    AddChildHandler(El::p_sldId, &CZOR_IdList::ReadEntry);
    AddChildHandler(El::p_sldLayoutId, &CZOR_IdList::ReadEntry);
}

int CZOR_IdList::ReadEntry(OOXMLElement* entry)
{
    if (!entry) return 0;
    // Entries found in a part of another kind are passed over with 1, so the walk goes on and does
    // not count as failed.
    if (!GetPart() || GetPart()->GetKind() != m_requiredKind) return 1;
    PresentationListEntry item;
    // Read as unsigned because master and layout ids start at 0x80000000, which does not fit a
    // signed 32-bit number.
    item.id = entry->GetUInt(At::id);
    item.relationshipId = entry->GetString(At::r_id);
    m_target.push_back(item);
    return 1;
}

CZOR_Presentation::CZOR_Presentation(OOXMLElement* source, CPresentationPart& part)
    : CSDImportHelper(source, &part), m_presentationPart(part)
{}

// Children not named here are not read into the model; ImportPresentationElement keeps some of
// them as markup instead. When a handler is added for one of those, its element has to leave the
// kept list as well, or it would be both read and kept and could be written twice.
void CZOR_Presentation::RegisterHandlers()
{
    AddChildHandler(El::p_sldMasterIdLst, &CZOR_Presentation::ReadSlideMasterIds);
    AddChildHandler(El::p_notesMasterIdLst, &CZOR_Presentation::ReadNotesMasterIds);
    AddChildHandler(El::p_handoutMasterIdLst, &CZOR_Presentation::ReadHandoutMasterIds);
    AddChildHandler(El::p_sldIdLst, &CZOR_Presentation::ReadSlideIds);
    AddChildHandler(El::p_sldSz, &CZOR_Presentation::ReadSlideSize);
    AddChildHandler(El::p_notesSz, &CZOR_Presentation::ReadNotesSize);
    AddChildHandler(El::p_custShowLst, &CZOR_Presentation::KeepCustomShowList);
    AddChildHandler(El::p_kinsoku, &CZOR_Presentation::ReadKinsoku);
    AddChildHandler(El::p_defaultTextStyle, &CZOR_Presentation::ReadDefaultTextStyle);
    AddChildHandler(El::p_modifyVerifier, &CZOR_Presentation::ReadModifyVerifier);
    AddChildHandler(El::p_extLst, &CZOR_Presentation::ReadExtensions);
}

int CZOR_Presentation::ReadIdList(OOXMLElement* list, std::vector<PresentationListEntry>& target)
{
    // The importer appends to the target and does not clear it, so a second list of the same type
    // adds its entries after those of the first. Document order is preserved.
    CZOR_IdList importer(list, GetPart(), PartKindPresentation, target);
    return ImportChildElement(importer);
}

int CZOR_Presentation::ReadSlideMasterIds(OOXMLElement* list)
{
    return ReadIdList(list, m_presentationPart.SlideMasterIds());
}

int CZOR_Presentation::ReadNotesMasterIds(OOXMLElement* list)
{
    return ReadIdList(list, m_presentationPart.NotesMasterIds());
}

int CZOR_Presentation::ReadHandoutMasterIds(OOXMLElement* list)
{
    return ReadIdList(list, m_presentationPart.HandoutMasterIds());
}

int CZOR_Presentation::ReadSlideIds(OOXMLElement* list)
{
    return ReadIdList(list, m_presentationPart.SlideIds());
}

int CZOR_Presentation::ReadSlideSize(OOXMLElement* element)
{
    if (!element) return 0;
    PresentationModel* presentation = ModelOf(m_presentationPart);
    // The slide size is taken only from a part of the presentation kind; other kinds are skipped
    // with success. ReadNotesSize makes no such distinction.
    if (!presentation || m_presentationPart.GetKind() != PartKindPresentation) return 1;
    SlideSizeRecord size;
    size.cx = element->GetInt(At::cx);
    size.cy = element->GetInt(At::cy);
    size.type = element->GetEnum(At::type);
    presentation->SetSlideSize(size);
    return 1;
}

int CZOR_Presentation::ReadNotesSize(OOXMLElement* element)
{
    if (!element) return 0;
    PresentationModel* presentation = ModelOf(m_presentationPart);
    if (!presentation) return 1;
    SlideSizeRecord size;
    size.cx = static_cast<int32_t>(element->GetLong(At::cx));
    size.cy = static_cast<int32_t>(element->GetLong(At::cy));
    // The notes size element has no type attribute, so the type is worked out from the two
    // dimensions.
    size.type = SlideSizeTypeOf({size.cx, size.cy});
    presentation->SetNotesSize(size);
    return 1;
}

int CZOR_Presentation::KeepCustomShowList(OOXMLElement* list)
{
    // Only the element is put on the part here; nothing in it is read yet. Custom shows refer to
    // slides, and this walk merely collects the slides' ids without loading them.
    m_presentationPart.customShowList = list;
    return 1;
}

int CZOR_Presentation::ReadKinsoku(OOXMLElement* element)
{
    if (!element) return 0;
    PresentationModel* presentation = ModelOf(m_presentationPart);
    if (!presentation) return 1;
    // Every language's settings are kept with their language and written
    // back under it.
    auto holder = std::make_unique<KinsokuHolder>();
    // Without this mark WriteKinsoku would skip the settings and they would be lost on saving.
    holder->settings.ownSets = 1;
    holder->settings.lineStartProhibited = element->GetString(At::invalStChars);
    holder->settings.lineEndProhibited = element->GetString(At::invalEndChars);
    (void)element->GetString(At::lang, &holder->language);
    presentation->SetKinsokuSettings(SharePtr<KinsokuHolder>::Adopt(std::move(holder)));
    return 1;
}

int CZOR_Presentation::ReadDefaultTextStyle(OOXMLElement* element)
{
    PresentationModel* presentation = ModelOf(m_presentationPart);
    const auto& reader = RegisteredReader(GetPartElementReaders().textListStyle, "textListStyle");
    std::unique_ptr<IZorTextStyles> style = reader && element ? reader(element, m_presentationPart) : nullptr;
    // A missing reader, a null element and a reader that returns nothing all end here: the part's
    // status is raised and the handler fails. A missing presentation is no failure; the style is
    // then read and discarded.
    if (!style) {
        RaiseStatus(PartLoadPartFailed);
        return 0;
    }
    if (presentation) presentation->SetDefaultTextStyle(std::move(style));
    return 1;
}

int CZOR_Presentation::ReadModifyVerifier(OOXMLElement* element)
{
    CZorDocument* document = m_presentationPart.GetDocument();
    if (!element || !document) return 1;
    auto record = std::make_unique<ModifyVerifierRecord>();
    for (const VerifierAttribute& a : kVerifierAttributes)
        if (const char* text = element->GetAttributeText(a.id)) record->attributes.emplace_back(a.name, text);
    // An element with none of the known attributes stores null, so the writer never meets a record
    // made here that is empty.
    document->SetModifyVerifier(record->attributes.empty() ? nullptr : std::move(record));
    return 1;
}

int CZOR_Presentation::ReadExtensions(OOXMLElement* list)
{
    CZorDocument* document = m_presentationPart.GetDocument();
    if (!list || !document) return 1;
    OOXML::CSDObjectList extensions;
    list->GetChildren(El::p_ext, extensions);
    // Only extensions with the licence uri are read here; the others are left for
    // ImportPresentationElement to keep. If several match, each is handed to the document in turn.
    for (OOXMLElement* extension : extensions) {
        if (extension->GetString(At::uri).Compare(kLicenceExtensionUri) != 0) continue;
        const OOXMLElement* ccl = extension->GetFirstChild(El::zp_qelCCL);
        if (!ccl) continue;
        LicenceMarking marking;
        marking.cclDoc = ccl->GetBool(At::cclDoc) ? 1 : 0;
        marking.com = ccl->GetInt(At::com);
        marking.mod = ccl->GetInt(At::mod);
        marking.nationalCode = ccl->GetInt(At::nationalCode);
        marking.markType = ccl->GetInt(At::markType);
        marking.markSize = ccl->GetInt(At::markSize);
        document->SetLicenceMarking(&marking);
    }
    return 1;
}

void ReadPresentationAttributes(const OOXMLElement* root, PresentationModel& p)
{
    if (!root) return;
    p.autoCompressPictures = PresElementFlag(root, At::autoCompressPictures, p.autoCompressPictures);
    p.compatMode = PresElementFlag(root, At::compatMode, p.compatMode);
    p.embedTrueTypeFonts = PresElementFlag(root, At::embedTrueTypeFonts, p.embedTrueTypeFonts);
    p.firstSlideNum = Number(root, At::firstSlideNum, p.firstSlideNum);
    p.removePersonalInfoOnSave =
        PresElementFlag(root, At::removePersonalInfoOnSave, p.removePersonalInfoOnSave);
    p.rtl = PresElementFlag(root, At::rtl, p.rtl);
    p.saveSubsetFonts = PresElementFlag(root, At::saveSubsetFonts, p.saveSubsetFonts);
    p.serverZoom = Number(root, At::serverZoom, p.serverZoom);
    p.ruzuSpecialPlsOnTitleSld =
        PresElementFlag(root, At::showSpecialPlsOnTitleSld, p.ruzuSpecialPlsOnTitleSld);
    p.strictFirstAndLastChars = PresElementFlag(root, At::strictFirstAndLastChars, p.strictFirstAndLastChars);
}

int ImportPresentationElement(OOXMLElement* root, CPresentationPart& part)
{
    PresentationModel* presentation = ModelOf(part);
    if (!root || !presentation) return 0;
    // A package part that is already set stays; otherwise the one that owns the root element is
    // taken over before the children are read.
    if (!part.GetPackagePart() && root->GetPart()) part.SetPackagePart(root->GetPart());
    ReadPresentationAttributes(root, *presentation);
    CZOR_Presentation importer(root, part);
    // The result is held back until the end, so the unread markup is kept even when a child
    // handler has failed.
    const int result = importer.Import();
    // Embedded fonts, custom data, smart tags, a photo album's settings and
    // the extensions other than the licence marking (slide sections, guides
    // ...) go out as they came, with the parts they name.
    auto kept = std::make_unique<Qel::Shape::OOXml::KeptElements>();
    kept->KeepChildren(root, {El::p_smartTags, El::p_embeddedFontLst, El::p_photoAlbum, El::p_custDataLst});
    // The licence extension is left out because ReadExtensions has put it into the document and
    // WriteLicenceMarking builds it anew. Keeping it too would write it twice.
    if (const OOXMLElement* list = root->GetFirstChild(El::p_extLst))
        for (const OOXMLElement* extension : list->GetChildList())
            if (extension->GetString(At::uri).Compare(kLicenceExtensionUri) != 0) kept->KeepChild(extension);
    presentation->kept = Qel::Shape::OOXml::KeptElements::Share(std::move(kept), root->GetPart());
    return result;
}

ULONG NextMasterOrLayoutId()
{
    // fetch_add returns the value before the addition, so the first caller gets 0x80000001 itself
    // and the next one 0x80000002.
    return g_nextMasterOrLayoutId.fetch_add(1);
}

void ExportIdList(OOXMLElement* list, DWORD entryType, int relationshipType,
                  const std::vector<OOXML::COOXMLPart*>& parts, ULONG firstSlideId,
                  const std::vector<ULONG>* ids)
{
    if (!list) return;
    ULONG slideId = firstSlideId;
    // The index runs over parts and ids together, so ids must be in the same order as parts. Null
    // parts are skipped without shifting the rest: with parts A, null, C and ids 256, 257, 258, C
    // still gets 258.
    for (size_t i = 0; i < parts.size(); ++i) {
        OOXML::COOXMLPart* part = parts[i];
        if (!part) continue;
        const CQelStringW id = RelationshipTo(list, relationshipType, part);
        if (id.IsEmpty()) continue;
        OOXMLElement* entry = list->AddChild(entryType);
        if (!entry) return;
        // A planned id that is not 0 comes first. Without one, masters and layouts draw from the
        // process-wide counter and slides count up from firstSlideId. Notes and handout master
        // entries get no id, only the relationship.
        if (ids && i < ids->size() && (*ids)[i] != 0)
            entry->SetUInt(At::id, (*ids)[i]);
        else if (entryType == El::p_sldMasterId || entryType == El::p_sldLayoutId)
            entry->SetUInt(At::id, NextMasterOrLayoutId());
        else if (entryType == El::p_sldId)
            entry->SetUInt(At::id, slideId++);
        entry->SetString(At::r_id, id.GetString());
    }
}

namespace {

// Kept ids where they are in [low, high] and not taken before; the others
// counted on from the highest id kept.
std::vector<ULONG> PlanListIds(const std::vector<const CZorBaseSlide*>& pages, ULONG low, ULONG high)
{
    // Works in two passes, so that every usable kept id is reserved before any new one is given
    // out. With low 256 and kept ids 300, 0, 300, 256 the first pass keeps 300 and 256, and the
    // second gives the two pages between them 301 and 302. The result is 300, 301, 302, 256, in
    // the order of the pages.
    std::vector<ULONG> ids(pages.size(), 0);
    std::set<ULONG> used;
    // One below the range, so that with no kept id at all the first new one is low itself. This
    // requires low to be at least 1, as 0 would wrap around.
    ULONG highest = low - 1;
    for (size_t i = 0; i < pages.size(); ++i) {
        const ULONG id = pages[i] ? pages[i]->listId : 0;
        // The range is tested before the insertion, so an unusable id is not marked as taken. The
        // insertion also detects duplicates: the first page with an id keeps it, and later ones
        // are numbered anew.
        if (id < low || id > high || !used.insert(id).second) continue;
        ids[i] = id;
        highest = std::max(highest, id);
    }
    for (ULONG& id : ids) {
        // 0 marks a page still without an id. That works because the ranges used here begin above
        // 0.
        if (id != 0) continue;
        // Past the top of the range the first free id from the bottom.
        ULONG next = highest < high ? highest + 1 : low;
        // If the highest kept id is 0x7FFFFFFF, the search starts at 256 and steps over ids in
        // use: with 256 also taken, the page gets 257.
        while (used.count(next) && next < high)
            ++next;
        id = next;
        used.insert(next);
        highest = std::max(highest, next);
    }
    return ids;
}

} // namespace

// Masters and layouts are numbered in one plan, because their ids must not collide with each
// other. Each master comes directly before its own layouts. Nothing is written to the pages, so
// calling this again on an unchanged presentation gives the same ids.
std::map<const CZorBaseSlide*, ULONG> MasterAndLayoutIds(PresentationModel& presentation)
{
    std::vector<const CZorBaseSlide*> pages;
    for (const SharePtr<CZorSlideMaster>& master : presentation.GetMasters().GetItems()) {
        if (!master.Get()) continue;
        pages.push_back(master.Get());
        for (const SharePtr<CZorSlideLayout>& layout : master->GetLayouts().GetItems())
            if (layout.Get()) pages.push_back(layout.Get());
    }
    const std::vector<ULONG> ids = PlanListIds(pages, 0x80000000u, 0xFFFFFFFFu);
    std::map<const CZorBaseSlide*, ULONG> plan;
    for (size_t i = 0; i < pages.size(); ++i)
        plan.emplace(pages[i], ids[i]);
    return plan;
}

std::vector<ULONG> SlideListIds(const std::vector<const CZorBaseSlide*>& slides)
{
    // Slide ids stay below 0x80000000, where the range of masters and layouts begins, so the two
    // plans cannot overlap.
    return PlanListIds(slides, 256u, 0x7FFFFFFFu);
}

// The direct steps follow the order the schema sets for the children of p:presentation; keep to it
// when adding one. The theme form writes only attributes, masters, sizes and the default text
// style. A step that fails sets the result to 0, but the remaining steps still run.
int ExportPresentationElement(OOXMLElement* root, CPresentationPart& part, bool themeForm)
{
    CZorDocument* document = part.GetDocument();
    PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
    if (!root || !presentation) return 0;
    int result = 1;
    PresElementWriteAttributes(root, *presentation);
    if (!presentation->GetMasters().GetItems().empty()) {
        const std::map<const CZorBaseSlide*, ULONG> plan = MasterAndLayoutIds(*presentation);
        std::vector<ULONG> ids;
        // The ids are collected in the order of writtenMasterPages, which must match
        // writtenMasters entry for entry. A page outside the plan gets 0, and ExportIdList then
        // takes a number from the counter.
        for (const CZorBaseSlide* page : part.writtenMasterPages) {
            const auto found = plan.find(page);
            ids.push_back(found != plan.end() ? found->second : 0);
        }
        ExportIdList(root->SetChild(El::p_sldMasterIdLst), El::p_sldMasterId,
                     OOXML::OOX_RELATIONSHIP_SLIDEMASTER, part.writtenMasters, 257, &ids);
    }
    if (!themeForm) {
        if (!presentation->GetNotesMasters().GetItems().empty())
            ExportIdList(root->SetChild(El::p_notesMasterIdLst), El::p_notesMasterId,
                         OOXML::OOX_RELATIONSHIP_NOTESMASTER, part.writtenNotesMasters);
        if (!presentation->GetHandoutMasters().GetItems().empty())
            ExportIdList(root->SetChild(El::p_handoutMasterIdLst), El::p_handoutMasterId,
                         OOXML::OOX_RELATIONSHIP_HANDOUTMASTER, part.writtenHandoutMasters);
        if (!presentation->GetSlides().GetItems().empty()) {
            // The plan has an id other than 0 for each written page, so the 257 passed below
            // matters only for parts beyond the end of that plan.
            const std::vector<ULONG> ids = SlideListIds(part.writtenSlidePages);
            ExportIdList(root->SetChild(El::p_sldIdLst), El::p_sldId, OOXML::OOX_RELATIONSHIP_SLIDE,
                         part.writtenSlides, 257, &ids);
        }
    }
    WriteSizes(root, *presentation);
    if (!themeForm) {
        // Stands in as an empty set when the part has no record of exported slides, so that the
        // custom shows can still be written.
        const SlideExportParts none;
        ExportCustomShows(root, presentation->GetCustomShows(),
                          part.exportedSlides ? *part.exportedSlides : none);
        WriteKinsoku(root, *presentation);
    }
    if (!WriteDefaultTextStyle(root, part, *presentation)) result = 0;
    if (!themeForm) {
        if (!WriteModifyVerifier(root, *document)) result = 0;
        WriteLicenceMarking(root, *document);
        Qel::Shape::OOXml::WriteKeptElements(presentation->kept, root);
        if (presentation->kept) {
            // The same kept markup is offered to the root first and then to the extension list,
            // where the kept extensions belong. WriteLicenceMarking has run by now, so a list it
            // made is found and shared.
            OOXMLElement* list = root->GetFirstChild(El::p_extLst);
            const bool made = !list;
            if (made) list = root->SetChild(El::p_extLst);
            Qel::Shape::OOXml::WriteKeptElements(presentation->kept, list);
            // A list created only to receive kept extensions is taken out again when none arrived;
            // one that was there before is left alone.
            if (made && list && list->GetChildCount() == 0) root->RemoveChild(list);
        }
    }
    return result;
}

void RegisterPresentationElementReader(PartElementReaders& readers)
{
    readers.presentation = &ImportPresentationElement;
    readers.background = &ImportBackground;
}

void RegisterPresentationElementWriter(PartElementWriters& writers)
{
    // The modify password's verifier hashes through the package layer's
    // hasher.
    InstallModifyVerifier();
    writers.presentation = &ExportPresentationElement;
    // The background slot has to return a result, and it reports 1 regardless of what
    // ExportBackground did.
    writers.background = [](OOXMLElement* cSld, CPartBase& part, CZorBaseSlide& page) {
        ExportBackground(cSld, part, page);
        return 1;
    };
    // Only the page's forms are passed on, so the shape tree writer receives the content and the
    // part but not the page itself.
    writers.shapeTree = [](OOXMLElement* tree, CCommonSlidePartBase& part, CZorBaseSlide& page) {
        return ExportShapeTree(tree, page.GetContent().GetForms(), part);
    };
}
