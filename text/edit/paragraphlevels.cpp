// Promoting and demoting the paragraphs of ordinary text in the editor.
#include "text/edit/texteditor.h"
#include "text/edit/textformatchanger.h"
#include "text/model/textobject.h"

#include <utility>
#include <vector>

namespace {

// The paragraphs [first, last] of a body the range touches; false when the
// body has none.
bool PlParagraphSpan(const CZorTextObject& text, const TextRange& range, int& first, int& last)
{
    // Both ends are looked up in the body of the range's start, so first and last index the same
    // document.
    const CZorTextDocument* document = text.GetDocument(range.start.body);
    return document && document->ParagraphOfChar(range.start.offset, first) &&
           document->ParagraphOfChar(range.end.offset, last);
}

// Shared by both directions. Answers 0 and changes nothing without a text, a caret or permission
// from AllowsLevelChange; otherwise the answer is the changer's own result.
int PlChangeLevel(CZorTextEditor& editor, bool promote)
{
    CZorTextObject* text = editor.GetTextObject();
    if (!text || !editor.CaretHolder() || !editor.AllowsLevelChange(promote)) return 0;
    const TextRange range = editor.LevelRange(false);
    int first = 0, last = 0;
    if (!PlParagraphSpan(*text, range, first, last)) return 0;
    CZorTextDocument& document = *text->GetDocument(range.start.body);
    // Bullets with a colour of their own keep it through the level change.
    std::vector<std::pair<int, CZorTextBrush>> colours;
    // Read before the changer runs, and copied by value with the paragraph index, so the list
    // doesn't depend on bullet records that the change may rewrite.
    for (int i = first; i <= last; ++i) {
        const CZorTextBulletRecord& bullet = document.ParagraphAt(i)->GetParaData().Bullet();
        if (bullet.Set() && bullet.Set()->HasItem(ZorBulletKey::ColourFollowsText) &&
            !bullet.GetColourFollowsText() && bullet.colour.IsSet())
            colours.emplace_back(i, bullet.colour);
    }
    CZorTextParagraphChanger changer(text);
    if (promote)
        changer.Promote();
    else
        changer.Demote();
    const int result = changer.ApplyToSelection(editor);
    for (const auto& [index, brush] : colours)
        if (CZorTextParagraph* paragraph = text->GetDocument(range.start.body)->ParagraphAt(index)) {
            // The colour goes into a copy of the data, which is then set back whole; the resolved
            // state is reset after that, not before.
            CZorTextParaData data(paragraph->GetParaData());
            data.Bullet().SetColour(brush);
            paragraph->SetParaData(data);
            paragraph->ResetResolved();
        }
    // Typing format, ruler and caches are brought up to date before the notification goes out.
    editor.CaretHolder()->UpdateTypingFormat();
    if (!editor.IsOutline()) editor.UpdateRuler();
    text->ClearCaches(0);
    editor.NotifyFormatChange(true, TextFormatChange{});
    return result;
}

} // namespace

TextRange CZorTextEditor::LevelRange(bool trailing)
{
    // A text selection wins; otherwise the range is empty and stands at the caret. With trailing
    // asked for and set on the caret, offset 4 gives 5 to 5.
    TextRange range;
    if (m_selection.Get(ZorSelectionKind::Text, range)) return range;
    if (!m_caret) return range;
    range.start = range.end = m_caret->position;
    if (trailing && m_caret->trailing)
        range.start.offset = range.end.offset = WORD(m_caret->position.offset + 1);
    return range;
}

bool CZorTextEditor::AllowsLevelChange(bool promote)
{
    if (!m_text || !m_caret) return false;
    const TextRange range = LevelRange(false);
    int first = 0, last = 0;
    if (!PlParagraphSpan(*m_text, range, first, last)) return false;
    const CZorTextDocument& document = *m_text->GetDocument(range.start.body);
    bool anyAboveZero = false;
    // The directions differ: one paragraph at level 8 blocks demoting the whole range, while
    // promoting needs just one paragraph above 0. Levels 0 and 2 together may therefore be
    // promoted.
    for (int i = first; i <= last; ++i) {
        const int level = document.ParagraphAt(i)->GetLevel();
        if (!promote && level >= 8) return false;
        anyAboveZero = anyAboveZero || level > 0;
    }
    return promote ? anyAboveZero : true;
}

int CZorTextEditor::PromoteParagraphs()
{
    return PlChangeLevel(*this, true);
}

int CZorTextEditor::DemoteParagraphs()
{
    return PlChangeLevel(*this, false);
}
