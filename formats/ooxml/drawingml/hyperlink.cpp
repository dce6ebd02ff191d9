#include "formats/ooxml/drawingml/hyperlink.h"

#include "formats/ooxml/drawingml/shape/keptelements.h"

#include "document/pages/document.h"
#include "document/pages/slidepage.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "foundation/file/fileuri.h"
#include "ooxml/hyperlinkaction.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/partname.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "platform/base/copyfile.h"
#include "platform/base/missingservice.h"

#include <cerrno>
#include <filesystem>
#include <optional>
#include <string>

namespace El = OOXML::El;
namespace At = OOXML::At;

namespace {

// The model's jumps are numbered as the file's action text names them.
constexpr bool SameJump(ZorRuzuJump model, OOXML::RuzuJumpType file)
{
    return int(model) == int(file);
}
static_assert(SameJump(kRuzuJumpNextSlide, OOXML::RuzuJumpNextSlide) &&
              SameJump(kRuzuJumpPreviousSlide, OOXML::RuzuJumpPreviousSlide) &&
              SameJump(kRuzuJumpFirstSlide, OOXML::RuzuJumpFirstSlide) &&
              SameJump(kRuzuJumpLastSlide, OOXML::RuzuJumpLastSlide) &&
              SameJump(kRuzuJumpLastSlideViewed, OOXML::RuzuJumpLastSlideViewed) &&
              SameJump(kRuzuJumpEndShow, OOXML::RuzuJumpEndShow));

HyperlinkMediaServices* g_mediaServices = nullptr;

std::u16string HyperlinkText(const CQelStringW& s)
{
    return std::u16string(s.GetString(), static_cast<size_t>(s.GetLength()));
}

CQelStringW Wide(const std::u16string& s)
{
    return CQelStringW(s.c_str(), static_cast<int>(s.size()));
}

// The relationship of an id on the element's package part; false when the
// element has no part or the part no such relationship.
bool FindRelationship(OOXMLElement* element, const CQelStringW& id, OOXML::COOXMLRelationship& out)
{
    OOXML::COOXMLPart* part = element->GetPart();
    return part && !id.IsEmpty() && part->GetRelationshipByID(id.GetString(), &out);
}

// The text of an attribute as the file wrote it (none when absent).
std::optional<std::string> AttributeAsWritten(const OOXMLElement* element, DWORD attribute)
{
    const char* text = element ? element->GetAttributeText(attribute) : nullptr;
    return text ? std::optional<std::string>(text) : std::nullopt;
}

// A relationship id of a link that leads nowhere, as the file wrote it, with
// the relationship the file gave it (its type, its target as written and
// whether that leads outside the package), so that a save writes both back:
// an id the XML names is in the part's relationships exactly when it was in
// the file's.
struct UnresolvedRelation
{
    std::optional<std::string> id;
    bool related = false;
    bool external = false;
    CQelStringW type;
    CQelStringW target;
    // Inside the package: the part name the target leads to (empty when it
    // leads out of the package), whether the file held that part, and the
    // slide read from it.
    std::string partName;
    bool partHeld = false;
    const CZorSlidePage* slide = nullptr;

    void Read(OOXMLElement* element, DWORD attribute, CPartBase* part)
    {
        id = AttributeAsWritten(element, attribute);
        OOXML::COOXMLRelationship rel;
        if (!id || !FindRelationship(element, element->GetString(attribute), rel)) return;
        related = true;
        external = rel.targetMode == OOXML::OOXML_TARGETMODE_EXTERNAL;
        type = rel.type;
        target = rel.target;
        if (external) return;
        OOXML::COOXMLPart* from = element->GetPart();
        partName = OOXML::PartName::Resolve(from->GetNameUtf8(), QelUtf16ToUtf8(rel.target.GetString()));
        OOXML::COOXMLPart* held = from->GetPartByID(rel.id.GetString());
        partHeld = held != nullptr;
        if (const auto* slides = dynamic_cast<CCommonSlidePartBase*>(part); slides && held)
            slide = slides->FindSlideByPartName(held->GetName());
    }

