#include "formats/ooxml/presentationml/presentationprops.h"

#include "document/presentation.h"
#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "formats/ooxml/presentationml/hyperlink.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "shape/core/imagefilekind.h"
#include "shape/render/renderconverters.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "shape/style/color.h"

#include <memory>

namespace El = OOXML::El;
namespace At = OOXML::At;
namespace Dml = Qel::Shape::OOXml;
using Qel::Memory::SharePtr;

// ---- import

void CZOR_PresentationProperties::RegisterHandlers()
{
    AddChildHandler(El::p_prnPr, &CZOR_PresentationProperties::ReadPrint);
    AddChildHandler(El::p_showPr, &CZOR_PresentationProperties::ReadShow);
    AddChildHandler(El::p_clrMru, &CZOR_PresentationProperties::ReadRecentColors);
    AddChildHandler(El::p_extLst, &CZOR_PresentationProperties::ReadExtensions);
    AddChildHandler(El::p_htmlPubPr, &CZOR_PresentationProperties::IgnoreChild);
    AddChildHandler(El::p_webPr, &CZOR_PresentationProperties::IgnoreChild);
}

int CZOR_PresentationProperties::ReadPrint(OOXMLElement* element)
{
    if (!element) return 0;
    auto print = std::make_unique<PrintSettings>();
    print->prnWhat = element->GetEnum(At::prnWhat);
    print->clrMode = element->GetEnum(At::clrMode);
    print->hiddenSlides = element->GetBool(At::hiddenSlides) ? 1 : 0;
    print->scaleToFitPaper = element->GetBool(At::scaleToFitPaper) ? 1 : 0;
    print->frameSlides = element->GetBool(At::frameSlides) ? 1 : 0;
    m_target.SetPrintSettings(std::move(print));
    return 1;
}

int CZOR_PresentationProperties::ReadShow(OOXMLElement* element)
{
    if (!element) return 0;
    auto show = std::make_unique<RuzuSettings>();
    show->loop = element->GetBool(At::loop) ? 1 : 0;
    show->ruzuNarration = element->GetBool(At::showNarration) ? 1 : 0;
    show->ruzuAnimation = element->GetBool(At::showAnimation) ? 1 : 0;
    show->useTimings = element->GetBool(At::useTimings) ? 1 : 0;
    {
        CZOR_RuzuProperties importer(element, GetPart(), *show);
        ImportChildElement(importer);
    }
    m_target.SetRuzuSettings(std::move(show));
    return 1;
}

int CZOR_PresentationProperties::ReadRecentColors(OOXMLElement* element)
{
    if (!element) return 0;
    auto list = std::make_unique<RecentColorList>();
    for (OOXMLElement* child : element->GetChildList()) {
        if (list->colors.size() >= kMaxRecentColors) break;
        std::unique_ptr<Qel::Shape::Color> color = Dml::DrawingColorImport(child);
        if (!color) continue;
        bool listed = false;
        for (const auto& known : list->colors)
            listed = listed || *known == *color;
        if (!listed) list->colors.push_back(std::move(color));
    }
    m_target.SetRecentColors(std::move(list));
    return 1;
}

