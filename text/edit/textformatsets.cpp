/*
 * Turns a format parameter set into a changer object and runs it on the editor's selection.
 * ApplyFormatSetToSelection picks a builder by the set's class id; the builder passes the items
 * that count to a new changer, which is run once and then destroyed. A step command is looked at
 * first, and a recognised one ends the build before other values are read. No state is kept
 * between calls.
 */
#include "text/edit/textformatsets.h"

#include "text/edit/texteditor.h"
#include "text/edit/textformatchanger.h"
#include "text/fonts/textfont.h"
#include "text/model/textbrush.h"
#include "text/model/textparadata.h"

namespace {

// Present and not left empty by a merge of differing values.
bool TfsCounts(const CQelParameterSet& set, DWORD id)
{
    ParameterItem item;
    // The order matters: the set is tested before it is used, and the type is looked at only after
    // GetItem has found the item.
    return set && set->GetItem(id, &item) && item.type != PARAM_EMPTY;
}

LONG TfsInt(const CQelParameterSet& set, DWORD id)
{
    return ParamGetInt(set, id);
}

// Both float types are read as they are; other types go through GetInt, so a stored integer 18
// gives 18.0. A missing item gives 0, which looks like a stored 0, so callers ask TfsCounts first.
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
    // The status is dropped on purpose: callers test the returned set itself in their if
    // conditions.
    if (set) (void)ParamGetSubSet(set, id, out);
    return out;
}

// The brush of a brush set; a combined set's brush may come one set deeper.
CZorTextBrush TfsBrush(const CQelParameterSet& set)
{
    CZorTextBrush brush(set);
    // The inner set is taken only when it has a counting Fill item of its own; otherwise the unset
    // brush is returned.
    if (!brush.IsSet()) {
        const CQelParameterSet inner = TfsSubSet(set, ZorBrushKey::Fill);
        if (inner && TfsCounts(inner, ZorBrushKey::Fill)) brush = CZorTextBrush(inner);
    }
    return brush;
}

} // namespace

