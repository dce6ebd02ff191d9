/*
 * Reads the format of a text, a range or a caret into parameter sets, and applies such sets back.
 * For reading, the class id of the holder chooses the path: effective formats are resolved
 * character by character or paragraph by paragraph, saved as sets and folded together so that the
 * values the range shares remain. For writing, the class id of the set chooses a changer, which
 * runs over the whole text or the editor's selection; a combined set is split into paragraph,
 * brush and font parts first. Formats at a bare caret go through the editor's set cache, which
 * SetSelectionFormat drops after it has run. The registration functions at the end publish the
 * same work through IZorTextEditServices.
 */
#include "text/edit/textformatcommands.h"

#include "shape/table/table.h"
#include "text/edit/textchanger.h"
#include "text/edit/texteditor.h"
#include "text/edit/textformatchanger.h"
#include "text/edit/textformatsets.h"
#include "text/fonts/fontmanager.h"
#include "text/fonts/scriptclass.h"
#include "text/fonts/textfont.h"
#include "text/fonts/textparameterset.h"
#include "text/model/textbrush.h"
#include "text/model/texteffective.h"
#include "text/model/textmetastring.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"
#include "text/model/textservices.h"
#include "text/model/textstring.h"

#include <algorithm>

namespace {

// Class id of a set that carries paragraph, brush and font formats as subsets. TfcCombined builds
// such sets; SetWholeFormat and SetSelectionFormat take them apart again.
constexpr DWORD kTfcCombined = 0x30DC;

// The holder emptied and given the class, or a new set of the class.
bool TfcPrepare(CQelParameterSet& holder, DWORD classId)
{
    // An existing set object is reused, so the caller's holder stays the same object and loses its
    // old items. Because of this reset the class id must be read from the holder before this call.
    if (holder) {
        holder->Reset(classId);
        return true;
    }
    holder.Attach(CreateParameterSet(classId));
    return holder.Get() != nullptr;
}

// The first value is copied; each later one removes the items it differs in.
void TfcMerge(CQelParameterSet& out, const CQelParameterSet& value, bool& first)
{
    // A missing value neither seeds nor narrows the result: first stays true, so the next value
    // present is the one copied. For two characters, bold at size 10 and bold at size 12, the copy
    // holds both items and the second pass leaves bold alone.
    if (!value) return;
    if (first) {
        (void)out->Merge(value.Get());
        first = false;
    } else {
        (void)out->Intersect(value.Get(), nullptr);
    }
}

FaceNameTable& TfcFaceTable(const CZorTextObject& text)
{
    // The text's own face table takes precedence; the font manager's table serves texts that have
    // none. Face indices have meaning only within the table they are looked up in.
    FaceNameTable* table = text.GetFaceNameTable();
    return table ? *table : TextFontManagerObject()->GetFaceNameTable();
}

// The characters of a range, body by body, with their effective formats
// resolved (the paragraph's level style made ready when the level changes).
// An empty range gives the character at its start. visit returns false to
// stop the walk.
template <typename Visit>
void TfcWalkChars(CZorTextObject& text, const TextRange& range, Visit visit)
{
    TextStyleContext context(&text);
    // Taken from the positions before any clamping, because the clamping below widens an empty
    // range to one character.
    const bool empty = range.start == range.end;
    for (int body = range.start.body; body <= range.end.body; ++body) {
        CZorTextString* string = text.GetString(body);
        CZorTextDocument* document = text.GetDocument(body);
        // A missing or empty body ends the whole walk, so later bodies are not visited either.
        if (!string || !document || string->Length() == 0) break;
        const int last = string->Length() - 1;
        int from = body == range.start.body ? range.start.offset : 0;
        // A body that is not the last of the range runs up to its last character without including
        // it; the last body stops before the range's end offset.
        int to = body == range.end.body ? range.end.offset : last;
        if (empty) to = from + 1;
        // Keeps at least one character inside the string. With a length of 6 and an empty range at
        // 6, from becomes 5 and to becomes 6, so the last character is visited instead of one past
        // the end.
        from = std::min(from, last);
        to = std::min(std::max(to, from + 1), string->Length());
        // No paragraph has index -1, so the first character of each body makes the level style
        // ready. Later characters of the same paragraph reuse it.
        int paragraph = -1, level = 0;
        for (int i = from; i < to; ++i) {
            int index = 0;
            if (!document->ParagraphOfChar(i, index)) break;
            if (index != paragraph) {
                paragraph = index;
                level = document->ParagraphAt(index)->GetLevel();
                EnsureTextLevelStyle(context, level, body);
            }
            CZorTextString::Iterator it = string->Begin() + i;
            // Resolved formats are kept on the character, so work is done just for those whose
            // font or brush is marked invalid. It relies on the level style prepared above.
            if (!it->IsFontValid() || !it->IsBrushValid()) ResolveCharFormat(body, it, context, level);
            if (!visit(*it)) {
                // The context is cleared on the early exit as well as at the end of the walk.
                context.Clear();
                return;
            }
        }
    }
    context.Clear();
}

// The font set of a character's font with the face names of its slots and
// the script class of the character.
CQelParameterSet TfcFontSet(CZorTextObject& text, const CZorTextFont& effective, WCHAR character)
{
    CQelParameterSet set;
    CZorTextFont font(effective);
    // The set may be null here when saving failed; TfcMerge skips such a value.
    if (!font.Save(set) || !set) return set;
    FaceMap faces;
    FaceNameTable& table = TfcFaceTable(text);
    // A font naming no face set names no face (the key's first set is some
    // other text's).
    if (font.Has(ZorFontKey::FaceIndex) &&
        table.GetEntry(font.GetFaceIndex(), faces, text.GetFontReference())) {
        // A resolvedKey of 0 marks a slot for which no resolved theme name is written.
        static constexpr struct
        {
            int slot;
            DWORD key;
            DWORD resolvedKey;
        } kSlots[] = {{0, ZorFontKey::EastAsianFace, ZorFontKey::ResolvedEastAsianFace},
                      {1, ZorFontKey::LatinFace, ZorFontKey::ResolvedLatinFace},
                      {2, ZorFontKey::ComplexFace, 0},
                      {3, ZorFontKey::SymbolFace, 0}};
        for (const auto& slot : kSlots) {
            const auto found = faces.find(slot.slot);
            // Slots 0 and 1 are written even when their name is empty, so an empty name still
            // takes part in the comparison across characters. An empty name in slots 2 and 3 is
            // left out.
            if (found == faces.end() || (slot.slot >= 2 && found->second.IsEmpty())) continue;
            ParamSetString(set, slot.key, found->second.GetString());
            CQelStringW resolved;
            // A name such as "+mn-lt" refers to a theme font. It stays under the slot's own key,
            // and the real face goes under resolvedKey. The result depends on the languages and on
            // the character, so two characters of one font can resolve differently.
            if (slot.resolvedKey && found->second.GetLength() > 1 && found->second.GetString()[0] == u'+' &&
                table.ResolveThemeFace(resolved, font.GetAltLanguage(), font.GetLanguage(), found->second,
                                       character, text.GetFontReference()))
                ParamSetString(set, slot.resolvedKey, resolved.GetString());
        }
    }
    // The class belongs to the character, not the font. In a range that mixes scripts the values
    // differ, and TfcMerge removes the item.
    ParamSetInt(set, ZorFontKey::ScriptClass, TextScriptClassOf(character), PARAM_LONG);
    return set;
}

CQelParameterSet TfcBrushSet(const CZorTextBrush& effective)
{
    CQelParameterSet set;
    CZorTextBrush brush(effective);
    // A brush that can't be saved is reported as an empty brush set, so the callers normally have
    // a set to merge or query.
    if (!brush.Save(set)) set.Attach(CreateParameterSet(ZorTextClass::Brush));
    return set;
}

// A paragraph's effective data; the bullet takes the brush of the first
// character when its colour follows the text.
CQelParameterSet TfcParagraphSet(CZorTextObject& text, int body, CZorTextParagraph& paragraph)
{
    // The level style must be ready in the context before the paragraph data is resolved, since
    // the data inherits from it. The same context then serves the bullet's character below.
    TextStyleContext context(&text);
    EnsureTextLevelStyle(context, paragraph.GetLevel(), body);
    CZorTextParaData data;
    ResolveParaDataInto(paragraph, data, context);
    CQelParameterSet set;
    data.Save(set);
    IQelParameterSet* bullet = set ? set->GetSubSet(ZorParaKey::BulletRecord) : nullptr;
    if (bullet) {
        CQelParameterSet bulletSet(bullet);
        // A missing item counts as following the text; an explicit value other than 1 means that
        // the bullet keeps its own colour.
        const bool follows = !bullet->HasItem(ZorBulletKey::ColourFollowsText) ||
                             ParamGetInt(bulletSet, ZorBulletKey::ColourFollowsText) == 1;
        CZorTextString* string = text.GetString(body);
        // The start offset is checked against the string because the brush is read from that very
        // character.
        if (follows && string && int(paragraph.GetStart()) < string->Length()) {
            CZorTextString::Iterator it = string->Begin() + paragraph.GetStart();
            if (!it->IsFontValid() || !it->IsBrushValid())
                ResolveCharFormat(body, it, context, paragraph.GetLevel());
            CQelParameterSet brush = TfcBrushSet(it->GetEffectiveFormat().GetBrush());
            // A brush without a fill leaves the bullet's entry as it was. Detach gives up the
            // local reference, so brush must not be used after this.
            if (brush && brush->HasItem(ZorBrushKey::Fill))
                (void)bullet->SetSubSet(ZorBulletKey::HasColour, brush.Detach());
        }
    }
    context.Clear();
    return set;
}

CQelParameterSet TfcBodySet(const CZorTextDocument& document)
{
    CQelParameterSet set;
    set.Attach(CreateParameterSet(ZorTextClass::Document));
    // Null is returned when the set can't be created, and TfcMerge then passes over this body.
    if (!set) return set;
    ParamSetInt(set, ZorBodyKey::Anchor, document.GetAnchor(), PARAM_LONG);
    ParamSetInt(set, ZorBodyKey::Vertical, document.GetVertical(), PARAM_LONG);
    ParamSetInt(set, ZorBodyKey::WordWrap, document.GetWordWrap(), PARAM_LONG);
    ParamSetInt(set, ZorBodyKey::AutofitKind, int(document.GetAutofitKind()), PARAM_LONG);
    ParamSetFloat(set, ZorBodyKey::LeftInset, document.GetLeftInset());
    ParamSetFloat(set, ZorBodyKey::TopInset, document.GetTopInset());
    ParamSetFloat(set, ZorBodyKey::RightInset, document.GetRightInset());
    ParamSetFloat(set, ZorBodyKey::BottomInset, document.GetBottomInset());
    return set;
}

// Folds the font sets of the characters in the range. With firstOnly the visitor returns false
// after one character, which ends the walk. The result is 1 even if no character was visited; out
// is then the empty set the caller prepared.
int TfcGetFont(CZorTextObject& text, const TextRange& range, CQelParameterSet& out, bool firstOnly)
{
    bool first = true;
    TfcWalkChars(text, range, [&](const CZorTextChar& ch) {
        TfcMerge(out, TfcFontSet(text, ch.GetEffectiveFormat().GetFont(), ch.GetCode()), first);
        return !firstOnly;
    });
    return 1;
}

int TfcGetBrush(CZorTextObject& text, const TextRange& range, CQelParameterSet& out, bool firstOnly)
{
    bool first = true;
    // Brushes are compared with this copy of the first one, which avoids building a set for each
    // character.
    CZorTextBrush held;
    TfcWalkChars(text, range, [&](const CZorTextChar& ch) {
        const CZorTextBrush& brush = ch.GetEffectiveFormat().GetBrush();
        if (first) {
            held = brush;
            TfcMerge(out, TfcBrushSet(brush), first);
            return !firstOnly;
        }
        if (brush == held) return true;
        // One differing brush settles that the range has no common fill, so the item is removed
        // and the walk stops. Other items keep the first character's values.
        out->RemoveItem(ZorBrushKey::Fill);
        return false;
    });
    return 1;
}

int TfcGetParagraphs(CZorTextObject& text, const TextRange& range, CQelParameterSet& out, bool firstOnly)
{
    bool first = true;
    for (int body = range.start.body; body <= range.end.body; ++body) {
        CZorTextDocument* document = text.GetDocument(body);
        if (!document) break;
        // The defaults cover the whole body, which is right for bodies in the middle of the range;
        // the first and last bodies narrow them by offset.
        int a = 0, b = document->ParagraphCount() - 1;
        if (body == range.start.body) document->ParagraphOfChar(range.start.offset, a);
        // The end offset is looked up as it stands, so the paragraph holding that character is
        // included. With paragraphs at 0 to 4 and 5 to 9, a range from 2 to 5 reports both,
        // although the character walk would stop at 4.
        if (body == range.end.body) document->ParagraphOfChar(range.end.offset, b);
        for (int i = a; i <= b; ++i) {
            TfcMerge(out, TfcParagraphSet(text, body, *document->ParagraphAt(i)), first);
            if (firstOnly) return 1;
        }
    }
    return 1;
}

// Body settings apply to a body as a whole, so the offsets of the range play no part. A missing
// body is skipped and the following ones are still read.
int TfcGetBodies(CZorTextObject& text, const TextRange& range, CQelParameterSet& out)
{
    bool first = true;
    for (int body = range.start.body; body <= range.end.body; ++body)
        if (const CZorTextDocument* document = text.GetDocument(body))
            TfcMerge(out, TfcBodySet(*document), first);
    return 1;
}

int TfcGetByClass(CZorTextObject& text, const TextRange& range, CQelParameterSet& holder, DWORD classId,
                  bool firstOnly)
{
    // The holder is reset before the class is looked at, so an unsupported class returns 0 with
    // the old items gone.
    if (!TfcPrepare(holder, classId)) return 0;
    switch (classId) {
    case ZorTextClass::Font:
        return TfcGetFont(text, range, holder, firstOnly);
    case ZorTextClass::Brush:
        return TfcGetBrush(text, range, holder, firstOnly);
    case ZorTextClass::ParaData:
        return TfcGetParagraphs(text, range, holder, firstOnly);
    case ZorTextClass::Document:
        return TfcGetBodies(text, range, holder);
    default:
        return 0;
    }
}

// The language number a date field reports: English and Japanese tags as
// they are, every other language as Korean.
int TfcFieldLanguage(const CQelStringW& tag)
{
    const std::u16string value(tag.GetString() ? tag.GetString() : u"");
    // The first test is a prefix match, so "en-GB" is kept as well as "en-US". Japanese must match
    // in full: a plain "ja" is reported as Korean.
    const bool kept = value.rfind(u"en", 0) == 0 || value == u"ja-JP";
    const LANGID id = LangIdFromLanguageTag(kept ? value.c_str() : u"ko-KR");
    // 1042 is the Windows language id for Korean, used when the lookup yields no id.
    return id ? id : 1042;
}

// The header and footer settings a placeholder's text gives.
int TfcGetHeaderFooter(CZorTextObject& text, CQelParameterSet& holder)
{
    const int kind = text.GetPlaceholderType();
    // The kind is tested first, so a text that is no such placeholder returns 0 with the holder
    // unchanged. Past this line kind is 4, 5, 6 or 7.
    if (kind < 4 || kind > 7 || !TfcPrepare(holder, ZorTextClass::TextProperties)) return 0;
    const CQelStringW plain = text.GetPlainText();
    switch (kind) {
    case 4: {
        ParamSetInt(holder, ZorHeaderFooterKey::DateShown, 1, PARAM_LONG);
        const CZorTextDocument* document = text.GetDocument(0);
        const CZorTextMetaString* field = nullptr;
        // Stops at the first meta string; its presence decides whether the date is a field or
        // fixed text.
        for (int i = 0; document && i < document->RangeDatas().GetCount() && !field; ++i)
            field = dynamic_cast<const CZorTextMetaString*>(document->RangeDatas().GetAt(i));
        if (field) {
            const CQelStringW name = field->GetFieldName();
            const int index = MetaStringFieldIndex(name.GetString());
            // Any negative index, meaning an unlisted field name, is reported as -1.
            ParamSetInt(holder, ZorHeaderFooterKey::DateFormat, index >= 0 ? index : -1, PARAM_LONG);
            const CZorTextString* string = text.GetString(0);
            CQelStringW tag;
            // Read from the character's own run format, not the effective one. If the field starts
            // past the end of the string, or the run names no language, tag stays empty and
            // TfcFieldLanguage reports Korean.
            if (string && field->GetStart() < string->Length())
                tag = string->At(field->GetStart()).GetRunFormat().GetFont().GetLanguage();
            ParamSetInt(holder, ZorHeaderFooterKey::DateLanguage, TfcFieldLanguage(tag), PARAM_LONG);
            ParamSetInt(holder, ZorHeaderFooterKey::FixedDate, 0, PARAM_LONG);
        } else {
            // Without a field the text itself is the date, so it is stored as written and marked
            // fixed.
            ParamSetString(holder, ZorHeaderFooterKey::DateText, plain.IsEmpty() ? u"" : plain.GetString());
            ParamSetInt(holder, ZorHeaderFooterKey::FixedDate, 1, PARAM_LONG);
        }
        return 1;
    }
    case 5:
        ParamSetInt(holder, ZorHeaderFooterKey::SlideNumberShown, 1, PARAM_LONG);
        return 1;
    case 6:
        ParamSetInt(holder, ZorHeaderFooterKey::HeaderShown, 1, PARAM_LONG);
        ParamSetString(holder, ZorHeaderFooterKey::HeaderText, plain.IsEmpty() ? u"" : plain.GetString());
        return 1;
    // Reached by kind 7 alone, given the range check at the top.
    default:
        ParamSetInt(holder, ZorHeaderFooterKey::FooterShown, 1, PARAM_LONG);
        ParamSetString(holder, ZorHeaderFooterKey::FooterText, plain.IsEmpty() ? u"" : plain.GetString());
        return 1;
    }
}

// A missing part comes back as a null set, which is how SetSelectionFormat tells which parts of a
// combined set were given.
CQelParameterSet TfcSubSet(const CQelParameterSet& set, DWORD id)
{
    CQelParameterSet out;
    if (set) (void)ParamGetSubSet(set, id, out);
    return out;
}

// Accepts numbers stored as floats or as integers. A missing key also reads as 0, so callers that
// must tell the two apart check for the item first.
float TfcReal(const CQelParameterSet& set, DWORD key)
{
    ParameterItem item;
    if (!set || !set->GetItem(key, &item)) return 0.0f;
    if (item.type == PARAM_FLOAT || item.type == PARAM_FLOAT2) return item.value.fltVal;
    return float(item.GetInt());
}

// Returns 0 for a missing or empty item, which lets callers treat 0 as "no command".
LONG TfcAction(const CQelParameterSet& set, DWORD key)
{
    ParameterItem item;
    return set && set->GetItem(key, &item) && item.type != PARAM_EMPTY ? ParamGetInt(set, key) : 0;
}

// Blanks, tabs, line breaks (0x0B is the vertical tab) and the paragraph mark end a word.
// Punctuation doesn't.
bool TfcBreaksWord(WCHAR c)
{
    return c == L' ' || c == L'\t' || c == 0x0B || c == L'\n' || c == L'\r' || c == ZorParagraphMark;
}

// With the caret inside a word (no selection), the word becomes the
// selection; true when it did.
bool TfcSelectCaretWord(CZorTextEditor& editor)
{
    CZorTextObject* text = editor.GetTextObject();
    CZorTextCaret& caret = *editor.CaretHolder();
    // A trailing caret stands behind its character, so it is turned into the offset after it:
    // position 3 with trailing set becomes 4.
    const TextPosition at(caret.position.body, WORD(caret.position.offset + (caret.trailing ? 1 : 0)));
    const CZorTextString* string = text->GetString(at.body);
    const CZorTextDocument* document = text->GetDocument(at.body);
    int index = 0;
    // At the start of the text or of a paragraph, and at the end of the string, there can't be
    // word characters on both sides. These tests also keep offset - 1 and offset valid for the
    // reads below.
    if (!string || !document || at.offset == 0 || at.offset >= string->Length() ||
        !document->ParagraphOfChar(at.offset, index) || document->ParagraphAt(index)->GetStart() == at.offset)
        return false;
    // Both neighbours must belong to a word. In "ab cd" offset 1 passes, while offsets 2 and 3
    // touch the blank and fail.
    if (TfcBreaksWord(string->At(at.offset).GetCode()) || TfcBreaksWord(string->At(at.offset - 1).GetCode()))
        return false;
    // The steps are made on a copy, so the editor's caret stays where it is.
    CZorTextCaret walker(caret);
    walker.position = at;
    walker.trailing = 0;
    walker.StepWordBack(&document->RangeDatas());
    const TextPosition start = walker.position;
    walker.Step(false, true, true, &document->RangeDatas());
    // The selection is changed only after a range that isn't empty has been found; a failed
    // attempt leaves it untouched.
    if (!(start < walker.position)) return false;
    editor.Selection().SetStart(ZorSelectionKind::Text, start);
    editor.Selection().SetEnd(ZorSelectionKind::Text, walker.position);
    return true;
}

// A table cell keeps the body settings of its text itself (the text takes
// them from the cell when it is laid out): the cell takes the set's anchor,
// vertical flag and the insets the set gives.
void TfcUpdateCellHost(CZorTextObject& text, const CQelParameterSet& set)
{
    auto* cell = dynamic_cast<Qel::Shape::Table::Cell*>(text.GetHost());
    // Texts whose host is no table cell, and sets of other classes, pass through without effect,
    // so callers needn't test for either.
    if (!cell || !set || set->GetSetId() != ZorTextClass::Document) return;
    auto has = [&](DWORD key) {
        ParameterItem item;
        return set->GetItem(key, &item) && item.type != PARAM_EMPTY;
    };
    if (has(ZorBodyKey::Anchor)) {
        const LONG anchor = ParamGetInt(set, ZorBodyKey::Anchor);
        // An anchor that is neither bottom nor middle is stored as top.
        cell->anchor = anchor == ZorAnchorBottom   ? Qel::Shape::Table::kCellAnchorBottom
                       : anchor == ZorAnchorMiddle ? Qel::Shape::Table::kCellAnchorCenter
                                                   : Qel::Shape::Table::kCellAnchorTop;
    }
    if (has(ZorBodyKey::Vertical))
        cell->verticalText = ParamGetInt(set, ZorBodyKey::Vertical) == 1
                                 ? Qel::Shape::Table::kCellTextVerticalEastAsian
                                 : Qel::Shape::Table::kCellTextHorizontal;
    static constexpr DWORD kInsets[] = {ZorBodyKey::LeftInset, ZorBodyKey::TopInset, ZorBodyKey::RightInset,
                                        ZorBodyKey::BottomInset};
    // The order of kInsets must match the sides of the cell's margins. Insets are cut to whole
    // numbers, so 7.9 becomes 7, the same as in CreateBodyChangerFromSet; the cell and the text
    // must agree.
    for (int side = 0; side < 4; ++side)
        if (has(kInsets[side])) cell->margins[size_t(side)] = float(int(TfcReal(set, kInsets[side])));
}

// Returns 0 when there is no changer and 1 once one has been run, whatever it changed.
int TfcApply(CZorTextEditor& editor, std::unique_ptr<CZorTextChanger> changer)
{
    if (!changer) return 0;
    changer->ApplyToSelection(editor);
    return 1;
}

// The set must not be null. Classes without a changer, the combined class among them, give null;
// the callers split combined sets before they come here.
std::unique_ptr<CZorTextChanger> TfcChangerOf(CZorTextObject* text, const CQelParameterSet& set)
{
    switch (set->GetSetId()) {
    case ZorTextClass::Font:
        return CreateFontChangerFromSet(text, set);
    case ZorTextClass::Brush:
    case ZorTextFormatSet::TextFill:
        return CreateBrushChangerFromSet(text, set);
    case ZorTextClass::ParaData:
        return CreateParagraphChangerFromSet(text, set);
    case ZorTextClass::Document:
        return CreateBodyChangerFromSet(text, set);
    default:
        return nullptr;
    }
}

// Stateless adapter that forwards the service interface to the functions of this file.
class TextFormatServices final : public IZorTextEditServices
{
public:
    int SaveByClass(CZorTextObject& text, CQelParameterSet& holder, DWORD classId) override
    {
        if (classId == ZorTextClass::TextProperties) return TfcGetHeaderFooter(text, holder);
        return TfcGetByClass(text, WholeRange(text), holder, classId, false);
    }
    int ApplyByClass(CZorTextObject& text, const CQelParameterSet& holder, DWORD) override
    {
        // The class argument isn't needed, since the set carries its own class id.
        return SetWholeFormat(text, holder);
    }
    int CollectRange(CZorTextObject& text, int first, int last, CQelParameterSet& holder, DWORD) override
    {
        // The offsets always refer to body 0, and the class comes from the holder rather than from
        // the last argument.
        return GetRangeFormat(text, TextRange{TextPosition(0, WORD(first)), TextPosition(0, WORD(last)), 0},
                              holder);
    }
    static TextRange WholeRange(const CZorTextObject& text)
    {
        const CZorTextString* string = text.GetString(0);
        // Covers body 0 up to, but not including, its last character, and at least one position. A
        // length of 6 gives 0 to 5; a length of 1 or a missing string gives 0 to 1.
        const int last = string ? std::max(string->Length() - 1, 1) : 1;
        return TextRange{TextPosition(0, 0), TextPosition(0, WORD(last)), 0};
    }
};

// Has static lifetime, so the pointer handed out at registration stays valid while the program
// runs.
TextFormatServices g_textFormatServices;

} // namespace

