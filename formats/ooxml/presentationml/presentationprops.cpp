/*
 * Moves p:presentationPr between its XML element and a PresentationProperties object. Import runs
 * a child handler per element, each filling a fresh settings object and handing it to the target;
 * p:showPr goes through a second importer that gathers its choices in two scratch objects. A
 * second pass over the same root then collects the markup that is not modelled, so that it can be
 * written back unchanged. Export writes the modelled elements first and the collected markup last,
 * because that markup goes inside elements the first step creates. Sounds and pictures of the
 * theme extension travel as package parts named by relationship ids.
 */
#include "formats/ooxml/presentationml/presentationprops.h"

#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "formats/ooxml/drawingml/hyperlink.h"
#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "foundation/file/filenames.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/core/imagefilekind.h"
#include "shape/core/streamdata.h"
#include "shape/render/renderengine.h"
#include "shape/render/renderimpl.h"
#include "shape/render/surface.h"
#include "shape/style/color.h"

#include <cstdio>
#include <string>
#include <vector>

namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;
namespace Dml = Qel::Shape::OOXml;

const WCHAR* const kThemeRuzuExtensionUri = u"ACF4677E-8BD2-47ae-8A1F-98590045965D";

namespace {

// Counts distinct colours that could be read, not children: duplicates and unreadable entries do
// not use up a place.
constexpr size_t kRecentColorLimit = 10;

// A negative result from GetEnum stands for no usable value and gives the fallback; 0 is a valid
// value and is passed on.
int PresPropsEnum(const OOXMLElement* e, DWORD attribute, int fallback)
{
    const int value = e->GetEnum(attribute);
    return value < 0 ? fallback : value;
}

// Brings the flag to exactly 0 or 1, the form the settings objects hold and the writers test.
int PresPropsFlag(const OOXMLElement* e, DWORD attribute)
{
    return e->GetBool(attribute) ? 1 : 0;
}

// The picture in a package part; empty when it cannot be decoded.
SharePtr<Qel::Shape::Render::Image> LoadPicture(OOXML::COOXMLPart* part)
{
    // A null part, a failed read and a part without bytes all end the same way, with an empty
    // pointer, so callers need no separate checks before calling.
    std::string bytes;
    if (!part || FAILED(part->ReadData(bytes)) || bytes.empty()) return {};
    // Decoding needs the render engine's factory. Without an engine the picture is simply absent
    // and the rest of the import goes on.
    auto* engine = Qel::Shape::Render::GetRenderEngine();
    Qel::Shape::Render::ImplFactory* factory = engine ? engine->GetImplFactory() : nullptr;
    if (!factory) return {};
    auto data = Qel::Shape::StreamDataPtr::Adopt(
        std::make_unique<Qel::Shape::StreamData>(std::vector<BYTE>(bytes.begin(), bytes.end())));
    // The data object gets its own copy of the bytes, so it does not depend on the local string,
    // which ends with this function.
    std::unique_ptr<Qel::Shape::Render::ImageImplBase> impl(
        factory->CreateImageImplFromData(part->GetName(), data, {}));
    // The factory can return an object that holds no usable image, so both the pointer and IsValid
    // are tested. After that release() passes ownership to the Image, and the unique_ptr no longer
    // deletes it.
    if (!impl || !impl->IsValid()) return {};
    return SharePtr<Qel::Shape::Render::Image>::Adopt(
        std::make_unique<Qel::Shape::Render::Image>(impl.release()));
}

} // namespace

// ---- import

CZOR_PresentationProperties::CZOR_PresentationProperties(OOXMLElement* source, CPartBase* part,
                                                         PresentationProperties& target)
    : CSDImportHelper(source, part), m_target(target)
{}

// The two web elements are ignored here because ImportPresentationProperties keeps their markup
// separately. A handler that began to read them would also have to take them out of that kept set,
// or they would be written twice.
void CZOR_PresentationProperties::RegisterHandlers()
{
    AddChildHandler(El::p_htmlPubPr, &CZOR_PresentationProperties::IgnoreChild);
    AddChildHandler(El::p_webPr, &CZOR_PresentationProperties::IgnoreChild);
    AddChildHandler(El::p_prnPr, &CZOR_PresentationProperties::ReadPrint);
    AddChildHandler(El::p_showPr, &CZOR_PresentationProperties::ReadRuzu);
    AddChildHandler(El::p_clrMru, &CZOR_PresentationProperties::ReadRecentColors);
    AddChildHandler(El::p_extLst, &CZOR_PresentationProperties::ReadExtensions);
}

