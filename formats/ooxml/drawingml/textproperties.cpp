/*
 * Moves DrawingML list styles, paragraph and run properties, spacing, tab stops, runs, line breaks
 * and fields between XML elements and the text model's records. On import, an attribute table
 * fills the record's parameter set, then registered child handlers fill its other members,
 * descending from list style to paragraph level to default run properties. Children that no member
 * holds are gathered after the walk as kept markup. Export goes the other way with the same
 * tables, creates children in a fixed order and puts the kept markup out last. Several importers
 * raise the part's status on a failed child yet store what was read, so one bad element does not
 * lose the rest.
 */
#include "formats/ooxml/drawingml/textproperties.h"

#include "document/shapes/texthyperlinkrecord.h"
#include "formats/ooxml/drawingml/hyperlink.h"
#include "formats/ooxml/drawingml/shape/drawingblipfill.h"
#include "formats/ooxml/drawingml/shape/drawingcolor.h"
#include "formats/ooxml/drawingml/shape/drawingeffect.h"
#include "formats/ooxml/drawingml/shape/drawingfill.h"
#include "formats/ooxml/drawingml/shape/drawingline.h"
#include "formats/ooxml/drawingml/shape/keptelements.h"
#include "formats/ooxml/drawingml/textattributes.h"
#include "ooxml/ooxmlids.h"
#include "shape/core/guidtext.h"
#include "shape/style/brush.h"
#include "shape/style/effectlist.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"
#include "text/model/textmetastring.h"

namespace El = OOXML::El;
namespace At = OOXML::At;
using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;
using namespace Qel::Shape;
using namespace Qel::Shape::OOXml;
using namespace DrawingTextAttributes;

namespace {

// This one table drives both ReadAttributes on import and WriteAttributes on export, so a new row
// covers both directions. The kind must fit the value's range: indent is Signed because a hanging
// first line has a negative indent, while the margins are Unsigned.
constexpr AttrRule kParagraphAttributes[] = {
    {DocParaKey::MarL, At::marL, AttrKind::Unsigned},
    {DocParaKey::MarR, At::marR, AttrKind::Unsigned},
    {DocParaKey::Lvl, At::lvl, AttrKind::Small},
    {DocParaKey::Indent, At::indent, AttrKind::Signed},
    {DocParaKey::Algn, At::algn, AttrKind::Code},
    {DocParaKey::DefTabSz, At::defTabSz, AttrKind::Signed},
    {DocParaKey::Rtl, At::rtl, AttrKind::Bool},
    {DocParaKey::EaLnBrk, At::eaLnBrk, AttrKind::Bool},
    {DocParaKey::FontAlgn, At::fontAlgn, AttrKind::Code},
    {DocParaKey::LatinLnBrk, At::latinLnBrk, AttrKind::Bool},
    {DocParaKey::HangingPunct, At::hangingPunct, AttrKind::Bool},
};

// The run attributes, each stored only when present: what a file did not
// say is not written back either.
constexpr AttrRule kRunAttributes[] = {
    {DocRunKey::Kumimoji, At::kumimoji, AttrKind::Bool},
    {DocRunKey::Lang, At::lang, AttrKind::Text},
    {DocRunKey::AltLang, At::altLang, AttrKind::Text},
    {DocRunKey::Sz, At::sz, AttrKind::Unsigned},
    {DocRunKey::B, At::b, AttrKind::Bool},
    {DocRunKey::I, At::i, AttrKind::Bool},
    {DocRunKey::U, At::u, AttrKind::Code},
    {DocRunKey::Strike, At::strike, AttrKind::Code},
    {DocRunKey::Kern, At::kern, AttrKind::Unsigned},
    {DocRunKey::Cap, At::cap, AttrKind::Code},
    {DocRunKey::Spc, At::spc, AttrKind::Int32},
    {DocRunKey::NormalizeH, At::normalizeH, AttrKind::Bool},
    {DocRunKey::Baseline, At::baseline, AttrKind::Signed},
    {DocRunKey::NoProof, At::noProof, AttrKind::Bool},
    {DocRunKey::Dirty, At::dirty, AttrKind::Bool},
    {DocRunKey::Err, At::err, AttrKind::Bool},
    {DocRunKey::SmtClean, At::smtClean, AttrKind::Bool},
    {DocRunKey::SmtId, At::smtId, AttrKind::Unsigned},
    {DocRunKey::Embossed, At::zp_embossed, AttrKind::Bool},
};

// Fills the parameter set that the handle refers to; the handle itself is not changed, which is
// why it can be const.
void ReadRunAttributes(const OOXMLElement* element, const CQelParameterSet& set)
{
    // A handle without a set has nowhere to put the values, so the attributes are passed over.
    if (!set.Get()) return;
    ReadAttributes(element, set, kRunAttributes);
}

// Interns a value read from a child into the record through the setter;
// 0 when nothing could be read.
template <class T, class Setter>
int StoreInterned(std::unique_ptr<T> value, Setter set)
{
    // The 0 becomes the calling handler's own result, and the setter is not run, so the record's
    // member stays as it was.
    if (!value) return 0;
    set(UniquePtr<T>::Adopt(std::move(value)));
    return 1;
}

// Gives an empty string for a null element, so callers need no check of their own.
CQelStringW TextOf(const OOXMLElement* element)
{
    return element ? element->GetText() : CQelStringW();
}

} // namespace