int GetRangeFormat(CZorTextObject& text, const TextRange& range, CQelParameterSet& holder)
{
    // A null holder asks for the font format, and TfcPrepare then creates the set.
    const DWORD classId = holder ? holder->GetSetId() : ZorTextClass::Font;
    if (classId != ZorTextClass::Font && classId != ZorTextClass::Brush &&
        classId != ZorTextClass::ParaData && classId != ZorTextClass::Document)
        return 1;
    // Classes other than the four tested above never get here: they return 1 with the holder left
    // as it came.
    return TfcGetByClass(text, range, holder, classId, false);
}

int GetWholeFormat(CZorTextObject& text, CQelParameterSet& holder, bool firstOnly)
{
    const DWORD classId = holder ? holder->GetSetId() : ZorTextClass::Font;
    if (classId == ZorTextClass::TextProperties) return TfcGetHeaderFooter(text, holder);
    if (classId == ZorTextClass::TextObject) return text.Save(holder);
    // Other classes are read from body 0 only. Unlike GetRangeFormat, an unknown class returns 0
    // here, after the holder has been reset.
    return TfcGetByClass(text, TextFormatServices::WholeRange(text), holder, classId, firstOnly);
}

int SetWholeFormat(CZorTextObject& text, const CQelParameterSet& set)
{
    if (!set) return 0;
    if (set->GetSetId() == kTfcCombined) {
        // Each part is applied on its own and the results are joined, so the return value is
        // nonzero if at least one part reported success.
        int applied = 0;
        if (auto changer =
                CreateParagraphChangerFromSet(&text, TfcSubSet(set, ZorCombinedFormatKey::Paragraph)))
            applied |= changer->ApplyToAll(&text);
        if (auto changer = CreateBrushChangerFromSet(&text, TfcSubSet(set, ZorCombinedFormatKey::Brush)))
            applied |= changer->ApplyToAll(&text);
        if (auto changer = CreateFontChangerFromSet(&text, TfcSubSet(set, ZorCombinedFormatKey::Font)))
            applied |= changer->ApplyToAll(&text);
        return applied;
    }
    std::unique_ptr<CZorTextChanger> changer = TfcChangerOf(&text, set);
    // A set that yields no changer leaves the host cell alone too.
    if (!changer) return 0;
    // The cell comes before the text: the text takes these settings from the cell at layout, so
    // old values in the cell could override the new ones.
    TfcUpdateCellHost(text, set);
    return changer->ApplyToAll(&text);
}

