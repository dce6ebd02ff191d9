#include "formats/ooxml/drawingml/nvdrawingprops.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"

#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "document/shapes/izorshape.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "formats/ooxml/base/convertfuncs.h"
#include "formats/ooxml/drawingml/hyperlink.h"
#include "foundation/file/fileuri.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"

#include <string>

using Qel::Shape::OOXml::KeptElements;
using Qel::Shape::OOXml::WriteKeptElements;
namespace El = OOXML::El;
namespace At = OOXML::At;

namespace {

enum class Media
{
    Wav,
    Audio,
    Video,
    QuickTime,
};

std::u16string NvPropsText(const CQelStringW& s)
{
    return std::u16string(s.GetString(), static_cast<size_t>(s.GetLength()));
}

// A Flash movie (kind 6) by the "swf" extension of its target, else a movie (4).
int32_t MovieKind(const CQelStringW& target)
{
    const std::u16string text = NvPropsText(target);
    const size_t dot = text.rfind(u'.');
    const size_t slash = text.find_last_of(u"\\/");
    if (dot == std::u16string::npos || dot == 0 || (slash != std::u16string::npos && dot < slash))
        return kHyperlinkMediaMovie;
    return EqualsNoCase(text.c_str() + dot + 1, u"swf") ? kHyperlinkMediaFlash : kHyperlinkMediaMovie;
}

// The path a linked media target names: a "file:" URI as its local path, any
// other target as it stands.
CQelStringW LinkedMediaPath(const CQelStringW& target)
{
    if (!IsFileUri(NvPropsText(target))) return target;
    const std::u16string path = FileUriToPath(NvPropsText(target));
    return path.empty() ? target : CQelStringW(path.c_str(), static_cast<int>(path.size()));
}

// Reads one media reference into the shape's hyperlink as its action; 0 when
// the binary cache a stored medium needs is missing.
int ReadMedia(OOXMLElement* element, IZorShape* shape, Media media)
{
    if (!element || !shape) return 0;
    OOXML::COOXMLPart* part = element->GetPart();
    const CQelStringW id = element->GetString(media == Media::Wav ? At::r_embed : At::r_link);
    OOXML::COOXMLRelationship rel;
    if (!part || id.IsEmpty() || !part->GetRelationshipByID(id.GetString(), &rel)) return 1;

    std::unique_ptr<IZorHyperlinkAction> action;
    if (rel.targetMode == OOXML::OOXML_TARGETMODE_INTERNAL) {
        HyperlinkMediaServices* services = NeededHyperlinkMediaServices();
        if (!services || !services->HasBinaryCache()) return 0;
        OOXML::COOXMLPart* file = part->GetPartByID(id.GetString());
        const int cacheId =
            file ? services->AddToBinaryCache(file, media != Media::Wav && media != Media::Audio) : -2;
        if (cacheId == -2) return 1;
        switch (media) {
        case Media::Wav: {
            const CQelStringW name = element->GetString(At::name);
            const uint32_t builtIn = element->GetBool(At::builtIn) ? 1 : 0;
            auto wav = std::make_unique<CZorHyperlinkWavAudioFileAction>(
                std::make_unique<HyperlinkSound>(cacheId, name, builtIn));
            wav->name = name;
            wav->builtIn = static_cast<int32_t>(builtIn);
            action = std::move(wav);
            break;
        }
        case Media::Audio: {
            auto audio = std::make_unique<CZorHyperlinkAudioFileAction>(CQelStringW());
            audio->stored = 1;
            audio->cacheId = cacheId;
            action = std::move(audio);
            break;
        }
        case Media::Video:
        case Media::QuickTime:
            action = std::make_unique<CZorHyperlinkVideoFileAction>(
                cacheId, media == Media::Video ? MovieKind(rel.target) : kHyperlinkMediaMovie);
            break;
        }
    } else {
        const CQelStringW path = LinkedMediaPath(rel.target);
        switch (media) {
        case Media::Wav:
            return 1;
        case Media::Audio:
            action = std::make_unique<CZorHyperlinkAudioFileAction>(path);
            break;
        case Media::Video:
        case Media::QuickTime:
            action = std::make_unique<CZorHyperlinkVideoFileAction>(
                path, media == Media::Video ? MovieKind(rel.target) : kHyperlinkMediaMovie);
            break;
        }
    }
    // Tooltip, sound and flags of a hyperlink the shape has stay.
    std::unique_ptr<HyperlinkInfo> link =
        shape->GetHyperlink() ? shape->GetHyperlink()->Clone() : std::make_unique<HyperlinkInfo>();
    link->SetAction(action->Clone());
    shape->SetHyperlink(std::move(link));
    return 1;
}

// The extension of a cached medium: the last three characters of the name it
// was cached under, when that is longer than three, else the fallback.
CQelStringW CachedExtension(HyperlinkMediaServices& services, int cacheId, const WCHAR* fallback)
{
    const CQelStringW source = services.GetCachedSourceName(cacheId);
    if (source.GetLength() <= 3) return CQelStringW(fallback);
    return CQelStringW(source.GetString() + source.GetLength() - 3, 3);
}

void WriteMedia(const IZorHyperlinkAction& action, OOXMLElement* nvPr, CPartBase* part)
{
    const auto& media = static_cast<const IZorHyperlinkMediaAction&>(action);
    OOXML::COOXMLPart* from = nvPr->GetPart();
    HyperlinkMediaServices* services = NeededHyperlinkMediaServices();
    const int kind = media.GetMediaKind();
    if (kind == kHyperlinkMediaWavAudio) {
        const auto& wav = static_cast<const CZorHyperlinkWavAudioFileAction&>(action);
        const HyperlinkSound* sound = wav.sound.Get();
        if (!sound || !services || !services->HasBinaryCache()) return;
        const CQelStringW path = services->GetCachedFilePath(sound->cacheId, u"wav");
        const CQelStringW id =
            path.IsEmpty() ? CQelStringW() : OOXML::CreateWAVBinaryPart(from, path.GetString(), u"wav", 0);
        if (id.IsEmpty()) return;
        OOXMLElement* element = nvPr->SetChild(El::a_wavAudioFile);
        if (!element) return;
        element->SetString(At::r_embed, id.GetString());
        element->SetString(At::name, sound->name.GetString());
        element->SetBool(At::builtIn, sound->builtIn != 0);
        return;
    }
    const bool audio = kind == kHyperlinkMediaAudioFile;
    if (!audio && kind != kHyperlinkMediaMovie && kind != kHyperlinkMediaFlash) return;
    OOXMLElement* element = nvPr->SetChild(audio ? El::a_audioFile : El::a_videoFile);
    if (!element) return;
    const auto& file = static_cast<const CZorHyperlinkMediaFileAction&>(action);
    CQelStringW id;
    if (file.stored) {
        if (!services || !services->HasBinaryCache()) return;
        const CQelStringW extension = CachedExtension(*services, file.cacheId, audio ? u"wav" : u"wmv");
        const CQelStringW path = services->GetCachedFilePath(file.cacheId, extension.GetString());
        if (path.IsEmpty()) return;
        // A Flash movie is a video part too (not a sound).
        id = audio ? OOXML::CreateAudioBinaryPart(from, path.GetString(), extension.GetString(), 1, 0)
                   : OOXML::CreateVideoBinaryPart(from, path.GetString(), extension.GetString(), 1, 0);
    } else {
        const CQelStringW link = LinkOfLinkedFile(file.path, part);
        id = audio ? OOXML::CreateExternalAudioPart(from, link.GetString())
                   : OOXML::CreateExternalVideoPart(from, link.GetString());
    }
    if (!id.IsEmpty()) element->SetString(At::r_link, id.GetString());
}

} // namespace

