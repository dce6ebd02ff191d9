/*
 * Applies font, brush, size, spacing and paragraph changes to a range of a text or, without a
 * selection, at the caret. The character changers visit the range through WalkRange, which readies
 * the level style of the paragraph being walked, and then mark the paragraphs dirty through
 * Finish. The paragraph changer's setters record codes and values; ApplyCodes later plays the
 * codes back in order against a paragraph's own data and its level style. At the caret the
 * character changers alter the typing format, while the paragraph changer edits the caret's
 * paragraph.
 */
#include "text/edit/textformatchanger.h"

#include "text/fonts/fontmanager.h"
#include "text/model/texteffective.h"
#include "text/model/textobject.h"
#include "text/paint/textpainter.h"

#include <algorithm>
#include <cmath>

namespace {

FaceNameTable& FacesOf(const CZorTextObject* text)
{
    FaceNameTable* table = text ? text->GetFaceNameTable() : nullptr;
    return table ? *table : TextFontManagerObject()->GetFaceNameTable();
}

// Walks the characters of a range with the level style of each character's
// paragraph made ready.
template <typename Visit>
bool WalkRange(CZorTextString* string, CZorTextDocument* document, CZorTextObject* text,
               const TextRange& range, Visit visit)
{
    // An empty or reversed range is refused, so the callers neither mark paragraphs dirty nor
    // report a change.
    if (!string || !document || !text || range.start.offset >= range.end.offset) return false;
    int end = range.end.offset;
    // A range that reaches the final mark takes the mark along. With five characters and the mark
    // the length is 6: a range of 0 to 5 becomes 0 to 6 and visits the mark at 5, while 0 to 4
    // stays as it is and visits 0 to 3.
    if (end >= string->Length() - 1) end = string->Length();
    TextStyleContext context(text);
    int paragraph = -1, level = 0;
    for (int i = range.start.offset; i < end; ++i) {
        int index = 0;
        if (!document->ParagraphOfChar(i, index)) break;
        if (index != paragraph) {
            paragraph = index;
            level = document->ParagraphAt(index)->GetLevel();
            EnsureTextLevelStyle(context, level, 0);
        }
        visit(string->At(i), context, level);
    }
    return true;
}

void Finish(CZorTextDocument* document, CZorTextDocumentSite* site, const TextRange& range)
{
    MarkParagraphsDirty(*document, site, range.start.offset, range.end.offset);
}

} // namespace

// Font

CZorTextFontChanger::CZorTextFontChanger(CZorTextObject* text) : m_text(text)
{
    if (text) SetFaceTableKey(text->GetFontReference());
}

FaceTableKey CZorTextFontChanger::GetChangerThemeKey() const
{
    // The key is read from the text at the time of the call, not from the copy taken in the
    // constructor, so the text must still exist then.
    return m_text ? m_text->GetFontReference() : FaceTableKey();
}

bool CZorTextFontChanger::EditBody(CZorTextString* string, CZorTextDocument* document,
                                   CZorTextDocumentSite* site, CZorTextObject* text, const TextRange& range,
                                   int, IZorTextChangeListener*)
{
    FaceNameTable& faces = FacesOf(text);
    const bool done =
        WalkRange(string, document, text, range, [&](CZorTextChar& ch, TextStyleContext& context, int level) {
            CZorTextFont style;
            GetLevelFont(context, level, style, 0);
            ch.ApplyFontChange(this, &style, faces, ch.GetCode());
        });
    if (done) Finish(document, site, range);
    return done;
}

int CZorTextFontChanger::ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener*)
{
    CZorTextCaret* caret = editor.CaretHolder().get();
    if (!caret) return 0;
    CZorTextFont font = caret->typingFormat.GetFont();
    font.ApplyFontInfoRelative(nullptr, this, FacesOf(editor.GetTextObject()), 0);
    editor.ApplyTypingFont(font, 0);
    SetEmptyParagraphMarkFormat(editor, &font, nullptr);
    return 1;
}