std::unique_ptr<CZorTextChanger> CreateBodyChangerFromSet(CZorTextObject* text, const CQelParameterSet& set)
{
    if (!set) return nullptr;
    // An item that is present but empty counts as not given, so that setting stays as it is in the
    // text.
    auto has = [&](DWORD key) {
        ParameterItem item;
        return set->GetItem(key, &item) && item.type != PARAM_EMPTY;
    };
    auto changer = std::make_unique<CZorTextDocumentChanger>(text);
    bool any = false;
    if (has(ZorBodyKey::Anchor)) {
        changer->SetAnchor(ParamGetInt(set, ZorBodyKey::Anchor));
        any = true;
    }
    if (has(ZorBodyKey::Vertical)) {
        changer->SetVertical(ParamGetInt(set, ZorBodyKey::Vertical) == 1);
        any = true;
    }
    static constexpr DWORD kInsets[] = {ZorBodyKey::LeftInset, ZorBodyKey::TopInset, ZorBodyKey::RightInset,
                                        ZorBodyKey::BottomInset};
    // Cuts to whole numbers as TfcUpdateCellHost does, with the sides in the order left, top,
    // right, bottom.
    for (int side = 0; side < 4; ++side)
        if (has(kInsets[side])) {
            changer->SetInset(side, float(int(TfcReal(set, kInsets[side]))));
            any = true;
        }
    if (has(ZorBodyKey::WordWrap)) {
        changer->SetWordWrap(ParamGetInt(set, ZorBodyKey::WordWrap));
        any = true;
    }
    if (has(ZorBodyKey::AutofitKind)) {
        changer->SetAutofitKind(ZorAutofitKind(ParamGetInt(set, ZorBodyKey::AutofitKind)));
        any = true;
    }
    // With nothing to change, null is returned rather than an idle changer, so the callers report
    // 0.
    if (!any) return nullptr;
    return changer;
}