// ---- CZORD_TextListStyle ----

static_assert(El::a_lvl9pPr - El::a_defPPr == 9, "the level elements follow each other");

// Relies on the ten level tokens being consecutive, which the assertion above checks: the loop
// registers them as a range, and ReadLevel and the exporter turn a token into a level index by
// subtraction and back by addition.
void CZORD_TextListStyle::RegisterHandlers()
{
    for (DWORD type = El::a_defPPr; type <= El::a_lvl9pPr; ++type)
        AddChildHandler(type, &CZORD_TextListStyle::ReadLevel);
    // Extensions are ignored in the walk because ImportStyle collects them afterwards as kept
    // markup.
    AddChildHandler(El::a_extLst, &CZORD_TextListStyle::IgnoreChild);
}

// The walk's result is returned unchanged; collecting the extensions does not affect it.
int CZORD_TextListStyle::ImportStyle()
{
    const int result = Import();
    // The list's extensions go out as they came.
    auto kept = std::make_unique<KeptElements>();
    kept->KeepChildren(GetSource(), {El::a_extLst});
    // The package part goes along with the kept markup. An importer may have no part, in which
    // case null is passed.
    m_target.SetKeptMarkup(
        KeptElements::Share(std::move(kept), GetPart() ? GetPart()->GetPackagePart() : nullptr));
    return result;
}

// Gives a level its own paragraph properties, read by the same importer that a paragraph's pPr
// uses. The list style's walk goes on to the next level whatever happens in this one.
int CZORD_TextListStyle::ReadLevel(OOXMLElement* child)
{
    auto properties = std::make_unique<DocTextParagraphProperties>();
    CZORD_TextParagraphProperties importer(child, GetPart(), *properties);
    // The level's own handlers raise what they must; the walk's answer
    // does not fail the list style.
    importer.ImportProperties();
    // The index is the token's distance from defPPr: defPPr gives 0 and lvl9pPr gives 9. Ownership
    // moves here, after the import, because the importer writes through a reference to this
    // record.
    m_target.SetLevelProperties(int(child->GetType() - El::a_defPPr), std::move(properties));
    return 1;
}

// Writes the levels in index order, which is also the order of their elements in the schema, with
// defPPr at index 0.
void CZORD_TextListStyle_Export::Export()
{
    if (!m_target) return;
    for (int level = 0; level < CZorDocTextListStyle::kLevels; ++level) {
        const DocTextParagraphProperties* properties = m_style.GetLevelProperties(level);
        // A level without properties gets no element; an empty one would turn a level the style
        // does not define into a defined one on the next import.
        if (!properties) continue;
        OOXMLElement* element = m_target->SetChild(El::a_defPPr + DWORD(level));
        if (element) CZORD_TextParagraphProperties_Export(*properties, m_context, element).Export();
    }
    WriteKeptElements(m_style.GetKeptMarkup(), m_target);
}

// ---- Faces ----

void ReadTextFaceDetails(const OOXMLElement* element, TextFace& face)
{
    // The typeface is left to the callers because they treat its absence differently: a bullet
    // font without one is dropped, a run's face is still stored.
    CQelStringW panose;
    if (element->GetString(At::panose, &panose)) face.panose = panose;
    LONG value = 0;
    // The field is touched only when the attribute was read, so a face without it keeps its
    // initial value.
    if (element->GetInt(At::pitchFamily, &value)) face.pitchFamily = int16_t(value);
    // The schema's values are bytes; East Asian faces name theirs below zero.
    if (element->GetInt(At::charset, &value) && value >= -128 && value <= 255) face.charset = int16_t(value);
}

// The typeface is written even when empty; the other three attributes are written only when the
// face holds a value for them.
void WriteTextFace(const TextFace& face, OOXMLElement* element)
{
    element->SetString(At::typeface, face.typeface.GetString());
    if (!face.panose.IsEmpty()) element->SetString(At::panose, face.panose.GetString());
    // Zero is a real pitch and family value and is written; a negative one stands for none.
    if (face.pitchFamily >= 0) element->SetInt(At::pitchFamily, face.pitchFamily);
    // A sign test would not do here, because the reader accepts charsets from -128 to 255. A
    // charset of -128 is written as -128, and only the sentinel suppresses the attribute.
    if (face.charset != kNoFaceCharset) element->SetInt(At::charset, face.charset);
}

// ---- CZORD_TextParagraphProperties ----

CZORD_TextParagraphProperties::CZORD_TextParagraphProperties(OOXMLElement* source, CPartBase* part,
                                                             DocTextParagraphProperties& target)
    : CSDImportHelper(source, part), m_target(target)
{}

CZORD_TextParagraphProperties::~CZORD_TextParagraphProperties() = default;