// Brush

bool CZorTextBrushChanger::EditBody(CZorTextString* string, CZorTextDocument* document,
                                    CZorTextDocumentSite* site, CZorTextObject* text, const TextRange& range,
                                    int, IZorTextChangeListener*)
{
    const bool done =
        WalkRange(string, document, text, range, [&](CZorTextChar& ch, TextStyleContext& context, int level) {
            CZorTextBrush style;
            GetLevelBrush(style, 0, context, level);
            // If the style's brush is red, giving red removes the character's own brush, so that a
            // later change of the style reaches it; giving blue stores blue.
            if (style == m_brush) {
                // The style's brush: the character follows the style again.
                ch.SetRunFormat(ch.GetRunFormat().GetFont(), CZorTextBrush());
                ch.SetMask(WORD(ch.GetMask() & ~ZorCharMaskBrush));
                ch.SetBrushValid(false);
            } else {
                ch.SetBrush(m_brush);
            }
        });
    if (done) Finish(document, site, range);
    return done;
}

int CZorTextBrushChanger::ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener*)
{
    if (!m_brushGiven) return 0;
    editor.ApplyTypingBrush(m_brush);
    SetEmptyParagraphMarkFormat(editor, nullptr, &m_brush);
    return 1;
}

// Font and brush

void CZorTextFontBrushChanger::ClearParameters()
{
    // The brush itself stays stored, but with this flag at 0 neither EditBody nor ApplyAtCaret
    // uses it until SetBrush is called again.
    m_brushGiven = 0;
    CZorTextFontInfo::Reset();
    m_applyBrush = 1;
}

bool CZorTextFontBrushChanger::EditBody(CZorTextString* string, CZorTextDocument* document,
                                        CZorTextDocumentSite* site, CZorTextObject* text,
                                        const TextRange& range, int, IZorTextChangeListener*)
{
    FaceNameTable& faces = FacesOf(text);
    // The level style is not consulted here: null goes in place of the level font, and the brush
    // is stored without comparing it with the style's.
    const bool done = WalkRange(string, document, text, range, [&](CZorTextChar& ch, TextStyleContext&, int) {
        ch.ApplyFontChange(this, nullptr, faces, ch.GetCode());
        if (m_applyBrush && m_brushGiven) ch.SetBrush(m_brush);
    });
    if (done) Finish(document, site, range);
    return done;
}

int CZorTextFontBrushChanger::ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener*)
{
    CZorTextCaret* caret = editor.CaretHolder().get();
    if (!caret) return 0;
    CZorTextFont font = caret->typingFormat.GetFont();
    font.ApplyFontInfoRelative(nullptr, this, FacesOf(editor.GetTextObject()), 0);
    // The format below is looked up for font and brush together, so without a given brush the
    // caret's present one has to be passed on.
    const CZorTextBrush brush = m_brushGiven ? m_brush : caret->typingFormat.GetBrush();
    caret->AssignTypingFormat(CZorTextFormats::Instance()->FindOrAdd(font, brush));
    const CZorTextFormatRef format = caret->typingFormat;
    editor.FormatEmptyText(format, 0);
    SetEmptyParagraphMarkFormat(editor, &font, m_brushGiven ? &m_brush : nullptr);
    return 1;
}

// Font size and spacing steps

namespace {

LONG StepSpacing(LONG spacing, int step)
{
    // The limits apply to the sum: -97 with a step of -5 gives -102 and ends at -99, and 5550 with
    // a step of 10 ends at 5555.
    return std::clamp<LONG>(spacing + step, -99, 5555);
}

} // namespace