    // Writes the id into the element and its relationship into the
    // element's part, under the id read where it is free. A slide the target
    // was is related where the save wrote that slide; another target inside
    // the package as written (relative to the part written), unless the
    // file did not hold that part and the package written has another of
    // its name: the link would come back leading there. An id the file
    // related to nothing is kept from the relationships the part is given
    // later; one that a relationship of the part has already is left empty,
    // so that the link does not come back leading to that relationship's
    // target.
    void Write(OOXMLElement* element, DWORD attribute, const CPartBase* writing) const
    {
        if (!id) return;
        OOXML::COOXMLPart* part = element->GetPart();
        std::string written = *id;
        if (part && !id->empty()) {
            const std::u16string wanted = QelUtf8ToUtf16(*id);
            CQelStringW related;
            if (this->related && external) {
                related = part->AddExternalRelationship(type.GetString(), target.GetString(), wanted.c_str());
            } else if (this->related) {
                const SlideExportParts* slides = writing ? writing->exportedSlides : nullptr;
                const auto slidePart =
                    slide && slides ? slides->find(slide) : SlideExportParts::const_iterator();
                OOXML::COOXMLPart* there =
                    partName.empty() ? nullptr : part->GetPackage()->GetPartUtf8(partName);
                if (slides && slide && slidePart != slides->end() && slidePart->second)
                    related = part->AddRelationship(type.GetString(), slidePart->second, wanted.c_str());
                else if (there && partHeld)
                    related = part->AddRelationship(type.GetString(), there, wanted.c_str());
                else if (!there)
                    related = part->AddRelationshipToTarget(
                        type.GetString(),
                        partName.empty()
                            ? target.GetString()
                            : QelUtf8ToUtf16(OOXML::PartName::MakeRelative(part->GetNameUtf8(), partName))
                                  .c_str(),
                        wanted.c_str());
            }
            if (!related.IsEmpty())
                written = QelUtf16ToUtf8(related.GetString());
            else if (!part->ReserveRelationshipId(wanted.c_str()))
                written.clear();
        }
        element->SetAttributeText(attribute, written);
    }
};

// A link's action that no action could be made of: the action text and the
// relationship id as the file gave them.
class UnresolvedAction final : public Qel::Shape::KeptMarkup
{
public:
    std::optional<std::string> action;
    UnresolvedRelation relation;
};

// A link's sound that could not be read from its package: the a:snd
// element's attributes as the file gave them.
class UnresolvedSound final : public Qel::Shape::KeptMarkup
{
public:
    UnresolvedRelation relation;
    std::optional<std::string> name;
    std::optional<std::string> builtIn;
};

} // namespace

void SetHyperlinkMediaServices(HyperlinkMediaServices* services)
{
    g_mediaServices = services;
}

HyperlinkMediaServices* GetHyperlinkMediaServices()
{
    return g_mediaServices;
}

HyperlinkMediaServices* NeededHyperlinkMediaServices()
{
    if (!g_mediaServices) QelReportMissingService("media services");
    return g_mediaServices;
}

CQelStringW LinkTargetToPath(const CQelStringW& target)
{
    const std::u16string text = HyperlinkText(target);
    if (IsFileUri(text)) {
        const std::u16string path = FileUriToPath(text);
        return path.empty() ? target : Wide(path);
    }
    std::u16string path;
    if (!PercentDecode(text, path)) path = text;
    for (char16_t& c : path)
        if (c == u'/') c = u'\\';
    return Wide(path);
}

CQelStringW PathToLinkTarget(const CQelStringW& path)
{
    return Wide(PathToFileUri(HyperlinkText(path)));
}

CQelStringW CopyBesideDocument(const CQelStringW& path, const CQelStringW& documentPath)
{
    namespace fs = std::filesystem;
    if (path.IsEmpty() || documentPath.IsEmpty()) return CQelStringW();
    const fs::path source(QelUtf16ToUtf8(path.GetString()));
    const fs::path folder = fs::path(QelUtf16ToUtf8(documentPath.GetString())).parent_path();
    if (!source.has_filename() || folder.empty()) return CQelStringW();
    const std::string stem = source.stem().string(), extension = source.extension().string();
    std::error_code error;
    for (int n = 1; n <= 1000; ++n) {
        const std::string name =
            n == 1 ? source.filename().string() : stem + " (" + std::to_string(n) + ")" + extension;
        const fs::path target = folder / name;
        // The file is there already: the link names it as it is.
        if (fs::equivalent(source, target, error)) return CQelStringW(QelUtf8ToUtf16(name).c_str());
        const int result = QelCopyFileExclusive(source.string(), target.string());
        if (result == 0) return CQelStringW(QelUtf8ToUtf16(name).c_str());
        if (result != EEXIST) return CQelStringW();
    }
    return CQelStringW();
}

void CZORD_Hyperlink::RegisterHandlers()
{
    AddChildHandler(El::a_snd, &CZORD_Hyperlink::ReadSound);
    AddChildHandler(El::a_extLst, &CZORD_Hyperlink::IgnoreChild);
}