void CZORD_TextParagraphProperties::RegisterHandlers()
{
    // The three elements have the same content, so one handler reads them and picks the member by
    // element type. The bullet size, bullet and run face handlers are shared in the same way.
    for (const DWORD type : {El::a_lnSpc, El::a_spcBef, El::a_spcAft})
        AddChildHandler(type, &CZORD_TextParagraphProperties::ReadSpacing);
    AddChildHandler(El::a_buClr, &CZORD_TextParagraphProperties::ReadBulletColour);
    AddChildHandler(El::a_buSzPct, &CZORD_TextParagraphProperties::ReadBulletSize);
    AddChildHandler(El::a_buSzPts, &CZORD_TextParagraphProperties::ReadBulletSize);
    AddChildHandler(El::a_buFont, &CZORD_TextParagraphProperties::ReadBulletFont);
    for (const DWORD type : {El::a_buNone, El::a_buAutoNum, El::a_buChar, El::a_buBlip})
        AddChildHandler(type, &CZORD_TextParagraphProperties::ReadBullet);
    AddChildHandler(El::a_tabLst, &CZORD_TextParagraphProperties::ReadTabStops);
    AddChildHandler(El::a_defRPr, &CZORD_TextParagraphProperties::ReadDefaultRunProperties);
    // These have no member in the record. They are ignored here and picked up by ImportProperties
    // as kept markup, so an element added to this list must be added there too or it is lost on
    // export.
    for (const DWORD type : {El::a_buClrTx, El::a_buSzTx, El::a_buFontTx, El::a_extLst})
        AddChildHandler(type, &CZORD_TextParagraphProperties::IgnoreChild);
}

// Works in a fixed order: attributes, children, the pending bullet, then the kept markup. The
// bullet parts are gathered in m_parts during the walk and reach the target only after it.
int CZORD_TextParagraphProperties::ImportProperties()
{
    ReadAttributes(GetSource(), m_target.GetAttributes(), kParagraphAttributes);
    const int result = Import();
    // The bullet character is given to the bullet once every child is read;
    // the bullet then goes to the paragraph.
    if (const OptionalText::Record* character = m_parts.text.Get()) Bullet().SetCharacter(character->text);
    // A paragraph without a bullet element hands over no bullet and so leaves the matter to its
    // list style. One with buNone does hand over a bullet, which says that there is none.
    if (m_parts.bullet) m_target.SetBullet(std::move(m_parts.bullet));
    // Bullets that follow the text and extensions go out as they came.
    auto kept = std::make_unique<KeptElements>();
    kept->KeepChildren(GetSource(), {El::a_buClrTx, El::a_buSzTx, El::a_buFontTx, El::a_extLst});
    // An empty tab list (no tab stops of the level's own, where the list
    // style's would apply) holds no stop the model keeps: it goes out as it
    // came, unless the paragraph has stops again.
    if (const OOXMLElement* tabs = GetSource() ? GetSource()->GetFirstChild(El::a_tabLst) : nullptr)
        if (!tabs->GetFirstChild(El::a_tab)) kept->KeepChild(tabs);
    m_target.SetKeptMarkup(KeptElements::Share(std::move(kept)));
    return result;
}

// Reads the value into a new record and then stores it by element type. A failed read raises the
// status, but the spacing is still stored and 1 returned, so the paragraph's other children are
// not affected.
int CZORD_TextParagraphProperties::ReadSpacing(OOXMLElement* child)
{
    auto spacing = std::make_unique<TextSpacing>();
    CZORD_TextSpacing importer(child, GetPart(), *spacing);
    if (!importer.Import()) RaiseStatus(PartLoadPartFailed);
    switch (child->GetType()) {
    case El::a_lnSpc:
        m_target.SetLineSpacing(std::move(spacing));
        break;
    case El::a_spcBef:
        m_target.SetSpaceBefore(std::move(spacing));
        break;
    // Only lnSpc, spcBef and spcAft are registered for this handler, so what remains here is
    // spcAft.
    default:
        m_target.SetSpaceAfter(std::move(spacing));
        break;
    }
    return 1;
}

int CZORD_TextParagraphProperties::ReadBulletColour(OOXMLElement* child)
{
    // buClr is a wrapper; the colour is the child element inside it.
    std::unique_ptr<Color> colour = DrawingColorImport(FindColorChild(child));
    // Without a readable colour the target keeps its previous bullet colour, and the handler
    // reports failure.
    if (!colour) return 0;
    m_target.SetBulletColour(SharePtr<Color>::Adopt(std::move(colour)));
    return 1;
}

int CZORD_TextParagraphProperties::ReadBulletSize(OOXMLElement* child)
{
    LONG value = 0;
    // A size element without a value sets nothing and is not an error.
    if (!child->GetInt(At::val, &value)) return 1;
    auto size = std::make_unique<TextSpacing>();
    size->value = value;
    // The value is stored unscaled and the kind tells its unit: buSzPts with val 1200 becomes
    // value 1200 and kind 1, buSzPct with val 75000 becomes value 75000 and kind 0. The exporter
    // picks the element by the same kind.
    size->kind = child->GetType() == El::a_buSzPts ? 1 : 0;
    m_target.SetBulletSize(std::move(size));
    return 1;
}

int CZORD_TextParagraphProperties::ReadBulletFont(OOXMLElement* child)
{
    CQelStringW typeface;
    // A bullet font without a typeface is dropped whole, along with its panose, pitch and charset.
    if (!child->GetString(At::typeface, &typeface)) return 1;
    auto face = std::make_unique<TextFace>();
    face->typeface = std::move(typeface);
    ReadTextFaceDetails(child, *face);
    m_target.SetBulletFace(std::move(face));
    return 1;
}