bool CZorTextFontIncreaseChanger::EditBody(CZorTextString* string, CZorTextDocument* document,
                                           CZorTextDocumentSite* site, CZorTextObject* text,
                                           const TextRange& range, int, IZorTextChangeListener*)
{
    if (!string || !document || !text || range.start.offset >= range.end.offset) return false;
    // The final mark's size in whole points.
    if (string->Length() > 1) {
        CZorTextChar& mark = string->At(string->Length() - 1);
        CZorTextFont font = mark.GetRunFormat().GetFont();
        // Only a size of the mark's own is cut, for example 12.5 to 12; a size that comes from the
        // style is left there. The range plays no part, so the mark is treated even when the range
        // ends before it.
        if (font.Has(ZorFontKey::Size)) {
            font.SetSize(std::trunc(font.GetSize()));
            mark.SetFontWithMask(font, 0);
        }
    }
    // The size in effect. Both passes below must use the same rule, or the check would not cover
    // the change.
    auto sizeOf = [](const CZorTextChar& ch, const CZorTextFont& style) {
        const CZorTextFont& own = ch.GetRunFormat().GetFont();
        return own.Has(ZorFontKey::Size) ? own.GetSize() : style.GetSize();
    };
    bool sizeOk = sizeStep != 0;
    if (sizeOk) {
        // This first pass only checks. One character that would fall below 1 stops the size step
        // for the whole range, so that the sizes keep their distances: with sizes 2 and 10 and a
        // step of -2, the 2 would become 0 and neither changes. A spacing step is still applied.
        WalkRange(string, document, text, range, [&](CZorTextChar& ch, TextStyleContext& context, int level) {
            CZorTextFont style;
            GetLevelFont(context, level, style, 0);
            if (sizeOf(ch, style) + float(sizeStep) < 1.0f) sizeOk = false;
        });
    }
    if (sizeOk) {
        WalkRange(string, document, text, range, [&](CZorTextChar& ch, TextStyleContext& context, int level) {
            CZorTextFont style;
            GetLevelFont(context, level, style, 0);
            CZorTextFont font = ch.GetRunFormat().GetFont();
            // The sum is cut to whole points: 10.5 and a step of 1 make 11.5, stored as 11.
            const float size = std::trunc(sizeOf(ch, style) + float(sizeStep));
            // With a style size of 12, a character of 11 and a step of 1 arrives at 12, so its own
            // size is dropped and it follows the style again. SizeExplicit has to change along
            // with the size.
            if (size == style.GetSize()) {
                font.Remove(ZorFontKey::Size);
                font.SetInt(ZorFontKey::SizeExplicit, 0, PARAM_LONG);
            } else {
                font.SetSize(size);
                font.SetInt(ZorFontKey::SizeExplicit, 1, PARAM_LONG);
            }
            ch.SetFontWithMask(font, 1);
        });
    }
    if (spacingStep != 0) {
        WalkRange(string, document, text, range, [&](CZorTextChar& ch, TextStyleContext& context, int level) {
            CZorTextFont style;
            GetLevelFont(context, level, style, 0);
            CZorTextFont font = ch.GetRunFormat().GetFont();
            // A character without spacing of its own starts from the style's. Unlike the size, the
            // result is stored even when it equals the style's value.
            const LONG spacing =
                font.Has(ZorFontKey::CharSpacing) ? font.GetCharSpacing() : style.GetCharSpacing();
            font.SetCharSpacing(StepSpacing(spacing, spacingStep));
            ch.SetFontWithMask(font, 2);
        });
    }
    const bool done = sizeOk || spacingStep != 0;
    if (done) Finish(document, site, range);
    return done;
}

int CZorTextFontIncreaseChanger::ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener*)
{
    CZorTextCaret* caret = editor.CaretHolder().get();
    if (!caret) return 0;
    CZorTextFont font = caret->typingFormat.GetFont();
    if (sizeStep != 0) {
        const float size = std::trunc(font.GetSize() + float(sizeStep));
        // A step that would lead below 1 keeps the old size; the spacing step is still applied.
        if (size >= 1.0f) font.SetSize(size);
    }
    if (spacingStep != 0) {
        const LONG own = font.Has(ZorFontKey::CharSpacing) ? font.GetCharSpacing() : 0;
        font.SetCharSpacing(StepSpacing(own, spacingStep));
    }
    editor.ApplyTypingFont(font, 0);
    return 1;
}