// Builds the settings completely before handing them over, so the target gets a whole object. An
// unusable prnWhat becomes 0 and an unusable clrMode becomes 2; the three flags are 0 or 1.
int CZOR_PresentationProperties::ReadPrint(OOXMLElement* e)
{
    auto settings = std::make_unique<PrintSettings>();
    settings->prnWhat = PresPropsEnum(e, At::prnWhat, 0);
    settings->clrMode = PresPropsEnum(e, At::clrMode, 2);
    settings->hiddenSlides = PresPropsFlag(e, At::hiddenSlides);
    settings->scaleToFitPaper = PresPropsFlag(e, At::scaleToFitPaper);
    settings->frameSlides = PresPropsFlag(e, At::frameSlides);
    m_target.SetPrintSettings(std::move(settings));
    return 1;
}

// A failure inside p:showPr is reported through the status, while the handler still returns 1.
// Whatever was read up to then is stored, and the failure is not passed on as a failed child.
int CZOR_PresentationProperties::ReadRuzu(OOXMLElement* e)
{
    auto settings = std::make_unique<RuzuSettings>();
    CZOR_RuzuProperties importer(e, GetPart(), *settings);
    if (!importer.ImportWithAttributes()) RaiseStatus(PartLoadChildFailed);
    m_target.SetRuzuSettings(std::move(settings));
    return 1;
}

// Keeps the colours in file order and drops later repeats, comparing values rather than pointers.
// Children red, blue, red, green give the list red, blue, green. Even an empty list is set on the
// target; the export then writes no p:clrMru for it.
int CZOR_PresentationProperties::ReadRecentColors(OOXMLElement* e)
{
    auto list = std::make_unique<RecentColorList>();
    for (const OOXMLElement* child : e->GetChildList()) {
        // Tested before the child is converted, so colours after the tenth kept one are not
        // converted at all.
        if (list->colors.size() >= kRecentColorLimit) break;
        std::unique_ptr<Qel::Shape::Color> color = Dml::DrawingColorImport(child);
        if (!color) continue;
        bool listed = false;
        for (const auto& other : list->colors)
            if (*other == *color) listed = true;
        if (!listed) list->colors.push_back(std::move(color));
    }
    m_target.SetRecentColors(std::move(list));
    return 1;
}

// Picks the theme extension out of the list by its uri and reads it into a new settings object.
// The handler returns 1 whatever it finds: a missing sound, picture or inner element just leaves
// that setting out.
int CZOR_PresentationProperties::ReadExtensions(OOXMLElement* e)
{
    OOXML::CSDObjectList extensions;
    e->GetChildren(El::p_ext, extensions);
    for (OOXMLElement* ext : extensions) {
        // Extensions with another uri are passed over here and picked up by
        // ImportPresentationProperties as kept markup. Both places must compare with the same
        // constant, or an extension would be lost or doubled.
        if (ext->GetString(At::uri).Compare(kThemeRuzuExtensionUri) != 0) continue;
        OOXMLElement* show = ext->GetFirstChild(El::zp_qelThemeRuzu);
        if (!show) continue;
        auto settings = std::make_unique<ThemeRuzuSettings>();
        settings->themeRuzuType = show->GetInt(At::themeRuzuType);
        settings->themeSkinType = show->GetInt(At::themeSkinType);
        settings->themeTransitionType = show->GetInt(At::themeTransitionType);
        settings->useThemeTransition = show->GetInt(At::useThemeTransition);
        settings->byMouseClick = show->GetInt(At::byMouseClick);
        settings->delayed = show->GetInt(At::delayed);
        settings->delayedMsec = show->GetInt(At::delayedMsec);
        settings->attrType = show->GetInt(At::attrType);
        settings->dur = show->GetInt(At::dur);
        settings->useSnd = show->GetInt(At::useSnd) ? 1 : 0;
        OOXML::COOXMLPart* package = show->GetPart();
        CQelStringW id;
        CZorDocument* document = GetPart() ? GetPart()->GetDocument() : nullptr;
        // The relationship id can be resolved only through the package part that holds the
        // element, and the sound list belongs to the document, so all three have to be present.
        // The variable id is used again below for the picture.
        if (show->GetString(At::rsndid, &id) && package && document) {
            if (OOXML::COOXMLPart* sound = package->GetPartByID(id.GetString())) {
                // The sound goes into the document's sound list under the
                // name of its part; without the list it keeps a private copy.
                HyperlinkMediaServices* services = NeededHyperlinkMediaServices();
                // The value -2 marks that no cache entry was made, either because the services or
                // the cache are missing or because adding failed. It selects the branch that uses
                // a local file instead.
                const int cacheId =
                    services && services->HasBinaryCache() ? services->AddToBinaryCache(sound, false) : -2;
                if (cacheId != -2) {
                    std::u16string name = sound->GetName().GetString();
                    // Cuts the part name down to its last segment: /ppt/media/audio1.wav becomes
                    // audio1.wav. Without a slash find_last_of gives npos, and npos + 1 wraps to
                    // 0, so the whole name stays.
                    name = name.substr(name.find_last_of(u'/') + 1);
                    services->RegisterEmbeddedSound(*document, cacheId, CQelStringW(name.c_str()));
                    settings->SetSoundName(CQelStringW(name.c_str()));
                } else {
                    // The sound name is a file path in this case. WriteThemeRuzu copes with both
                    // forms: it asks the sound list first and otherwise takes the name as a path.
                    settings->SetSoundName(sound->GetLocalFilePath());
                }
            }
        }
        // The index is read only when the flag is nonzero; otherwise both fields keep the values a
        // new settings object starts with. The writer uses the same condition.
        if (show->GetInt(At::useSndIndex)) {
            settings->useSndIndex = 1;
            settings->sndIndex = show->GetInt(At::sndIndex);
        }
        settings->repeatSnd = show->GetInt(At::repeatSnd) ? 1 : 0;
        // LoadPicture accepts a null part, so an id that leads nowhere gives an empty picture
        // rather than an error.
        if (show->GetString(At::rskinid, &id) && package)
            settings->SetSkinImage(LoadPicture(package->GetPartByID(id.GetString())));
        m_target.SetThemeRuzu(std::move(settings));
    }
    return 1;
}

