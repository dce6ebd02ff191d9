#include "text/model/doctextconvert.h"

#include "shape/core/emu.h"
#include "shape/core/units.h"
#include "shape/form/shapeengine.h"
#include "shape/style/effectlist.h"
#include "shape/style/imagebrush.h"
#include "shape/style/pen.h"
#include "shape/style/shadow.h"
#include "shape/style/solidbrush.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/facetablekey.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textfont.h"
#include "text/model/docbodyprops.h"
#include "text/model/docliststyle.h"
#include "text/model/doctextprops.h"
#include "text/model/doctextruns.h"
#include "text/model/doctexttransfer.h"
#include "text/model/textbulletpicture.h"
#include "text/model/textdatetime.h"
#include "text/model/textdocument.h"
#include "text/model/texthyperlink.h"
#include "text/model/textmetastring.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textparagraph.h"
#include "text/model/textrangedata.h"
#include "text/model/textstring.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

using Qel::Memory::SharePtr;
using Qel::Memory::UniquePtr;

namespace {

constexpr int kNoFontScale = 10000;
// Tab sizes are kept in quarter centimetres.
constexpr float kTabScale = float(Qel::Shape::kCentimetresPerInch);

// Export context: the key face-set indexes are looked up under.
FaceTableKey g_exportKey;

// The text object receiving the runs of the paragraph being converted; null
// for list levels.
CZorTextObject* g_converting = nullptr;

struct AutoNumberEntry
{
    int scheme;
    WORD code;
};
// DrawingML numbering schemes (ordinals of a:buAutoNum's type) and the text
// model's codes; the first entry is the fallback both ways.
constexpr AutoNumberEntry kAutoNumbers[] = {
    {8, 0x01},  // arabicPeriod
    {16, 0x10}, // circleNumDbPlain
    {15, 0x21}, // romanUcPeriod
    {5, 0x31},  // alphaUcPeriod
    {7, 0x02},  // arabicParenR
    {4, 0x41},  // alphaLcPeriod
    {27, 0x51}, // ea1JpnKorPeriod
};

bool Has(const CQelParameterSet& set, DWORD key)
{
    return set.Get() && set->HasItem(key);
}

float UnitsPerInch()
{
    const Qel::Shape::ShapeEngine* engine = Qel::Shape::ShapeEngine::Instance();
    return engine && engine->unitsPerInch > 0 ? engine->unitsPerInch : Qel::Shape::kEmuPerInchF;
}

float EmuToTabUnits(float emu)
{
    const float r = UnitsPerInch();
    const float units = float(emu / Qel::Shape::kEmuPerInchF * r);
    const float scaled = float(units * kTabScale / r);
    return float(scaled * 4.0f);
}

LONG TabUnitsToEmu(float size)
{
    const float r = UnitsPerInch();
    const float quarter = float(size * 0.25f);
    const float units = float(quarter * r / kTabScale);
    return LONG(std::trunc(units * Qel::Shape::kEmuPerInchF / r));
}

FaceNameTable* FaceTableOf(const CZorTextObject* text)
{
    if (text && text->GetFaceNameTable()) return text->GetFaceNameTable();
    CZorTextFontManager* manager = TextFontManagerObject();
    return manager ? &manager->GetFaceNameTable() : nullptr;
}

// The converting text object's key wins over the given one.
FaceTableKey KeyFor(const FaceTableKey* key)
{
    if (g_converting) return g_converting->GetFontReference();
    return key ? *key : FaceTableKey();
}

// The table keeps what the file said of a face beside its name.
void DocTextNoteFaceDetails(FaceNameTable* table, const TextFace& face, const FaceTableKey& key)
{
    if (!table) return;
    FaceDetails details;
    details.panose = face.panose;
    details.pitchFamily = face.pitchFamily;
    details.charset = face.charset;
    table->NoteFaceDetails(face.typeface, details, key);
}

// A face written from the model takes the details noted for its name.
void DocTextApplyFaceDetails(const FaceNameTable* table, TextFace& face, const FaceTableKey& key)
{
    const FaceDetails* details = table ? table->FindFaceDetails(face.typeface, key) : nullptr;
    if (!details) return;
    face.panose = details->panose;
    face.pitchFamily = details->pitchFamily;
    face.charset = details->charset;
}

int AlignmentOfDoc(LONG algn)
{
    switch (algn) {
    case 0:
        return ZorAlignLeft;
    case 2:
        return ZorAlignRight;
    case 3:
    case 4:
        return ZorAlignJustify;
    case 5:
    case 6:
        return ZorAlignDistribute;
    default:
        return ZorAlignCentre;
    }
}

int DocAlignmentOf(LONG alignment)
{
    switch (alignment) {
    case ZorAlignRight:
        return 2;
    case ZorAlignCentre:
        return 1;
    case ZorAlignJustify:
        return 3;
    case ZorAlignDistribute:
        return 5;
    default:
        return 0;
    }
}

SHORT RaiseTo(int value, int minimum)
{
    return SHORT(std::max(value, minimum));
}

// A run font holding only what the run properties give: a new font carries
// the input language, which a run read without one must not gain (it would
// be written back into the file).
// A font holding nothing: copied, it saves making a new font's languages
// only to take them off again.
const CZorTextFont& BlankFont()
{
    static const CZorTextFont blank = [] {
        CZorTextFont font;
        font.Remove(ZorFontKey::Language);
        font.Remove(ZorFontKey::AltLanguage);
        return font;
    }();
    return blank;
}

CZorTextFont RunFontOf(const DocTextRunProperties& properties, const FaceTableKey* key = nullptr)
{
    CZorTextFont font(BlankFont());
    DocRunPropertiesToFont(properties, font, key);
    return font;
}

CZorTextBrush BrushOfFill(const DocTextRunProperties& properties)
{
    CZorTextBrush brush =
        properties.GetFill().IsEmpty() ? CZorTextBrush() : CZorTextBrush(properties.GetFill());
    // Only a line that draws something outlines the glyphs.
    if (const Qel::Shape::Pen* outline = properties.GetOutline().Get();
        outline && !outline->GetBrush().IsEmpty() &&
        outline->GetBrush()->GetType() != Qel::Shape::Brush::kEmpty)
        brush.SetOutline(properties.GetOutline());
    return brush;
}

// The body's tab stops as position and kind.
std::vector<std::pair<int, int>> BodyTabStopsOf(const CZorTextDocument& document)
{
    std::vector<std::pair<int, int>> tabs;
    if (const ZorTabStop* table = document.TabStops())
        for (int i = 0; i < std::min<int>(document.GetTabCount(), ZorTabStopCount); ++i)
            tabs.emplace_back(table[i].position, table[i].kind);
    return tabs;
}

// The characters of a paragraph (without its end mark).
CQelStringW ParagraphText(const CZorTextDocument& document, const CZorTextParagraph& paragraph)
{
    const CZorTextString* string = document.GetString();
    if (!string) return CQelStringW();
    const int start = int(paragraph.GetStart());
    const int count = std::min(int(paragraph.GetLength()), string->Length() - start);
    if (count <= 0) return CQelStringW();
    // The codes are gathered first and make the string at once.
    constexpr int kShort = 256;
    char16_t shortUnits[kShort];
    std::u16string longUnits;
    char16_t* units = shortUnits;
    if (count > kShort) {
        longUnits.resize(size_t(count));
        units = longUnits.data();
    }
    int n = 0;
    for (int i = 0; i < count; ++i) {
        const CZorTextChar& ch = string->At(start + i);
        if (ch.HasCode()) units[n++] = ch.GetCode();
    }
    return CQelStringW(units, n);
}

// A read record as the paragraph's record of it. The body the record was
// read into keeps it unchanged once the text is made from it (it is copied
// before anything changes it), so the paragraph refers to the record itself
// instead of holding a copy of its own.
template <class Record>
std::shared_ptr<const Record> KeptRecord(const SharePtr<Record>& record)
{
    if (!record.Get()) return nullptr;
    return std::shared_ptr<const Record>(record.Get(), [held = record](const Record*) {});
}

// Remembers what a paragraph was read from and what it made of it. The
// paragraph data is shared with the paragraph before while they are equal
// (the items of a list are read with the same data), else with an equal one
// of a text read lately (the titles of a deck's slides).
void KeepParagraphSource(const CZorTextDocument& document, const DocTextParagraph& read,
                         std::vector<ZorRunSource> runs, const CZorTextParagraph* before,
                         CZorTextParagraph& paragraph)
{
    auto source = std::make_shared<ZorParagraphSource>();
    source->properties = KeptRecord(read.GetProperties());
    source->runs = std::move(runs);
    source->text = ParagraphText(document, paragraph);
    // The record is the paragraph's own data, which the paragraph copies
    // before it changes it.
    const ZorParagraphSource* previous = before ? before->source.get() : nullptr;
    if (previous && previous->data && previous->data == before->SharedParaData() &&
        SameParaDataValues(*previous->data, paragraph.GetParaData()))
        paragraph.ShareParaData(*before);
    else
        paragraph.ShareRecentParaData(SameParaDataValues);
    source->data = paragraph.SharedParaData();
    source->mark = paragraph.Mark().GetRunFormat();
    source->tabs = BodyTabStopsOf(document);
    paragraph.source = std::move(source);
}

// The record a run was read from whose format is the given one: the run read
// at that offset of the paragraph when it has it, else the first such run;
// null when no run of the paragraph was read with that format.
const DocTextRunProperties* KeptRunSource(const CZorTextParagraph& paragraph, const CZorTextFont& font,
                                          const CZorTextBrush& brush, int offset)
{
    if (!paragraph.source) return nullptr;
    const DocTextRunProperties* first = nullptr;
    for (const ZorRunSource& run : paragraph.source->runs) {
        const CZorTextFormats::CZorTextFormat* format = run.format.GetFormat();
        if (!run.properties || !format || !format->Equals(font, brush)) continue;
        if (run.offset == offset) return run.properties.get();
        if (!first) first = run.properties.get();
    }
    return first;
}

// Run properties made from the model, replaced by the record the run was
// read from while its format is the one that record gave (hyperlinks are
// the model's); offset: where the run starts in the paragraph.
std::unique_ptr<DocTextRunProperties> WithRunSource(const CZorTextParagraph& paragraph,
                                                    const CZorTextFont& font, const CZorTextBrush& brush,
                                                    std::unique_ptr<DocTextRunProperties> made, int offset)
{
    const DocTextRunProperties* kept = made ? KeptRunSource(paragraph, font, brush, offset) : nullptr;
    if (!kept) return made;
    std::unique_ptr<DocTextRunProperties> copy = kept->Clone();
    copy->TakeLinksOf(*made);
    return copy;
}

// The record a paragraph was read from, while the paragraph still has what
// that record gave it; null otherwise.
const DocTextParagraphProperties* UnchangedSource(const CZorTextDocument& document,
                                                  const CZorTextParagraph& paragraph)
{
    const ZorParagraphSource* source = paragraph.source.get();
    if (!source || !source->properties) return nullptr;
    if (!source->data || !SameParaDataValues(*source->data, paragraph.GetParaData())) return nullptr;
    if (!(source->mark == paragraph.Mark().GetRunFormat())) return nullptr;
    if (source->tabs != BodyTabStopsOf(document)) return nullptr;
    return source->properties.get();
}

// Inserts text formatted by the run properties at the position of paragraph
// index; returns the units inserted.
int InsertRunText(int index, int position, const CQelStringW& text, const DocTextRunProperties* properties)
{
    if (!g_converting) return 0;
    CZorTextString* string = g_converting->GetString();
    CZorTextDocument* document = g_converting->GetDocument();
    if (!string || !document) return 0;
    if (text.GetLength() == 0) {
        // A run without text formats the character it stands before (the
        // paragraph's mark while the paragraph is read): the settings the
        // run names go onto that character's own, and its fill.
        if (!properties || position < 0 || position >= string->Length()) return 0;
        CZorTextChar& at = string->At(position);
        FaceNameTable* table = FaceTableOf(g_converting);
        if (table) {
            CZorTextFontInfo info(g_converting->GetFontReference());
            if (info.CollectFont(RunFontOf(*properties), *table)) at.ApplyFontInfo(&info, *table);
            at.SetFontValid(false);
        }
        at.SetBrush(BrushOfFill(*properties));
        return 0;
    }
    // Made once, from the properties when there are any (a font is costly to
    // make and to copy).
    const CZorTextFont font = properties ? RunFontOf(*properties) : CZorTextFont();
    const CZorTextBrush brush = properties ? BrushOfFill(*properties) : CZorTextBrush();
    const WORD mask = properties ? 0xFFFF : 0;
    const int length = int(text.GetLength());
    if (!string->InsertText(position, text.GetString(), length, font, brush, mask)) return 0;
    document->AdjustLength(index, length);
    // The run's click and mouse-over links, both held by one element.
    if (properties && (properties->GetClickLink().Get() || properties->GetHoverLink().Get())) {
        auto link = std::make_unique<CZorTextHyperLink>(WORD(position), WORD(position + length));
        if (properties->GetClickLink().Get()) link->SetRecord(properties->GetClickLink()->Clone());
        if (properties->GetHoverLink().Get()) link->SetHoverRecord(properties->GetHoverLink()->Clone());
        document->RangeDatas().Add(std::move(link));
    }
    return length;
}

bool IsDateField(int type)
{
    return type >= 0 && type < ZorFieldSlideNumber;
}

int InsertField(int index, int position, const CZorDocTextField& field)
{
    // A field the program does not know keeps its name, so that it is
    // written back as it was read.
    std::unique_ptr<FieldRecord> record;
    if (field.type >= 0)
        record = FieldRecord::Create(nullptr, field.type);
    else if (field.typeName.GetLength() != 0)
        record = FieldRecord::Construct(field.typeName, nullptr);
    if (record) {
        record->id = field.id;
        if (const DocTextParagraphProperties* properties = field.GetParagraphProperties().Get()) {
            CZorTextParaData data;
            DocParagraphPropertiesToParaData(properties, data, nullptr, 0);
            record->paragraphData = data;
        }
    }
    CQelStringW text = field.GetText();
    if (IsDateField(field.type) && record) {
        const DocTextRunProperties* run = field.GetRunProperties().Get();
        CQelStringW language =
            run ? CQelStringW(ParamGetString(run->GetAttributes(), DocRunKey::Lang)) : CurrentInputLanguage();
        CZorDateTimeManager* manager = DateTimeManagerObject();
        if (manager && !manager->IsFieldTextCurrent(language, record.get(), text))
            text = manager->GetFieldText(language, record->name);
    }
    if (field.type == ZorFieldSlideNumber && text.GetLength() == 0) text = u"<#>";
    const int length = InsertRunText(index, position, text, field.GetRunProperties().Get());
    CZorTextDocument* document = g_converting ? g_converting->GetDocument() : nullptr;
    if (length && document) {
        auto meta =
            std::make_unique<CZorTextMetaString>(WORD(position), WORD(position + length), std::move(record));
        meta->SetText(text);
        document->RangeDatas().Add(std::move(meta));
    }
    return length;
}

} // namespace