// Paragraph

namespace {

// Where a change code's value lives: the paragraph data (0), its bullet
// record (1) or its spacing record (2), and the key.
struct CodeTarget
{
    ZorParagraphChange code;
    int record;
    DWORD key;
};

// Searched by code, since the codes have gaps and cannot serve as an index. The three remove codes
// point to the same places as their setters. Promote, demote and the two line spacing steps have
// no entry, because ApplyCodes works out their values itself.
constexpr CodeTarget kCodeTargets[] = {
    {ZorParaChangeBulletKind, 1, ZorBulletKey::Kind},
    {ZorParaChangeBulletFace, 1, ZorBulletKey::Face},
    {ZorParaChangeBulletCode, 1, ZorBulletKey::Code},
    {ZorParaChangeBulletBrush, 1, ZorBulletKey::HasColour},
    {ZorParaChangeBulletSize, 1, ZorBulletKey::Size},
    {ZorParaChangeNumberStart, 1, ZorBulletKey::NumberStart},
    {ZorParaChangeLineSpacing, 2, ZorSpacingKey::LineSpacing},
    {ZorParaChangeSpaceBefore, 2, ZorSpacingKey::SpaceBefore},
    {ZorParaChangeSpaceAfter, 2, ZorSpacingKey::SpaceAfter},
    {ZorParaChangeAlignment, 0, ZorParaKey::Alignment},
    {ZorParaChangeRemoveBulletFace, 1, ZorBulletKey::Face},
    {ZorParaChangeRemoveBulletCode, 1, ZorBulletKey::Code},
    {ZorParaChangeRemoveNumberStart, 1, ZorBulletKey::NumberStart},
    {ZorParaChangeIndent, 0, ZorParaKey::Indent},
    {ZorParaChangeLeftMargin, 0, ZorParaKey::LeftMargin},
    {ZorParaChangeLatinLineBreak, 0, ZorParaKey::LatinLineBreak},
    {ZorParaChangeEastAsianLineBreak, 0, ZorParaKey::EastAsianLineBreak},
    {ZorParaChangeHangingPunctuation, 0, ZorParaKey::HangingPunctuation},
};

const CodeTarget* TargetOf(ZorParagraphChange code)
{
    for (const CodeTarget& t : kCodeTargets)
        if (t.code == code) return &t;
    return nullptr;
}

CQelParameterSet& RecordSet(CZorTextParaData& data, int record)
{
    return record == 0 ? data.Set() : record == 1 ? data.Bullet().Set() : data.Spacing().Set();
}

const CQelParameterSet& RecordSet(const CZorTextParaData& data, int record)
{
    // The cast selects the overload above; without it the function would call itself without end.
    // The result is const again, so callers can only read.
    return RecordSet(const_cast<CZorTextParaData&>(data), record);
}

bool SameItem(const CQelParameterSet& a, const CQelParameterSet& b, DWORD key)
{
    // An item missing on either side counts as different, even when both lack it. A value the
    // style does not supply is therefore written to the paragraph, not taken as inherited.
    if (!a.Get() || !b.Get()) return false;
    ParameterItem x, y;
    return a->GetItem(key, &x) && b->GetItem(key, &y) && CompareParameterItems(0, key, &x, &y);
}

void CopyItem(const CQelParameterSet& from, CQelParameterSet& to, DWORD key)
{
    ParameterItem item, copy;
    if (!from.Get() || !from->GetItem(key, &item) || !CopyParameterItem(item, copy)) return;
    // The target's set is made on first use, with the source's set id so that the keys mean the
    // same in both. A source without the item has already returned, leaving the target as it was.
    if (!to.Get()) to.Attach(CreateParameterSet(from->GetSetId()));
    if (to.Get()) (void)to->SetItem(key, &copy);
}

void RemoveItem(CQelParameterSet& set, DWORD key)
{
    if (set.Get()) set->RemoveItem(key);
}

} // namespace