// Creates the pending bullet on first use and returns the same one after that, so the cases of
// ReadBullet and the late character step in ImportProperties work on one object.
TextBullet& CZORD_TextParagraphProperties::Bullet()
{
    if (!m_parts.bullet) m_parts.ReplaceBullet(std::make_unique<TextBullet>());
    return *m_parts.bullet;
}

// Records which kind of bullet the paragraph has in the pending bullet. Numbering and picture are
// set on it at once, while a character waits in m_parts until the walk has ended.
int CZORD_TextParagraphProperties::ReadBullet(OOXMLElement* child)
{
    switch (child->GetType()) {
    case El::a_buNone:
        // Making sure that a bullet exists is all that is needed: its presence separates an
        // explicit buNone from a paragraph that says nothing about bullets.
        Bullet();
        break;
    case El::a_buAutoNum: {
        auto numbering = std::make_unique<TextAutoNumber>();
        int scheme = 0;
        if (child->GetEnum(At::type, &scheme)) numbering->scheme = scheme;
        // startAt is optional, and a list without it counts from 1.
        LONG start = 1;
        if (child->GetInt(At::startAt, &start))
            numbering->start = start;
        else
            numbering->start = 1;
        Bullet().SetAutoNumber(std::move(numbering));
        break;
    }
    case El::a_buChar: {
        // The character is held aside, with a flag telling whether the attribute was there.
        // ImportProperties gives it to the bullet after the walk, so it is applied after any
        // numbering or picture.
        auto character = std::make_unique<OptionalText::Record>();
        character->present = child->GetString(At::char_, &character->text) ? 1 : 0;
        Bullet();
        m_parts.ReplaceText(std::move(character));
        break;
    }
    case El::a_buBlip: {
        OOXMLElement* blip = child->GetFirstChild(El::a_blip);
        // A picture bullet without a blip is skipped before Bullet() is called, so this element
        // alone does not create a bullet.
        if (!blip) return 1;
        auto brush = ImageBrush::Create();
        if (!brush) return 0;
        DrawingBlipImport(*brush, blip);
        Bullet().SetPicture(std::move(brush));
        break;
    }
    default:
        break;
    }
    return 1;
}

int CZORD_TextParagraphProperties::ReadTabStops(OOXMLElement* child)
{
    // Emptied first so that the list holds the stops of this element alone; without it a second
    // tabLst would add to the first.
    m_parts.tabStops.clear();
    CZORD_TextTabStopList importer(child, GetPart(), m_parts.tabStops);
    // Stops read before a failure are still given to the target; the failure shows in the part's
    // status.
    if (!importer.Import()) RaiseStatus(PartLoadPartFailed);
    m_target.SetTabStops(m_parts.tabStops);
    return 1;
}

// Reads the run properties that a paragraph or list level sets for its text. They are stored even
// when the read fails, but unlike ReadSpacing this passes the failure on as its own result.
int CZORD_TextParagraphProperties::ReadDefaultRunProperties(OOXMLElement* child)
{
    auto properties = std::make_unique<DocTextRunProperties>();
    CZORD_TextCharacterProperties importer(child, GetPart(), *properties);
    const int result = importer.ImportProperties();
    m_target.SetDefaultRunProperties(std::move(properties));
    return result;
}

// Writes a member only when it is set, so that what was inherited on import stays inherited. The
// schema defines pPr's children as a sequence, so the steps must keep their order: spacings,
// bullet colour, size, font, the bullet itself, tab stops, default run properties.
void CZORD_TextParagraphProperties_Export::Export()
{
    if (!m_target) return;
    WriteAttributes(m_source.GetAttributes(), m_target, kParagraphAttributes);
    const auto spacing = [this](const SharePtr<TextSpacing>& value, DWORD type) {
        // An unset spacing gets no element; an element with a zero value would override the
        // inherited spacing.
        if (!value.Get()) return;
        if (OOXMLElement* element = m_target->SetChild(type))
            CZORD_TextSpacing_Export(*value, element).Export();
    };
    spacing(m_source.GetLineSpacing(), El::a_lnSpc);
    spacing(m_source.GetSpaceBefore(), El::a_spcBef);
    spacing(m_source.GetSpaceAfter(), El::a_spcAft);
    if (const Color* colour = m_source.GetBulletColour().Get())
        if (OOXMLElement* element = m_target->SetChild(El::a_buClr)) DrawingColorExport(*colour, element);
    if (const TextSpacing* size = m_source.GetBulletSize().Get())
        if (OOXMLElement* element = m_target->SetChild(size->kind == 1 ? El::a_buSzPts : El::a_buSzPct))
            element->SetInt(At::val, size->value);
    if (const TextFace* face = m_source.GetBulletFace().Get())
        if (OOXMLElement* element = m_target->SetChild(El::a_buFont)) WriteTextFace(*face, element);
    if (const TextBullet* bullet = m_source.GetBullet().Get()) {
        switch (bullet->kind) {
        // buNone has to be written, since leaving it out would let a bullet of the list style show
        // through.
        case TextBullet::kNone:
            m_target->SetChild(El::a_buNone);
            break;
        case TextBullet::kAutoNumber:
            if (OOXMLElement* element = m_target->SetChild(El::a_buAutoNum)) {
                // An automatic bullet without numbering details is still written, with scheme 0
                // and a start of 1.
                const TextAutoNumber* numbering = bullet->numbering.Get();
                element->SetEnum(At::type, numbering ? numbering->scheme : 0);
                element->SetInt(At::startAt, numbering ? numbering->start : 1);
            }
            break;
        case TextBullet::kCharacter:
            if (OOXMLElement* element = m_target->SetChild(El::a_buChar))
                element->SetString(At::char_, bullet->character.GetString());
            break;
        case TextBullet::kPicture:
            // The picture is tested before any element is made, so a bullet without one leaves no
            // empty buBlip behind.
            if (const ImageBrush* brush = bullet->picture.Get())
                if (OOXMLElement* element = m_target->SetChild(El::a_buBlip))
                    if (OOXMLElement* blip = element->SetChild(El::a_blip))
                        DrawingBlipExport(blip, *brush, m_context.pictures);
            break;
        default:
            break;
        }
    }
    // An empty vector writes no tabLst. A list that was empty in the source comes back through the
    // kept markup below.
    if (!m_source.GetTabStops().empty())
        if (OOXMLElement* element = m_target->SetChild(El::a_tabLst))
            CZORD_TextTabStopList_Export(m_source.GetTabStops(), element).Export();
    if (const DocTextRunProperties* run = m_source.GetDefaultRunProperties().Get())
        if (OOXMLElement* element = m_target->SetChild(El::a_defRPr))
            CZORD_TextCharacterProperties_Export(*run, m_context, element).Export();
    WriteKeptElements(m_source.GetKeptMarkup(), m_target);
}

