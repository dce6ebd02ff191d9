/*
 * Loads charts and OLE objects out of the graphic frames of a slide part and writes them back into
 * a:graphicData. Both loaders go down from the frame to its graphic data, resolve r:id against the
 * part that holds the element, and give null unless the object and its placement are both found.
 * What a save needs later is kept on the object itself: raw chart bytes with related parts, or
 * stored OLE bytes with an extension, a link path and kept XML. The savers read that state back,
 * create the package part first and write r:id only once the part has given them an id.
 */
#include "formats/ooxml/drawingml/graphicobjects.h"

#include "document/model/docengine.h"
#include "document/pages/document.h"
#include "document/shapes/chart.h"
#include "document/shapes/oleobject.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/base/partbase.h"
#include "formats/ooxml/drawingml/keptparts.h"
#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/drawingml/shape/shapeloader.h"
#include "ooxml/ooxmlcreate.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/ooxmlpackage.h"
#include "ooxml/ooxmlutil.h"
#include "ooxml/partname.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"

#include <cmath>
#include <string>

namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using namespace Qel::Shape::OOXml;

namespace {

// Takes a null frame and gives null when either level is missing, so callers need to test just the
// result.
const OOXMLElement* GraphicDataOf(const OOXMLElement* frame)
{
    const OOXMLElement* graphic = frame ? frame->GetFirstChild(El::a_graphic) : nullptr;
    return graphic ? graphic->GetFirstChild(El::a_graphicData) : nullptr;
}

// The frame's placement (p:xfrm, or a:xfrm of a DrawingML frame); null without one.
std::unique_ptr<Qel::Shape::Transformation> FramePlacement(const OOXMLElement* frame)
{
    // The frame is used without a null test here. Both loaders call this after finding graphic
    // data inside the same frame, which proves it is there.
    const OOXMLElement* xfrm = frame->GetFirstChild(El::p_xfrm);
    if (!xfrm) xfrm = frame->GetFirstChild(El::a_xfrm);
    return xfrm ? ReadTransform(xfrm) : nullptr;
}

// A missing part and a failed read both give an empty string; clearing on failure keeps a
// half-read buffer from being taken for the content.
std::string Bytes(OOXML::COOXMLPart* part)
{
    std::string bytes;
    if (!part || FAILED(part->ReadData(bytes))) bytes.clear();
    return bytes;
}

std::vector<BYTE> AsVector(const std::string& bytes)
{
    return std::vector<BYTE>(bytes.begin(), bytes.end());
}

// The chart part and the parts it relates, as they are.
std::shared_ptr<ChartPartData> KeepChartPart(OOXML::COOXMLPart* part)
{
    // The part must not be null: its content type is read directly, unlike the bytes, which
    // Bytes() guards.
    auto data = std::make_shared<ChartPartData>();
    data->contentType = part->GetContentType();
    data->bytes = AsVector(Bytes(part));
    // These are what CZorChartGraphicSaver::Save hands to WriteRelatedParts, so the chart XML can
    // still reach them after a save.
    data->related = KeepRelatedParts(part);
    return data;
}

// The p:oleObj of an object's graphic data: its own, else the one inside
// an mc:AlternateContent that holds children (the fallback's).
const OOXMLElement* FindOleObject(const OOXMLElement* data)
{
    if (!data) return nullptr;
    // A direct p:oleObj wins even without children; the alternate block is searched when there is
    // none.
    if (const OOXMLElement* direct = data->GetFirstChild(El::p_oleObj)) return direct;
    const OOXMLElement* alternate = data->GetFirstChild(El::mc_AlternateContent);
    // The first object found stays unless it is childless and a later one has children. With a
    // childless p:oleObj in the first branch and one holding p:embed in the second, the second is
    // taken; if both are childless, the first is returned and ReadOleObject then refuses it.
    const OOXMLElement* found = nullptr;
    if (alternate)
        for (const OOXMLElement* branch : alternate->GetChildList())
            if (const OOXMLElement* object = branch->GetFirstChild(El::p_oleObj))
                if (!found || (object->GetChildCount() > 0 && found->GetChildCount() == 0)) found = object;
    return found;
}

std::u16string GraphicObjectsText(const CQelStringW& text)
{
    // The length is passed along, so the copy does not depend on finding a terminator.
    return std::u16string(text.GetString(), static_cast<size_t>(text.GetLength()));
}

// Fills the object from p:oleObj. False means the caller drops the object: the element has no
// children, or its p:embed has no cache or no part to take bytes from. A p:link whose relationship
// is not found still succeeds, and leaves the embedded flag and link path as they were.
bool ReadOleObject(const OOXMLElement* element, CZorOleObject& object)
{
    OleObjectData& d = object.GetData();
    d.spid = element->GetString(At::spid);
    d.name = element->GetString(At::name);
    d.ruzuAsIcon = element->GetBool(At::showAsIcon) ? 1 : 0;
    // Derived from the icon flag rather than read from the file: 4 when shown as an icon, 1
    // otherwise.
    d.drawAspect = d.ruzuAsIcon ? 4 : 1;
    LONGLONG size = 0;
    // An absent size attribute leaves the object's own default in place instead of setting zero.
    if (element->GetLong(At::imgW, &size)) d.imgW = static_cast<float>(size);
    if (element->GetLong(At::imgH, &size)) d.imgH = static_cast<float>(size);
    (void)element->GetString(At::progId, &d.progId);
    if (element->GetChildCount() == 0) return false;
    OOXML::COOXMLPart* from = element->GetPart();
    CQelStringW id;
    // An id is of use only together with the part whose relationships define it, so both are
    // required before any lookup.
    const bool related = element->GetString(At::r_id, &id) && from;
    // The first child alone decides between embedded and linked; the p:pic is looked up by type
    // further down.
    const OOXMLElement* first = element->GetChildAt(0);
    if (first->GetType() == El::p_embed && related) {
        CZorBinCacheManager* cache = GetBinaryCache();
        OOXML::COOXMLPart* stored = from->GetPartByID(id.GetString());
        if (!cache || !stored) return false;
        const std::string bytes = Bytes(stored);
        object.StoreBytes(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
        // A stored package (a workbook, a document ...) stays embedded as the
        // package it is; the object is made from it on first need.
        const std::u16string extension = QelUtf8ToUtf16(OOXML::PartName::Extension(stored->GetNameUtf8()));
        // The extension is left unset for "bin", and the saver reads an empty one as "bin". For a
        // stored part ending in .xlsx it becomes "xlsx", which leads the saver to write a package
        // part instead of a binary one.
        if (extension != u"bin") object.SetPendingPackageExtension(CQelStringW(extension.c_str()));
        d.embedded = 1;
    } else if (first->GetType() == El::p_link) {
        d.autoUpdate = first->GetBool(At::updateAutomatic) ? 1 : 0;
        OOXML::COOXMLRelationship rel;
        if (related && from->GetRelationshipByID(id.GetString(), &rel)) {
            d.embedded = 0;
            std::u16string target = GraphicObjectsText(rel.target);
            const std::u16string prefix = u"file:///";
            for (size_t at = target.find(prefix); at != std::u16string::npos; at = target.find(prefix, at))
                target.erase(at, prefix.size());
            d.linkPath = CQelStringW(target.c_str());
        }
    }
    // The picture the file shows for the object, which goes back as read,
    // and the markup-compatibility block the object was read from (its other
    // branch holds the picture and shape properties for other readers).
    auto kept = std::make_unique<Qel::Shape::OOXml::KeptElements>();
    kept->KeepChildren(element, {El::p_pic});
    kept->KeepAlternate(Qel::Shape::OOXml::KeepAlternateBlock(element));
    // The element's part goes along with the kept XML, because relationship ids inside that XML
    // have meaning only within that part.
    d.kept = Qel::Shape::OOXml::KeptElements::Share(std::move(kept), element->GetPart());
    if (const OOXMLElement* pic = element->GetFirstChild(El::p_pic)) {
        PictureLoader loader;
        const SharePtr<Form> preview = loader.Load(pic);
        // This test comes before the clone for two reasons: it rules out a failed load, and it
        // makes the static_cast to Picture below valid.
        if (Qel::Shape::PictureHolder(preview.Get()).Get()) {
            // The object gets a clone of its own, and release() hands that clone over to the
            // SharePtr, so it has exactly one owner throughout.
            std::unique_ptr<Form> copy = preview->Clone();
            object.SetPreviewPicture(SharePtr<Qel::Shape::Picture>::Adopt(
                std::unique_ptr<Qel::Shape::Picture>(static_cast<Qel::Shape::Picture*>(copy.release()))));
        }
    }
    return true;
}

} // namespace

// Gives null when the frame has no c:chart, its r:id leads to no part, or the frame has no
// placement.
std::unique_ptr<Form> CZorChartLoader::LoadFrame(const OOXML::CSDObject* frame)
{
    const OOXMLElement* data = GraphicDataOf(frame);
    const OOXMLElement* chartElement = data ? data->GetFirstChild(El::c_chart) : nullptr;
    OOXML::COOXMLPart* from = chartElement ? chartElement->GetPart() : nullptr;
    if (!chartElement || !from) return nullptr;
    // The id is looked up in the part holding c:chart, which is where the relationship was
    // declared.
    OOXML::COOXMLPart* chartPart = from->GetPartByID(chartElement->GetString(At::r_id).GetString());
    if (!chartPart) return nullptr;
    auto chart = std::make_unique<CZorChart>();
    // Without a chart plug-in the chart keeps its part for the next save;
    // a plug-in takes the chart from it.
    chart->SetPartData(KeepChartPart(chartPart));
    // Must follow SetPartData, since it reads the data the chart now holds.
    chart->LoadPart(*chart->GetPartData());
    CQelStringW uri;
    // Remembered so that a save repeats the same uri; without one the saver falls back to its
    // default.
    if (data->GetString(At::uri, &uri)) chart->GetRecord().graphicDataUri = uri;
    std::unique_ptr<Qel::Shape::Transformation> placement = FramePlacement(frame);
    // A chart already built is discarded here, as a frame without a transform gives it no position
    // or size.
    if (!placement) return nullptr;
    chart->SetTransform(*placement);
    (void)m_part;
    return chart;
}

std::unique_ptr<Form> CZorOleLoader::LoadFrame(const OOXML::CSDObject* frame)
{
    const OOXMLElement* data = GraphicDataOf(frame);
    const OOXMLElement* element = FindOleObject(data);
    // May be null; the object is then made without a container site.
    CZorDocument* document = m_part.GetDocument();
    if (!element) return nullptr;
    auto object = std::make_unique<CZorOleObject>(document ? document->GetContainerSite() : nullptr);
    // A refusal destroys the half-filled object, so callers never receive one.
    if (!ReadOleObject(element, *object)) return nullptr;
    // The twin of the legacy drawing gives the picture older readers show
    // (and, shown as an icon, the icon); an object without one keeps its p:pic.
    if (const auto& legacyPicture =
            RegisteredReader(GetPartElementReaders().oleObjectLegacyPicture, "oleObjectLegacyPicture"))
        legacyPicture(element, m_part, *object);
    CQelStringW uri;
    // Stored in the object's data, where CZorOleGraphicSaver::Save looks for it.
    if (data->GetString(At::uri, &uri)) object->SetGraphicDataUri(uri);
    std::unique_ptr<Qel::Shape::Transformation> placement = FramePlacement(frame);
    if (!placement) return nullptr;
    object->SetTransform(*placement);
    return object;
}

namespace {

// The content type of a package part kept by an embedded object, by its extension.
const WCHAR* PackageContentType(const std::u16string& extension)
{
    static const struct
    {
        const char16_t* extension;
        const char16_t* type;
    } kTypes[] = {
        {u"xlsx", u"application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {u"xlsm", u"application/vnd.ms-excel.sheet.macroEnabled.12"},
        {u"docx", u"application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {u"docm", u"application/vnd.ms-word.document.macroEnabled.12"},
        {u"pptx", u"application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {u"pptm", u"application/vnd.ms-powerpoint.presentation.macroEnabled.12"},
        {u"sldx", u"application/vnd.openxmlformats-officedocument.presentationml.slide"},
    };
    // The comparison is exact. "docx" gets its own type, while an extension outside the table,
    // such as "xls", gets the general package type below.
    for (const auto& t : kTypes)
        if (extension == t.extension) return t.type;
    return OOXMLUtil::GetContentType(OOXML::OOX_CONTENTTYPE_PACKAGE);
}

} // namespace

// False for any other kind of form, for graphic data outside a part, or for a chart without kept
// part data. The uri and c:chart may already have been written when a later step returns false.
bool CZorChartGraphicSaver::Save(OOXML::CSDObject* graphicData, Form& graphic, PictureExportContext*)
{
    auto* chart = dynamic_cast<CZorChart*>(&graphic);
    OOXML::COOXMLPart* from = graphicData ? graphicData->GetPart() : nullptr;
    if (!chart || !from) return false;
    const CQelStringW& uri = chart->GetRecord().graphicDataUri;
    graphicData->SetString(At::uri, uri.IsEmpty() ? kChartGraphicDataUri : uri.GetString());
    OOXML::CSDObject* element = graphicData->SetChild(El::c_chart);
    const std::shared_ptr<const ChartPartData>& kept = chart->GetPartData();
    if (!element || !kept) return false;
    // The chart part as the file had it, with the parts it relates (under
    // the ids the chart part names them by).
    CQelStringW id;
    // The chart part has to exist before its related parts, because they are attached to it.
    OOXML::COOXMLPart* part = OOXML::CreateChartPart(from, &id);
    if (!part) return false;
    // A copy, since the kept data is shared and const and has to stay unchanged for further saves.
    std::string bytes(kept->bytes.begin(), kept->bytes.end());
    // Related parts are written first because that can give them new ids; the chart XML is then
    // changed to match before it is stored. Storing the bytes earlier would leave them naming the
    // old ids.
    RenameRelationshipIds(bytes, WriteRelatedParts(part, kept->related));
    if (FAILED(part->SetData(std::move(bytes)))) return false;
    element->SetString(At::r_id, id.GetString());
    return true;
}

bool CZorOleGraphicSaver::Save(OOXML::CSDObject* graphicData, Form& graphic, PictureExportContext*)
{
    auto* object = dynamic_cast<CZorOleObject*>(&graphic);
    OOXML::COOXMLPart* from = graphicData ? graphicData->GetPart() : nullptr;
    if (!object || !from) return false;
    // A reference, not a copy: the spid set while the legacy twin is written has to be visible
    // through it below.
    const OleObjectData& d = object->GetData();
    graphicData->SetString(At::uri, d.graphicDataUri.IsEmpty() ? kOleObjectGraphicDataUri
                                                               : d.graphicDataUri.GetString());
    OOXML::CSDObject* element = graphicData->SetChild(El::p_oleObj);
    if (!element) return false;
    // The legacy twin is written first: it gives the object its new spid.
    if (CZorBaseSlide* page = PageOfPart(m_part))
        if (const auto& legacyDrawing =
                RegisteredWriter(GetPartElementWriters().oleObjectLegacyDrawing, "oleObjectLegacyDrawing"))
            legacyDrawing(*m_part, *page, *object);
    if (!d.spid.IsEmpty()) element->SetString(At::spid, d.spid.GetString());
    element->SetString(At::name, d.name.GetString());
    if (d.ruzuAsIcon) element->SetBool(At::showAsIcon, TRUE);
    // The sizes are held as floats but written as whole numbers, with the fraction cut off: 1234.9
    // is written as 1234.
    element->SetLong(At::imgW, static_cast<LONGLONG>(std::trunc(d.imgW)));
    element->SetLong(At::imgH, static_cast<LONGLONG>(std::trunc(d.imgH)));
    if (!d.progId.IsEmpty()) element->SetString(At::progId, d.progId.GetString());
    CZorBinCacheManager* cache = GetBinaryCache();
    // Linked objects stop here too when there is no cache, although only the embedded branch reads
    // from it.
    if (!cache) return false;
    CQelStringW id;
    if (d.embedded) {
        // Added before the kept elements are written, as ReadOleObject expects p:embed or p:link
        // to be the first child.
        element->SetChild(El::p_embed);
        size_t size = 0;
        const BYTE* bytes = object->GetStoredBytes(&size);
        // An object without stored bytes is not written as embedded, since its part would have no
        // content.
        if (!bytes || !size) return false;
        const CQelStringW& pending = object->GetPendingPackageExtension();
        const std::u16string extension =
            pending.IsEmpty() ? u"bin"
                              : std::u16string(pending.GetString(), static_cast<size_t>(pending.GetLength()));
        // The two cases take the content from different places: a binary part is made from the
        // cache file of this cacheId, a package part from the bytes fetched above.
        if (extension == u"bin") {
            const CQelStringW path = cache->GetFilePath(d.cacheId, u"bin");
            id = OOXML::CreateOLEBinaryPart(from, path.GetString(), 0, 1);
        } else {
            // A stored package stays the package it was, under its own extension.
            OOXML::COOXMLPart* stored = CreateKeptPart(
                from, ContentFolderOf(from) + "embeddings/", "Worksheet", QelUtf16ToUtf8(extension.c_str()),
                QelUtf16ToUtf8(PackageContentType(extension)),
                std::string(reinterpret_cast<const char*>(bytes), size));
            if (stored)
                id = from->AddRelationship(OOXMLUtil::GetRelationshipType(OOXML::OOX_RELATIONSHIP_PACKAGE),
                                           stored);
        }
    } else {
        if (OOXML::CSDObject* link = element->SetChild(El::p_link))
            link->SetBool(At::updateAutomatic, d.autoUpdate ? TRUE : FALSE);
        const std::u16string target =
            u"file:///" + std::u16string(d.linkPath.GetString(), static_cast<size_t>(d.linkPath.GetLength()));
        id = OOXML::CreateOLEBinaryPart(from, target.c_str(), 0, 0);
    }
    // The common failure test for all three ways of getting an id; without it p:oleObj would carry
    // an r:id that leads nowhere.
    if (id.IsEmpty()) return false;
    element->SetString(At::r_id, id.GetString());
    // The preview the file gave inside the object goes back there: programs
    // that read no legacy drawing draw it.
    Qel::Shape::OOXml::WriteKeptElements(d.kept, element);
    // An object written as it was read goes back in the block it came from.
    if (const auto* kept = dynamic_cast<const Qel::Shape::OOXml::KeptElements*>(d.kept.get());
        kept && kept->Alternate())
        Qel::Shape::OOXml::WriteAlternateBlock(*kept->Alternate(), element);
    return true;
}
