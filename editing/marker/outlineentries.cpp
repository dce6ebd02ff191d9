/*
 * Keeps a list of slide texts and one combined outline text in step, in both directions.
 * BuildOutline fills m_entries and the outline together, so an entry's position in the list is
 * also its body number, and inserting or removing a body changes both at that position. Edits made
 * in the outline flow back through EntryChanged, while SplitEntry and RemoveEntry change slide
 * texts first and then copy them into the outline. BeginChange and EndChange bracket an undo step
 * that the recording methods join. JoinTarget has to run before RemoveEntry, which uses up the
 * target it stored.
 */
#include "editing/marker/outlineentries.h"

#include "document/operations/slidefromlayout.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "editing/marker/marker.h"
#include "editing/services/markertext.h"
#include "editing/undo/undomanager.h"
#include "editing/undo/undorecorder.h"
#include "formats/marker/izoractors.h"
#include "platform/gdiplus/image.h"
#include "shape/form/form.h"
#include "text/edit/textchanger.h"
#include "text/edit/texteditcommands.h"
#include "text/edit/textformatcommands.h"
#include "text/edit/textformatsets.h"
#include "text/edit/textprompt.h"
#include "text/fonts/textparameterset.h"
#include "text/model/textobject.h"
#include "text/model/textparadata.h"

#include <algorithm>
#include <set>
#include <utility>

using Qel::Memory::SharePtr;
using Qel::Shape::Form;

// One outline body and the slide text behind it. The form is held by a shared pointer, while text
// is a plain pointer taken from that same form, so the two have to be set together.
struct CZorOutlineEntries::Entry final : IZorOutlineEntry
{
    int GetEntryId() const override { return id; }
    int GetEntryGroup() const override { return slide; }
    Qel::Shape::Contents* GetHolderContents() override { return text; }

    int id = 0;
    // Zero-based slide index, shifted by SplitEntry and RemoveEntry when a slide before it is
    // added or removed.
    int slide = 0;
    bool title = false;
    SharePtr<Form> form;
    CZorTextObject* text = nullptr;
};

namespace {

// Title and body placeholder types that the outline shows.
bool OutlineTitleType(int type)
{
    return type == kPhTitle || type == kPhCenteredTitle;
}

// A subtitle counts as body text here, yet SplitEntry does not accept one as the body of a new
// slide.
bool OutlineBodyType(int type)
{
    return type == kPhBody || type == kPhSubTitle || type == kPhObject;
}

} // namespace

CZorOutlineEntries::CZorOutlineEntries(CZorMarker& marker) : m_marker(marker) {}

CZorOutlineEntries::~CZorOutlineEntries() = default;

// Walks the slides by index and the forms of each in their stored order; the result is also null
// when no slide has a title or body text. The caller owns the outline and m_outline only points to
// it, so it must outlive the calls that edit through m_outline.
std::unique_ptr<CZorTextObject> CZorOutlineEntries::BuildOutline()
{
    m_entries.clear();
    CZorDocument* document = m_marker.GetDocument();
    PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
    if (!presentation || presentation->GetSlides().GetCount() == 0) return nullptr;
    std::unique_ptr<CZorTextObject> outline;
    for (UINT index = 0; index < presentation->GetSlides().GetCount(); ++index) {
        CZorSlidePage* slide = presentation->GetSlides().GetAt(index).Get();
        if (!slide) continue;
        slide->EnsureLoaded();
        for (const SharePtr<Form>& form : slide->GetContent().GetForms()) {
            // -1 stands for a form that is no placeholder.
            const int type = IsPlaceholder(form.Get()) ? GetPlaceholderType(form.Get()) : -1;
            CZorTextObject* text = ZorMarkerText::TextAt(form.Get(), 0);
            if (!text || (!OutlineTitleType(type) && !OutlineBodyType(type))) continue;
            auto entry = std::make_shared<Entry>();
            entry->id = int(m_entries.size()) + 1;
            entry->slide = int(index);
            entry->title = OutlineTitleType(type);
            entry->form = form;
            entry->text = text;
            // The first text found supplies the font table and font reference for the whole
            // outline; later texts only add bodies.
            if (!outline)
                outline = CZorTextObject::Create(text->GetFaceNameTable(), nullptr, nullptr, 0,
                                                 text->GetFontReference());
            if (!outline) return nullptr;
            const int body = outline->AddOutlineBody(entry);
            CopyTextIntoBody(*text, *outline, body);
            m_entries.push_back(std::move(entry));
        }
    }
    m_outline = outline.get();
    return outline;
}

