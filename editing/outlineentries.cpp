/*
 * Builds one outline text out of the title and body placeholders of the slides and carries edits
 * of it back to them. Building makes one entry for each placeholder shown, and outline body n
 * belongs to entry n; the lookups by body number rest on this. Typing and formatting first record
 * the affected slides for undo and then change the outline, and a reported entry change copies its
 * body back into the slide's text. The caller owns the outline; the pointer kept here only refers
 * to it.
 */
#include "editing/outlineentries.h"

#include "document/document.h"
#include "document/presentation.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/slidepage.h"
#include "editing/marker.h"
#include "editing/markertext.h"
#include "editing/undo/undorecorder.h"
#include "shape/form/form.h"
#include "text/edit/texteditcommands.h"
#include "text/edit/textformatcommands.h"
#include "text/model/textobject.h"
#include "text/model/textparameterset.h"

#include <set>

using Qel::Memory::SharePtr;
using Qel::Shape::Form;

// Ties one outline body to its placeholder. Ids count from 1 while bodies count from 0, so the
// entry with id 1 belongs to body 0. The form is held by a share; the text is a plain pointer.
struct CZorOutlineEntries::Entry final : IZorOutlineEntry
{
    int GetEntryId() const override { return id; }
    int GetEntryGroup() const override { return slide; }
    Qel::Shape::Contents* GetHolderContents() override { return text; }

    int id = 0;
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

bool OutlineBodyType(int type)
{
    return type == kPhBody || type == kPhSubTitle || type == kPhObject;
}

} // namespace

CZorOutlineEntries::CZorOutlineEntries(CZorMarker& marker) : m_marker(marker) {}

CZorOutlineEntries::~CZorOutlineEntries() = default;

// Drops the former entries and builds anew, so body numbers start at 0 again. Null when there is
// no presentation, no slide or no placeholder that the outline shows.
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
            const int type = IsPlaceholder(form.Get()) ? GetPlaceholderType(form.Get()) : -1;
            CZorTextObject* text = ZorMarkerText::TextAt(form.Get(), 0);
            if (!text || (!OutlineTitleType(type) && !OutlineBodyType(type))) continue;
            auto entry = std::make_shared<Entry>();
            entry->id = int(m_entries.size()) + 1;
            entry->slide = int(index);
            entry->title = OutlineTitleType(type);
            entry->form = form;
            entry->text = text;
            // The outline is made only when the first fitting placeholder turns up, because it
            // takes its face name table and font reference from that text.
            if (!outline)
                outline = CZorTextObject::Create(text->GetFaceNameTable(), nullptr, nullptr, 0,
                                                 text->GetFontReference());
            if (!outline) return nullptr;
            // The body is added and its entry stored in the same pass; doing one without the other
            // would shift the body numbers of all later entries against the list.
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

// Recognises the outline by its address, so another text with equal contents has no entries here.
bool CZorOutlineEntries::HasEntries(const CZorTextObject& outline)
{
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

void CZorOutlineEntries::BeginChange()
{
    ++m_changes;
}

// An end without a matching begin leaves the count at 0 instead of making it negative.
void CZorOutlineEntries::EndChange()
{
    if (m_changes > 0) --m_changes;
}

// Records the text of each entry on the given slides, not only of the one being edited: a slide
// with a title and a body gives two items within one undo step.
void CZorOutlineEntries::TouchSlides(const std::vector<int>& slides)
{
    CZorUndoRecorder* recorder = m_marker.GetUndoRecorder();
    CZorUndoManager* manager = recorder ? recorder->ChooseManager() : nullptr;
    if (!manager) return;
    const std::set<int> wanted(slides.begin(), slides.end());
    // One step: the first item opens it, the others join.
    manager->EnterNested();
    for (const auto& entry : m_entries)
        if (wanted.count(entry->slide)) recorder->RecordTextProperty(entry->form.Get(), 134, 13025);
    manager->LeaveNested();
}

// Collects each slide in the selected range once. Bodies 1 to 3 on slides 0, 1 and 1 give the set
// 0 and 1.
void CZorOutlineEntries::RecordSlidesOf(CZorTextOutlineEditor& editor)
{
    const TextRange range = editor.LevelRange(true);
    std::set<int> slides;
    // The cast turns a negative body number into a huge one, so a single comparison rejects both
    // ends of the range.
    for (int body = range.start.body; body <= range.end.body; ++body)
        if (size_t(body) < m_entries.size()) slides.insert(m_entries[size_t(body)]->slide);
    TouchSlides(std::vector<int>(slides.begin(), slides.end()));
}

// Finds the entry by identity and overwrites the slide's text with its outline body. The copy runs
// from outline to slide only.
void CZorOutlineEntries::EntryChanged(IZorOutlineEntry* changed, int)
{
    if (!m_outline) return;
    for (size_t body = 0; body < m_entries.size(); ++body)
        if (m_entries[body].get() == changed && m_entries[body]->text) {
            CopyBodyIntoText(*m_outline, int(body), *m_entries[body]->text);
            RefreshSlide(int(body));
        }
}

int CZorOutlineEntries::TypeText(CZorTextOutlineEditor& editor, const CQelStringW& text)
{
    if (editor.GetTextObject() != m_outline || !m_outline) return 0;
    // Recording comes before the insertion so that the undo step holds the text as it was.
    RecordSlidesOf(editor);
    return InsertTextAtCaret(editor, text);
}

int CZorOutlineEntries::ApplyFormat(CZorTextOutlineEditor& editor, const CQelParameterSet& set)
{
    if (editor.GetTextObject() != m_outline || !m_outline || !set.Get()) return 0;
    // The level commands record the slides they touch themselves.
    ParameterItem item;
    const bool level = set->GetSetId() == ZorTextClass::ParaData && set->GetItem(0x7007, &item) &&
                       (item.GetInt() == 33823 || item.GetInt() == 33824);
    if (!level) RecordSlidesOf(editor);
    return SetSelectionFormat(editor, set, false);
}
