/*
 * Answers lookups for VML output and keeps two process-wide stores behind them: a map of
 * shape-type templates, filled from the generated table on first use, and a list of the preset ids
 * already emitted. Callers check an id with IsPresetIdNew, record it with AddEmittedPresetId and
 * pass the chosen ids to VmlConditionalBlock, which consults the map but not the list. The list
 * outlives a document, so it has to be cleared before the next one is written.
 */
#include "formats/html/vml/vmlvocabulary.h"

#include <algorithm>
#include <map>
#include <string>

namespace VmlVocabularyImpl {

// Several kinds share "v:shape", so an element name does not lead back to one kind; lookups go by
// the node id.
constexpr VmlDrawingKind kKinds[] = {
    {kHtmlPicture, u"v:shape", false},    {kHtmlGroup, u"v:group", false},
    {kHtmlLine, u"v:line", false},        {kHtmlRect, u"v:rect", true},
    {kHtmlOval, u"v:oval", true},         {kHtmlArc, u"v:shape", true},
    {kHtmlPolyline, u"v:polyline", true}, {kHtmlFreeform, u"v:shape", true},
    {kHtmlPresetShape, u"v:shape", true},
};

// Widens each char unchanged, which is right for ASCII text such as the digits passed here.
std::u16string Ascii(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

// The pointers refer to rows of the static table, so the map owns none of them.
std::map<int32_t, const VmlShapetypeRow*>& TemplateMap()
{
    static std::map<int32_t, const VmlShapetypeRow*> map;
    return map;
}

std::vector<int32_t>& Emitted()
{
    static std::vector<int32_t> ids;
    return ids;
}

} // namespace VmlVocabularyImpl

// VmlShapetypeTable is generated (vmlshapetypetable.cpp).

const VmlDrawingKind* FindVmlDrawingKind(int elementId)
{
    for (const VmlDrawingKind& k : VmlVocabularyImpl::kKinds)
        if (k.elementId == elementId) return &k;
    return nullptr;
}

// The two rounded cases have to be tested before the table's name is returned, since the table
// lists plain "v:rect" and "v:shape" for those nodes.
std::u16string VmlElementNameOf(const CZorHtmlNode& drawing)
{
    const VmlDrawingKind* kind = FindVmlDrawingKind(drawing.elementId);
    if (!kind) return {};
    if (drawing.elementId == kHtmlRect && HtmlGetInt(drawing, HtmlRectKey::ArcSize, 0) != 0)
        return u"v:roundrect";
    if (drawing.elementId == kHtmlPresetShape && HtmlGetInt(drawing, HtmlPresetShapeKey::Preset, 0) == 2)
        return u"v:roundrect";
    return kind->element;
}

std::u16string VmlShapeId(uint32_t number)
{
    std::string digits = std::to_string(number);
    // Pads short numbers and cuts nothing: 12 becomes "00000012", while a ten-digit number keeps
    // its ten digits.
    if (digits.size() < 8) digits.insert(0, 8 - digits.size(), '0');
    return u"_x" + VmlVocabularyImpl::Ascii(digits);
}

std::u16string VmlShapetypeId(uint32_t presetId)
{
    return u"_x0000_t" + VmlVocabularyImpl::Ascii(std::to_string(presetId));
}

std::u16string VmlShapetypeRef(uint32_t presetId)
{
    return u"#" + VmlShapetypeId(presetId);
}

const std::vector<std::pair<std::u16string, std::u16string>>& VmlBlockNamespaces()
{
    static const std::vector<std::pair<std::u16string, std::u16string>> kNamespaces = {
        {u"xmlns:o", u"urn:schemas-microsoft-com:office:office"},
        {u"xmlns:w", u"urn:schemas-microsoft-com:office:word"},
        {u"xmlns:v", u"urn:schemas-microsoft-com:vml"},
        {u"xmlns:x", u"urn:schemas-microsoft-com:office:excel"},
        {u"xmlns:p", u"urn:schemas-microsoft-com:office:tolvira"},
        {u"xmlns", u"http://www.w3.org/TR/REC-html40"},
        {u"xmlns:m", u"http://schemas.microsoft.com/office/2004/12/omml"},
    };
    return kNamespaces;
}

void EnsureVmlShapetypeMap()
{
    auto& map = VmlVocabularyImpl::TemplateMap();
    if (!map.empty()) return;
    // The row with id 0 ends the loop, so the table must keep it last. If an id occurred twice,
    // emplace would keep the first row.
    for (const VmlShapetypeRow* row = VmlShapetypeTable; row->presetId != 0; ++row)
        map.emplace(row->presetId, row);
}

void LookupVmlShapetype(int32_t presetId, std::u16string& out)
{
    EnsureVmlShapetypeMap();
    const auto& map = VmlVocabularyImpl::TemplateMap();
    const auto it = map.find(presetId);
    // An unknown id, or a row with null text, leaves out as the caller passed it, so it should
    // arrive empty.
    if (it != map.end() && it->second->text) out = it->second->text;
}

void ClearEmittedPresetIds()
{
    VmlVocabularyImpl::Emitted().clear();
}

int IsPresetIdNew(int32_t presetId)
{
    const auto& ids = VmlVocabularyImpl::Emitted();
    return std::find(ids.begin(), ids.end(), presetId) == ids.end() ? 1 : 0;
}

void AddEmittedPresetId(int32_t presetId)
{
    // The check keeps each id in the list once, however often it is added.
    if (IsPresetIdNew(presetId)) VmlVocabularyImpl::Emitted().push_back(presetId);
}

std::u16string VmlConditionalBlock(const std::vector<int32_t>& presetIds, std::u16string_view elements)
{
    std::u16string text = u"[if gte vml 1]>";
    for (int32_t id : presetIds) {
        // Declared inside the loop so that an id without a template adds nothing, instead of
        // repeating the previous template.
        std::u16string shapetype;
        LookupVmlShapetype(id, shapetype);
        text += shapetype;
    }
    text += elements;
    text += u"<![endif]";
    return text;
}

void SetFillColor2(const CZorHtmlNode& fill, COLORREF color)
{
    HtmlSetInt(fill, HtmlShadingKey::PatternColour, static_cast<LONG>(color & 0xFFFFFF), PARAM_ULONG);
}