WORD AutoNumberCodeOfScheme(int scheme)
{
    for (const AutoNumberEntry& entry : kAutoNumbers)
        if (entry.scheme == scheme) return entry.code;
    return kAutoNumbers[0].code;
}

int AutoNumberSchemeOfCode(WORD code)
{
    for (const AutoNumberEntry& entry : kAutoNumbers)
        if (entry.code == code) return entry.scheme;
    return kAutoNumbers[0].scheme;
}

// ---- Document records into the text model.

void DocParagraphPropertiesToParaData(const DocTextParagraphProperties* properties, CZorTextParaData& data,
                                      const FaceTableKey* key, int reduction)
{
    if (!properties) return;
    const CQelParameterSet& attributes = properties->GetAttributes();
    if (Has(attributes, DocParaKey::Lvl)) {
        const LONG level = ParamGetInt(attributes, DocParaKey::Lvl);
        data.SetLevel(SHORT(std::clamp<LONG>(level, 0, 8)));
    }
    if (Has(attributes, DocParaKey::MarL))
        data.SetLeftMargin(float(DWORD(ParamGetInt(attributes, DocParaKey::MarL))));
    if (Has(attributes, DocParaKey::Indent))
        data.SetIndent(float(ParamGetInt(attributes, DocParaKey::Indent)));
    if (Has(attributes, DocParaKey::Algn))
        data.SetAlignment(AlignmentOfDoc(ParamGetInt(attributes, DocParaKey::Algn)));
    if (Has(attributes, DocParaKey::LatinLnBrk))
        data.SetLatinLineBreak(ParamGetInt(attributes, DocParaKey::LatinLnBrk) != 0);
    if (Has(attributes, DocParaKey::EaLnBrk))
        data.SetEastAsianLineBreak(ParamGetInt(attributes, DocParaKey::EaLnBrk) != 0);
    if (Has(attributes, DocParaKey::HangingPunct))
        data.SetHangingPunctuation(ParamGetInt(attributes, DocParaKey::HangingPunct) != 0);

    // Exact spacing (points) and a percentage exclude each other: the one
    // given is set and the other cleared, so that neither is inherited past it.
    if (const TextSpacing* line = properties->GetLineSpacing().Get()) {
        const int percent = line->kind == 1 ? 100 : line->value / 1000;
        data.SetLineSpacing(RaiseTo(SHORT(percent - 100), -100));
        data.SetExactLineSpacing(line->kind == 1 ? std::max(1, line->value) : 0);
    }
    // The autofit's reduction takes its share off an exact spacing, else off
    // the percentage.
    if (reduction != 0) {
        const LONG exact = data.GetExactLineSpacing();
        if (exact > 0) {
            data.SetExactLineSpacing(
                std::max<LONG>(1, LONG(std::lround(double(exact) * (100000.0 - reduction) / 100000.0))));
        } else {
            const int current =
                Has(data.Spacing().Set(), ZorSpacingKey::LineSpacing) ? data.GetLineSpacing() : 0;
            data.SetLineSpacing(RaiseTo(current - reduction / 1000, -100));
        }
    }
    if (const TextSpacing* before = properties->GetSpaceBefore().Get()) {
        if (before->kind == 1)
            data.SetSpaceBefore(SHORT(before->value / 100), false);
        else
            data.SetSpaceBefore(SHORT(before->value / 1000), true);
    }
    if (const TextSpacing* after = properties->GetSpaceAfter().Get()) {
        if (after->kind == 1)
            data.SetSpaceAfter(SHORT(after->value / 100), false);
        else
            data.SetSpaceAfter(SHORT(after->value / 1000), true);
    }

    const TextBullet* bullet = properties->GetBullet().Get();
    if (bullet) {
        switch (bullet->kind) {
        case TextBullet::kAutoNumber: {
            const TextAutoNumber* numbering = bullet->numbering.Get();
            const int start = numbering ? numbering->start : 1;
            data.SetNumberStart(SHORT(start == 1 ? 0 : start));
            data.SetBulletKind(ZorBulletAutoNumber);
            data.SetBulletCode(AutoNumberCodeOfScheme(numbering ? numbering->scheme : 0));
            break;
        }
        case TextBullet::kCharacter:
            data.SetBulletKind(ZorBulletCharacter);
            data.SetBulletCode(bullet->character.GetLength() ? WORD(bullet->character.GetString()[0]) : 0);
            break;
        case TextBullet::kPicture: {
            if (const Qel::Shape::ImageBrush* picture = bullet->picture.Get()) {
                std::unique_ptr<Qel::Shape::Brush> copy = std::make_unique<Qel::Shape::ImageBrush>(*picture);
                data.SetBulletPictureBrush(
                    CZorTextBrush(UniquePtr<Qel::Shape::Brush>::Adopt(std::move(copy))));
            }
            data.SetBulletKind(ZorBulletPicture);
            const CZorTextBulletManager* manager = TextBulletManagerObject();
            data.SetBulletCode(WORD(manager ? manager->GetPictureList().size() : 0));
            break;
        }
        default:
            data.SetBulletKind(ZorBulletNone);
            break;
        }
    }
    if (const TextSpacing* size = properties->GetBulletSize().Get())
        // A size in points has no percentage of the text; it takes the
        // smallest size, as the model keeps percentages only.
        data.SetBulletSize(WORD(size->kind == 1 ? 0 : std::max(0, size->value / 1000)));
    if (const Qel::Shape::Color* colour = properties->GetBulletColour().Get()) {
        if (!bullet || bullet->kind != TextBullet::kPicture) data.Bullet().SetColour(CZorTextBrush(*colour));
    }
    if (const TextFace* face = properties->GetBulletFace().Get()) {
        if (face->typeface == CQelStringW(u"Wingdings") && data.GetBulletKind() == ZorBulletCharacter) {
            WORD code = data.GetBulletCode();
            if (code >= 0x20 && code <= 0xFF) code |= 0xF000;
            data.SetBulletCode(code);
        }
        FaceNameTable* table = FaceTableOf(g_converting);
        const int index = table ? InternFaceName(face->typeface, *table, KeyFor(key)) : -1;
        if (index >= 0) data.SetBulletFont(WORD(index));
        DocTextNoteFaceDetails(table, *face, KeyFor(key));
    }
    if (Has(attributes, DocParaKey::DefTabSz))
        ParamSetFloat(data.Set(), ZorParaKey::DefaultTabInterval,
                      EmuToTabUnits(float(ParamGetInt(attributes, DocParaKey::DefTabSz))));
}