void CZorTextParagraphChanger::SetBulletKind(int kind)
{
    // The setters share one pattern: the code goes into the list, the value into m_data. There is
    // one value for a property, so after two calls the later value is applied for both codes.
    // Promote, demote and the line spacing steps carry no value, so a repeated call adds another
    // step.
    m_codes.push_back(ZorParaChangeBulletKind);
    m_data.SetBulletKind(kind);
}

void CZorTextParagraphChanger::SetBulletFace(LONG face)
{
    m_codes.push_back(ZorParaChangeBulletFace);
    m_data.Bullet().SetFont(face);
}

void CZorTextParagraphChanger::SetBulletCode(WORD code)
{
    m_codes.push_back(ZorParaChangeBulletCode);
    m_data.SetBulletCode(code);
}

void CZorTextParagraphChanger::SetBulletBrush(const CZorTextBrush& brush)
{
    m_codes.push_back(ZorParaChangeBulletBrush);
    m_data.Bullet().SetColour(brush);
}

void CZorTextParagraphChanger::SetBulletSize(WORD percent)
{
    m_codes.push_back(ZorParaChangeBulletSize);
    m_data.SetBulletSize(std::max<WORD>(percent, 25));
    // ApplyCodes carries this flag over together with the size, so that a paragraph whose bullet
    // followed the text does not keep its old flag.
    m_data.SetBulletSizeFollowsText(false);
}

void CZorTextParagraphChanger::SetNumberStart(SHORT start)
{
    m_codes.push_back(ZorParaChangeNumberStart);
    m_data.SetNumberStart(start);
}

void CZorTextParagraphChanger::SetLineSpacing(SHORT value)
{
    m_codes.push_back(ZorParaChangeLineSpacing);
    m_data.SetLineSpacing(std::max<SHORT>(value, -100));
}

void CZorTextParagraphChanger::SetSpaceBefore(SHORT value)
{
    m_codes.push_back(ZorParaChangeSpaceBefore);
    m_data.SetSpaceBefore(value, true);
}

void CZorTextParagraphChanger::SetSpaceAfter(SHORT value)
{
    m_codes.push_back(ZorParaChangeSpaceAfter);
    m_data.SetSpaceAfter(value, true);
}

void CZorTextParagraphChanger::SetAlignment(int alignment)
{
    m_codes.push_back(ZorParaChangeAlignment);
    m_data.SetAlignment(alignment);
}

void CZorTextParagraphChanger::SetIndent(float value)
{
    m_codes.push_back(ZorParaChangeIndent);
    m_data.SetIndent(value);
}

void CZorTextParagraphChanger::SetLeftMargin(float value)
{
    m_codes.push_back(ZorParaChangeLeftMargin);
    m_data.SetLeftMargin(value);
}

void CZorTextParagraphChanger::SetLatinLineBreak(bool on)
{
    m_codes.push_back(ZorParaChangeLatinLineBreak);
    m_data.SetLatinLineBreak(on);
}

void CZorTextParagraphChanger::SetEastAsianLineBreak(bool on)
{
    m_codes.push_back(ZorParaChangeEastAsianLineBreak);
    m_data.SetEastAsianLineBreak(on);
}

void CZorTextParagraphChanger::SetHangingPunctuation(bool on)
{
    m_codes.push_back(ZorParaChangeHangingPunctuation);
    m_data.SetHangingPunctuation(on);
}

bool CZorTextParagraphChanger::Has(ZorParagraphChange code) const
{
    return std::find(m_codes.begin(), m_codes.end(), code) != m_codes.end();
}