Form* CZorOutlineEntries::FormOfBody(int body) const
{
    return body >= 0 && size_t(body) < m_entries.size() ? m_entries[size_t(body)]->form.Get() : nullptr;
}

bool CZorOutlineEntries::HasEntries(const CZorTextObject& outline)
{
    // The outline is recognised by address, not by content.
    return &outline == m_outline && !m_entries.empty();
}

CZorTextObject* CZorOutlineEntries::SlideText(int body)
{
    return body >= 0 && size_t(body) < m_entries.size() ? m_entries[size_t(body)]->text : nullptr;
}

void CZorOutlineEntries::RefreshSlide(int body)
{
    if (SlideText(body)) m_marker.SetModified(1);
}

bool CZorOutlineEntries::SlideTest(int body)
{
    return body >= 0 && size_t(body) < m_entries.size() && m_entries[size_t(body)]->title;
}

// For a title and a body on slide 0 followed by two bodies on slide 1, the results are 0, 1, -1
// and 1. A body number outside the list also gives 1.
int CZorOutlineEntries::EntryKind(int body)
{
    if (body < 0 || size_t(body) >= m_entries.size()) return 1;
    const Entry& entry = *m_entries[size_t(body)];
    if (entry.title)
        return IsPlaceholder(entry.form.Get()) && GetPlaceholderType(entry.form.Get()) == kPhCenteredTitle
                   ? 2
                   : 0;
    // Body 0 has no entry before it, so it is tested first and counts as the start of its slide.
    const bool first = body == 0 || m_entries[size_t(body) - 1]->slide != entry.slide;
    return first ? -1 : 1;
}

WORD CZorOutlineEntries::EntrySlide(int body)
{
    // 0xFFFF marks a body outside the list.
    return body >= 0 && size_t(body) < m_entries.size() ? WORD(m_entries[size_t(body)]->slide) : WORD(0xFFFF);
}

Qel::Gdiplus::Image* CZorOutlineEntries::SlideSymbol(WORD, bool)
{
    if (!m_symbolRead) {
        // Set whatever the load returns, so a load that yields null is not tried again.
        m_symbolRead = true;
        m_symbol = LoadOutlineSlideSymbol();
    }
    return m_symbol.get();
}

int CZorOutlineEntries::NumberingBase()
{
    CZorDocument* document = m_marker.GetDocument();
    PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
    return presentation ? presentation->firstSlideNum : 1;
}

// Calls may nest: over two begins and two ends the counter goes 1, 2, 1, 0, and only the outermost
// pair enters and leaves the manager. The manager is kept so that EndChange leaves the same one
// that was entered.
void CZorOutlineEntries::BeginChange()
{
    // Everything a change does, up to its end, is one undo step.
    if (m_changes++ > 0) return;
    CZorUndoRecorder* recorder = m_marker.GetUndoRecorder();
    m_changeManager = recorder ? recorder->ChooseManager() : nullptr;
    if (m_changeManager) m_changeManager->EnterNested();
}

void CZorOutlineEntries::EndChange()
{
    // An end without a matching begin is ignored, so the counter does not drop below zero.
    if (m_changes == 0 || --m_changes > 0) return;
    if (m_changeManager) m_changeManager->LeaveNested();
    m_changeManager = nullptr;
    // A join target is valid only within its change, since body numbers may differ in the next
    // one.
    m_joinTarget = -1;
}