CZORD_NonVisualDrawingProps::~CZORD_NonVisualDrawingProps() = default;

void CZORD_NonVisualDrawingProps::RegisterHandlers()
{
    AddChildHandler(El::a_hlinkClick, &CZORD_NonVisualDrawingProps::ReadClick);
    AddChildHandler(El::a_hlinkHover, &CZORD_NonVisualDrawingProps::ReadHover);
    AddChildHandler(El::a_extLst, &CZORD_NonVisualDrawingProps::IgnoreChild);
}

int CZORD_NonVisualDrawingProps::ImportProperties()
{
    OOXMLElement* e = GetSource();
    if (!e) return 0;
    m_target.SetId(e->GetUInt(At::id));
    m_target.SetName(e->GetString(At::name));
    m_target.SetDescription(e->GetString(At::descr));
    m_target.SetHidden(e->GetBool(At::hidden) != FALSE);
    const int result = Import();
    if (!result) RaiseStatus(PartLoadPartFailed);
    // The extensions (creation ids ...) go out as they came.
    auto kept = std::make_unique<KeptElements>();
    kept->KeepChildren(e, {El::a_extLst});
    // A shape with a click and a hover link acts on the click; the hover
    // link goes out as it came, beside the click link.
    if (m_click && m_hover) {
        m_target.SetHyperlink(m_click->Clone());
        kept->KeepChildren(e, {El::a_hlinkHover});
    }
    kept->KeepDefaultAttributes(e, {At::descr, At::hidden});
    // The title of the shape's alternative text, which the model does not hold.
    kept->KeepAttributes(e, {At::title});
    m_target.SetKeptMarkup(KeptElements::Join(m_target.GetKeptMarkup(), std::move(kept), e->GetPart()));
    return result;
}