namespace {

// The last segment of a part name ("/ppt/media/sound1.wav" -> "sound1.wav").
CQelStringW FileNameOfPart(const OOXML::COOXMLPart& part)
{
    const std::string& name = part.GetNameUtf8();
    const size_t slash = name.rfind('/');
    return CQelStringW(QelUtf8ToUtf16(slash == std::string::npos ? name : name.substr(slash + 1)).c_str());
}

// The extension of a file name without its dot ("wav" when it has none).
CQelStringW ExtensionOf(const CQelStringW& name)
{
    const std::u16string text(name.GetString(), name.GetLength());
    const size_t dot = text.rfind(u'.');
    if (dot == std::u16string::npos || dot + 1 == text.size() || text.find(u'/', dot) != std::u16string::npos)
        return CQelStringW(u"wav");
    return CQelStringW(text.substr(dot + 1).c_str());
}

// The part a relationship id of the element's part leads to inside the
// package; null for none or an external target.
OOXML::COOXMLPart* RelatedPart(const OOXMLElement* element, DWORD attribute)
{
    CQelStringW id;
    OOXML::COOXMLPart* from = element->GetPart();
    if (!from || !element->GetString(attribute, &id) || id.IsEmpty()) return nullptr;
    return from->GetPartByID(id.GetString());
}

int Flag(const OOXMLElement* element, DWORD attribute)
{
    return element->GetInt(attribute) != 0 ? 1 : 0;
}

// The program's theme-show element into the settings.
std::unique_ptr<ThemeRuzuSettings> ReadThemeRuzu(const OOXMLElement* element, CPartBase* part)
{
    auto settings = std::make_unique<ThemeRuzuSettings>();
    settings->themeRuzuType = element->GetInt(At::themeRuzuType);
    settings->themeSkinType = element->GetInt(At::themeSkinType);
    settings->themeTransitionType = element->GetInt(At::themeTransitionType);
    settings->useThemeTransition = element->GetInt(At::useThemeTransition);
    settings->byMouseClick = element->GetInt(At::byMouseClick);
    settings->delayed = element->GetInt(At::delayed);
    settings->delayedMsec = element->GetInt(At::delayedMsec);
    settings->attrType = element->GetInt(At::attrType);
    settings->dur = element->GetInt(At::dur);
    settings->useSnd = Flag(element, At::useSnd);
    // The sound is a part of the package: its bytes go to the binary cache
    // and the document's sound list knows it by its file name. A sound the
    // file links from outside the package is not followed.
    HyperlinkMediaServices* services = GetHyperlinkMediaServices();
    CZorDocument* document = part ? part->GetDocument() : nullptr;
    if (OOXML::COOXMLPart* sound = RelatedPart(element, At::rsndid);
        sound && document && services && services->HasBinaryCache()) {
        const int cacheId = services->AddToBinaryCache(sound, false);
        if (cacheId != -2) {
            const CQelStringW name = FileNameOfPart(*sound);
            services->RegisterEmbeddedSound(*document, cacheId, name);
            settings->SetSoundName(name);
        }
    }
    if (Flag(element, At::useSndIndex)) {
        settings->useSndIndex = 1;
        settings->sndIndex = element->GetInt(At::sndIndex);
    }
    settings->repeatSnd = Flag(element, At::repeatSnd);
    if (OOXML::COOXMLPart* skin = RelatedPart(element, At::rskinid)) {
        const CQelStringW path = skin->GetLocalFilePath();
        if (!path.IsEmpty()) {
            Qel::Shape::Render::ImagePtr image = Qel::Shape::Render::LoadImageFile(path);
            if (!image.IsEmpty()) settings->SetSkinImage(image);
        }
    }
    return settings;
}

} // namespace

int CZOR_PresentationProperties::ReadExtensions(OOXMLElement* element)
{
    if (!element) return 1;
    OOXML::CSDObjectList entries;
    element->GetChildren(El::p_ext, entries);
    for (OOXMLElement* entry : entries) {
        CQelStringW uri;
        if (!entry->GetString(At::uri, &uri) || uri.Compare(kThemeRuzuExtensionUri) != 0) continue;
        const OOXMLElement* themeRuzu = entry->GetFirstChild(El::zp_qelThemeRuzu);
        if (!themeRuzu) continue;
        m_target.SetThemeRuzu(ReadThemeRuzu(themeRuzu, GetPart()));
    }
    return 1;
}

CZOR_RuzuProperties::CZOR_RuzuProperties(OOXMLElement* source, CPartBase* part, RuzuSettings& target)
    : CSDImportHelper(source, part), m_target(target)
{}

CZOR_RuzuProperties::~CZOR_RuzuProperties() = default;

void CZOR_RuzuProperties::RegisterHandlers()
{
    AddChildHandler(El::p_present, &CZOR_RuzuProperties::ReadShowType);
    AddChildHandler(El::p_browse, &CZOR_RuzuProperties::ReadShowType);
    AddChildHandler(El::p_kiosk, &CZOR_RuzuProperties::ReadShowType);
    AddChildHandler(El::p_sldAll, &CZOR_RuzuProperties::ReadSelection);
    AddChildHandler(El::p_sldRg, &CZOR_RuzuProperties::ReadSelection);
    AddChildHandler(El::p_custShow, &CZOR_RuzuProperties::ReadSelection);
    AddChildHandler(El::p_penClr, &CZOR_RuzuProperties::ReadPenColor);
    AddChildHandler(El::p_extLst, &CZOR_RuzuProperties::IgnoreChild);
}

RuzuTypeSettings& CZOR_RuzuProperties::Type()
{
    if (!m_type) m_type = std::make_unique<RuzuTypeSettings>();
    return *m_type;
}

RuzuSlideSelection& CZOR_RuzuProperties::Selection()
{
    if (!m_selection) m_selection = std::make_unique<RuzuSlideSelection>();
    return *m_selection;
}