int SetSelectionFormat(CZorTextEditor& editor, const CQelParameterSet& set, bool wholeWord)
{
    CZorTextObject* text = editor.GetTextObject();
    if (!text || !editor.CaretHolder() || !set) return 0;
    const DWORD classId = set->GetSetId();
    TextRange selection;
    const bool selected = editor.Selection().Get(ZorSelectionKind::Text, selection) &&
                          (selection.start != selection.end || selection.trailing);
    // Copied before the selection is touched; the lambda below puts the caret back from this copy.
    const CZorTextCaret saved(*editor.CaretHolder());
    // Drops the temporary selection and returns the caret to its place. The typing format is
    // updated last because it depends on the position just restored.
    auto restore = [&]() {
        editor.Selection().Remove(ZorSelectionKind::Text);
        editor.CaretHolder()->position = saved.position;
        editor.CaretHolder()->trailing = saved.trailing;
        editor.CaretHolder()->UpdateTypingFormat();
    };
    int result = 0;
    if (classId == kTfcCombined) {
        const CQelParameterSet paragraph = TfcSubSet(set, ZorCombinedFormatKey::Paragraph);
        const CQelParameterSet brush = TfcSubSet(set, ZorCombinedFormatKey::Brush);
        const CQelParameterSet font = TfcSubSet(set, ZorCombinedFormatKey::Font);
        bool widened = false;
        // Without a selection a temporary one is made. A paragraph part needs the whole paragraph,
        // and the brush and font parts then cover it too; without that part the caret's word is
        // used, regardless of wholeWord.
        if (!selected) {
            if (paragraph) {
                int index = 0;
                const TextPosition at = saved.position;
                const CZorTextDocument* document = text->GetDocument(at.body);
                // The offset is corrected for a trailing caret in the lookup, as in
                // TfcSelectCaretWord.
                if (document && document->ParagraphOfChar(at.offset + (saved.trailing ? 1 : 0), index)) {
                    const CZorTextParagraph& p = *document->ParagraphAt(index);
                    editor.Selection().SetStart(ZorSelectionKind::Text,
                                                TextPosition(at.body, WORD(p.GetStart())));
                    editor.Selection().SetEnd(ZorSelectionKind::Text,
                                              TextPosition(at.body, WORD(p.GetStart() + p.GetLength())));
                    widened = true;
                }
            } else {
                widened = TfcSelectCaretWord(editor);
            }
        }
        if (paragraph) result |= TfcApply(editor, CreateParagraphChangerFromSet(text, paragraph));
        if (brush) result |= TfcApply(editor, CreateBrushChangerFromSet(text, brush));
        if (font) result |= TfcApply(editor, CreateFontChangerFromSet(text, font));
        if (!selected || widened) restore();
    } else if (classId == ZorTextClass::ParaData &&
               (TfcAction(set, ZorParaKey::Command) == ZorTextCommand::Promote ||
                TfcAction(set, ZorParaKey::Command) == ZorTextCommand::Demote)) {
        // Level steps: across entries on outline text, else the paragraphs'
        // own levels.
        const bool promote = TfcAction(set, ZorParaKey::Command) == ZorTextCommand::Promote;
        // Both must hold: the text is outline text and the editor is an outline editor. Otherwise
        // the plain level steps are used.
        auto* outline = text->IsOutlineText() ? dynamic_cast<CZorTextOutlineEditor*>(&editor) : nullptr;
        if (outline)
            result = promote ? outline->Promote() : outline->Demote();
        else
            result = promote ? editor.PromoteParagraphs() : editor.DemoteParagraphs();
    } else {
        // Commands other than the level steps, in a font or paragraph set, act on the selection or
        // caret as it is and don't widen it to the word.
        const bool step = (classId == ZorTextClass::Font && TfcAction(set, ZorFontKey::Command) != 0) ||
                          (classId == ZorTextClass::ParaData && TfcAction(set, ZorParaKey::Command) != 0);
        // TfcSelectCaretWord changes the selection, so it has to stay last in this chain and run
        // only when the other conditions hold.
        const bool widened = wholeWord && !selected && !step && classId != ZorTextClass::Document &&
                             TfcSelectCaretWord(editor);
        std::unique_ptr<CZorTextChanger> changer = TfcChangerOf(text, set);
        if (changer && classId == ZorTextClass::Document) TfcUpdateCellHost(*text, set);
        result = TfcApply(editor, std::move(changer));
        if (widened) restore();
    }
    // Dropped for the four classes whatever was applied, even when nothing was: a combined set
    // touches several at once, and GetSelectionFormat would otherwise keep answering with the old
    // format.
    for (DWORD id : {ZorTextClass::Document, ZorTextClass::ParaData, ZorTextClass::Font, ZorTextClass::Brush})
        editor.DropCachedSet(id);
    return result;
}