void DocRunPropertiesToFont(const DocTextRunProperties& properties, CZorTextFont& font,
                            const FaceTableKey* key)
{
    const CQelParameterSet& attributes = properties.GetAttributes();
    if (Has(attributes, DocRunKey::Lang)) font.SetLanguage(ParamGetString(attributes, DocRunKey::Lang));
    if (Has(attributes, DocRunKey::AltLang))
        font.SetAltLanguage(properties.GetAltLanguage().GetString());
    else
        font.Remove(ZorFontKey::AltLanguage);
    if (Has(attributes, DocRunKey::Sz)) {
        font.SetSize(float(DWORD(ParamGetInt(attributes, DocRunKey::Sz))) / 100.0f);
        font.SetInt(ZorFontKey::SizeExplicit, 1, PARAM_LONG);
    }
    const auto flag = [&](DWORD from, DWORD to) {
        if (!Has(attributes, from)) return;
        font.SetInt(to, ParamGetInt(attributes, from) != 0 ? 1 : 0, PARAM_LONG);
        font.UpdateRegularFlag();
    };
    flag(DocRunKey::B, ZorFontKey::Bold);
    flag(DocRunKey::I, ZorFontKey::Italic);
    flag(DocRunKey::Embossed, ZorFontKey::Embossed);
    if (Has(attributes, DocRunKey::U) && ParamGetInt(attributes, DocRunKey::U) != 0) {
        font.SetInt(ZorFontKey::Underline, 1, PARAM_LONG);
        font.UpdateRegularFlag();
    }
    if (Has(attributes, DocRunKey::Strike) && ParamGetInt(attributes, DocRunKey::Strike) == 1) {
        font.SetInt(ZorFontKey::Strikeout, 1, PARAM_LONG);
        font.UpdateRegularFlag();
    }
    if (Has(attributes, DocRunKey::Cap)) {
        // none, small, all in the order of the file's values.
        const LONG cap = ParamGetInt(attributes, DocRunKey::Cap);
        font.SetCaps(cap == 1 ? ZorCapsSmall : cap == 2 ? ZorCapsAll : ZorCapsNone);
    }
    // Kerned from the size given (hundredths of a point); 0 turns kerning
    // off.
    if (Has(attributes, DocRunKey::Kern))
        font.SetKerningFrom(LONG(std::min<DWORD>(DWORD(ParamGetInt(attributes, DocRunKey::Kern)), 400000)));
    if (properties.GetEffects().count(Qel::Shape::EffectType::OuterShadow)) {
        font.SetInt(ZorFontKey::Shadow, 1, PARAM_LONG);
        font.UpdateRegularFlag();
    }
    if (Has(attributes, DocRunKey::Spc)) {
        const float percent = RatioToPercent(font.GetSize(), float(ParamGetInt(attributes, DocRunKey::Spc)));
        const LONG spacing = std::clamp<LONG>(LONG(std::trunc(percent / 100.0f)), -99, 5555);
        font.SetInt(ZorFontKey::CharSpacing, spacing, PARAM_INT32);
    }
    if (Has(attributes, DocRunKey::Baseline)) {
        const LONG offset = ParamGetInt(attributes, DocRunKey::Baseline) / 1000;
        if (offset > 0) {
            font.SetInt(ZorFontKey::Superscript, 1, PARAM_LONG);
            font.Remove(ZorFontKey::Subscript);
        } else if (offset < 0) {
            font.SetInt(ZorFontKey::Subscript, 1, PARAM_LONG);
            font.Remove(ZorFontKey::Superscript);
        }
        if (offset != 0) {
            font.UpdateRegularFlag();
            font.SetInt(ZorFontKey::BaselineOffset, offset, PARAM_INT16);
        }
    }
    const auto faceName = [&](DocTextRunProperties::FaceSlot slot) {
        const TextFace* face = properties.GetFace(slot).Get();
        return face ? face->typeface : CQelStringW();
    };
    FaceNameTable* table = FaceTableOf(g_converting);
    const int index = table ? InternFaceNames(faceName(DocTextRunProperties::kSymbol),
                                              faceName(DocTextRunProperties::kLatin),
                                              faceName(DocTextRunProperties::kEastAsian),
                                              faceName(DocTextRunProperties::kComplex), *table, KeyFor(key))
                            : -1;
    // A run naming no face keeps the face it inherits, inside a placeholder
    // or not: the key's first face set is no default face but whichever set
    // was made first under the key (a title's heading face, a bullet's
    // symbol face), which a plain text box would otherwise be drawn in.
    if (index >= 0) font.SetFaceIndex(WORD(index));
    for (const DocTextRunProperties::FaceSlot slot :
         {DocTextRunProperties::kSymbol, DocTextRunProperties::kLatin, DocTextRunProperties::kEastAsian,
          DocTextRunProperties::kComplex})
        if (const TextFace* face = properties.GetFace(slot).Get())
            DocTextNoteFaceDetails(table, *face, KeyFor(key));
}

