#include "formats/html/vml/vmlvocabulary.h"

#include <algorithm>
#include <map>
#include <string>

namespace VmlVocabularyImpl {

constexpr VmlDrawingKind kKinds[] = {
    {kHtmlPicture, u"v:shape", false},    {kHtmlGroup, u"v:group", false},
    {kHtmlLine, u"v:line", false},        {kHtmlRect, u"v:rect", true},
    {kHtmlOval, u"v:oval", true},         {kHtmlArc, u"v:shape", true},
    {kHtmlPolyline, u"v:polyline", true}, {kHtmlFreeform, u"v:shape", true},
    {kHtmlPresetShape, u"v:shape", true},
};

std::u16string Ascii(const std::string& s)
{
    return std::u16string(s.begin(), s.end());
}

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

const VmlShapetypeRow VmlShapetypeTable[] = {
    {1, nullptr},
    {3, nullptr},
    {4,
     u"<v:shapetype id=\"_x0000_t4\" coordsize=\"21600,21600\" o:spt=\"4\" "
     u"path=\"m10800,l,10800,10800,21600,21600,10800xe\"><v:stroke joinstyle=\"miter\"/><v:path "
     u"gradientshapeok=\"t\" o:connecttype=\"rect\" textboxrect=\"5400,5400,16200,16200\"/></v:shapetype>"},
    {5, nullptr},
    {6, nullptr},
    {7, nullptr},
    {8, nullptr},
    {9, nullptr},
    {10, nullptr},
    {11, nullptr},
    {12, nullptr},
    {13, nullptr},
    {15, nullptr},
    {16, nullptr},
    {19, nullptr},
    {21, nullptr},
    {22, nullptr},
    {23, nullptr},
    {32, u"<v:shapetype id=\"_x0000_t32\" coordsize=\"21600,21600\" o:spt=\"32\" o:oned=\"t\" "
         u"path=\"m,l21600,21600e\" filled=\"f\"><v:path arrowok=\"t\" fillok=\"f\" "
         u"o:connecttype=\"none\"/><o:lock v:ext=\"edit\" shapetype=\"t\"/></v:shapetype>"},
    {34, nullptr},
    {36, nullptr},
    {38, nullptr},
    {41, nullptr},
    {43, nullptr},
    {44, nullptr},
    {46, nullptr},
    {47, nullptr},
    {48, nullptr},
    {49, nullptr},
    {50, nullptr},
    {51, nullptr},
    {52, nullptr},
    {53, nullptr},
    {54, nullptr},
    {55, nullptr},
    {56, nullptr},
    {57, nullptr},
    {58, nullptr},
    {59, nullptr},
    {60, nullptr},
    {61, nullptr},
    {62, nullptr},
    {63, nullptr},
    {64, nullptr},
    {65, nullptr},
    {66, nullptr},
    {67, nullptr},
    {68, nullptr},
    {69, nullptr},
    {70, nullptr},
    {71, nullptr},
    {72, nullptr},
    {73, nullptr},
    {74, nullptr},
    {75,
     u"<v:shapetype id=\"_x0000_t75\" coordsize=\"21600,21600\" o:spt=\"75\" o:preferrelative=\"t\" "
     u"path=\"m@4@5l@4@11@9@11@9@5xe\" filled=\"f\" stroked=\"f\"><v:stroke "
     u"joinstyle=\"miter\"/><v:formulas><v:f eqn=\"if lineDrawn pixelLineWidth 0\"/><v:f eqn=\"sum @0 1 "
     u"0\"/><v:f eqn=\"sum 0 0 @1\"/><v:f eqn=\"prod @2 1 2\"/><v:f eqn=\"prod @3 21600 pixelWidth\"/><v:f "
     u"eqn=\"prod @3 21600 pixelHeight\"/><v:f eqn=\"sum @0 0 1\"/><v:f eqn=\"prod @6 1 2\"/><v:f eqn=\"prod "
     u"@7 21600 pixelWidth\"/><v:f eqn=\"sum @8 21600 0\"/><v:f eqn=\"prod @7 21600 pixelHeight\"/><v:f "
     u"eqn=\"sum @10 21600 0\"/></v:formulas><v:path o:extrusionok=\"f\" gradientshapeok=\"t\" "
     u"o:connecttype=\"rect\"/><o:lock v:ext=\"edit\" aspectratio=\"t\"/></v:shapetype>"},
    {76, nullptr},
    {77, nullptr},
    {78, nullptr},
    {79, nullptr},
    {80, nullptr},
    {81, nullptr},
    {82, nullptr},
    {83, nullptr},
    {84, nullptr},
    {85, nullptr},
    {86, nullptr},
    {87, nullptr},
    {88, nullptr},
    {89, nullptr},
    {90, nullptr},
    {91, nullptr},
    {92, nullptr},
    {93, nullptr},
    {94, nullptr},
    {95, nullptr},
    {96, nullptr},
    {97, nullptr},
    {98, nullptr},
    {99, nullptr},
    {101, nullptr},
    {102, nullptr},
    {103, nullptr},
    {104, nullptr},
    {105, nullptr},
    {106, nullptr},
    {107, nullptr},
    {108, nullptr},
    {109, nullptr},
    {110, nullptr},
    {111, nullptr},
    {112, nullptr},
    {113, nullptr},
    {114, nullptr},
    {115, nullptr},
    {116, nullptr},
    {117, nullptr},
    {118, nullptr},
    {119, nullptr},
    {120, nullptr},
    {121, nullptr},
    {122, nullptr},
    {123, nullptr},
    {124, nullptr},
    {125, nullptr},
    {126, nullptr},
    {127, nullptr},
    {128, nullptr},
    {130, nullptr},
    {131, nullptr},
    {132, nullptr},
    {133, nullptr},
    {134, nullptr},
    {135, nullptr},
    {176, nullptr},
    {177, nullptr},
    {178, nullptr},
    {179, nullptr},
    {180, nullptr},
    {181, nullptr},
    {182, nullptr},
    {183, nullptr},
    {184, nullptr},
    {185, nullptr},
    {186, nullptr},
    {187, nullptr},
    {188, nullptr},
    {193, nullptr},
    {202, u"<v:shapetype id=\"_x0000_t202\" coordsize=\"21600,21600\" o:spt=\"202\" "
          u"path=\"m0,0l0,21600,21600,21600,21600,0xe\"><v:stroke joinstyle=\"miter\"/><v:path "
          u"gradientshapeok=\"t\" o:connecttype=\"rect\"/></v:shapetype>"},
    {0, nullptr},
};

const VmlDrawingKind* FindVmlDrawingKind(int elementId)
{
    for (const VmlDrawingKind& k : VmlVocabularyImpl::kKinds)
        if (k.elementId == elementId) return &k;
    return nullptr;
}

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
    for (const VmlShapetypeRow* row = VmlShapetypeTable; row->presetId != 0; ++row)
        map.emplace(row->presetId, row);
}

void LookupVmlShapetype(int32_t presetId, std::u16string& out)
{
    EnsureVmlShapetypeMap();
    const auto& map = VmlVocabularyImpl::TemplateMap();
    const auto it = map.find(presetId);
    if (it == map.end()) return;
    if (it->second->text) {
        out = it->second->text;
        return;
    }
    // The declaration of the type: its id, the coordinate space of the
    // preset geometry and its number, by which readers know its shape.
    const std::u16string number = VmlVocabularyImpl::Ascii(std::to_string(presetId));
    out = u"<v:shapetype id=\"" + VmlShapetypeId(static_cast<uint32_t>(presetId)) +
          u"\" coordsize=\"21600,21600\" o:spt=\"" + number + u"\"><v:path/></v:shapetype>";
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
    if (IsPresetIdNew(presetId)) VmlVocabularyImpl::Emitted().push_back(presetId);
}

std::u16string VmlConditionalBlock(const std::vector<int32_t>& presetIds, std::u16string_view elements)
{
    std::u16string text = u"[if gte vml 1]>";
    for (int32_t id : presetIds) {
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