int GetSelectionFormat(CZorTextEditor& editor, CQelParameterSet& holder)
{
    CZorTextObject* text = editor.GetTextObject();
    CZorTextCaret* caret = editor.CaretHolder().get();
    if (!holder || !text || !caret) return 0;
    const DWORD classId = holder->GetSetId();
    TextRange range;
    if (editor.Selection().Get(ZorSelectionKind::Text, range) && range.start.offset != range.end.offset)
        return GetRangeFormat(*text, range, holder);
    // Only caret queries use the cache. A selection is read afresh above and its result isn't
    // stored.
    if (editor.LoadCachedSet(holder)) return 1;
    const TextPosition at(caret->position.body, WORD(caret->position.offset + (caret->trailing ? 1 : 0)));
    CZorTextDocument* document = text->GetDocument(at.body);
    int index = 0;
    if (!document || !document->ParagraphOfChar(at.offset, index)) return 0;
    CZorTextParagraph& paragraph = *document->ParagraphAt(index);
    const int level = paragraph.GetLevel();
    TextStyleContext context(text);
    // The brush and font cases below read the level's defaults through this context, so it must be
    // ready before the switch.
    EnsureTextLevelStyle(context, level, at.body);
    int result = 1;
    switch (classId) {
    case ZorTextClass::Document:
        holder = TfcBodySet(*document).Get();
        break;
    case ZorTextClass::Brush: {
        CZorTextBrush brush = caret->typingFormat.GetBrush();
        // The typing format may carry no brush of its own; text typed here would then take the
        // brush of the paragraph's level.
        if (!brush.IsSet()) GetLevelBrush(brush, at.body, context, level);
        holder = TfcBrushSet(brush).Get();
        break;
    }
    case ZorTextClass::Font: {
        CZorTextFont font;
        ResolveFontOverBase(context, caret->typingFormat.GetFont(), level, font, at.body);
        const CZorTextString* string = text->GetString(at.body);
        // No character exists at the caret itself, so the one before it decides the script class
        // and theme face. At offset 0 the code is 0.
        const WCHAR before = string && at.offset > 0 ? string->At(at.offset - 1).GetCode() : 0;
        holder = TfcFontSet(*text, font, before).Get();
        break;
    }
    case ZorTextClass::ParaData:
        holder = TfcParagraphSet(*text, at.body, paragraph).Get();
        break;
    default:
        result = 0;
        break;
    }
    context.Clear();
    // Failed queries aren't stored, so the next call tries again.
    if (result && holder) editor.StoreCachedSet(holder);
    return result && holder ? 1 : 0;
}