CZOR_RuzuProperties::CZOR_RuzuProperties(OOXMLElement* source, CPartBase* part, RuzuSettings& target)
    : CSDImportHelper(source, part), m_target(target)
{}

// Defined here because the header only forward declares the two types held by unique_ptr members,
// and deleting them needs the complete types.
CZOR_RuzuProperties::~CZOR_RuzuProperties() = default;

void CZOR_RuzuProperties::RegisterHandlers()
{
    AddChildHandler(El::p_present, &CZOR_RuzuProperties::ReadPresent);
    AddChildHandler(El::p_browse, &CZOR_RuzuProperties::ReadBrowse);
    AddChildHandler(El::p_kiosk, &CZOR_RuzuProperties::ReadKiosk);
    AddChildHandler(El::p_sldAll, &CZOR_RuzuProperties::ReadAll);
    AddChildHandler(El::p_sldRg, &CZOR_RuzuProperties::ReadRange);
    AddChildHandler(El::p_custShow, &CZOR_RuzuProperties::ReadCustom);
    AddChildHandler(El::p_penClr, &CZOR_RuzuProperties::ReadPen);
    AddChildHandler(El::p_extLst, &CZOR_RuzuProperties::IgnoreChild);
}

// The entry point for p:showPr: the attributes sit on the element itself, where no child handler
// sees them, so they are read before Import walks the children. Calling Import directly would
// leave these four flags as the target had them.
int CZOR_RuzuProperties::ImportWithAttributes()
{
    OOXMLElement* e = GetSource();
    if (!e) return 0;
    m_target.loop = PresPropsFlag(e, At::loop);
    m_target.ruzuNarration = PresPropsFlag(e, At::showNarration);
    m_target.ruzuAnimation = PresPropsFlag(e, At::showAnimation);
    m_target.useTimings = PresPropsFlag(e, At::useTimings);
    return Import();
}

// Creates the scratch object on first use and then returns the same one, so values set by one
// handler are still there when another runs. The target receives copies, which leaves this object
// free to change further.
RuzuTypeSettings& CZOR_RuzuProperties::Type()
{
    if (!m_type) m_type = std::make_unique<RuzuTypeSettings>();
    return *m_type;
}

// Works like Type() for the slide selection. ReadRange depends on the object lasting, since it
// compares new bounds with those already held.
RuzuSlideSelection& CZOR_RuzuProperties::Selection()
{
    if (!m_selection) m_selection = std::make_unique<RuzuSlideSelection>();
    return *m_selection;
}