void ApplyDefaultRunPropertiesToMark(const DocTextRunProperties* properties, CZorTextParagraph& paragraph,
                                     const FaceTableKey* key)
{
    if (!properties) return;
    const CZorTextFont font = RunFontOf(*properties, key);
    CZorTextChar mark;
    mark.SetBrush(BrushOfFill(*properties));
    mark.SetFontWithMask(font, 0xFFFF);
    mark.SetCode(ZorParagraphMark);
    paragraph.Mark() = mark;
}

bool ApplyDocParagraphProperties(const DocTextParagraphProperties* properties, const FaceTableKey* key,
                                 CZorTextParagraph& paragraph)
{
    if (!properties) return true;
    CZorTextParaData data(paragraph.GetParaData());
    DocParagraphPropertiesToParaData(properties, data, key, 0);
    paragraph.SetParaData(data);
    paragraph.SetResolved(false);
    ApplyDefaultRunPropertiesToMark(properties->GetDefaultRunProperties().Get(), paragraph, key);
    return true;
}

int ConvertLevelToParagraphSet(const DocTextParagraphProperties& properties, CQelParameterSet& holder,
                               const FaceTableKey* key)
{
    holder.Attach(CreateParameterSet(0x30CC));
    if (!holder.Get()) return 0;
    CZorTextParagraph paragraph;
    g_converting = nullptr;
    ApplyDocParagraphProperties(&properties, key, paragraph);
    return paragraph.Save(holder);
}