// Records the form of every entry on the given slides, so a slide with a title and two bodies
// yields three records. The set drops repeated slide numbers.
void CZorOutlineEntries::TouchSlides(const std::vector<int>& slides)
{
    CZorUndoRecorder* recorder = m_marker.GetUndoRecorder();
    CZorUndoManager* manager = recorder ? recorder->ChooseManager() : nullptr;
    if (!manager) return;
    const std::set<int> wanted(slides.begin(), slides.end());
    // One step: the first item opens it, the others join (inside a change,
    // the change's step).
    const bool own = m_changes == 0;
    if (own) manager->EnterNested();
    for (const auto& entry : m_entries)
        if (wanted.count(entry->slide)) recorder->RecordTextProperty(entry->form.Get(), 134, 13025);
    if (own) manager->LeaveNested();
}

// Single-form counterpart of TouchSlides, used by JoinTarget for the text that is about to grow.
// Outside a change it opens and closes a nested step of its own.
void CZorOutlineEntries::RecordForm(Form* form)
{
    CZorUndoRecorder* recorder = m_marker.GetUndoRecorder();
    if (!form || !recorder || !recorder->ChooseManager()) return;
    const bool own = m_changes == 0;
    if (own) recorder->ChooseManager()->EnterNested();
    recorder->RecordTextProperty(form, 134, 13025);
    if (own) recorder->ChooseManager()->LeaveNested();
}

// Uses the highest id plus one, because the list size could repeat an id: with ids 1 and 3 left
// after a removal, size plus one gives 3 again, while this gives 4.
int CZorOutlineEntries::NextEntryId() const
{
    int id = 0;
    for (const auto& entry : m_entries)
        id = std::max(id, entry->id);
    return id + 1;
}

// Position 0 is refused, and a position equal to the list size appends. When the result is -1,
// m_entries is unchanged.
int CZorOutlineEntries::InsertEntry(int body, int slide, bool title, const SharePtr<Form>& form)
{
    CZorTextObject* text = form.Get() ? ZorMarkerText::TextAt(form.Get(), 0) : nullptr;
    if (!m_outline || !text || body < 1 || size_t(body) > m_entries.size()) return -1;
    auto entry = std::make_shared<Entry>();
    entry->id = NextEntryId();
    entry->slide = slide;
    entry->title = title;
    entry->form = form;
    entry->text = text;
    const int index = m_outline->InsertOutlineBody(body, entry);
    if (index < 0) return -1;
    // The index the outline returned is used, not the requested body, so that list and outline
    // agree.
    m_entries.insert(m_entries.begin() + index, std::move(entry));
    CopyTextIntoBody(*text, *m_outline, index);
    return index;
}