namespace {

// Fills the combined set from a getter of the three classes.
template <typename Get>
int TfcCombined(int type, CQelParameterSet& out, Get get)
{
    // Type 0 gives font and brush, type 1 the paragraph alone and type 2 all three. Another value
    // returns 0 before out is touched.
    if (type < 0 || type > 2 || !TfcPrepare(out, kTfcCombined)) return 0;
    struct Part
    {
        DWORD key;
        DWORD classId;
        bool wanted;
    };
    const Part parts[] = {{ZorCombinedFormatKey::Paragraph, ZorTextClass::ParaData, type != 0},
                          {ZorCombinedFormatKey::Font, ZorTextClass::Font, type != 1},
                          {ZorCombinedFormatKey::Brush, ZorTextClass::Brush, type != 1}};
    for (const Part& part : parts) {
        if (!part.wanted) continue;
        CQelParameterSet sub;
        // The subset is created with its class first, because the getters read the wanted class
        // from the holder; a null one would be taken as a font request.
        sub.Attach(CreateParameterSet(part.classId));
        // A part that can't be read is left out, and the call still returns 1 with the remaining
        // parts.
        if (!sub || !get(sub)) continue;
        (void)out->SetSubSet(part.key, sub.Detach());
    }
    return 1;
}

} // namespace