int ConvertDocParagraph(CZorTextObject& text, int index, const DocTextParagraph& source, int reduction)
{
    CZorTextDocument* document = text.GetDocument();
    CZorTextParagraph* entry = document ? document->ParagraphAt(index) : nullptr;
    if (!entry) return 0;
    // The text object is only known while its paragraph converts: a later
    // conversion must not reach a text object that may be gone.
    struct Converting
    {
        explicit Converting(CZorTextObject* t) { g_converting = t; }
        ~Converting() { g_converting = nullptr; }
    } converting(&text);
    // A paragraph split off the one before starts as its copy: what the
    // source does not give must not come from the paragraph before.
    // The data is made in its place from a copy of blank data.
    static const CZorTextParaData blank;
    entry->SetParaData(blank);
    entry->Mark() = CZorTextChar();
    if (const DocTextParagraphProperties* properties = source.GetProperties().Get()) {
        DocParagraphPropertiesToParaData(properties, entry->ParaData(), nullptr, reduction);
        ApplyDefaultRunPropertiesToMark(properties->GetDefaultRunProperties().Get(), *entry, nullptr);
    }
    entry->SetResolved(false);

    // The format each record gave its characters, as they hold it.
    std::vector<ZorRunSource> runs;
    CZorTextString* string = text.GetString();
    const auto keep = [&](int at, const SharePtr<DocTextRunProperties>& properties) {
        if (!properties.Get() || !string || at < 0 || at >= string->Length()) return;
        runs.push_back(
            ZorRunSource{string->At(at).GetRunFormat(), KeptRecord(properties), at - int(entry->GetStart())});
    };
    int position = int(entry->GetStart());
    for (const SharePtr<IZorDocTextRun>& run : source.GetRuns()) {
        if (!run.Get()) continue;
        const int start = position;
        switch (run->GetKind()) {
        case IZorDocTextRun::kLineBreak:
            position += InsertRunText(index, position, CQelStringW(u"\u000B"), run->GetRunProperties().Get());
            break;
        case IZorDocTextRun::kField:
            position += InsertField(index, position, static_cast<const CZorDocTextField&>(*run));
            break;
        default:
            position +=
                InsertRunText(index, position, static_cast<const CZorDocRegularTextRun&>(*run).GetText(),
                              run->GetRunProperties().Get());
            break;
        }
        if (position > start) keep(start, run->GetRunProperties());
    }

    if (const SharePtr<DocTextRunProperties>& end = source.GetEndProperties(); end.Get()) {
        const CZorTextFont font = RunFontOf(*end);
        CZorTextParagraph* paragraph = document->ParagraphAt(index);
        const int at = paragraph ? int(paragraph->GetStart() + paragraph->GetLength()) : -1;
        if (string && at >= 0 && at < string->Length()) {
            string->At(at).SetFontWithMask(font, 0xFFFF);
            string->At(at).SetBrush(BrushOfFill(*end));
            keep(at, end);
        }
    }
    if (CZorTextParagraph* paragraph = document->ParagraphAt(index))
        KeepParagraphSource(*document, source, std::move(runs),
                            index > 0 ? document->ParagraphAt(index - 1) : nullptr, *paragraph);
    return 1;
}

// ---- The text model into document records.

void SetDocExportContext(const FaceTableKey& key, int fontScale)
{
    // The font scale is not needed: run sizes are written as they stand.
    (void)fontScale;
    g_exportKey = key;
}

void DocumentToBodyProperties(const CZorTextObject* text, CZorDocTextBodyProperties* body)
{
    const CZorTextDocument* document = text ? text->GetDocument() : nullptr;
    if (!document || !body) return;
    const CQelParameterSet& settings = document->BaseSet();
    const CQelParameterSet& out = body->GetAttributes();
    // Vertical text turned half round is text turned a quarter to the left
    // (vert270), as the body properties read it.
    // (A table cell's text keeps its turn as a rotation of 180.)
    const bool vertical =
        Has(settings, ZorBodyKey::Vertical) && ParamGetInt(settings, ZorBodyKey::Vertical) == 1;
    const bool keyTurn = vertical && Has(settings, ZorBodyKey::TurnedLeft) &&
                         ParamGetInt(settings, ZorBodyKey::TurnedLeft) == 1;
    const bool rotationTurn =
        vertical && !keyTurn && Has(settings, ZorBodyKey::Rotation) && document->GetRotation() == 180;
    const bool turnedLeft = keyTurn || rotationTurn;
    if (Has(settings, ZorBodyKey::Rotation) && !rotationTurn)
        ParamSetInt(out, DocBodyKey::Rot, document->GetRotation(), PARAM_LONG);
    const struct
    {
        DWORD from;
        DWORD to;
        float (CZorTextDocument::*get)() const;
    } insets[] = {
        {ZorBodyKey::LeftInset, DocBodyKey::LIns, &CZorTextDocument::GetLeftInset},
        {ZorBodyKey::TopInset, DocBodyKey::TIns, &CZorTextDocument::GetTopInset},
        {ZorBodyKey::RightInset, DocBodyKey::RIns, &CZorTextDocument::GetRightInset},
        {ZorBodyKey::BottomInset, DocBodyKey::BIns, &CZorTextDocument::GetBottomInset},
    };
    const float r = UnitsPerInch();
    for (const auto& inset : insets)
        if (Has(settings, inset.from))
            ParamSetInt(out, inset.to,
                        LONG(std::trunc((document->*inset.get)() / r * Qel::Shape::kEmuPerInchF)),
                        PARAM_LONG);

    const int fontScale = Has(settings, ZorBodyKey::FontScale) ? document->GetFontScale() : kNoFontScale;
    const auto shrink = [&] {
        auto fit = std::make_unique<TextAutofit>();
        fit->kind = 1;
        if (fontScale != kNoFontScale)
            fit->values = SharePtr<TextAutofitValues>::Adopt(std::make_unique<TextAutofitValues>(
                TextAutofitValues{fontScale * 10, document->lineSpacingReduction}));
        return fit;
    };
    if (Has(settings, ZorBodyKey::AutofitKind)) {
        const ZorAutofitKind kind = document->GetAutofitKind();
        if (kind == ZorAutofitShrink) {
            body->SetAutofit(shrink());
        } else {
            auto fit = std::make_unique<TextAutofit>();
            fit->kind = kind == ZorAutofitShape ? ZorAutofitShape : ZorAutofitNone;
            body->SetAutofit(std::move(fit));
        }
    } else if (fontScale != kNoFontScale) {
        body->SetAutofit(shrink());
    }
    if (Has(settings, ZorBodyKey::WordWrap)) body->SetWrap(document->GetWordWrap() ? 1 : 0);
    if (Has(settings, ZorBodyKey::Vertical)) {
        const LONG stacked = vertical ? ParamGetInt(settings, ZorBodyKey::StackedLetters) : ZorStackedNone;
        const int wordArt = stacked == ZorStackedRightward  ? kVertWordArt
                            : stacked == ZorStackedLeftward ? kVertWordArtRtl
                                                            : 0;
        body->SetVert(wordArt != 0 ? wordArt : turnedLeft ? 2 : vertical ? 4 : 0);
    }
    if (Has(settings, ZorBodyKey::AnchorCentred))
        ParamSetInt(out, DocBodyKey::AnchorCtr, document->IsAnchorCentred() ? 1 : 0, PARAM_UINT8);
    if (Has(settings, ZorBodyKey::Anchor)) {
        const int anchor = document->GetAnchor();
        body->SetAnchor(anchor == ZorAnchorBottom ? 2 : anchor == ZorAnchorMiddle ? 1 : 0);
    }
    if (Has(settings, ZorBodyKey::HasTextSpacing))
        body->SetFlatTextDepth(std::make_unique<int32_t>(ParamGetInt(settings, ZorBodyKey::FlatTextDepth)));
}