// Makes a slide from the source slide's layout and hands it the paragraphs after the promoted one.
// The promoted paragraph itself stays in the source text here; the caller gets the body number of
// the new, emptied title. The checks before InsertSlide return -1 while the presentation still has
// its old slides.
int CZorOutlineEntries::SplitEntry(int body, int paragraph)
{
    if (!m_outline || body < 0 || size_t(body) >= m_entries.size()) return -1;
    // A shared copy rather than a reference into m_entries, because the insertions below can
    // reallocate the vector.
    const std::shared_ptr<Entry> source = m_entries[size_t(body)];
    CZorTextObject* sourceText = source->text;
    CZorTextDocument* sourceDocument = sourceText ? sourceText->GetDocument(0) : nullptr;
    if (source->title || !sourceDocument || paragraph < 0 || paragraph >= sourceDocument->ParagraphCount())
        return -1;
    CZorDocument* document = m_marker.GetDocument();
    PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
    IZorPresentation* actor = m_marker.GetPresentationActor();
    if (!presentation || !actor || UINT(source->slide) >= presentation->GetSlides().GetCount()) return -1;
    CZorSlidePage* page = presentation->GetSlides().GetAt(UINT(source->slide)).Get();
    std::unique_ptr<CZorSlidePage> made = page ? CreateSlideFromLayout(page->GetLayout(), document) : nullptr;
    if (!made) return -1;
    SharePtr<Form> titleForm;
    SharePtr<Form> bodyForm;
    for (const SharePtr<Form>& form : made->GetContent().GetForms()) {
        const int type = IsPlaceholder(form.Get()) ? GetPlaceholderType(form.Get()) : -1;
        if (!ZorMarkerText::TextAt(form.Get(), 0)) continue;
        if (!titleForm.Get() && OutlineTitleType(type))
            titleForm = form;
        else if (!bodyForm.Get() && (type == kPhBody || type == kPhObject))
            bodyForm = form;
    }
    // The paragraphs behind the promoted one go along to the new slide, so
    // that the outline keeps its order; those under it move one level up.
    const int count = sourceDocument->ParagraphCount();
    const bool following = paragraph + 1 < count;
    // A layout without a body text will do when the promoted paragraph is the last one, as nothing
    // has to move.
    if (!titleForm.Get() || (following && !bodyForm.Get())) return -1;

    const int newSlide = source->slide + 1;
    const SharePtr<CZorSlidePage> shared = SharePtr<CZorSlidePage>::Adopt(std::move(made));
    if (!actor->InsertSlide(shared, newSlide)) return -1;
    // After a split on slide 2 the new slide is 3, so entries on 3 and 4 become 4 and 5. This has
    // to precede InsertEntry, or the new title's entry would be shifted too.
    for (const auto& entry : m_entries)
        if (entry->slide >= newSlide) ++entry->slide;
    // The new title goes behind all remaining entries of the source slide. If bodies 1 and 2 are
    // on that slide and body 1 is split, at becomes 3.
    int at = body + 1;
    while (size_t(at) < m_entries.size() && m_entries[size_t(at)]->slide == source->slide)
        ++at;
    // The new title takes the promoted paragraph: its prompt goes first.
    DropPromptText(*ZorMarkerText::TextAt(titleForm.Get(), 0));
    const int titleBody = InsertEntry(at, newSlide, true, titleForm);
    if (titleBody < 0) return -1;
    if (following) {
        CZorTextObject* bodyText = ZorMarkerText::TextAt(bodyForm.Get(), 0);
        std::vector<CZorTextParaData> data;
        bool under = true;
        // Levels 1, 2, 0, 1 become 0, 1, 0, 1: the first level 0 paragraph ends the run, and those
        // after it keep their level.
        for (int i = paragraph + 1; i < count; ++i) {
            CZorTextParaData d(sourceDocument->ParagraphAt(i)->GetParaData());
            under = under && d.GetLevel() > 0;
            if (under) d.SetLevel(SHORT(d.GetLevel() - 1));
            data.push_back(d);
        }
        const CZorTextParagraph& first = *sourceDocument->ParagraphAt(paragraph + 1);
        const CZorTextParagraph& last = *sourceDocument->ParagraphAt(count - 1);
        const int start = int(first.GetStart());
        const int end = int(last.GetStart() + last.GetLength());
        std::unique_ptr<CZorTextObject> copy = CopyTextRange(
            *sourceText, TextRange{TextPosition(0, WORD(start)), TextPosition(0, WORD(end)), 0});
        // The source is cut only after the move has succeeded, so a failed copy leaves the
        // following paragraphs where they were.
        if (copy && MoveTextIntoBody(*copy, *bodyText, 0, 0)) {
            CZorTextDocument& moved = *bodyText->GetDocument(0);
            for (int i = 0; i < moved.ParagraphCount() && size_t(i) < data.size(); ++i) {
                moved.ParagraphAt(i)->SetParaData(data[size_t(i)]);
                moved.ParagraphAt(i)->ResetResolved();
            }
            moved.SetPlaceholderTextFlag(0);
            bodyText->ClearCaches(0);
            bodyText->SetLayoutDirty(1);
            // The promoted paragraph keeps its own data; what followed it goes.
            const CZorTextParaData kept(sourceDocument->ParagraphAt(paragraph)->GetParaData());
            const CZorTextParagraph& promoted = *sourceDocument->ParagraphAt(paragraph);
            // With a promoted paragraph at start 10 and length 5, the deletion runs from 15 to the
            // end of the last paragraph.
            DeleteInBody(*sourceText, 0, int(promoted.GetStart() + promoted.GetLength()), end, true, nullptr);
            sourceDocument->ParagraphAt(paragraph)->SetParaData(kept);
            sourceText->ClearCaches(0);
            sourceText->SetLayoutDirty(1);
            // The slide text was changed directly, so its outline body has to be filled again.
            CopyTextIntoBody(*sourceText, *m_outline, body);
            InsertEntry(titleBody + 1, newSlide, false, bodyForm);
        }
    }
    m_marker.SetModified(1);
    return titleBody;
}