CZorSlidePage* CZORD_Hyperlink::SlideOfId(OOXMLElement* element, const CQelStringW& id)
{
    OOXML::COOXMLPart* package = element->GetPart();
    OOXML::COOXMLPart* slidePart = package ? package->GetPartByID(id.GetString()) : nullptr;
    auto* slideLike = dynamic_cast<CCommonSlidePartBase*>(GetPart());
    return slidePart && slideLike ? slideLike->FindSlideByPartName(slidePart->GetName()) : nullptr;
}

int CZORD_Hyperlink::ReadAttributes()
{
    OOXMLElement* e = GetSource();
    if (!e) return 0;
    m_target.SetInvalidUrl(e->GetString(At::invalidUrl));

    const CQelStringW actionText = e->GetString(At::action);
    const OOXML::CSDHyperlinkActionObject action(actionText.GetString());
    CQelStringW id;
    const bool hasId = e->GetString(At::r_id, &id) && !id.IsEmpty();
    OOXML::COOXMLRelationship rel;
    std::unique_ptr<IZorHyperlinkAction> made;
    switch (action.GetHyperlinkType()) {
    case OOXML::HyperlinkActionNone:
        // An address outside the package; inside it, a slide is jumped to,
        // and any other part is no target (the link goes out as it came).
        if (hasId && FindRelationship(e, id, rel)) {
            if (rel.targetMode == OOXML::OOXML_TARGETMODE_EXTERNAL)
                made = std::make_unique<CZorHyperlinkTargetAction>(rel.target);
            else if (CZorSlidePage* slide = SlideOfId(e, id))
                made = std::make_unique<CZorHyperlinkSlideJumpAction>(slide);
        }
        break;
    case OOXML::HyperlinkActionShowJump:
        made = std::make_unique<CZorHyperlinkRuzuJumpAction>(action.GetRuzuJumpType());
        break;
    case OOXML::HyperlinkActionSlideJump:
        if (CZorSlidePage* slide = hasId ? SlideOfId(e, id) : nullptr)
            made = std::make_unique<CZorHyperlinkSlideJumpAction>(slide);
        break;
    case OOXML::HyperlinkActionCustomShow:
        made = std::make_unique<CZorHyperlinkCustomRuzuAction>(action.Getid(), action.Getreturn() ? 1 : 0);
        break;
    case OOXML::HyperlinkActionPresentation:
        if (hasId && FindRelationship(e, id, rel) && rel.targetMode == OOXML::OOXML_TARGETMODE_EXTERNAL)
            made = std::make_unique<CZorHyperlinkPresAction>(LinkTargetToPath(rel.target),
                                                             action.GetslideIndex(), action.GetslideTitle());
        break;
    case OOXML::HyperlinkActionFile:
        if (hasId && FindRelationship(e, id, rel) && rel.targetMode == OOXML::OOXML_TARGETMODE_EXTERNAL)
            made = std::make_unique<CZorHyperlinkFileAction>(LinkTargetToPath(rel.target));
        break;
    case OOXML::HyperlinkActionProgram:
        if (hasId && FindRelationship(e, id, rel) && rel.targetMode != OOXML::OOXML_TARGETMODE_INTERNAL)
            made = std::make_unique<CZorHyperlinkProgramAction>(LinkTargetToPath(rel.target));
        break;
    case OOXML::HyperlinkActionMedia:
        made = std::make_unique<CZorHyperlinkVideoFileAction>(CQelStringW(), kHyperlinkMediaMovie);
        break;
    case OOXML::HyperlinkActionNoAction:
        made = std::make_unique<CZorHyperlinkNoAction>();
        break;
    default:
        break;
    }
    if (made) {
        m_target.SetAction(made->Clone());
    } else if (e->HasAttribute(At::action) || e->HasAttribute(At::r_id)) {
        // A link that leads nowhere (a jump to a slide that is not in the
        // presentation, a file whose relationship is missing, a macro) does
        // nothing, and goes out as it came.
        auto kept = std::make_shared<UnresolvedAction>();
        kept->action = AttributeAsWritten(e, At::action);
        kept->relation.Read(e, At::r_id, GetPart());
        m_target.SetUnresolvedAction(std::move(kept));
    }

    m_target.SetTargetFrame(e->GetString(At::tgtFrame));
    m_target.SetTooltip(e->GetString(At::tooltip));
    BOOL flag = TRUE;
    m_target.history = e->GetBool(At::history, &flag) ? (flag ? 1 : 0) : 1;
    m_target.highlightClick = e->GetBool(At::highlightClick) ? 1 : 0;
    m_target.endSound = e->GetBool(At::endSnd) ? 1 : 0;
    return 1;
}