// ---- Spacing and tab stops ----

void CZORD_TextSpacing::RegisterHandlers()
{
    AddChildHandler(El::a_spcPct, &CZORD_TextSpacing::ReadValue);
    AddChildHandler(El::a_spcPts, &CZORD_TextSpacing::ReadValue);
}

int CZORD_TextSpacing::ReadValue(OOXMLElement* child)
{
    // Stays 0 when the element has no val, so the spacing is then stored as zero rather than left
    // out.
    LONG value = 0;
    (void)child->GetInt(At::val, &value);
    m_target.value = value;
    // Kind 1 is points and 0 is percent, the convention that bullet sizes use too. For example,
    // spcPct with val 90000 gives value 90000 and kind 0, and the exporter writes the same element
    // and number again.
    m_target.kind = child->GetType() == El::a_spcPts ? 1 : 0;
    return 1;
}

void CZORD_TextSpacing_Export::Export()
{
    if (!m_target) return;
    if (OOXMLElement* element = m_target->SetChild(m_source.kind == 1 ? El::a_spcPts : El::a_spcPct))
        element->SetInt(At::val, m_source.value);
}

void CZORD_TextTabStopList::RegisterHandlers()
{
    AddChildHandler(El::a_tab, &CZORD_TextTabStopList::ReadTab);
}

// Adds a stop to the caller's vector in document order. It needs both position and alignment; a
// tab for which either cannot be read is passed over without failing the list.
int CZORD_TextTabStopList::ReadTab(OOXMLElement* child)
{
    LONG position = 0;
    int alignment = 0;
    if (child->GetInt(At::pos, &position) && child->GetEnum(At::algn, &alignment))
        m_target.push_back(TabStop{position, alignment});
    return 1;
}

void CZORD_TextTabStopList_Export::Export()
{
    if (!m_target) return;
    for (size_t i = 0; i < m_source.size(); ++i) {
        // Uses AddChild where other exporters use SetChild, because the stops are siblings of one
        // type and each needs an element of its own.
        OOXMLElement* tab = m_target->AddChild(El::a_tab);
        // If an element cannot be made the list ends here, leaving the stops already written.
        if (!tab) return;
        tab->SetInt(At::pos, m_source[i].position);
        tab->SetEnum(At::algn, m_source[i].alignment);
    }
}

// ---- CZORD_TextCharacterProperties ----

void CZORD_TextCharacterProperties::RegisterHandlers()
{
    AddChildHandler(El::a_ln, &CZORD_TextCharacterProperties::ReadOutline);
    // No fill is a fill too: the run's glyphs are not filled (an outline of
    // its own may still draw them).
    for (const DWORD type :
         {El::a_noFill, El::a_solidFill, El::a_gradFill, El::a_blipFill, El::a_pattFill, El::a_grpFill})
        AddChildHandler(type, &CZORD_TextCharacterProperties::ReadFill);
    // No handler reads these; ImportProperties keeps them as markup after the walk, and both lists
    // must name the same elements.
    for (const DWORD type : {El::a_effectDag, El::a_uLnTx, El::a_uFillTx, El::a_rtl, El::a_extLst})
        AddChildHandler(type, &CZORD_TextCharacterProperties::IgnoreChild);
    AddChildHandler(El::a_effectLst, &CZORD_TextCharacterProperties::ReadEffects);
    AddChildHandler(El::a_highlight, &CZORD_TextCharacterProperties::ReadHighlight);
    AddChildHandler(El::a_uLn, &CZORD_TextCharacterProperties::ReadUnderlineLine);
    AddChildHandler(El::a_uFill, &CZORD_TextCharacterProperties::ReadUnderlineFill);
    for (const DWORD type : {El::a_latin, El::a_ea, El::a_cs, El::a_sym})
        AddChildHandler(type, &CZORD_TextCharacterProperties::ReadFace);
    AddChildHandler(El::a_hlinkClick, &CZORD_TextCharacterProperties::ReadHyperlink);
    AddChildHandler(El::a_hlinkMouseOver, &CZORD_TextCharacterProperties::ReadHyperlink);
}