// The number is the key that WriteRuzu turns back into an element: 0 for p:present, 1 for
// p:browse, 2 for p:kiosk. Changing it here means changing it there.
int CZOR_RuzuProperties::ReadPresent(OOXMLElement*)
{
    Type().type = 0;
    m_target.SetRuzuType(std::make_unique<RuzuTypeSettings>(Type()));
    return 1;
}

int CZOR_RuzuProperties::ReadBrowse(OOXMLElement* e)
{
    Type().type = 1;
    Type().ruzuScrollbar = PresPropsFlag(e, At::showScrollbar);
    m_target.SetRuzuType(std::make_unique<RuzuTypeSettings>(Type()));
    return 1;
}

// The restart time is held as a signed number and cast back to unsigned on export, so a value
// above the signed range still comes out as it went in.
int CZOR_RuzuProperties::ReadKiosk(OOXMLElement* e)
{
    Type().type = 2;
    Type().restart = static_cast<int32_t>(e->GetUInt(At::restart));
    m_target.SetRuzuType(std::make_unique<RuzuTypeSettings>(Type()));
    return 1;
}

int CZOR_RuzuProperties::ReadAll(OOXMLElement*)
{
    Selection().kind = 0;
    m_target.SetSlideSelection(std::make_unique<RuzuSlideSelection>(Selection()));
    return 1;
}

// Converts the one-based slide numbers of the file into zero-based positions and keeps the range
// ordered. With a fresh selection whose bounds are 0, st 2 and end 5 give first 1 and last 4,
// which WriteRuzu turns back into 2 and 5.
int CZOR_RuzuProperties::ReadRange(OOXMLElement* e)
{
    RuzuSlideSelection& s = Selection();
    s.kind = 1;
    const ULONG first = e->GetUInt(At::st) - 1;
    // A last of 0 puts no upper bound on the start. With any other last, a start beyond it is not
    // taken and the earlier first stays.
    if (s.last == 0 || first <= static_cast<ULONG>(s.last)) s.first = static_cast<int32_t>(first);
    // Compared with the first just stored, so the start has to be handled before the end. For st 3
    // and end 1, first is 2 and the computed last is 0; it is refused and last keeps its former
    // value.
    const ULONG last = e->GetUInt(At::end) - 1;
    if (last >= static_cast<ULONG>(s.first)) s.last = static_cast<int32_t>(last);
    m_target.SetSlideSelection(std::make_unique<RuzuSlideSelection>(s));
    return 1;
}

int CZOR_RuzuProperties::ReadCustom(OOXMLElement* e)
{
    Selection().kind = 2;
    Selection().customRuzuId = static_cast<int32_t>(e->GetUInt(At::id));
    m_target.SetSlideSelection(std::make_unique<RuzuSlideSelection>(Selection()));
    return 1;
}

// Fails when no colour can be read and leaves the target's pen colour alone. The recent colours
// differ here: an unreadable one is skipped without failing.
int CZOR_RuzuProperties::ReadPen(OOXMLElement* e)
{
    std::unique_ptr<Qel::Shape::Color> color = Dml::DrawingColorImportChild(e);
    if (!color) return 0;
    m_target.SetPenColor(std::move(color));
    return 1;
}

int ImportPresentationProperties(OOXMLElement* root, CPartBase& part, PresentationProperties& properties)
{
    if (!root) return 0;
    CZOR_PresentationProperties importer(root, &part, properties);
    // The kept markup is gathered whether or not this succeeded; the result is just carried to the
    // end and returned.
    const int result = importer.Import();
    // The web publishing settings, the extension lists of the print and
    // show settings and the extensions other than the theme show (other
    // programs' image and chart settings) go out as they came.
    auto kept = std::make_unique<Dml::KeptElements>();
    kept->KeepChildren(root, {El::p_htmlPubPr, El::p_webPr});
    for (DWORD settings : {El::p_prnPr, El::p_showPr})
        if (const OOXMLElement* e = root->GetFirstChild(settings)) kept->KeepChildren(e, {El::p_extLst});
    // The theme extension is left out because WriteThemeRuzu writes it anew from the settings.
    // Children of the list that are not p:ext are not kept.
    if (const OOXMLElement* list = root->GetFirstChild(El::p_extLst))
        for (const OOXMLElement* extension : list->GetChildList())
            if (extension->GetType() == El::p_ext &&
                extension->GetString(At::uri).Compare(kThemeRuzuExtensionUri) != 0)
                kept->KeepChild(extension);
    properties.kept = Dml::KeptElements::Share(std::move(kept), root->GetPart());
    return result;
}