int CZORD_NonVisualDrawingProps::ReadLink(OOXMLElement* element, std::unique_ptr<HyperlinkInfo>& record)
{
    if (!record) record = std::make_unique<HyperlinkInfo>();
    CZORD_Hyperlink importer(element, GetPart(), *record);
    const int attributes = importer.ReadAttributes();
    const int children = importer.Import();
    if (!attributes || !children) RaiseStatus(PartLoadPartFailed);
    m_target.SetHyperlink(record->Clone());
    return 1;
}

int CZORD_NonVisualDrawingProps::ReadClick(OOXMLElement* element)
{
    return ReadLink(element, m_click);
}

int CZORD_NonVisualDrawingProps::ReadHover(OOXMLElement* element)
{
    return ReadLink(element, m_hover);
}

void ExportNonVisualDrawingProps(IZorShape& shape, OOXMLElement* cNvPr, CPartBase* part)
{
    if (!cNvPr) return;
    cNvPr->SetUInt(At::id, shape.GetId());
    cNvPr->SetString(At::name, shape.GetName().GetString());
    // Defaults only where the file wrote them (the kept markup gives them back).
    if (shape.GetDescription().GetLength() > 0)
        cNvPr->SetString(At::descr, shape.GetDescription().GetString());
    if (shape.IsHidden()) cNvPr->SetBool(At::hidden, TRUE);
    if (const HyperlinkInfo* link = shape.GetHyperlink())
        if (OOXMLElement* click = cNvPr->SetChild(El::a_hlinkClick)) ExportHyperlink(*link, part, click);
    WriteKeptElements(shape.GetKeptMarkup(), cNvPr);
}

void CZOR_ApplicationNonVisualDrawingProps::RegisterHandlers()
{
    AddChildHandler(El::p_ph, &CZOR_ApplicationNonVisualDrawingProps::ReadPlaceholder);
    AddChildHandler(El::a_audioCd, &CZOR_ApplicationNonVisualDrawingProps::ReadAudioCd);
    for (const DWORD media : {El::a_wavAudioFile, El::a_audioFile, El::a_videoFile, El::a_quickTimeFile})
        AddChildHandler(media, &CZOR_ApplicationNonVisualDrawingProps::ReadMediaReference);
    AddChildHandler(El::p_custDataLst, &CZOR_ApplicationNonVisualDrawingProps::IgnoreChild);
    AddChildHandler(El::p_extLst, &CZOR_ApplicationNonVisualDrawingProps::IgnoreChild);
}

IZorShape* CZOR_ApplicationNonVisualDrawingProps::Target() const
{
    return m_shape ? m_shape : m_placeholder;
}