// Reads the attributes, then the children, then keeps the rest as markup. A failure raises the
// part's status and is also returned, but the later steps still run, so the record is usable
// either way.
int CZORD_TextCharacterProperties::ImportProperties()
{
    ReadRunAttributes(GetSource(), m_target.GetAttributes());
    const int result = Import();
    if (!result) RaiseStatus(PartLoadPartFailed);
    // What no member holds goes out as it came: no fill, an effect graph,
    // underlines that follow the text, the run's direction, an empty effect
    // list, extensions.
    // Properties without children (most runs') keep nothing.
    if (GetSource()->GetChildCount() == 0) {
        // Null rather than an empty holder, which spares an allocation for the common run that has
        // attributes alone.
        m_target.SetKeptMarkup(nullptr);
    } else {
        auto kept = std::make_unique<KeptElements>();
        kept->KeepChildren(GetSource(), {El::a_noFill, El::a_effectDag, El::a_uLnTx, El::a_uFillTx, El::a_rtl,
                                         El::a_extLst});
        // ReadEffects stores nothing for an empty list, so the kept markup is the one place where
        // it survives. It matters because an empty list overrides inherited effects.
        if (const OOXMLElement* effects = GetSource()->GetFirstChild(El::a_effectLst);
            effects && effects->GetChildCount() == 0)
            kept->KeepChild(effects);
        m_target.SetKeptMarkup(KeptElements::Share(std::move(kept)));
    }
    // An outer shadow switches embossing off. This must stay after both the attributes and the
    // walk, since the embossed flag comes from the first and the effects from the second: a run
    // with the flag set and an outer shadow ends up with 0.
    if (m_target.GetEffects().count(EffectType::OuterShadow)) m_target.SetEmbossed(0);
    return result;
}

int CZORD_TextCharacterProperties::ReadOutline(OOXMLElement* child)
{
    return StoreInterned(DrawingLineImport(child), [this](const auto& value) { m_target.SetOutline(value); });
}

int CZORD_TextCharacterProperties::ReadFill(OOXMLElement* child)
{
    return StoreInterned(DrawingFillImport(child), [this](const auto& value) { m_target.SetFill(value); });
}

int CZORD_TextCharacterProperties::ReadEffects(OOXMLElement* child)
{
    // An empty list is valid and succeeds without setting effects; ImportProperties keeps the
    // element itself.
    if (child->GetChildCount() == 0) return 1;
    std::unique_ptr<Effects> effects = DrawingEffectListImport(child);
    if (!effects) return 0;
    // The imported object is just a carrier: its map of effects by type goes to the record, and
    // the object ends with this call.
    m_target.SetEffects(effects->GetEffects());
    return 1;
}

int CZORD_TextCharacterProperties::ReadHighlight(OOXMLElement* child)
{
    std::unique_ptr<Color> colour = DrawingColorImport(FindColorChild(child));
    if (!colour) return 0;
    m_target.SetHighlight(SharePtr<Color>::Adopt(std::move(colour)));
    return 1;
}

int CZORD_TextCharacterProperties::ReadUnderlineLine(OOXMLElement* child)
{
    return StoreInterned(DrawingLineImport(child),
                         [this](const auto& value) { m_target.SetUnderlineLine(value); });
}

int CZORD_TextCharacterProperties::ReadUnderlineFill(OOXMLElement* child)
{
    // uFill is a wrapper, so the fill is its first child, whereas uLn is itself the line element.
    // An empty wrapper sets nothing and succeeds.
    const OOXMLElement* fill = child->GetChildAt(0);
    if (!fill) return 1;
    return StoreInterned(DrawingFillImport(fill),
                         [this](const auto& value) { m_target.SetUnderlineFill(value); });
}

int CZORD_TextCharacterProperties::ReadFace(OOXMLElement* child)
{
    // The face is stored even without a typeface, so that a panose, pitch or charset given alone
    // is not lost.
    auto face = std::make_unique<TextFace>();
    CQelStringW typeface;
    if (child->GetString(At::typeface, &typeface)) face->typeface = std::move(typeface);
    ReadTextFaceDetails(child, *face);
    // Latin is the starting choice and covers the default case below, as the handler is registered
    // only for latin, ea, cs and sym.
    DocTextRunProperties::FaceSlot slot = DocTextRunProperties::kLatin;
    switch (child->GetType()) {
    case El::a_ea:
        slot = DocTextRunProperties::kEastAsian;
        break;
    case El::a_cs:
        slot = DocTextRunProperties::kComplex;
        break;
    case El::a_sym:
        slot = DocTextRunProperties::kSymbol;
        break;
    default:
        break;
    }
    m_target.SetFace(slot, std::move(face));
    return 1;
}