// ---- export

namespace {

// Writes p:showPr with its children in the schema's order: kind of show, slides shown, pen colour.
// A kind or selection that is null or has a number not listed here gives no element, so at most
// one element of each choice is written.
void WriteRuzu(OOXMLElement* root, const RuzuSettings& settings)
{
    OOXMLElement* e = root->SetChild(El::p_showPr);
    e->SetBool(At::loop, settings.loop ? TRUE : FALSE);
    e->SetBool(At::showNarration, settings.ruzuNarration ? TRUE : FALSE);
    e->SetBool(At::showAnimation, settings.ruzuAnimation ? TRUE : FALSE);
    e->SetBool(At::useTimings, settings.useTimings ? TRUE : FALSE);
    if (const RuzuTypeSettings* type = settings.GetRuzuType()) {
        if (type->type == 0) {
            e->SetChild(El::p_present);
        } else if (type->type == 1) {
            e->SetChild(El::p_browse)->SetBool(At::showScrollbar, type->ruzuScrollbar ? TRUE : FALSE);
        } else if (type->type == 2) {
            // The kiosk show is written with its restart time.
            e->SetChild(El::p_kiosk)->SetUInt(At::restart, static_cast<ULONG>(type->restart));
        }
    }
    if (const RuzuSlideSelection* selection = settings.GetSlideSelection()) {
        if (selection->kind == 0) {
            e->SetChild(El::p_sldAll);
        } else if (selection->kind == 1) {
            OOXMLElement* range = e->SetChild(El::p_sldRg);
            // Back to the file's one-based numbers: first 0 and last 4 are written as st 1 and end
            // 5.
            range->SetUInt(At::st, static_cast<ULONG>(selection->first) + 1);
            range->SetUInt(At::end, static_cast<ULONG>(selection->last) + 1);
        } else if (selection->kind == 2) {
            e->SetChild(El::p_custShow)->SetUInt(At::id, static_cast<ULONG>(selection->customRuzuId));
        }
    }
    if (const Qel::Shape::Color* pen = settings.GetPenColor())
        Dml::DrawingColorExport(*pen, e->SetChild(El::p_penClr));
}

// Writes the extension and, where needed, stores the sound and the picture as parts of the package
// before setting their relationship ids. A file that cannot be stored costs just its id attribute;
// the other settings are still written.
void WriteThemeRuzu(OOXMLElement* root, CPartBase& part, const ThemeRuzuSettings& settings)
{
    // SetChild provides the list and AddChild puts a new entry into it.
    // ExportPresentationProperties later adds the kept extensions to this same list.
    OOXMLElement* ext = root->SetChild(El::p_extLst)->AddChild(El::p_ext);
    ext->SetString(At::uri, kThemeRuzuExtensionUri);
    OOXMLElement* e = ext->SetChild(El::zp_qelThemeRuzu);
    e->SetInt(At::themeRuzuType, settings.themeRuzuType);
    e->SetInt(At::themeSkinType, settings.themeSkinType);
    e->SetInt(At::themeTransitionType, settings.themeTransitionType);
    e->SetInt(At::useThemeTransition, settings.useThemeTransition);
    e->SetInt(At::byMouseClick, settings.byMouseClick);
    e->SetInt(At::delayed, settings.delayed);
    e->SetInt(At::delayedMsec, settings.delayedMsec);
    e->SetInt(At::attrType, settings.attrType);
    e->SetInt(At::dur, settings.dur);
    OOXML::COOXMLPart* package = root->GetPart();
    if (settings.useSnd) {
        e->SetInt(At::useSnd, settings.useSnd);
        // The sound is stored in the package: its file from the document's
        // sound list, or the file its name is.
        CQelStringW path;
        HyperlinkMediaServices* services = NeededHyperlinkMediaServices();
        // The lookup needs a document. If it gives no path, the name itself is used as the path,
        // which suits a sound that import left under its local file path.
        if (services && part.GetDocument())
            path = services->GetSoundFilePath(*part.GetDocument(), settings.GetSoundName());
        if (path.IsEmpty()) path = settings.GetSoundName();
        // An empty id covers both a missing package or path and a sound that could not be stored;
        // rsndid is then left out while useSnd remains.
        const CQelStringW id = package && !path.IsEmpty()
                                   ? OOXML::CreateWAVBinaryPart(package, path.GetString(), u"wav", 0)
                                   : CQelStringW();
        if (!id.IsEmpty()) e->SetString(At::rsndid, id.GetString());
    }
    if (settings.useSndIndex) {
        e->SetInt(At::useSndIndex, settings.useSndIndex);
        e->SetInt(At::sndIndex, settings.sndIndex);
    }
    e->SetInt(At::repeatSnd, settings.repeatSnd);
    const SharePtr<Qel::Shape::Render::Image> skin = settings.GetSkinImage();
    CQelStringW path;
    // The tests run from left to right, so a temporary path is asked for only when there is a
    // picture and a package to put it in.
    if (skin.Get() && package && MakeTempFilePath(CQelStringW(u"~X"), path)) {
        std::u16string png = path.GetString();
        // Gives the path a png ending. A dot counts only after the last slash: /tmp/~X1.tmp
        // becomes /tmp/~X1.png, while /tmp.d/~X1 has its dot in the folder name and becomes
        // /tmp.d/~X1.png.
        const size_t dot = png.rfind(u'.');
        png = (dot == std::u16string::npos || dot < png.find_last_of(u'/') + 1 ? png : png.substr(0, dot)) +
              u".png";
        const CQelStringW file(png.c_str());
        // The picture is saved under the new name, so a file under the first name would be left
        // behind. When both names are equal nothing is removed.
        if (file.Compare(path) != 0) std::remove(QelUtf16ToUtf8(path.GetString()).c_str());
        if (skin->GetImpl()->SaveToFile(file, Qel::Shape::kImagePng, 0.0f)) {
            const CQelStringW id = OOXML::CreateImagePart(package, file.GetString(), 1);
            if (!id.IsEmpty()) e->SetString(At::rskinid, id.GetString());
        }
    }
}

} // namespace