std::unique_ptr<CZorTextChanger> CreateFontChangerFromSet(CZorTextObject* text, const CQelParameterSet& set)
{
    if (!set) return nullptr;
    // A missing or merged-empty command becomes 0, which matches no step, so the set's values are
    // used instead.
    const LONG action = TfsCounts(set, ZorFontKey::Command) ? TfsInt(set, ZorFontKey::Command) : 0;
    if (action == ZorTextCommand::ShrinkFont || action == ZorTextCommand::GrowFont ||
        action == ZorTextCommand::WidenSpacing || action == ZorTextCommand::NarrowSpacing) {
        auto step = std::make_unique<CZorTextFontIncreaseChanger>(text);
        if (action == ZorTextCommand::ShrinkFont) step->sizeStep = -1;
        if (action == ZorTextCommand::GrowFont) step->sizeStep = 1;
        if (action == ZorTextCommand::WidenSpacing) step->spacingStep = 20;
        if (action == ZorTextCommand::NarrowSpacing) step->spacingStep = -20;
        return step;
    }
    auto font = std::make_unique<CZorTextFontChanger>(text);
    // Every value is given, none collected from runs.
    font->collecting = 0;
    static constexpr struct
    {
        DWORD key;
        int flag;
    } kFlags[] = {{ZorFontKey::Bold, ZorFontAttr::Bold},
                  {ZorFontKey::Italic, ZorFontAttr::Italic},
                  {ZorFontKey::Underline, ZorFontAttr::Underline},
                  {ZorFontKey::Strikeout, ZorFontAttr::Strikeout}};
    // An item has three states here: Bold 1 switches the flag on, Bold 0 switches it off, and no
    // Bold item makes no call, leaving the characters' own setting.
    for (const auto& entry : kFlags)
        if (TfsCounts(set, entry.key)) font->SetFlag(TfsInt(set, entry.key) != 0, entry.flag);
    // Shadow and embossing exclude each other.
    if (TfsCounts(set, ZorFontKey::Shadow)) {
        const bool on = TfsInt(set, ZorFontKey::Shadow) != 0;
        font->SetFlag(on, ZorFontAttr::Shadow);
        if (on) font->SetFlag(false, ZorFontAttr::Embossed);
    }
    // Runs after the shadow block, so embossing wins when a set asks for both: the last calls
    // switch embossing on and shadow off. Switching either one off does not touch the other.
    if (TfsCounts(set, ZorFontKey::Embossed)) {
        const bool on = TfsInt(set, ZorFontKey::Embossed) != 0;
        font->SetFlag(on, ZorFontAttr::Embossed);
        if (on) font->SetFlag(false, ZorFontAttr::Shadow);
    }
    if (TfsCounts(set, ZorFontKey::Superscript))
        font->SetSuperscript(TfsInt(set, ZorFontKey::Superscript) != 0, 30);
    if (TfsCounts(set, ZorFontKey::Subscript)) {
        const bool on = TfsInt(set, ZorFontKey::Subscript) != 0;
        font->SetFlag(on, ZorFontAttr::Subscript);
        // Written only when subscript is switched on, so a set with Superscript 1 and Subscript 0
        // does not put -24 over the superscript just set.
        if (on) font->baselineOffset = -24;
    }
    if (TfsCounts(set, ZorFontKey::CharSpacing)) font->SetCharSpacing(TfsInt(set, ZorFontKey::CharSpacing));
    if (TfsCounts(set, ZorFontKey::Size)) {
        // Read as a real so that 10.5 is not cut to a whole number. explicitSize is raised only
        // together with a size from the set.
        font->SetSize(TfsReal(set, ZorFontKey::Size));
        font->explicitSize = 1;
    }
    static constexpr struct
    {
        DWORD key;
        int slot;
    } kFaces[] = {{ZorFontKey::EastAsianFace, 0},
                  {ZorFontKey::LatinFace, 1},
                  {ZorFontKey::ComplexFace, 2},
                  {ZorFontKey::SymbolFace, 3}};
    // A face item with a null or empty string is skipped, so an empty name cannot replace a face.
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
    const LONG action = TfsCounts(set, ZorParaKey::Command) ? TfsInt(set, ZorParaKey::Command) : 0;
    // The paragraph steps are calls on the ordinary paragraph changer, unlike the font steps with
    // their own class. Each case returns at once so that alignment, spacing and bullet items in
    // the same set are not mixed into the step.
    switch (action) {
    case ZorTextCommand::Promote:
        paragraph->Promote();
        return paragraph;
    case ZorTextCommand::Demote:
        paragraph->Demote();
        return paragraph;
    case ZorTextCommand::MoreLineSpacing:
        paragraph->IncreaseLineSpacing();
        return paragraph;
    case ZorTextCommand::LessLineSpacing:
        paragraph->DecreaseLineSpacing();
        return paragraph;
    // No command, or one that is not a paragraph step such as GrowFont, goes on to the values.
    default:
        break;
    }
    if (TfsCounts(set, ZorParaKey::Alignment)) paragraph->SetAlignment(TfsInt(set, ZorParaKey::Alignment));
    if (TfsCounts(set, ZorParaKey::LeftMargin))
        paragraph->SetLeftMargin(TfsReal(set, ZorParaKey::LeftMargin));
    if (TfsCounts(set, ZorParaKey::Indent)) paragraph->SetIndent(TfsReal(set, ZorParaKey::Indent));
    if (TfsCounts(set, ZorParaKey::LatinLineBreak))
        paragraph->SetLatinLineBreak(TfsInt(set, ZorParaKey::LatinLineBreak) != 0);
    if (TfsCounts(set, ZorParaKey::EastAsianLineBreak))
        paragraph->SetEastAsianLineBreak(TfsInt(set, ZorParaKey::EastAsianLineBreak) != 0);
    if (TfsCounts(set, ZorParaKey::HangingPunctuation))
        paragraph->SetHangingPunctuation(TfsInt(set, ZorParaKey::HangingPunctuation) != 0);
    // Spacing lies one set deeper. Its values are narrowed to SHORT, so they have to lie between
    // -32768 and 32767.
    if (const CQelParameterSet spacing = TfsSubSet(set, ZorParaKey::SpacingRecord)) {
        if (TfsCounts(spacing, ZorSpacingKey::LineSpacing))
            paragraph->SetLineSpacing(static_cast<SHORT>(TfsInt(spacing, ZorSpacingKey::LineSpacing)));
        if (TfsCounts(spacing, ZorSpacingKey::SpaceBefore))
            paragraph->SetSpaceBefore(static_cast<SHORT>(TfsInt(spacing, ZorSpacingKey::SpaceBefore)));
        if (TfsCounts(spacing, ZorSpacingKey::SpaceAfter))
            paragraph->SetSpaceAfter(static_cast<SHORT>(TfsInt(spacing, ZorSpacingKey::SpaceAfter)));
    }
    // Once a bullet record is present, a missing face, code or number start is removed, while a
    // missing size, kind or brush is left alone. A record holding only Code 0x2022 therefore sets
    // that code, removes the face and number start, and makes no call for the rest. Without the
    // record no bullet setting is touched.
    if (const CQelParameterSet bullet = TfsSubSet(set, ZorParaKey::BulletRecord)) {
        if (TfsCounts(bullet, ZorBulletKey::Face))
            paragraph->SetBulletFace(TfsInt(bullet, ZorBulletKey::Face));
        else
            paragraph->RemoveBulletFace();
        if (TfsCounts(bullet, ZorBulletKey::Code))
            paragraph->SetBulletCode(static_cast<WORD>(TfsInt(bullet, ZorBulletKey::Code)));
        else
            paragraph->RemoveBulletCode();
        if (TfsCounts(bullet, ZorBulletKey::Size))
            paragraph->SetBulletSize(static_cast<WORD>(TfsInt(bullet, ZorBulletKey::Size)));
        if (TfsCounts(bullet, ZorBulletKey::NumberStart))
            paragraph->SetNumberStart(static_cast<SHORT>(TfsInt(bullet, ZorBulletKey::NumberStart)));
        else
            paragraph->RemoveNumberStart();
        if (TfsCounts(bullet, ZorBulletKey::Kind))
            paragraph->SetBulletKind(TfsInt(bullet, ZorBulletKey::Kind));
        // The item under HasColour is read as a brush set, not as a yes or no value.
        if (const CQelParameterSet brush = TfsSubSet(bullet, ZorBulletKey::HasColour))
            paragraph->SetBulletBrush(CZorTextBrush(brush));
    }
    return paragraph;
}

