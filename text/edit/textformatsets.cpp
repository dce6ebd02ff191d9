#include "text/edit/textformatsets.h"

#include "text/edit/texteditor.h"
#include "text/edit/textformatchanger.h"
#include "text/model/textbrush.h"
#include "text/model/textfont.h"

namespace {

// Present and not left empty by a merge of differing values.
bool TfsCounts(const CQelParameterSet& set, DWORD id)
{
    ParameterItem item;
    return set && set->GetItem(id, &item) && item.type != PARAM_EMPTY;
}

LONG TfsInt(const CQelParameterSet& set, DWORD id)
{
    return ParamGetInt(set, id);
}

float TfsReal(const CQelParameterSet& set, DWORD id)
{
    ParameterItem item;
    if (!set || !set->GetItem(id, &item)) return 0.0f;
    if (item.type == PARAM_FLOAT || item.type == PARAM_FLOAT2) return item.value.fltVal;
    return static_cast<float>(item.GetInt());
}

CQelParameterSet TfsSubSet(const CQelParameterSet& set, DWORD id)
{
    CQelParameterSet out;
    if (set) ParamGetSubSet(set, id, out);
    return out;
}

// The brush of a brush set; a combined set's brush may come one set deeper.
CZorTextBrush TfsBrush(const CQelParameterSet& set)
{
    CZorTextBrush brush(set);
    if (!brush.IsSet()) {
        const CQelParameterSet inner = TfsSubSet(set, 0x7000);
        if (inner && TfsCounts(inner, 0x7000)) brush = CZorTextBrush(inner);
    }
    return brush;
}

} // namespace

std::unique_ptr<CZorTextChanger> CreateFontChangerFromSet(CZorTextObject* text, const CQelParameterSet& set)
{
    if (!set) return nullptr;
    const LONG action = TfsCounts(set, 0x7011) ? TfsInt(set, 0x7011) : 0;
    if (action == 33810 || action == 33811 || action == 33821 || action == 33822) {
        auto step = std::make_unique<CZorTextFontIncreaseChanger>(text);
        if (action == 33810) step->sizeStep = -1;
        if (action == 33811) step->sizeStep = 1;
        if (action == 33821) step->spacingStep = 20;
        if (action == 33822) step->spacingStep = -20;
        return step;
    }
    auto font = std::make_unique<CZorTextFontChanger>(text);
    // Every value is given, none collected from runs.
    font->collecting = 0;
    static constexpr struct
    {
        DWORD key;
        int flag;
    } kFlags[] = {{0x7001, ZorFontAttr::Bold},
                  {0x7002, ZorFontAttr::Italic},
                  {0x7004, ZorFontAttr::Underline},
                  {0x7005, ZorFontAttr::Strikeout}};
    for (const auto& entry : kFlags)
        if (TfsCounts(set, entry.key)) font->SetFlag(TfsInt(set, entry.key) != 0, entry.flag);
    // Shadow and embossing exclude each other.
    if (TfsCounts(set, 0x700A)) {
        const bool on = TfsInt(set, 0x700A) != 0;
        font->SetFlag(on, ZorFontAttr::Shadow);
        if (on) font->SetFlag(false, ZorFontAttr::Embossed);
    }
    if (TfsCounts(set, 0x7008)) {
        const bool on = TfsInt(set, 0x7008) != 0;
        font->SetFlag(on, ZorFontAttr::Embossed);
        if (on) font->SetFlag(false, ZorFontAttr::Shadow);
    }
    if (TfsCounts(set, 0x7006)) font->SetSuperscript(TfsInt(set, 0x7006) != 0, 30);
    if (TfsCounts(set, 0x7007)) {
        const bool on = TfsInt(set, 0x7007) != 0;
        font->SetFlag(on, ZorFontAttr::Subscript);
        if (on) font->baselineOffset = -24;
    }
    if (TfsCounts(set, 0x700E)) font->SetCharSpacing(TfsInt(set, 0x700E));
    if (TfsCounts(set, 0x700B)) {
        font->SetSize(TfsReal(set, 0x700B));
        font->explicitSize = 1;
    }
    static constexpr struct
    {
        DWORD key;
        int slot;
    } kFaces[] = {{0x7013, 0}, {0x7012, 1}, {0x7014, 2}, {0x7015, 3}};
    for (const auto& entry : kFaces)
        if (TfsCounts(set, entry.key))
            if (const WCHAR* face = ParamGetString(set, entry.key); face && *face)
                font->SetFaceName(entry.slot, CQelStringW(face));
    return font;
}