namespace {

void ExportTabStops(const CZorTextDocument& document, DocTextParagraphProperties& out)
{
    const ZorTabStop* table = document.TabStops();
    if (!table) return;
    TabStopList stops;
    for (int i = 0; i < std::min<int>(document.GetTabCount(), ZorTabStopCount); ++i) {
        const int kind = table[i].kind;
        if (kind < 2 || kind > 5) continue;
        stops.push_back(TabStop{TabUnitsToEmu(float(table[i].position)), kind - 2});
    }
    if (!stops.empty()) out.SetTabStops(stops);
}

// A picture bullet without a picture of its own draws the bullet list's
// picture of its number (the first one for a number past the list); the
// export writes that picture.
std::unique_ptr<Qel::Shape::ImageBrush> ListedBulletPicture(WORD code)
{
    const CZorTextBulletManager* manager = TextBulletManagerObject();
    if (!manager) return nullptr;
    const ImageBulletList& list = manager->GetPictureList();
    const size_t index = code < list.size() ? code : 0;
    const CQelStringW* path = GetImageBulletPath(list, index);
    if (!path || path->GetLength() == 0) return nullptr;
    std::unique_ptr<Qel::Shape::ImageBrush> brush = Qel::Shape::ImageBrush::CreateFromPath(
        *path, false, Qel::Shape::Render::TileNone, 0, 0, 1, 1, Qel::Shape::Render::kRectAlignTopLeft, true,
        nullptr, Qel::Shape::Render::OffsetRect{});
    if (!brush || !brush->GetImageSource().Get()) return nullptr;
    return brush;
}

void ExportBullet(const CZorTextParaData& data, DocTextParagraphProperties& out)
{
    const CQelParameterSet& set = data.Bullet().Set();
    const bool hasKind = Has(set, ZorBulletKey::Kind);
    const int kind = data.GetBulletKind();
    auto bullet = std::make_unique<TextBullet>();
    if (kind == ZorBulletCharacter && Has(set, ZorBulletKey::Code)) {
        const char16_t code[2] = {char16_t(data.GetBulletCode()), 0};
        bullet->SetCharacter(CQelStringW(code));
    } else if (kind == ZorBulletAutoNumber && Has(set, ZorBulletKey::Code)) {
        auto numbering = std::make_unique<TextAutoNumber>();
        numbering->scheme = AutoNumberSchemeOfCode(data.GetBulletCode());
        numbering->start = 1;
        if (Has(set, ZorBulletKey::NumberStart)) {
            const int start = data.GetNumberStart();
            numbering->start = start == 0 ? 1 : start;
        }
        bullet->SetAutoNumber(std::move(numbering));
    } else if (kind == ZorBulletPicture) {
        const auto* image =
            dynamic_cast<const Qel::Shape::ImageBrush*>(data.Bullet().pictureBrush.GetBrush().Get());
        if (image) {
            bullet->SetPicture(std::make_unique<Qel::Shape::ImageBrush>(*image));
        } else if (std::unique_ptr<Qel::Shape::ImageBrush> listed =
                       ListedBulletPicture(data.GetBulletCode())) {
            bullet->SetPicture(std::move(listed));
        }
    }
    if (Has(set, ZorBulletKey::Size)) {
        auto size = std::make_unique<TextSpacing>();
        size->value = int32_t(data.GetBulletSize()) * 1000;
        out.SetBulletSize(std::move(size));
    }
    Qel::Shape::Color colour;
    if (Has(set, ZorBulletKey::HasColour) && kind != ZorBulletPicture &&
        data.Bullet().colour.GetSolidColor(colour))
        out.SetBulletColour(SharePtr<Qel::Shape::Color>::Adopt(std::make_unique<Qel::Shape::Color>(colour)));
    if (Has(set, ZorBulletKey::Face)) {
        auto face = std::make_unique<TextFace>();
        face->typeface = u"mn-ea";
        FaceMap faces;
        FaceNameTable* table = FaceTableOf(nullptr);
        WORD index = 0;
        data.GetBulletFont(index);
        if (table && table->GetEntry(index, faces, g_exportKey)) {
            for (int slot = 0; slot < 4; ++slot) {
                const auto found = faces.find(slot);
                if (found == faces.end()) continue;
                face->typeface = found->second;
                if (found->second == CQelStringW(u"Wingdings") && bullet->kind == TextBullet::kCharacter &&
                    bullet->character.GetLength() == 1) {
                    const WORD c = WORD(bullet->character.GetString()[0]);
                    if (c >= 0xF020 && c <= 0xF0FF) {
                        const char16_t plain[2] = {char16_t(c & 0xFFF), 0};
                        bullet->SetCharacter(CQelStringW(plain));
                    }
                }
            }
        }
        DocTextApplyFaceDetails(table, *face, g_exportKey);
        out.SetBulletFace(std::move(face));
    }
    if (hasKind) out.SetBullet(std::move(bullet));
}

// reduction: the body's line spacing reduction the import took off the
// paragraph's line spacing (thousandths of a percent), given back here.
void ExportParagraphData(const CZorTextParaData& data, DocTextParagraphProperties& out, bool lineBreaks,
                         int reduction)
{
    const CQelParameterSet& set = data.Set();
    const CQelParameterSet& attributes = out.GetAttributes();
    if (Has(set, ZorParaKey::DefaultTabInterval))
        ParamSetInt(attributes, DocParaKey::DefTabSz, TabUnitsToEmu(data.GetDefaultTabInterval()),
                    PARAM_LONG);
    ExportBullet(data, out);
    if (lineBreaks) {
        if (Has(set, ZorParaKey::LatinLineBreak))
            ParamSetInt(attributes, DocParaKey::LatinLnBrk, data.GetLatinLineBreak() ? 1 : 0, PARAM_UINT8);
        if (Has(set, ZorParaKey::EastAsianLineBreak))
            ParamSetInt(attributes, DocParaKey::EaLnBrk, data.GetEastAsianLineBreak() ? 1 : 0, PARAM_UINT8);
        if (Has(set, ZorParaKey::HangingPunctuation))
            ParamSetInt(attributes, DocParaKey::HangingPunct, data.GetHangingPunctuation() ? 1 : 0,
                        PARAM_UINT8);
    }
    if (Has(set, ZorParaKey::Indent))
        ParamSetInt(attributes, DocParaKey::Indent, LONG(std::trunc(data.GetIndent())), PARAM_LONG);
    if (Has(set, ZorParaKey::LeftMargin))
        ParamSetInt(attributes, DocParaKey::MarL, LONG(std::trunc(data.GetLeftMargin())), PARAM_ULONG);
    if (Has(set, ZorParaKey::Level)) ParamSetInt(attributes, DocParaKey::Lvl, data.GetLevel(), PARAM_UINT16);
    if (Has(set, ZorParaKey::Alignment))
        ParamSetInt(attributes, DocParaKey::Algn, DocAlignmentOf(data.GetAlignment()), PARAM_UINT16);

    const CQelParameterSet& spacing = data.Spacing().Set();
    if (const LONG exact = data.GetExactLineSpacing(); exact > 0 && reduction < 100000) {
        out.SetLineSpacing(std::make_unique<TextSpacing>(
            TextSpacing{int(std::lround(double(exact) * 100000.0 / (100000.0 - reduction))), 1}));
    } else if (Has(spacing, ZorSpacingKey::LineSpacing)) {
        out.SetLineSpacing(std::make_unique<TextSpacing>(
            TextSpacing{(data.GetLineSpacing() + 100 + reduction / 1000) * 1000, 0}));
    }
    const auto space = [&](DWORD unitKey, int value) {
        const bool points = ParamGetInt(spacing, unitKey) == 0;
        return std::make_unique<TextSpacing>(points ? TextSpacing{value * 100, 1}
                                                    : TextSpacing{value * 1000, 0});
    };
    if (Has(spacing, ZorSpacingKey::SpaceBefore))
        out.SetSpaceBefore(space(ZorSpacingKey::BeforeInPercent, data.GetSpaceBefore()));
    if (Has(spacing, ZorSpacingKey::SpaceAfter))
        out.SetSpaceAfter(space(ZorSpacingKey::AfterInPercent, data.GetSpaceAfter()));
}

} // namespace