std::unique_ptr<CZorTextChanger> CreateBrushChangerFromSet(CZorTextObject* text, const CQelParameterSet& set)
{
    if (!set) return nullptr;
    auto brush = std::make_unique<CZorTextBrushChanger>(text);
    // Called without a TfsCounts test, because an unset brush is meaningful here too.
    brush->SetBrush(TfsBrush(set));
    return brush;
}

int ApplyFormatSetToSelection(CZorTextEditor& editor, const CQelParameterSet& set)
{
    CZorTextObject* text = editor.GetTextObject();
    if (!text || !set) return 0;
    // The changer belongs to this call and is gone when it returns. The result 1 says that a
    // changer was built and run, not that any text changed.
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
    // Each part present runs as its own changer, one after the other on the same editor. The |=
    // always evaluates its right side, so an earlier success does not skip a later part: paragraph
    // and font without a brush give 1 | 1 = 1.
    case ZorTextFormatSet::Combined: {
        int applied = 0;
        if (const CQelParameterSet paragraph = TfsSubSet(set, ZorCombinedFormatKey::Paragraph))
            applied |= apply(CreateParagraphChangerFromSet(text, paragraph));
        if (const CQelParameterSet brush = TfsSubSet(set, ZorCombinedFormatKey::Brush))
            applied |= apply(CreateBrushChangerFromSet(text, brush));
        if (const CQelParameterSet font = TfsSubSet(set, ZorCombinedFormatKey::Font))
            applied |= apply(CreateFontChangerFromSet(text, font));
        return applied;
    }
    default:
        return 0;
    }
}