std::unique_ptr<CZorTextChanger> CreateParagraphChangerFromSet(CZorTextObject* text,
                                                               const CQelParameterSet& set)
{
    if (!set) return nullptr;
    auto paragraph = std::make_unique<CZorTextParagraphChanger>(text);
    const LONG action = TfsCounts(set, 0x7007) ? TfsInt(set, 0x7007) : 0;
    switch (action) {
    case 33823:
        paragraph->Promote();
        return paragraph;
    case 33824:
        paragraph->Demote();
        return paragraph;
    case 33825:
        paragraph->IncreaseLineSpacing();
        return paragraph;
    case 33826:
        paragraph->DecreaseLineSpacing();
        return paragraph;
    default:
        break;
    }
    if (TfsCounts(set, 0x7001)) paragraph->SetAlignment(TfsInt(set, 0x7001));
    if (TfsCounts(set, 0x7004)) paragraph->SetLeftMargin(TfsReal(set, 0x7004));
    if (TfsCounts(set, 0x7003)) paragraph->SetIndent(TfsReal(set, 0x7003));
    if (TfsCounts(set, 0x7009)) paragraph->SetLatinLineBreak(TfsInt(set, 0x7009) != 0);
    if (TfsCounts(set, 0x700B)) paragraph->SetEastAsianLineBreak(TfsInt(set, 0x700B) != 0);
    if (TfsCounts(set, 0x700A)) paragraph->SetHangingPunctuation(TfsInt(set, 0x700A) != 0);
    if (const CQelParameterSet spacing = TfsSubSet(set, 0x7006)) {
        if (TfsCounts(spacing, 0x7000))
            paragraph->SetLineSpacing(static_cast<SHORT>(TfsInt(spacing, 0x7000)));
        if (TfsCounts(spacing, 0x7001))
            paragraph->SetSpaceBefore(static_cast<SHORT>(TfsInt(spacing, 0x7001)));
        if (TfsCounts(spacing, 0x7002)) paragraph->SetSpaceAfter(static_cast<SHORT>(TfsInt(spacing, 0x7002)));
    }
    if (const CQelParameterSet bullet = TfsSubSet(set, 0x7005)) {
        if (TfsCounts(bullet, 0x7000))
            paragraph->SetBulletFace(TfsInt(bullet, 0x7000));
        else
            paragraph->RemoveBulletFace();
        if (TfsCounts(bullet, 0x7001))
            paragraph->SetBulletCode(static_cast<WORD>(TfsInt(bullet, 0x7001)));
        else
            paragraph->RemoveBulletCode();
        if (TfsCounts(bullet, 0x7003)) paragraph->SetBulletSize(static_cast<WORD>(TfsInt(bullet, 0x7003)));
        if (TfsCounts(bullet, 0x7004))
            paragraph->SetNumberStart(static_cast<SHORT>(TfsInt(bullet, 0x7004)));
        else
            paragraph->RemoveNumberStart();
        if (TfsCounts(bullet, 0x7005)) paragraph->SetBulletKind(TfsInt(bullet, 0x7005));
        if (const CQelParameterSet brush = TfsSubSet(bullet, 0x7002))
            paragraph->SetBulletBrush(CZorTextBrush(brush));
    }
    return paragraph;
}

std::unique_ptr<CZorTextChanger> CreateBrushChangerFromSet(CZorTextObject* text, const CQelParameterSet& set)
{
    if (!set) return nullptr;
    auto brush = std::make_unique<CZorTextBrushChanger>(text);
    brush->SetBrush(TfsBrush(set));
    return brush;
}

int ApplyFormatSetToSelection(CZorTextEditor& editor, const CQelParameterSet& set)
{
    CZorTextObject* text = editor.GetTextObject();
    if (!text || !set) return 0;
    auto apply = [&](std::unique_ptr<CZorTextChanger> changer) {
        if (changer) changer->ApplyToSelection(editor);
        return changer ? 1 : 0;
    };
    switch (set->GetSetId()) {
    case ZorTextFormatSet::Font:
        return apply(CreateFontChangerFromSet(text, set));
    case ZorTextFormatSet::Brush:
    case ZorTextFormatSet::TextFill:
        return apply(CreateBrushChangerFromSet(text, set));
    case ZorTextFormatSet::Paragraph:
        return apply(CreateParagraphChangerFromSet(text, set));
    case ZorTextFormatSet::Combined: {
        int applied = 0;
        if (const CQelParameterSet paragraph = TfsSubSet(set, 0x7000))
            applied |= apply(CreateParagraphChangerFromSet(text, paragraph));
        if (const CQelParameterSet brush = TfsSubSet(set, 0x7002))
            applied |= apply(CreateBrushChangerFromSet(text, brush));
        if (const CQelParameterSet font = TfsSubSet(set, 0x7001))
            applied |= apply(CreateFontChangerFromSet(text, font));
        return applied;
    }
    default:
        return 0;
    }
}