int CZOR_RuzuProperties::ReadShowType(OOXMLElement* element)
{
    if (!element) return 0;
    RuzuTypeSettings& type = Type();
    switch (element->GetType()) {
    case El::p_present:
        type.type = 0;
        break;
    case El::p_browse:
        type.type = 1;
        type.ruzuScrollbar = element->GetBool(At::showScrollbar) ? 1 : 0;
        break;
    default:
        type.type = 2;
        type.restart = static_cast<int32_t>(element->GetUInt(At::restart));
        break;
    }
    m_target.SetRuzuType(std::make_unique<RuzuTypeSettings>(type));
    return 1;
}

int CZOR_RuzuProperties::ReadSelection(OOXMLElement* element)
{
    if (!element) return 0;
    RuzuSlideSelection& selection = Selection();
    switch (element->GetType()) {
    case El::p_sldAll:
        selection.kind = 0;
        break;
    case El::p_sldRg: {
        selection.kind = 1;
        // Slide numbers count from 1 in the file, indexes from 0 here.
        // (a number 0, outside the schema, reads as the first slide).
        const uint32_t st = element->GetUInt(At::st), end = element->GetUInt(At::end);
        const uint32_t first = st ? st - 1u : 0u;
        const uint32_t last = end ? end - 1u : 0u;
        if (selection.last == 0 || first <= static_cast<uint32_t>(selection.last))
            selection.first = static_cast<int32_t>(first);
        if (last >= static_cast<uint32_t>(selection.first)) selection.last = static_cast<int32_t>(last);
        break;
    }
    default:
        selection.kind = 2;
        selection.customRuzuId = static_cast<int32_t>(element->GetUInt(At::id));
        break;
    }
    m_target.SetSlideSelection(std::make_unique<RuzuSlideSelection>(selection));
    return 1;
}

int CZOR_RuzuProperties::ReadPenColor(OOXMLElement* element)
{
    if (!element) return 0;
    std::unique_ptr<Qel::Shape::Color> color = Dml::DrawingColorImportChild(element);
    if (!color) return 0;
    m_target.SetPenColor(std::move(color));
    return 1;
}

int ImportPresentationProperties(OOXMLElement* root, CPartBase& part, PresentationProperties& properties)
{
    if (!root || root->GetType() != El::p_presentationPr) return 0;
    CZOR_PresentationProperties importer(root, &part, properties);
    return importer.Import();
}

// ---- export