std::unique_ptr<DocTextParagraphProperties> LevelParaDataToDocProperties(const CZorTextParaData& data,
                                                                         const CZorTextDocument* document)
{
    if (!document) return nullptr;
    auto out = std::make_unique<DocTextParagraphProperties>();
    ExportTabStops(*document, *out);
    ExportParagraphData(data, *out, false, 0);
    return out;
}

void ParagraphToDocProperties(const CZorTextDocument& document, const CZorTextParagraph& paragraph,
                              DocTextParagraph& out)
{
    // A paragraph as it was read goes out as read (the file's spacing, tab
    // stops and bullet details, which the model keeps coarser).
    if (const DocTextParagraphProperties* source = UnchangedSource(document, paragraph)) {
        out.SetProperties(source->Clone());
        return;
    }
    auto properties = std::make_unique<DocTextParagraphProperties>();
    ExportTabStops(document, *properties);
    ExportParagraphData(paragraph.GetParaData(), *properties, true, paragraph.tag);
    // The paragraph's own default run properties were kept in its mark
    // record (a record with the mark code) when it was read.
    const CZorTextChar& mark = paragraph.Mark();
    if (mark.GetCode() == ZorParagraphMark) {
        const CZorTextFormatRef& format = mark.GetRunFormat();
        properties->SetDefaultRunProperties(FontBrushToDocRunProperties(format.GetFont(), format.GetBrush()));
    }
    out.SetProperties(std::move(properties));
}

void FontBrushToRunProperties(const CZorTextFont& font, const CZorTextBrush& brush,
                              const IZorTextRangeData* range, DocTextRunProperties* out)
{
    if (!out) return;
    const CQelParameterSet& attributes = out->GetAttributes();
    if (!brush.GetBrush().IsEmpty()) out->SetFill(brush.GetBrush());
    if (!brush.GetOutline().IsEmpty()) out->SetOutline(brush.GetOutline());
    if (font.Has(ZorFontKey::Language))
        ParamSetString(attributes, DocRunKey::Lang, font.GetLanguage().GetString());
    if (font.Has(ZorFontKey::AltLanguage))
        ParamSetString(attributes, DocRunKey::AltLang, font.GetAltLanguage().GetString());
    if (font.Has(ZorFontKey::Size) && font.IsSizeExplicit()) {
        // Runs keep the size the file gave them: a shrunk body scales only
        // the effective fonts of its layout, so the size is written as it
        // stands (undoing the shrink here grew the text on every save).
        const float size = font.GetSize();
        ParamSetInt(attributes, DocRunKey::Sz, LONG(std::trunc(size * 100.0f)), PARAM_ULONG);
    }
    if (font.Has(ZorFontKey::Bold)) ParamSetInt(attributes, DocRunKey::B, font.IsBold() ? 1 : 0, PARAM_UINT8);
    if (font.Has(ZorFontKey::Italic))
        ParamSetInt(attributes, DocRunKey::I, font.IsItalic() ? 1 : 0, PARAM_UINT8);
    if (font.Has(ZorFontKey::Embossed)) out->SetEmbossed(font.IsEmbossed() ? 1 : 0);
    if (font.Has(ZorFontKey::Underline) && font.IsUnderline())
        ParamSetInt(attributes, DocRunKey::U, 2, PARAM_UINT16);
    if (font.Has(ZorFontKey::Strikeout) && font.IsStrikeout())
        ParamSetInt(attributes, DocRunKey::Strike, 1, PARAM_UINT16);
    if (font.Has(ZorFontKey::Caps)) {
        const LONG caps = font.GetCaps();
        ParamSetInt(attributes, DocRunKey::Cap,
                    caps == ZorCapsSmall ? 1
                    : caps == ZorCapsAll ? 2
                                         : 0,
                    PARAM_UINT16);
    }
    if (font.Has(ZorFontKey::KerningFrom))
        ParamSetInt(attributes, DocRunKey::Kern, font.GetKerningFrom(), PARAM_ULONG);
    if (font.Has(ZorFontKey::Shadow) && font.HasShadow()) {
        // The model keeps a shadow flag only: the shadow written is the one
        // the flag draws (black at 40 percent, 3 points down and right).
        const float length = UnitsPerInch() / 24.0f;
        std::unique_ptr<Qel::Shape::OuterShadow> shadow = Qel::Shape::OuterShadow::Create(
            Qel::Shape::Color(0, 0, 0, 0.4f), length, Qel::Util::Degree(45.0f), length, false);
        if (shadow) {
            shadow->SetAlignment(Qel::Shape::Render::kRectAlignTopLeft);
            out->AddEffect(SharePtr<Qel::Shape::Effect>::Adopt(std::move(shadow)));
        }
    }
    if (font.Has(ZorFontKey::CharSpacing)) {
        // Points x percent is hundredths of a point, rounded to the nearest
        // (a rounding bias here would grow the spacing on every save).
        const double value = double(font.GetSize()) * double(font.GetCharSpacing());
        ParamSetInt(attributes, DocRunKey::Spc, LONG(std::lround(value)), PARAM_INT32);
    }
    if (font.Has(ZorFontKey::Superscript) || font.Has(ZorFontKey::Subscript)) {
        const LONG offset = font.Has(ZorFontKey::BaselineOffset) ? font.GetBaselineOffset() : 0;
        ParamSetInt(attributes, DocRunKey::Baseline, offset * 1000, PARAM_LONG);
    }
    if (font.Has(ZorFontKey::FaceIndex)) {
        FaceMap faces;
        FaceNameTable* table = FaceTableOf(nullptr);
        if (table && table->GetEntry(font.GetFaceIndex(), faces, g_exportKey)) {
            // Face-table slots: 0 East Asian, 1 Latin, 2 complex script, 3 symbol.
            const DocTextRunProperties::FaceSlot slots[] = {
                DocTextRunProperties::kEastAsian, DocTextRunProperties::kLatin,
                DocTextRunProperties::kComplex, DocTextRunProperties::kSymbol};
            for (int slot = 0; slot < 4; ++slot) {
                const auto found = faces.find(slot);
                if (found == faces.end() || found->second.GetLength() == 0) continue;
                auto face = std::make_unique<TextFace>();
                face->typeface = found->second;
                DocTextApplyFaceDetails(table, *face, g_exportKey);
                out->SetFace(slots[slot], std::move(face));
            }
        }
    }
    if (const auto* link = dynamic_cast<const CZorTextHyperLink*>(range)) {
        if (std::unique_ptr<IZorTextLinkRecord> record = link->GetRecordCopy())
            out->SetClickLink(std::move(record));
        if (std::unique_ptr<IZorTextLinkRecord> record = link->GetHoverRecordCopy())
            out->SetHoverLink(std::move(record));
    }
}