int CZORD_Hyperlink::ReadSound(OOXMLElement* sound)
{
    HyperlinkMediaServices* services = NeededHyperlinkMediaServices();
    if (!sound || !services) return 0;
    const CQelStringW name = sound->GetString(At::name);
    if (sound->GetBool(At::builtIn) && services->FindGallerySound(name) >= 0) {
        m_target.SetSound(std::make_unique<HyperlinkSound>(CQelStringW(), name, 1));
        return 1;
    }
    if (!services->HasBinaryCache()) return 0;
    OOXML::COOXMLRelationship rel;
    OOXML::COOXMLPart* file = nullptr;
    if (FindRelationship(sound, sound->GetString(At::r_embed), rel) &&
        rel.targetMode == OOXML::OOXML_TARGETMODE_INTERNAL)
        file = sound->GetPart()->GetPartByID(rel.id.GetString());
    const int cacheId = file ? services->AddToBinaryCache(file, false) : -2;
    if (cacheId == -2) {
        // A sound missing from the package (or that cannot be read): the
        // link plays none, and the element goes out as it came.
        auto kept = std::make_shared<UnresolvedSound>();
        kept->relation.Read(sound, At::r_embed, GetPart());
        kept->name = AttributeAsWritten(sound, At::name);
        kept->builtIn = AttributeAsWritten(sound, At::builtIn);
        m_target.SetUnresolvedSound(std::move(kept));
        return 1;
    }
    if (GetPart() && GetPart()->GetDocument())
        services->RegisterEmbeddedSound(*GetPart()->GetDocument(), cacheId, name);
    m_target.SetSound(std::make_unique<HyperlinkSound>(cacheId, name, 0));
    return 1;
}

std::unique_ptr<HyperlinkInfo> ImportHyperlink(OOXMLElement* element, CPartBase* part)
{
    if (!element) return nullptr;
    HyperlinkInfo link;
    CZORD_Hyperlink importer(element, part, link);
    const int attributes = importer.ReadAttributes();
    const int children = importer.Import();
    if (!attributes || !children) importer.RaiseStatus(PartLoadPartFailed);
    // The link's extensions go out as they came, and so does the empty
    // relationship id a file gives a jump or a custom show (which name no
    // part): a link that names none is written without one otherwise.
    auto kept = std::make_unique<Qel::Shape::OOXml::KeptElements>();
    kept->KeepChildren(element, {El::a_extLst});
    if (const IZorHyperlinkAction* action = link.GetAction();
        action &&
        (action->GetKind() == kHyperlinkActionRuzuJump || action->GetKind() == kHyperlinkActionCustomRuzu))
        kept->KeepDefaultAttributes(element, {At::r_id});
    link.kept = Qel::Shape::OOXml::KeptElements::Share(std::move(kept), element->GetPart());
    return link.Clone();
}

CQelStringW LinkOfLinkedFile(const CQelStringW& path, CPartBase* part)
{
    CZorDocument* document = part ? part->GetDocument() : nullptr;
    if (document && document->copyLinkedFiles) {
        const CQelStringW copy = CopyBesideDocument(path, document->GetPath());
        if (!copy.IsEmpty()) return PathToLinkTarget(copy);
    }
    return PathToLinkTarget(path);
}