namespace {

bool WriteShow(OOXMLElement* root, const RuzuSettings& show)
{
    OOXMLElement* element = root->SetChild(El::p_showPr);
    if (!element) return false;
    element->SetBool(At::loop, show.loop);
    element->SetBool(At::showNarration, show.ruzuNarration);
    element->SetBool(At::showAnimation, show.ruzuAnimation);
    element->SetBool(At::useTimings, show.useTimings);
    bool ok = true;
    if (const RuzuTypeSettings* type = show.GetRuzuType()) {
        OOXMLElement* child = nullptr;
        if (type->type == 1) {
            if ((child = element->SetChild(El::p_browse)))
                child->SetBool(At::showScrollbar, type->ruzuScrollbar);
        } else if (type->type == 2) {
            // The kiosk type and its restart time are kept like the others.
            if ((child = element->SetChild(El::p_kiosk))) child->SetUInt(At::restart, ULONG(type->restart));
        } else {
            child = element->SetChild(El::p_present);
        }
        ok = child != nullptr;
    }
    if (const RuzuSlideSelection* selection = show.GetSlideSelection()) {
        OOXMLElement* child = nullptr;
        if (selection->kind == 1) {
            if ((child = element->SetChild(El::p_sldRg))) {
                child->SetUInt(At::st, ULONG(selection->first) + 1u);
                child->SetUInt(At::end, ULONG(selection->last) + 1u);
            }
        } else if (selection->kind == 2) {
            if ((child = element->SetChild(El::p_custShow)))
                child->SetUInt(At::id, ULONG(selection->customRuzuId));
        } else {
            child = element->SetChild(El::p_sldAll);
        }
        ok = ok && child != nullptr;
    }
    if (const Qel::Shape::Color* pen = show.GetPenColor()) {
        OOXMLElement* child = element->SetChild(El::p_penClr);
        if (child) Dml::DrawingColorExport(*pen, child);
        ok = ok && child != nullptr;
    }
    return ok;
}

// The sound of the theme show stored in the package beside the properties
// part; the relationship id, empty when the sound's file is not known.
CQelStringW EmbedThemeSound(const CQelStringW& name, OOXML::COOXMLPart* from, CPartBase& part)
{
    HyperlinkMediaServices* services = GetHyperlinkMediaServices();
    if (name.IsEmpty() || !services || !from || !part.GetDocument()) return {};
    const CQelStringW path = services->GetSoundFilePath(*part.GetDocument(), name);
    if (path.IsEmpty()) return {};
    return OOXML::CreateWAVBinaryPart(from, path.GetString(), ExtensionOf(name).GetString(), 0);
}

bool WriteThemeRuzu(OOXMLElement* root, CPartBase& part, const ThemeRuzuSettings& settings)
{
    OOXMLElement* list = root->SetChild(El::p_extLst);
    OOXMLElement* entry = list ? list->AddChild(El::p_ext) : nullptr;
    if (!entry) return false;
    entry->SetString(At::uri, kThemeRuzuExtensionUri);
    OOXMLElement* element = entry->SetChild(El::zp_qelThemeRuzu);
    if (!element) return false;
    element->SetInt(At::themeRuzuType, settings.themeRuzuType);
    element->SetInt(At::themeSkinType, settings.themeSkinType);
    element->SetInt(At::themeTransitionType, settings.themeTransitionType);
    element->SetInt(At::useThemeTransition, settings.useThemeTransition);
    element->SetInt(At::byMouseClick, settings.byMouseClick);
    element->SetInt(At::delayed, settings.delayed);
    element->SetInt(At::delayedMsec, settings.delayedMsec);
    element->SetInt(At::attrType, settings.attrType);
    element->SetInt(At::dur, settings.dur);
    bool ok = true;
    if (settings.useSnd) {
        element->SetInt(At::useSnd, settings.useSnd);
        const CQelStringW id = EmbedThemeSound(settings.GetSoundName(), root->GetPart(), part);
        if (!id.IsEmpty())
            element->SetString(At::rsndid, id.GetString());
        else if (!settings.GetSoundName().IsEmpty())
            ok = false; // a named sound whose file is gone
    }
    if (settings.useSndIndex) {
        element->SetInt(At::useSndIndex, settings.useSndIndex);
        element->SetInt(At::sndIndex, settings.sndIndex);
    }
    element->SetInt(At::repeatSnd, settings.repeatSnd);
    const Qel::Shape::Render::ImagePtr skin = settings.GetSkinImage();
    if (!skin.IsEmpty() && skin->GetImpl()) {
        // The picture is written as PNG to a temporary file that the package
        // writer reads.
        const std::string path = QelCreateTempFile("~X", "png");
        const CQelStringW wide(QelUtf8ToUtf16(path).c_str());
        CQelStringW id;
        if (!path.empty() && skin->GetImpl()->SaveToFile(wide, Qel::Shape::kImagePng, 0))
            id = OOXML::CreateImagePart(root->GetPart(), wide.GetString(), 1);
        if (!id.IsEmpty())
            element->SetString(At::rskinid, id.GetString());
        else
            ok = false;
    }
    return ok;
}

} // namespace

int ExportPresentationProperties(OOXMLElement* root, CPartBase& part,
                                 const PresentationProperties& properties)
{
    if (!root) return 0;
    bool ok = true;
    if (const PrintSettings* print = properties.GetPrintSettings()) {
        OOXMLElement* element = root->SetChild(El::p_prnPr);
        if (element) {
            element->SetEnum(At::prnWhat, print->prnWhat);
            element->SetEnum(At::clrMode, print->clrMode);
            element->SetBool(At::hiddenSlides, print->hiddenSlides);
            element->SetBool(At::scaleToFitPaper, print->scaleToFitPaper);
            element->SetBool(At::frameSlides, print->frameSlides);
        }
        ok = element != nullptr;
    }
    if (const RuzuSettings* show = properties.GetRuzuSettings()) ok = WriteShow(root, *show) && ok;
    if (const RecentColorList* recent = properties.GetRecentColors(); recent && !recent->colors.empty()) {
        OOXMLElement* element = root->SetChild(El::p_clrMru);
        if (element)
            for (const auto& color : recent->colors)
                if (color) Dml::DrawingColorExport(*color, element, true);
        ok = ok && element != nullptr;
    }
    if (const ThemeRuzuSettings* themeRuzu = properties.GetThemeRuzu())
        ok = WriteThemeRuzu(root, part, *themeRuzu) && ok;
    return ok ? 1 : 0;
}

void RegisterPresentationPropertyReaders()
{
    GetPartElementReaders().presentationProperties = &ImportPresentationProperties;
}

void RegisterPresentationPropertyWriters()
{
    GetPartElementWriters().presentationProperties = &ExportPresentationProperties;
}