int GetCombinedSelectionFormat(CZorTextEditor& editor, int type, bool caretBody, CQelParameterSet& out)
{
    CZorTextObject* text = editor.GetTextObject();
    CZorTextCaret* caret = editor.CaretHolder().get();
    if (!text || !caret) return 0;
    TextRange range;
    if (!editor.Selection().Get(ZorSelectionKind::Text, range)) {
        // An empty range at the caret makes the character walk report the single character there.
        range.start = range.end = caret->position;
        if (caret->trailing) range.start.offset = range.end.offset = WORD(caret->position.offset + 1);
    }
    // Cuts the range to the caret's body. For a selection from body 0, offset 3, to body 2, offset
    // 4, with the caret in body 2, the range becomes offsets 0 to 4 of body 2. An end in another
    // body moves to the last character, or to 0 if there is no string.
    if (caretBody) {
        const WORD body = caret->position.body;
        if (range.start.body != body) range.start = TextPosition(body, 0);
        if (range.end.body != body) {
            const CZorTextString* string = text->GetString(body);
            range.end = TextPosition(body, WORD(string ? std::max(string->Length() - 1, 0) : 0));
        }
    }
    return TfcCombined(type, out, [&](CQelParameterSet& sub) { return GetRangeFormat(*text, range, sub); });
}

int GetCombinedWholeFormat(CZorTextObject& text, int type, bool firstOnly, CQelParameterSet& out)
{
    return TfcCombined(type, out,
                       [&](CQelParameterSet& sub) { return GetWholeFormat(text, sub, firstOnly); });
}

void RegisterTextFormatServices()
{
    SetTextEditServices(&g_textFormatServices);
}

void UnregisterTextFormatServices()
{
    // Clears the registration only while it still points to this object, so services set by other
    // code in the meantime stay in place.
    if (GetTextEditServices() == &g_textFormatServices) SetTextEditServices(nullptr);
}