bool CZorTextParagraphChanger::ApplyCodes(CZorTextParaData& own, const CZorTextParaData& style) const
{
    // Later codes see what earlier ones left in own, while style stays the same. With a style
    // spacing of 100, SetLineSpacing(90) and then IncreaseLineSpacing give 90 and then 95; in the
    // other order they give 105 and then 90.
    for (const ZorParagraphChange code : m_codes) {
        switch (code) {
        case ZorParaChangeBulletKind: {
            // The kind is left to the style only if the bullet codes match as well. SameItem is
            // false when one side has no code, so the kind is then written even if it equals the
            // style's.
            if (m_data.GetBulletKind() == style.GetBulletKind() &&
                SameItem(m_data.Bullet().Set(), style.Bullet().Set(), ZorBulletKey::Code)) {
                RemoveItem(own.Bullet().Set(), ZorBulletKey::Kind);
            } else {
                own.SetBulletKind(m_data.GetBulletKind());
                // A picture bullet is drawn in its own colours: the colour
                // the paragraph gave its bullet goes.
                if (m_data.GetBulletKind() == ZorBulletPicture && own.Bullet().Set().Get() &&
                    own.Bullet().Set()->HasItem(ZorBulletKey::HasColour)) {
                    RemoveItem(own.Bullet().Set(), ZorBulletKey::HasColour);
                    // The brush is kept beside the parameter set, so removing the item alone would
                    // leave the old brush behind.
                    own.Bullet().colour = CZorTextBrush();
                }
            }
            break;
        }
        case ZorParaChangePromote:
        case ZorParaChangeDemote: {
            // Levels run from 0 to 8. Promoting at 0 or demoting at 8 keeps the level, but the
            // paragraph's own indent and margin are dropped all the same, so that they come from
            // the level style.
            const int level = own.GetLevel() + (code == ZorParaChangePromote ? -1 : 1);
            own.SetLevel(SHORT(std::clamp(level, 0, 8)));
            RemoveItem(own.Set(), ZorParaKey::Indent);
            RemoveItem(own.Set(), ZorParaKey::LeftMargin);
            break;
        }
        case ZorParaChangeMoreLineSpacing:
        case ZorParaChangeLessLineSpacing: {
            const int delta = code == ZorParaChangeMoreLineSpacing ? 5 : -5;
            const bool hasOwn =
                own.Spacing().Set().Get() && own.Spacing().Set()->HasItem(ZorSpacingKey::LineSpacing);
            // With 100 in the style and no value of its own, a step up stores 105. A step down
            // from there gives 100 again, which equals the style, so the paragraph's own value is
            // removed.
            const SHORT value = SHORT((hasOwn ? own.GetLineSpacing() : style.GetLineSpacing()) + delta);
            if (hasOwn && value == style.GetLineSpacing())
                RemoveItem(own.Spacing().Set(), ZorSpacingKey::LineSpacing);
            else
                own.SetLineSpacing(value);
            break;
        }
        case ZorParaChangeBulletBrush:
            // The brush is a member beside the parameter set, which the default branch would not
            // see. The item and the brush both have to match before the style takes over.
            if (SameItem(m_data.Bullet().Set(), style.Bullet().Set(), ZorBulletKey::HasColour) &&
                m_data.Bullet().colour == style.Bullet().colour) {
                RemoveItem(own.Bullet().Set(), ZorBulletKey::HasColour);
                ParamSetInt(own.Bullet().Set(), ZorBulletKey::ColourFollowsText, 1, PARAM_LONG);
            } else {
                own.Bullet().SetColour(m_data.Bullet().colour);
            }
            break;
        case ZorParaChangeRemoveBulletFace:
        case ZorParaChangeRemoveBulletCode:
        case ZorParaChangeRemoveNumberStart:
            // The lookup is not tested for null, so the three remove codes must keep their entries
            // in kCodeTargets.
            RemoveItem(RecordSet(own, 1), TargetOf(code)->key);
            break;
        default: {
            const CodeTarget* target = TargetOf(code);
            if (!target) break;
            const CQelParameterSet& fresh = RecordSet(m_data, target->record);
            CQelParameterSet& mine = RecordSet(own, target->record);
            const CQelParameterSet& theirs = RecordSet(style, target->record);
            if (SameItem(fresh, theirs, target->key)) {
                RemoveItem(mine, target->key);
                // The bullet's face, colour and size follow the text again.
                const DWORD follow = code == ZorParaChangeBulletFace    ? ZorBulletKey::FaceFollowsText
                                     : code == ZorParaChangeBulletBrush ? ZorBulletKey::ColourFollowsText
                                     : code == ZorParaChangeBulletSize  ? ZorBulletKey::SizeFollowsText
                                                                        : 0;
                if (follow) {
                    // A flag held by the changer is copied as it is; 1 is written only when it
                    // holds none.
                    if (fresh.Get() && fresh->HasItem(follow))
                        CopyItem(fresh, mine, follow);
                    else
                        ParamSetInt(mine, follow, 1, PARAM_LONG);
                }
            } else if (code != ZorParaChangeBulletCode || !SameItem(fresh, theirs, ZorBulletKey::Code)) {
                CopyItem(fresh, mine, target->key);
                // The follow flag goes with the value, so that one left from before does not
                // contradict the new face or size.
                if (code == ZorParaChangeBulletFace || code == ZorParaChangeBulletSize) {
                    CopyItem(fresh, mine,
                             code == ZorParaChangeBulletFace ? ZorBulletKey::FaceFollowsText
                                                             : ZorBulletKey::SizeFollowsText);
                }
            }
            break;
        }
        }
    }
    // True means that codes were played, not that a value differs; EditParagraphs then stores the
    // data and marks the paragraph dirty in either case.
    return !m_codes.empty();
}

