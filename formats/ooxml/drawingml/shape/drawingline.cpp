/*
 * Converts between a DrawingML ln element and a Pen, one function for each direction. Import
 * starts from the default pen and overrides it with what the element gives. Export asks the pen
 * through LineIsSet which properties are its own and leaves the rest out, so that a value the line
 * takes from its style isn't pinned in the file. The fill goes out whenever the brush isn't empty,
 * and kept markup is handed on without such a test. The value tables serve both directions, so one
 * new row makes an enum value both readable and writable.
 */
#include "formats/ooxml/drawingml/shape/drawingline.h"

#include "formats/ooxml/drawingml/shape/drawingfill.h"
#include "formats/ooxml/drawingml/shape/drawingunits.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/drawingml/shape/valuetable.h"
#include "ooxml/ooxmlids.h"
#include "shape/style/pen.h"

#include <vector>

namespace Qel::Shape::OOXml {

namespace {

using namespace OOXML;
using namespace Qel::Shape::Render;

// Each pair holds the file's value first and the pen's second. What a value outside the table
// becomes is chosen by the caller, as the last argument of ModelFromFile or FileFromModel.
constexpr ValuePair kCaps[] = {
    {ST_LineCap::rnd, CapRound}, {ST_LineCap::sq, CapSquare}, {ST_LineCap::flat, CapFlat}};
constexpr ValuePair kCompounds[] = {
    {ST_CompoundLine::sng, CompoundSingle},          {ST_CompoundLine::dbl, CompoundDouble},
    {ST_CompoundLine::thickThin, CompoundThickThin}, {ST_CompoundLine::thinThick, CompoundThinThick},
    {ST_CompoundLine::tri, CompoundTriple},
};
constexpr ValuePair kAligns[] = {{ST_PenAlignment::ctr, PenAlignCenter},
                                 {ST_PenAlignment::in, PenAlignInset}};
// Presets only: dash lengths given as numbers go through custDash and SetCustomDash and never meet
// this table.
constexpr ValuePair kDashes[] = {
    {ST_PresetLineDashVal::solid, DashSolid},
    {ST_PresetLineDashVal::dot, DashDot},
    {ST_PresetLineDashVal::dash, DashDash},
    {ST_PresetLineDashVal::lgDash, DashLgDash},
    {ST_PresetLineDashVal::dashDot, DashDashDot},
    {ST_PresetLineDashVal::lgDashDot, DashLgDashDot},
    {ST_PresetLineDashVal::lgDashDotDot, DashLgDashDotDot},
    {ST_PresetLineDashVal::sysDash, DashSysDash},
    {ST_PresetLineDashVal::sysDot, DashSysDot},
    {ST_PresetLineDashVal::sysDashDot, DashSysDashDot},
    {ST_PresetLineDashVal::sysDashDotDot, DashSysDashDotDot},
};
// Shared by the head and the tail end, in both directions.
constexpr ValuePair kArrows[] = {
    {ST_LineEndType::none, ArrowNone},       {ST_LineEndType::triangle, ArrowTriangle},
    {ST_LineEndType::stealth, ArrowStealth}, {ST_LineEndType::diamond, ArrowDiamond},
    {ST_LineEndType::oval, ArrowOval},       {ST_LineEndType::arrow, ArrowOpen},
};

// Wraps the plain key number in the PropertyKey that IsSet takes, so callers can pass PenKey
// constants directly.
bool LineIsSet(const Pen& pen, LONG key)
{
    return pen.IsSet(Property::PropertyKey(key));
}

// A line end: its style (an end without type has none, the schema's
// default: it still turns off an end the line's style gives), its size when
// w or len is present (an absent one of the two counting as medium).
void ReadLineEnd(const CSDObject* e, Pen& pen, bool head)
{
    // The type stays at none when the attribute is absent, and the style is set in either case.
    // That marks the end as the pen's own, which export needs in order to write the none back.
    int type = ST_LineEndType::none;
    (void)e->GetEnum(At::type, &type);
    const auto style = static_cast<ArrowStyle>(ModelFromFile(kArrows, type, ArrowNone));
    head ? pen.SetHeadArrowStyle(style) : pen.SetTailArrowStyle(style);
    int w = ST_LineEndWidth::med, len = ST_LineEndWidth::med;
    const bool hasW = e->GetEnum(At::w, &w) != FALSE;
    const bool hasLen = e->GetEnum(At::len, &len) != FALSE;
    // With neither attribute present the size is left untouched, so export doesn't write w and len
    // that the file didn't have.
    if (!hasW && !hasLen) return;
    // Width and length are packed into one number, width times 3 plus length: w 2 and len 1 give
    // 7. WriteLineEnd unpacks it with / 3 and % 3, so the two must change together.
    const auto size = static_cast<ArrowSizeStyle>(3 * w + len);
    head ? pen.SetHeadArrowSize(size) : pen.SetTailArrowSize(size);
}

void WriteLineEnd(CSDObject* e, ArrowStyle style, bool sizeSet, int size)
{
    if (!e) return;
    e->SetEnum(At::type, FileFromModel(kArrows, style, ST_LineEndType::none));
    if (!sizeSet) return;
    // Brings a part into the range 0 to 2: 7 splits into 7 / 3 = 2 and 7 % 3 = 1, while a size of
    // 9 would give a width of 3, which is written as 0.
    const auto part = [](int v) { return v == 1 || v == 2 ? v : 0; };
    e->SetEnum(At::w, part(size / 3));
    e->SetEnum(At::len, part(size % 3));
}

} // namespace

std::unique_ptr<Pen> DrawingLineImport(const CSDObject* line)
{
    std::unique_ptr<Pen> pen = Pen::CreateDefault();
    // A null line still yields the default pen, so a caller can't tell a missing element from an
    // empty one by the result.
    if (!pen || !line) return pen;
    LONGLONG w = 0;
    if (line->GetLong(At::w, &w)) pen->SetWidth(EmuToUnits(w));
    int v = 0;
    // An attribute that is present but unreadable still sets the property, to the fallback; an
    // absent one leaves it unset. The cap and compound type below work the same way, and v is used
    // only after GetEnum has succeeded.
    if (line->GetAttributeText(At::algn))
        pen->SetAlignStyle(
            static_cast<PenAlignStyle>(line->GetEnum(At::algn, &v) ? ModelFromFile(kAligns, v, 0) : 0));
    if (line->GetAttributeText(At::cap))
        pen->SetCapStyle(
            static_cast<LineCapStyle>(line->GetEnum(At::cap, &v) ? ModelFromFile(kCaps, v, 1) : 1));
    if (line->GetAttributeText(At::cmpd))
        pen->SetCompoundStyle(
            static_cast<PenCompoundStyle>(line->GetEnum(At::cmpd, &v) ? ModelFromFile(kCompounds, v, 0) : 0));
    // Children are taken in document order, so of two that set the same property the later one
    // wins. Unknown children are skipped.
    for (const CSDObject* child : line->GetChildList()) {
        switch (child->GetType()) {
        case El::a_noFill:
        case El::a_solidFill:
        case El::a_gradFill:
        case El::a_pattFill:
            // A fill that can't be imported leaves the pen's brush as it was. On success the pen
            // takes over ownership.
            if (std::unique_ptr<Qel::Shape::Brush> fill = DrawingFillImport(child))
                pen->SetBrush(Memory::UniquePtr<Qel::Shape::Brush>::Adopt(std::move(fill)));
            break;
        case El::a_prstDash:
            if (child->GetAttributeText(At::val))
                pen->SetDashStyle(static_cast<DashStyle>(
                    child->GetEnum(At::val, &v) ? ModelFromFile(kDashes, v, DashSolid) : DashSolid));
            break;
        case El::a_custDash: {
            // Dash and gap lengths in thousandths of a percent of the width.
            std::vector<float> dashes;
            for (const CSDObject* ds : child->GetChildList()) {
                if (ds->GetType() != El::a_ds) continue;
                // Lengths are kept as multiples of the line width: d 300000 and sp 100000 become
                // 3.0 and 1.0. Both are pushed for each ds, so the vector's size stays even, as
                // the export loop expects.
                dashes.push_back(static_cast<float>(ds->GetInt(At::d)) / 100000.0f);
                dashes.push_back(static_cast<float>(ds->GetInt(At::sp)) / 100000.0f);
            }
            // A custDash without any ds changes nothing, so a dash set earlier stays.
            if (!dashes.empty()) pen->SetCustomDash(dashes);
            break;
        }
        case El::a_round:
            pen->SetJoinStyle(JoinRound);
            break;
        case El::a_bevel:
            pen->SetJoinStyle(JoinBevel);
            break;
        case El::a_miter: {
            pen->SetJoinStyle(JoinMiter);
            LONG lim = 0;
            // The file's 800000 becomes a limit of 8.0. Without lim the pen keeps its own limit.
            if (child->GetInt(At::lim, &lim)) pen->SetMiterLimit(static_cast<float>(lim) / 100000.0f);
            break;
        }
        case El::a_headEnd:
            ReadLineEnd(child, *pen, true);
            break;
        case El::a_tailEnd:
            ReadLineEnd(child, *pen, false);
            break;
        default:
            break;
        }
    }
    // The line's extensions (a sketched look, other programs' settings) go
    // out as they came.
    if (const CSDObject* list = line->GetFirstChild(El::a_extLst)) {
        auto kept = std::make_unique<KeptElements>();
        kept->KeepChild(list);
        pen->SetKeptMarkup(KeptElements::Share(std::move(kept), line->GetPart()));
    }
    return pen;
}

void DrawingLineExport(CSDObject* line, const Pen& pen)
{
    // The children below are written in the order the schema lists them: fill, dash, join, head
    // end, tail end, then the kept extensions. Keep that order when adding one.
    if (!line) return;
    if (LineIsSet(pen, PenKey::Width)) line->SetLong(At::w, UnitsToEmu(pen.GetWidth()));
    if (LineIsSet(pen, PenKey::Cap))
        line->SetEnum(At::cap, FileFromModel(kCaps, pen.GetCapStyle(), ST_LineCap::rnd));
    if (LineIsSet(pen, PenKey::Compound))
        line->SetEnum(At::cmpd, FileFromModel(kCompounds, pen.GetCompoundStyle(), ST_CompoundLine::sng));
    if (LineIsSet(pen, PenKey::Align))
        line->SetEnum(At::algn, FileFromModel(kAligns, pen.GetAlignStyle(), ST_PenAlignment::ctr));
    if (!pen.GetBrush().IsEmpty()) DrawingLineFillExport(*pen.GetBrush(), line);
    // The schema allows one dash element, so a custom dash of the pen's own wins and the preset is
    // written only in its absence.
    if (const std::vector<float>* dashes = pen.GetCustomDash();
        dashes && LineIsSet(pen, PenKey::CustomDash)) {
        if (CSDObject* cust = line->SetChild(El::a_custDash)) {
            // Takes the lengths in pairs. An odd one at the end has no gap to go with it and is
            // dropped: five values give two ds elements.
            for (size_t i = 0; i + 1 < dashes->size(); i += 2) {
                if (CSDObject* ds = cust->AddChild(El::a_ds)) {
                    ds->SetInt(At::d, FractionToPercent((*dashes)[i]));
                    ds->SetInt(At::sp, FractionToPercent((*dashes)[i + 1]));
                }
            }
        }
    } else if (LineIsSet(pen, PenKey::Dash)) {
        if (CSDObject* dash = line->SetChild(El::a_prstDash))
            dash->SetEnum(At::val, FileFromModel(kDashes, pen.GetDashStyle(), ST_PresetLineDashVal::solid));
    }
    if (LineIsSet(pen, PenKey::Join)) {
        switch (pen.GetJoinStyle()) {
        case JoinRound:
            line->SetChild(El::a_round);
            break;
        case JoinMiter:
            if (CSDObject* miter = line->SetChild(El::a_miter)) {
                const float limit = pen.GetMiterLimit();
                // A limit of 0 is left out, giving a miter element without lim.
                if (limit != 0.0f) miter->SetInt(At::lim, FractionToPercent(limit));
            }
            break;
        case JoinBevel:
            line->SetChild(El::a_bevel);
            break;
        default:
            break;
        }
    }
    // An end set to none is written too: it turns off an end the line
    // would otherwise take from its style.
    if (LineIsSet(pen, PenKey::HeadArrow))
        WriteLineEnd(line->SetChild(El::a_headEnd), pen.GetHeadArrowStyle(),
                     LineIsSet(pen, PenKey::HeadArrowSize), pen.GetHeadArrowSize());
    // The size is looked at only when the style is set, so a size alone writes no end. ReadLineEnd
    // sets the style each time and keeps clear of that case.
    if (LineIsSet(pen, PenKey::TailArrow))
        WriteLineEnd(line->SetChild(El::a_tailEnd), pen.GetTailArrowStyle(),
                     LineIsSet(pen, PenKey::TailArrowSize), pen.GetTailArrowSize());
    WriteKeptElements(pen.GetKeptMarkup(), line);
}

} // namespace Qel::Shape::OOXml