int CZOR_ApplicationNonVisualDrawingProps::ImportProperties()
{
    OOXMLElement* e = GetSource();
    if (!e) return 0;
    if (IZorShape* target = Target()) target->SetUserDrawn(e->GetBool(At::userDrawn) ? 1 : 0);
    const int result = Import();
    if (!result) RaiseStatus(PartLoadPartFailed);
    // Custom data (with the tags it names) and extensions go out as they came.
    if (IZorShape* target = Target()) {
        auto kept = std::make_unique<KeptElements>();
        kept->KeepChildren(e, {El::p_custDataLst, El::p_extLst});
        kept->KeepDefaultAttributes(e, {At::userDrawn});
        target->SetKeptMarkup(KeptElements::Join(target->GetKeptMarkup(), std::move(kept), e->GetPart()));
    }
    return result;
}

int CZOR_ApplicationNonVisualDrawingProps::ReadPlaceholder(OOXMLElement* element)
{
    if (!element || !m_placeholder) return 0;
    // A value outside the schema's lists reads as the schema's default.
    const auto value = [&](DWORD attribute, int fallback) {
        const int v = element->GetEnum(attribute);
        return v < 0 ? fallback : v;
    };
    m_placeholder->SetType(value(At::type, kPhObject));
    m_placeholder->SetOrientation(value(At::orient, 0));
    m_placeholder->SetSize(value(At::sz, 0));
    m_placeholder->SetIndex(element->GetUInt(At::idx));
    m_placeholder->SetHasCustomPrompt(element->GetBool(At::hasCustomPrompt) ? 1 : 0);
    uint8_t named = 0;
    for (const auto& [attribute, flag] :
         {std::pair{At::type, kPhNamesType}, std::pair{At::idx, kPhNamesIndex},
          std::pair{At::orient, kPhNamesOrient}, std::pair{At::sz, kPhNamesSize},
          std::pair{At::hasCustomPrompt, kPhNamesCustomPrompt}})
        if (element->HasAttribute(attribute)) named |= flag;
    m_placeholder->SetNamedAttributes(named);
    return 1;
}

int CZOR_ApplicationNonVisualDrawingProps::ReadAudioCd(OOXMLElement*)
{
    // An audio CD builds nothing; the element has nothing that can fail.
    return 1;
}

int CZOR_ApplicationNonVisualDrawingProps::ReadMediaReference(OOXMLElement* element)
{
    if (!element) return 1;
    switch (element->GetType()) {
    case El::a_wavAudioFile:
        ReadMedia(element, Target(), Media::Wav);
        break;
    case El::a_audioFile:
        ReadMedia(element, Target(), Media::Audio);
        break;
    case El::a_videoFile:
        ReadMedia(element, Target(), Media::Video);
        break;
    default:
        ReadMedia(element, Target(), Media::QuickTime);
        break;
    }
    return 1;
}

int ExportApplicationNonVisualDrawingProps(IZorShape& shape, OOXMLElement* nvPr, CPartBase* part)
{
    if (!nvPr) return 1;
    if (shape.IsUserDrawn()) nvPr->SetBool(At::userDrawn, TRUE);
    if (CZorPlaceholder* placeholder = AsPlaceholder(&shape)) {
        // What the file named, and what the model holds other than the
        // defaults: other programs take a default written out for a value
        // of its own when they match placeholders.
        if (OOXMLElement* ph = nvPr->SetChild(El::p_ph)) {
            const PlaceholderRecord& record = placeholder->GetRecord();
            const uint8_t named = placeholder->GetNamedAttributes();
            if ((named & kPhNamesType) || record.type != kPhObject) ph->SetEnum(At::type, record.type);
            if ((named & kPhNamesOrient) || record.orient != 0) ph->SetEnum(At::orient, record.orient);
            if ((named & kPhNamesSize) || record.sz != 0) ph->SetEnum(At::sz, record.sz);
            if ((named & kPhNamesIndex) || record.idx != 0) ph->SetUInt(At::idx, record.idx);
            if ((named & kPhNamesCustomPrompt) || record.hasCustomPrompt != 0)
                ph->SetBool(At::hasCustomPrompt, record.hasCustomPrompt != 0);
        }
    }
    const HyperlinkInfo* link = shape.GetHyperlink();
    const IZorHyperlinkAction* action = link ? link->GetAction() : nullptr;
    if (action && action->GetKind() == kHyperlinkActionMedia) WriteMedia(*action, nvPr, part);
    WriteKeptElements(shape.GetKeptMarkup(), nvPr);
    return 1;
}