bool CZorTextParagraphChanger::EditParagraphs(CZorTextObject& text, CZorTextDocument& document,
                                              CZorTextDocumentSite* site, int first, int last, int hostId,
                                              IZorTextChangeListener* listener)
{
    if (Has(ZorParaChangeAlignment) && document.IsAnchorCentred()) {
        document.SetAnchorCentred(false);
        text.ClearCaches(1);
    }
    TextStyleContext context(&text);
    CZorTextString* string = text.GetString(0);
    for (int i = first; i <= last; ++i) {
        CZorTextParagraph& paragraph = *document.ParagraphAt(i);
        const int level = paragraph.GetLevel();
        EnsureTextLevelStyle(context, level, 0);
        const TextLevelStyle* style = GetLevelParaData(context, 0, level);
        // The codes work on a copy, which SetParaData stores back. A level without paragraph data
        // is stood in for by empty data; SameItem then finds nothing equal, and the changer's
        // values go into the paragraph.
        CZorTextParaData own(paragraph.GetParaData());
        if (ApplyCodes(own, style && style->hasParaData ? style->paraData : CZorTextParaData())) {
            paragraph.SetParaData(own);
            paragraph.ResetResolved();
            if (site) site->MarkParagraphSiteDirty(i);
            if ((Has(ZorParaChangePromote) || Has(ZorParaChangeDemote)) && string) {
                // Characters take font and brush settings from the level style, so a new level
                // makes what was worked out for them stale. The upper bound is inclusive, and the
                // test against the string's length keeps the loop inside the text.
                for (DWORD k = paragraph.GetStart(); k <= paragraph.GetStart() + paragraph.GetLength(); ++k) {
                    if (int(k) >= string->Length()) break;
                    string->At(int(k)).SetFontValid(false);
                    string->At(int(k)).SetBrushValid(false);
                }
            }
        }
        if (listener) listener->ParagraphChanged(hostId, 0);
    }
    return true;
}