int CZORD_Hyperlink_Export::WriteAttributes()
{
    if (!m_target) return 0;
    m_target->SetBool(At::history, m_source.history != 0);
    m_target->SetBool(At::highlightClick, m_source.highlightClick != 0);
    m_target->SetBool(At::endSnd, m_source.endSound != 0);
    const CQelStringW invalidUrl = m_source.GetInvalidUrl(), tooltip = m_source.GetTooltip(),
                      frame = m_source.GetTargetFrame();
    if (!invalidUrl.IsEmpty()) m_target->SetString(At::invalidUrl, invalidUrl.GetString());
    if (!tooltip.IsEmpty()) m_target->SetString(At::tooltip, tooltip.GetString());
    if (!frame.IsEmpty()) m_target->SetString(At::tgtFrame, frame.GetString());

    if (!m_source.GetAction())
        if (const auto* kept = dynamic_cast<const UnresolvedAction*>(m_source.GetUnresolvedAction().get())) {
            if (kept->action) m_target->SetAttributeText(At::action, *kept->action);
            kept->relation.Write(m_target, At::r_id, m_part);
            return 1;
        }

    OOXML::COOXMLPart* from = m_target->GetPart();
    OOXML::CSDHyperlinkActionObject text(u"");
    const CZorHyperlinkNoAction none;
    const IZorHyperlinkAction& action =
        m_source.GetAction() ? *m_source.GetAction() : static_cast<const IZorHyperlinkAction&>(none);
    const auto setId = [&](const CQelStringW& id) { m_target->SetString(At::r_id, id.GetString()); };
    switch (action.GetKind()) {
    case kHyperlinkActionNone:
        text.SetWAV();
        setId(CQelStringW());
        break;
    case kHyperlinkActionRuzuJump:
        text.SetRuzuJump(static_cast<const CZorHyperlinkRuzuJumpAction&>(action).jumpType);
        break;
    case kHyperlinkActionSlideJump: {
        const CZorSlidePage* slide = static_cast<const CZorHyperlinkSlideJumpAction&>(action).slide;
        const SlideExportParts* written = m_part ? m_part->exportedSlides : nullptr;
        const auto found = written ? written->find(slide) : SlideExportParts::const_iterator();
        if (written && found != written->end()) {
            text.SetSlideJump();
            if (found->second) setId(OOXML::AddPart(from, OOXML::OOX_RELATIONSHIP_SLIDE, found->second));
        } else {
            text.SetWAV();
            setId(CQelStringW());
        }
        break;
    }
    case kHyperlinkActionCustomRuzu: {
        const auto& show = static_cast<const CZorHyperlinkCustomRuzuAction&>(action);
        text.SetCustomRuzu(show.customRuzuId, true, show.returnFlag != 0);
        break;
    }
    case kHyperlinkActionPresentation: {
        const auto& pres = static_cast<const CZorHyperlinkPresAction&>(action);
        text.SetPres(pres.slideIndex, true, pres.slideTitle);
        setId(OOXML::CreateHyperlinkPart(from, LinkOfLinkedFile(pres.path, m_part).GetString()));
        break;
    }
    case kHyperlinkActionFile:
    case kHyperlinkActionProgram:
        if (action.GetKind() == kHyperlinkActionFile)
            text.SetFile();
        else
            text.SetProgram();
        setId(OOXML::CreateHyperlinkPart(
            from, LinkOfLinkedFile(static_cast<const CZorHyperlinkTargetAction&>(action).target, m_part)
                      .GetString()));
        break;
    case kHyperlinkActionTarget:
        setId(OOXML::CreateHyperlinkPart(
            from, static_cast<const CZorHyperlinkTargetAction&>(action).target.GetString()));
        break;
    case kHyperlinkActionMedia:
        text.SetMedia();
        setId(CQelStringW());
        break;
    default:
        break;
    }
    if (!text.Getaction().IsEmpty()) m_target->SetString(At::action, text.Getaction().GetString());
    return 1;
}

int CZORD_Hyperlink_Export::WriteSound()
{
    const HyperlinkSound* sound = m_source.GetSound();
    if (!m_target) return 1;
    if (!sound) {
        if (const auto* kept = dynamic_cast<const UnresolvedSound*>(m_source.GetUnresolvedSound().get())) {
            OOXMLElement* element = m_target->SetChild(El::a_snd);
            if (!element) return 0;
            kept->relation.Write(element, At::r_embed, m_part);
            if (kept->name) element->SetAttributeText(At::name, *kept->name);
            if (kept->builtIn) element->SetAttributeText(At::builtIn, *kept->builtIn);
        }
        return 1;
    }
    OOXMLElement* element = m_target->SetChild(El::a_snd);
    HyperlinkMediaServices* services = NeededHyperlinkMediaServices();
    if (!element || !services || !services->HasBinaryCache()) return 0;
    CQelStringW path;
    bool builtIn = false;
    if (sound->builtIn) {
        const int index = services->FindGallerySound(sound->name);
        if (index < 0) return 0;
        path = services->GetGallerySoundPath(index);
        builtIn = true;
    } else if (sound->kind == 1) {
        path = services->GetCachedFilePath(sound->cacheId, u"wav");
    } else if (m_part && m_part->GetDocument()) {
        path = services->GetSoundFilePath(*m_part->GetDocument(), sound->name);
    }
    if (path.IsEmpty()) return 0;
    const CQelStringW id = OOXML::CreateWAVBinaryPart(m_target->GetPart(), path.GetString(), u"wav", 0);
    if (id.IsEmpty()) return 0;
    element->SetBool(At::builtIn, builtIn);
    element->SetString(At::r_embed, id.GetString());
    element->SetString(At::name, sound->name.GetString());
    return 1;
}

void ExportHyperlink(const HyperlinkInfo& link, CPartBase* part, OOXMLElement* element)
{
    CZORD_Hyperlink_Export exporter(link, part, element);
    exporter.WriteAttributes();
    exporter.WriteSound();
    Qel::Shape::OOXml::WriteKeptElements(link.kept, element);
}