int CZORD_TextCharacterProperties::ReadHyperlink(OOXMLElement* child)
{
    // The part goes along because a hyperlink element names its target by a relationship id, which
    // has meaning only within its own part.
    auto record = std::make_unique<CZorTextHyperlinkRecord>(ImportHyperlink(child, GetPart()));
    if (child->GetType() == El::a_hlinkClick)
        m_target.SetClickLink(std::move(record));
    else
        m_target.SetHoverLink(std::move(record));
    return 1;
}

// Mirrors the import, with the children in the order the schema gives for run properties: outline,
// fill, effects, highlight, underline line and fill, faces, links. A member that is not set gets
// no element.
void CZORD_TextCharacterProperties_Export::Export()
{
    if (!m_target) return;
    WriteAttributes(m_source.GetAttributes(), m_target, kRunAttributes);
    // A word-art run unchanged since it was read goes out with the size the
    // file gave it, not the one its shape's height gives it on screen.
    if (m_source.GetAttributes().Get() && m_source.GetAttributes()->HasItem(DocRunKey::ReadSz)) {
        // A negative value means that the file gave no size. With Sz 5400 and ReadSz 1800 the
        // element ends up with sz 1800; with ReadSz -1 it ends up with no sz at all.
        const LONG read = ParamGetInt(m_source.GetAttributes(), DocRunKey::ReadSz);
        // WriteAttributes above may already have written the on-screen size, so it is removed
        // first; otherwise it would stay when the file had none.
        m_target->RemoveAttribute(At::sz);
        if (read >= 0) {
            // A throwaway record that lends its parameter set, so the size goes through the same
            // rule as the table's sz row and the source record is left unchanged.
            DocTextRunProperties size;
            ParamSetInt(size.GetAttributes(), DocRunKey::Sz, read, PARAM_ULONG);
            WriteAttribute(size.GetAttributes(), m_target, {DocRunKey::Sz, At::sz, AttrKind::Unsigned});
        }
    }
    if (const Pen* pen = m_source.GetOutline().Get())
        if (OOXMLElement* line = m_target->SetChild(El::a_ln)) DrawingLineExport(line, *pen);
    // The fill element is a direct child of the run properties, so the target itself is passed;
    // the underline fill further down needs its uFill wrapper first.
    if (const Brush* fill = m_source.GetFill().Get()) DrawingFillExport(*fill, m_target, m_context.pictures);
    if (!m_source.GetEffects().empty()) {
        // The record holds a plain map while the exporter takes an Effects object, so one is built
        // from the map for this call.
        Effects effects;
        for (const auto& [type, effect] : m_source.GetEffects())
            effects.Set(effect);
        DrawingEffectListExport(m_target, effects, m_context.pictures);
    }
    if (const Color* colour = m_source.GetHighlight().Get())
        if (OOXMLElement* element = m_target->SetChild(El::a_highlight)) DrawingColorExport(*colour, element);
    if (const Pen* pen = m_source.GetUnderlineLine().Get())
        if (OOXMLElement* line = m_target->SetChild(El::a_uLn)) DrawingLineExport(line, *pen);
    if (const Brush* fill = m_source.GetUnderlineFill().Get())
        if (OOXMLElement* element = m_target->SetChild(El::a_uFill))
            DrawingFillExport(*fill, element, m_context.pictures);
    // Pairs each face slot with its element, the reverse of the choice in ReadFace. The rows stand
    // in schema order, and the loop below writes in that order.
    const struct
    {
        DocTextRunProperties::FaceSlot slot;
        DWORD element;
    } faces[] = {{DocTextRunProperties::kLatin, El::a_latin},
                 {DocTextRunProperties::kEastAsian, El::a_ea},
                 {DocTextRunProperties::kComplex, El::a_cs},
                 {DocTextRunProperties::kSymbol, El::a_sym}};
    for (const auto& entry : faces) {
        const TextFace* face = m_source.GetFace(entry.slot).Get();
        if (!face) continue;
        OOXMLElement* element = m_target->SetChild(entry.element);
        if (!element) continue;
        WriteTextFace(*face, element);
    }
    // Shared by the click and hover links. A record that yields no hyperlink information writes
    // nothing, so no element without a target is produced.
    const auto link = [this](const IZorTextLinkRecord* record, DWORD type) {
        const HyperlinkInfo* info = HyperlinkOfTextLink(record);
        if (!info) return;
        if (OOXMLElement* element = m_target->SetChild(type)) ExportHyperlink(*info, m_context.part, element);
    };
    link(m_source.GetClickLink().Get(), El::a_hlinkClick);
    link(m_source.GetHoverLink().Get(), El::a_hlinkMouseOver);
    WriteKeptElements(m_source.GetKeptMarkup(), m_target);
}

// ---- Runs ----

namespace {

// The rPr of a run or line break into new run properties of the run.
int ReadRunPropertiesOf(IZorDocTextRun& run, OOXMLElement* child, CPartBase* part)
{
    auto properties = std::make_unique<DocTextRunProperties>();
    CZORD_TextCharacterProperties importer(child, part, *properties);
    const int result = importer.ImportProperties();
    // The properties are given to the run even when the import failed, so the attributes and
    // children read so far still apply; the failure travels back in the result.
    run.SetRunProperties(std::move(properties));
    return result;
}

} // namespace