// Scans backwards, so the nearest body text wins: with slide 0 as title, body, body at 0 to 2 and
// the next title at 3, the answer is 2. A previous slide with only a title gives -1.
int CZorOutlineEntries::JoinTarget(int body)
{
    m_joinTarget = -1;
    if (!m_outline || body <= 0 || size_t(body) >= m_entries.size() || !m_entries[size_t(body)]->title)
        return -1;
    // The body text of the slide just before takes the joined slide.
    const int slide = m_entries[size_t(body)]->slide;
    for (int b = body - 1; b >= 0 && m_entries[size_t(b)]->slide == slide - 1; --b)
        if (!m_entries[size_t(b)]->title && m_entries[size_t(b)]->text) {
            // Recorded now, before RemoveEntry appends to this text.
            RecordForm(m_entries[size_t(b)]->form.Get());
            m_joinTarget = b;
            return b;
        }
    return -1;
}

// Does nothing unless JoinTarget has stored a target; the exchange clears it, so a second call
// cannot reuse it. The title's own text is not appended here, only the other texts of its slide,
// and then the slide is removed.
void CZorOutlineEntries::RemoveEntry(int body)
{
    const int target = std::exchange(m_joinTarget, -1);
    if (!m_outline || body <= 0 || size_t(body) >= m_entries.size() || target < 0 || target >= body) return;
    const int slide = m_entries[size_t(body)]->slide;
    CZorTextObject* targetText = m_entries[size_t(target)]->text;
    // The joined slide's other texts follow its title into the target.
    std::vector<int> bodies;
    for (size_t b = 0; b < m_entries.size(); ++b)
        if (m_entries[b]->slide == slide) bodies.push_back(int(b));
    for (int b : bodies) {
        CZorTextObject* text = m_entries[size_t(b)]->text;
        // Empty texts and those that hold only their prompt add nothing to the target.
        if (b == body || !text || text->IsEmpty() || HoldsPromptText(*text) || !targetText) continue;
        const CZorTextDocument* document = text->GetDocument(0);
        if (!document) continue;
        std::vector<CZorTextParaData> data;
        for (int i = 0; i < document->ParagraphCount(); ++i)
            data.emplace_back(document->ParagraphAt(i)->GetParaData());
        // The last character stays out of the copied range: a string of length 6 gives 0 to 5.
        const int length = text->GetString(0)->Length() - 1;
        std::unique_ptr<CZorTextObject> copy =
            CopyTextRange(*text, TextRange{TextPosition(0, 0), TextPosition(0, WORD(length)), 0});
        const int first = copy ? AppendTextAsParagraphs(*copy, *targetText) : -1;
        if (first < 0) continue;
        CZorTextDocument& joined = *targetText->GetDocument(0);
        // Paragraph data is put back by offset: if first is 3 and two items were collected, they
        // go to paragraphs 3 and 4.
        for (size_t i = 0; i < data.size() && first + int(i) < joined.ParagraphCount(); ++i) {
            joined.ParagraphAt(first + int(i))->SetParaData(data[i]);
            joined.ParagraphAt(first + int(i))->ResetResolved();
        }
        targetText->ClearCaches(0);
        targetText->SetLayoutDirty(1);
    }
    if (targetText) CopyTextIntoBody(*targetText, *m_outline, target);
    // Runs from the back so that erasing one body does not shift the numbers still to come: 5, 4,
    // 3. An entry is erased only if the outline gave up its body, which keeps the two aligned.
    for (auto it = bodies.rbegin(); it != bodies.rend(); ++it)
        if (m_outline->RemoveOutlineBody(*it)) m_entries.erase(m_entries.begin() + *it);
    CZorDocument* document = m_marker.GetDocument();
    PresentationModel* presentation = document ? document->GetPresentation() : nullptr;
    IZorPresentation* actor = m_marker.GetPresentationActor();
    if (presentation && actor && UINT(slide) < presentation->GetSlides().GetCount())
        actor->RemoveSlide(presentation->GetSlides().GetAt(UINT(slide)));
    // Once slide 3 is gone, entries on 4 and 5 move to 3 and 4, matching the presentation's
    // indexes.
    for (const auto& entry : m_entries)
        if (entry->slide > slide) --entry->slide;
    m_marker.SetModified(1);
}