bool CZorTextParagraphChanger::EditBody(CZorTextString*, CZorTextDocument* document,
                                        CZorTextDocumentSite* site, CZorTextObject* text,
                                        const TextRange& range, int hostId, IZorTextChangeListener* listener)
{
    int first = 0, last = 0;
    // The end offset is looked up as a character of the range, whereas WalkRange normally stops
    // before it. An empty range therefore edits one paragraph, and if paragraph 1 starts at 5, a
    // range of 0 to 5 edits paragraphs 0 and 1.
    if (!document || !text || !document->ParagraphOfChar(range.start.offset, first) ||
        !document->ParagraphOfChar(range.end.offset, last))
        return false;
    return EditParagraphs(*text, *document, site, first, std::max(first, last), hostId, listener);
}

bool CZorTextParagraphChanger::WidenParagraphRange(CZorTextDocument& document, TextRange& range,
                                                   bool hasSelection)
{
    if (Has(ZorParaChangeAlignment)) {
        const CZorTextString* string = document.GetString();
        if (!document.GetWordWrap() && string) {
            // A text that does not wrap its words is aligned as a whole.
            range = TextRange{TextPosition(range.start.body, 0),
                              TextPosition(range.start.body, WORD(string->Length())), 0};
            return true;
        }
        // Alignment goes to the whole paragraphs of the range.
        int first = 0, last = 0;
        if (!document.ParagraphOfChar(range.start.offset, first) ||
            !document.ParagraphOfChar(range.end.offset, last))
            return false;
        const CZorTextParagraph& a = *document.ParagraphAt(first);
        const CZorTextParagraph& b = *document.ParagraphAt(last);
        range.start.offset = WORD(a.GetStart());
        // The end is the paragraph's last character, which suits the lookup in EditBody: start 10
        // and length 5 give 14. A length of 0 counts as 1, so the end equals the start instead of
        // falling before it.
        range.end.offset = WORD(b.GetStart() + std::max<DWORD>(b.GetLength(), 1) - 1);
        range.trailing = 0;
        return true;
    }
    // The offsets are left alone: EditBody finds the paragraph from them even when start and end
    // are equal.
    if ((Has(ZorParaChangePromote) || Has(ZorParaChangeDemote)) && !hasSelection) {
        range.trailing = 0;
        return true;
    }
    return false;
}

int CZorTextParagraphChanger::ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener* listener)
{
    CZorTextObject* text = editor.GetTextObject();
    CZorTextCaret* caret = editor.CaretHolder().get();
    if (!text || !caret || m_codes.empty()) return 0;
    CZorTextDocument* document = text->GetDocument(caret->position.body);
    int index = 0;
    // A caret on the trailing side of a character stands before the next one, whose paragraph is
    // taken: offset 4 with trailing set looks up 5.
    if (!document || !document->ParagraphOfChar(caret->position.offset + (caret->trailing ? 1 : 0), index))
        return 0;
    // The null listener holds back the notice from EditParagraphs; it is sent once at the end,
    // after the new layout.
    EditParagraphs(*text, *document, text->GetDocumentSite(caret->position.body), index, index,
                   TextHostId(*text), nullptr);
    // Read before Relayout, so that InvalidateEdit receives the client area as it was before the
    // edit was laid out.
    const RECT client = editor.ClientRect();
    editor.Relayout(0, 1, 0, 1);
    TextRange range{caret->position, caret->position, 0};
    // A new alignment can move the paragraph's whole text, so the range to redraw grows from the
    // caret to the paragraph.
    if (Has(ZorParaChangeAlignment)) {
        const CZorTextParagraph& p = *document->ParagraphAt(index);
        range.start.offset = WORD(p.GetStart());
        range.end.offset = WORD(p.GetStart() + std::max<DWORD>(p.GetLength(), 1) - 1);
    }
    editor.InvalidateEdit(range, client, RECT{}, nullptr);
    if (listener && TextHostId(*text) != -1) listener->ParagraphChanged(TextHostId(*text), 0);
    return 1;
}