void CZORD_RegularTextRun::RegisterHandlers()
{
    AddChildHandler(El::a_rPr, &CZORD_RegularTextRun::ReadRunProperties);
    AddChildHandler(El::a_t, &CZORD_RegularTextRun::ReadText);
}

int CZORD_RegularTextRun::ReadRunProperties(OOXMLElement* child)
{
    return ReadRunPropertiesOf(m_target, child, GetPart());
}

int CZORD_RegularTextRun::ReadText(OOXMLElement* child)
{
    // An empty t element gives the run an empty text and counts as success.
    m_target.SetText(TextOf(child));
    return 1;
}

void CZORD_TextLineBreak::RegisterHandlers()
{
    AddChildHandler(El::a_rPr, &CZORD_TextLineBreak::ReadRunProperties);
}

int CZORD_TextLineBreak::ReadRunProperties(OOXMLElement* child)
{
    return ReadRunPropertiesOf(m_target, child, GetPart());
}

void CZORD_TextField::RegisterHandlers()
{
    AddChildHandler(El::a_rPr, &CZORD_TextField::ReadRunProperties);
    AddChildHandler(El::a_pPr, &CZORD_TextField::ReadParagraphProperties);
    AddChildHandler(El::a_t, &CZORD_TextField::ReadText);
}

// Reads the field's identity from its attributes and then its properties and text from the
// children. A failed walk raises the part's status, and the field keeps what was read.
int CZORD_TextField::ImportField()
{
    CQelStringW text;
    // Without an id attribute the field's id is left as it was.
    if (GetSource() && GetSource()->GetString(At::id, &text)) Qel::Util::ParseGuidOrCreate(m_target.id, text);
    // A field without a type stays without one; a type the program does not
    // know keeps its name.
    if (GetSource() && GetSource()->GetString(At::type, &text))
        m_target.SetTypeName(text);
    else
        m_target.type = ZorDocFieldUnknown;
    const int result = Import();
    if (!result) RaiseStatus(PartLoadPartFailed);
    return result;
}

int CZORD_TextField::ReadRunProperties(OOXMLElement* child)
{
    // A local record passed by address, where a run is handed a heap record that it takes over.
    // ReadParagraphProperties does the same.
    DocTextRunProperties properties;
    CZORD_TextCharacterProperties importer(child, GetPart(), properties);
    const int result = importer.ImportProperties();
    // Set before the result is returned, so a partly read record still reaches the field.
    m_target.SetRunProperties(&properties);
    return result;
}

int CZORD_TextField::ReadParagraphProperties(OOXMLElement* child)
{
    DocTextParagraphProperties properties;
    CZORD_TextParagraphProperties importer(child, GetPart(), properties);
    const int result = importer.ImportProperties();
    m_target.SetParagraphProperties(&properties);
    return result;
}

int CZORD_TextField::ReadText(OOXMLElement* child)
{
    m_target.SetText(TextOf(child));
    return 1;
}

namespace {

// Shared by runs, line breaks and fields. Without properties no rPr is written, and a line break
// is then an element without children.
void WriteRunProperties(const IZorDocTextRun& run, OOXMLElement* target,
                        const DrawingTextExportContext& context)
{
    if (const DocTextRunProperties* properties = run.GetRunProperties().Get())
        if (OOXMLElement* element = target->SetChild(El::a_rPr))
            CZORD_TextCharacterProperties_Export(*properties, context, element).Export();
}

} // namespace

void CZORD_RegularTextRun_Export::Export()
{
    if (!m_target) return;
    WriteRunProperties(m_source, m_target, m_context);
    // The t element is written even for an empty text because the schema requires it in a run, and
    // it must follow rPr.
    if (OOXMLElement* text = m_target->SetChild(El::a_t)) text->SetText(m_source.GetText().GetString());
}

void CZORD_TextLineBreak_Export::Export()
{
    if (m_target) WriteRunProperties(m_source, m_target, m_context);
}

// Writes the id and type as attributes, then rPr, pPr and t in the order the schema sets for a
// field.
void CZORD_TextField_Export::Export()
{
    if (!m_target) return;
    m_target->SetString(At::id, CQelStringW::FromGuid(m_source.id).GetString());
    // A stored type name wins over the numeric type, which lets a type the program does not know
    // go out under the name it came with. Otherwise the name is looked up from the number; a
    // negative number or one without a name writes no type attribute.
    if (m_source.typeName.GetLength() != 0)
        m_target->SetString(At::type, m_source.typeName.GetString());
    else if (const WCHAR* name = m_source.type >= 0 ? MetaStringFieldName(m_source.type) : nullptr)
        m_target->SetString(At::type, name);
    WriteRunProperties(m_source, m_target, m_context);
    if (const DocTextParagraphProperties* properties = m_source.GetParagraphProperties().Get())
        if (OOXMLElement* element = m_target->SetChild(El::a_pPr))
            CZORD_TextParagraphProperties_Export(*properties, m_context, element).Export();
    // Unlike the two property elements, the text element is written even when there is nothing to
    // put in it.
    if (OOXMLElement* text = m_target->SetChild(El::a_t)) text->SetText(m_source.GetText().GetString());
}