// Both ends of the range count. Body numbers outside the list are skipped, negative ones too,
// since the cast makes them very large.
void CZorOutlineEntries::RecordSlidesOf(CZorTextOutlineEditor& editor)
{
    const TextRange range = editor.LevelRange(true);
    std::set<int> slides;
    for (int body = range.start.body; body <= range.end.body; ++body)
        if (size_t(body) < m_entries.size()) slides.insert(m_entries[size_t(body)]->slide);
    TouchSlides(std::vector<int>(slides.begin(), slides.end()));
}

// The entry is matched by address, and the whole body is copied whatever the second argument says.
void CZorOutlineEntries::EntryChanged(IZorOutlineEntry* changed, int)
{
    if (!m_outline) return;
    for (size_t body = 0; body < m_entries.size(); ++body)
        if (m_entries[body].get() == changed && m_entries[body]->text) {
            CopyBodyIntoText(*m_outline, int(body), *m_entries[body]->text);
            // A slide text the outline emptied shows its prompt again.
            if (CZorPlaceholder* placeholder = AsPlaceholder(m_entries[body]->form.Get()))
                placeholder->UpdatePromptText();
            RefreshSlide(int(body));
        }
}

int CZorOutlineEntries::TypeText(CZorTextOutlineEditor& editor, const CQelStringW& text)
{
    if (editor.GetTextObject() != m_outline || !m_outline) return 0;
    // Has to come before the insertion, so that the slide texts are recorded as they were.
    RecordSlidesOf(editor);
    return InsertTextAtCaret(editor, text);
}

int CZorOutlineEntries::ApplyFormat(CZorTextOutlineEditor& editor, const CQelParameterSet& set)
{
    if (editor.GetTextObject() != m_outline || !m_outline || !set.Get()) return 0;
    // The level commands record the slides they touch themselves.
    ParameterItem item;
    // GetItem fills item only when the set has a command, so the comparison relies on the
    // short-circuit order. A character format set, for instance, is no level command and is
    // recorded here.
    const bool level = set->GetSetId() == ZorTextClass::ParaData &&
                       set->GetItem(ZorParaKey::Command, &item) &&
                       (item.GetInt() == ZorTextCommand::Promote || item.GetInt() == ZorTextCommand::Demote);
    if (!level) RecordSlidesOf(editor);
    return SetSelectionFormat(editor, set, false);
}