std::unique_ptr<DocTextRunProperties> FontBrushToDocRunProperties(const CZorTextFont& font,
                                                                  const CZorTextBrush& brush)
{
    auto out = std::make_unique<DocTextRunProperties>();
    FontBrushToRunProperties(font, brush, nullptr, out.get());
    return out;
}

namespace {

struct CharFormat
{
    CZorTextFont font;
    CZorTextBrush brush;
};

CharFormat FormatOf(const CZorTextChar& ch)
{
    const CZorTextFormatRef& format = ch.GetRunFormat();
    return CharFormat{format.GetFont(), format.GetBrush()};
}

} // namespace

void ParagraphRunsToDoc(const CZorTextObject& text, const CZorTextParagraph& paragraph, DocTextParagraph& out)
{
    const CZorTextString* string = text.GetString();
    const CZorTextDocument* document = text.GetDocument();
    if (!string || !document) return;
    const CZorTextRangeDatas& ranges = document->RangeDatas();

    // While the paragraph's text is what was read, a run starts where a run
    // of the file started.
    std::vector<int> readStarts;
    if (paragraph.source && paragraph.source->text == ParagraphText(*document, paragraph))
        for (const ZorRunSource& run : paragraph.source->runs)
            if (run.offset >= 0) readStarts.push_back(run.offset);
    std::sort(readStarts.begin(), readStarts.end());
    const auto startsRun = [&](int offset) {
        return std::binary_search(readStarts.begin(), readStarts.end(), offset);
    };

    CQelStringW pending;
    CharFormat pendingFormat;
    int pendingOffset = 0;
    bool started = false;
    const IZorTextRangeData* pendingLink = nullptr;
    const auto flush = [&](const IZorTextRangeData* link) {
        if (!started) return;
        auto run = std::make_unique<CZorDocRegularTextRun>(pending);
        auto properties = std::make_unique<DocTextRunProperties>();
        FontBrushToRunProperties(pendingFormat.font, pendingFormat.brush, link, properties.get());
        run->SetRunProperties(WithRunSource(paragraph, pendingFormat.font, pendingFormat.brush,
                                            std::move(properties), pendingOffset));
        out.AppendRun(std::move(run));
        pending = CQelStringW();
        started = false;
    };

    const int start = int(paragraph.GetStart());
    const int length = int(paragraph.GetLength());
    // A prompt is no text: the paragraph gives one empty run in the format
    // of its first character.
    if (document->GetPlaceholderTextFlag() != 0) {
        pendingFormat = FormatOf(start < string->Length() ? string->At(start) : paragraph.Mark());
        started = true;
        flush(nullptr);
        return;
    }
    for (int i = 0; i < length && start + i < string->Length(); ++i) {
        const int position = start + i;
        const CZorTextChar& ch = string->At(position);
        if (const auto* meta =
                dynamic_cast<const CZorTextMetaString*>(ranges.FindOfTypeAt(position, ZorRangeMetaString))) {
            flush(pendingLink);
            if (const FieldRecord* record = meta->GetFieldRecord()) {
                auto field = std::make_unique<CZorDocTextField>();
                field->id = record->id;
                field->SetTypeName(record->name);
                const CharFormat format = FormatOf(ch);
                auto properties = std::make_unique<DocTextRunProperties>();
                FontBrushToRunProperties(format.font, format.brush, meta, properties.get());
                properties = WithRunSource(paragraph, format.font, format.brush, std::move(properties), i);
                field->SetRunProperties(properties.get());
                if (out.GetProperties().Get()) field->SetParagraphProperties(out.GetProperties().Get());
                field->SetText(meta->GetText());
                out.AppendRun(std::move(field));
            }
            i += std::max(0, int(meta->GetEnd()) - int(meta->GetStart()) - 1);
            continue;
        }
        const IZorTextRangeData* link = ranges.FindOfTypeAt(position, ZorRangeHyperlink);
        if (link != pendingLink) {
            flush(pendingLink);
            pendingLink = link;
        }
        if (ch.GetCode() == ZorLineBreak) {
            flush(pendingLink);
            const CharFormat format = FormatOf(ch);
            auto lineBreak = std::make_unique<CZorDocTextLineBreak>();
            auto properties = std::make_unique<DocTextRunProperties>();
            FontBrushToRunProperties(format.font, format.brush, nullptr, properties.get());
            lineBreak->SetRunProperties(
                WithRunSource(paragraph, format.font, format.brush, std::move(properties), i));
            out.AppendRun(std::move(lineBreak));
            continue;
        }
        const CharFormat format = FormatOf(ch);
        if (started &&
            (format.font != pendingFormat.font || format.brush != pendingFormat.brush || startsRun(i)))
            flush(pendingLink);
        if (!started) {
            pendingFormat = format;
            pendingOffset = i;
            started = true;
        }
        ch.AppendCodeTo(pending);
    }
    flush(pendingLink);
}

void SetDocEndParagraphProperties(const CZorTextObject& text, const CZorTextParagraph& paragraph,
                                  DocTextParagraph& out)
{
    const CZorTextString* string = text.GetString();
    const int at = int(paragraph.GetStart() + paragraph.GetLength());
    const CZorTextChar& mark = string && at < string->Length() ? string->At(at) : paragraph.Mark();
    const CharFormat format = FormatOf(mark);
    out.SetEndProperties(WithRunSource(paragraph, format.font, format.brush,
                                       FontBrushToDocRunProperties(format.font, format.brush),
                                       int(paragraph.GetLength())));
}

namespace {

class DocTextConverter final : public IZorDocTextConverter
{
public:
    void SetExportContext(const FaceTableKey& key, int fontScale) override
    {
        SetDocExportContext(key, fontScale);
    }
    void FillParagraph(CZorTextObject& text, int index, const DocTextParagraph& source,
                       int reduction) override
    {
        ConvertDocParagraph(text, index, source, reduction);
    }
    void DocumentToBody(const CZorTextObject& text, CZorDocTextBodyProperties& out) override
    {
        DocumentToBodyProperties(&text, &out);
    }
    void ParagraphToDoc(CZorTextObject& text, int index, DocTextParagraph& out) override
    {
        const CZorTextDocument* document = text.GetDocument();
        const CZorTextParagraph* paragraph = document ? document->ParagraphAt(index) : nullptr;
        if (!paragraph) return;
        ParagraphToDocProperties(*document, *paragraph, out);
        ParagraphRunsToDoc(text, *paragraph, out);
        SetDocEndParagraphProperties(text, *paragraph, out);
    }
};

int ConvertLevel(const DocTextParagraphProperties& record, CQelParameterSet& out, const FaceTableKey* key)
{
    return ConvertLevelToParagraphSet(record, out, key);
}

} // namespace

namespace DocTextConvertRegistration {

DocTextConverter& Converter()
{
    static DocTextConverter converter;
    return converter;
}

} // namespace DocTextConvertRegistration

void RegisterDocTextConversions()
{
    SetDocTextConverter(&DocTextConvertRegistration::Converter());
    SetListLevelConverter(&ConvertLevel);
}

void UnregisterDocTextConversions()
{
    if (GetDocTextConverter() == &DocTextConvertRegistration::Converter()) SetDocTextConverter(nullptr);
    if (GetListLevelConverter() == &ConvertLevel) SetListLevelConverter(nullptr);
}

bool DocTextConversionsRegistered()
{
    return GetDocTextConverter() && GetListLevelConverter();
}