// Elements are created in the schema's order for the modelled ones: print, show, recent colours,
// extensions. Settings that are null write nothing, and apart from a null root the result is 1.
int ExportPresentationProperties(OOXMLElement* root, CPartBase& part,
                                 const PresentationProperties& properties)
{
    if (!root) return 0;
    if (const PrintSettings* print = properties.GetPrintSettings()) {
        OOXMLElement* e = root->SetChild(El::p_prnPr);
        e->SetEnum(At::prnWhat, print->prnWhat);
        e->SetEnum(At::clrMode, print->clrMode);
        e->SetBool(At::hiddenSlides, print->hiddenSlides ? TRUE : FALSE);
        e->SetBool(At::scaleToFitPaper, print->scaleToFitPaper ? TRUE : FALSE);
        e->SetBool(At::frameSlides, print->frameSlides ? TRUE : FALSE);
    }
    if (const RuzuSettings* ruzu = properties.GetRuzuSettings()) WriteRuzu(root, *ruzu);
    if (const RecentColorList* colors = properties.GetRecentColors(); colors && !colors->colors.empty()) {
        OOXMLElement* e = root->SetChild(El::p_clrMru);
        for (const auto& color : colors->colors)
            if (color) Dml::DrawingColorExport(*color, e, true);
    }
    if (const ThemeRuzuSettings* theme = properties.GetThemeRuzu()) WriteThemeRuzu(root, part, *theme);
    // This comes after the modelled elements because the kept extension lists of the print and
    // show settings go inside p:prnPr and p:showPr, which must exist by then.
    if (properties.kept) {
        Dml::WriteKeptElements(properties.kept, root);
        for (DWORD settings : {El::p_prnPr, El::p_showPr})
            Dml::WriteKeptElements(properties.kept, root->GetFirstChild(settings));
        // The list exists already when the theme extension was written. Otherwise one is made to
        // receive the kept extensions and taken away again if none arrived, so that no empty
        // p:extLst is left.
        OOXMLElement* list = root->GetFirstChild(El::p_extLst);
        const bool made = !list;
        if (made) list = root->SetChild(El::p_extLst);
        Dml::WriteKeptElements(properties.kept, list);
        if (made && list && list->GetChildCount() == 0) root->RemoveChild(list);
    }
    return 1;
}

void RegisterPresentationPropertiesReaders(PartElementReaders& readers)
{
    readers.presentationProperties = &ImportPresentationProperties;
}

void RegisterPresentationPropertiesWriters(PartElementWriters& writers)
{
    writers.presentationProperties = &ExportPresentationProperties;
}
