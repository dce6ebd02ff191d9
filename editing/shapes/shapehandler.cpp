#include "editing/shapes/shapehandler.h"

#include "document/baseslide.h"
#include "document/commentauthors.h"
#include "document/docpages.h"
#include "document/document.h"
#include "document/insertshapes.h"
#include "document/pageoperations.h"
#include "document/pageplaceholders.h"
#include "document/presentation.h"
#include "document/shapes/chart.h"
#include "document/shapes/comment.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "document/slidefromlayout.h"
#include "document/slidelayout.h"
#include "document/slidemaster.h"
#include "document/slidepage.h"
#include "editing/marker.h"
#include "editing/markersite.h"
#include "editing/markertext.h"
#include "editing/services/editservices.h"
#include "editing/shapes/shapestateeditor.h"
#include "editing/undo/formundoitem.h"
#include "editing/undo/undomanager.h"
#include "editing/undo/undorecorder.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izoractors.h"
#include "foundation/property/propertybag.h"
#include "shape/editor/editorselection.h"
#include "shape/editor/orderresult.h"
#include "shape/editor/rangeoperations.h"
#include "shape/form/connection.h"
#include "shape/form/connectorrouter.h"
#include "shape/form/form.h"
#include "shape/form/formbag.h"
#include "shape/form/forms.h"
#include "shape/form/graphicframe.h"
#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/units.h"
#include "shape/form/worldtransform.h"
#include "shape/render/imagesource.h"
#include "shape/render/rendercolor.h"
#include "shape/style/imagebrush.h"
#include "shape/table/cellcreation.h"
#include "shape/table/edit/tablelines.h"
#include "shape/table/style/tablestylelist.h"
#include "shape/table/style/tablestylesettings.h"
#include "shape/table/table.h"
#include "shape/table/tableengine.h"

#include <algorithm>
#include <map>

using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::FormHandles;
using Qel::Shape::OptRectF;
using Qel::Shape::Transformation;

namespace ZorShapeHandling {

// Command of the main frame that refreshes what shows a slide's animations.
constexpr int kTimelineChanged = 53258;
// The undo entry of a timeline change.
constexpr int kTimelineUndoCode = 146;
constexpr UINT kTimelineUndoText = 251;
// A chart's size before it is fitted to the page: 500 x 350 pixels at 96 dpi
// in units of the shape engine's resolution.
constexpr float kChartWidthPerUnit = 5.2083335f;
constexpr float kChartHeightPerUnit = 3.6458333f;
// Comments start here and step by this much to not hide one another.
constexpr float kCommentStart = 15873.6f;
constexpr float kCommentStep = 216008.0f;

using ActionPtr = SharePtr<Qel::Shape::Api::ActionResult>;

int IndexOfForm(const Qel::Shape::Forms& forms, const Form* form)
{
    for (int i = 0; i < forms.GetCount(); ++i)
        if (forms.GetAt(i).Get() == form) return i;
    return -1;
}

Form* RootForm(Form* form)
{
    while (form && form->GetOwner())
        form = form->GetOwner();
    return form;
}

std::vector<int> CollectIds(const FormHandles& forms)
{
    std::vector<uint32_t> ids;
    for (const SharePtr<Form>& form : forms)
        if (form.Get()) Qel::Shape::CollectFormIds(ids, *form);
    return std::vector<int>(ids.begin(), ids.end());
}

// A shape that takes text and has none gets its empty text.
void GiveDefaultContents(CZorMarker& marker, Form* form)
{
    if (!AsZorShape(form) || Qel::Shape::GroupHolder(form).Get() || FramesTable(form)) return;
    if (!marker.HasTextObject(form)) marker.AttachTextObject(form);
}

// The bounding box of the form's frame on the page, turned by its rotation.
OptRectF WorldBounds(const Form& form)
{
    return Qel::Shape::GetRotatedBounds(Qel::Shape::GetWorldTransform(form));
}

void MoveBy(Form& form, float dx, float dy)
{
    if (dx == 0.0f && dy == 0.0f) return;
    Transformation world = Qel::Shape::GetWorldTransform(form);
    world.frame.x += dx;
    world.frame.y += dy;
    Qel::Shape::SetWorldTransform(world, form);
}

// Position (start edge) and extent of a box along the axis.
float Start(const OptRectF& r, bool vertical)
{
    return vertical ? r.y : r.x;
}

float Extent(const OptRectF& r, bool vertical)
{
    return vertical ? r.height : r.width;
}

void AlignForms(const FormHandles& range, int kind, const OptRectF* reference)
{
    OptRectF target;
    if (reference) {
        target = *reference;
    } else {
        for (const SharePtr<Form>& form : range)
            if (form.Get()) OptRectF::Unite(target, WorldBounds(*form));
    }
    const bool vertical = kind >= 3;
    const int edge = kind % 3; // 0 start, 1 centre, 2 end
    auto quantity = [&](const OptRectF& r) {
        return Start(r, vertical) + Extent(r, vertical) * (edge == 0 ? 0.0f : edge == 1 ? 0.5f : 1.0f);
    };
    for (const SharePtr<Form>& form : range) {
        if (form.IsEmpty()) continue;
        const float delta = quantity(target) - quantity(WorldBounds(*form));
        if (delta != 0.0f) MoveBy(*form, vertical ? 0.0f : delta, vertical ? delta : 0.0f);
    }
}

void DistributeForms(const FormHandles& range, bool vertical, const OptRectF* reference)
{
    struct Entry
    {
        OptRectF bounds;
        Form* form;
    };
    std::vector<Entry> entries;
    for (const SharePtr<Form>& form : range)
        if (form.Get()) entries.push_back({WorldBounds(*form), form.Get()});
    std::stable_sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
        return Start(a.bounds, vertical) < Start(b.bounds, vertical);
    });
    auto moveTo = [&](Entry& entry, float start) {
        const float delta = start - Start(entry.bounds, vertical);
        if (delta == 0.0f) return;
        MoveBy(*entry.form, vertical ? 0.0f : delta, vertical ? delta : 0.0f);
        entry.bounds = WorldBounds(*entry.form);
    };
    if (reference && !entries.empty()) {
        moveTo(entries.front(), Start(*reference, vertical));
        Entry& last = entries.back();
        moveTo(last,
               Start(*reference, vertical) + Extent(*reference, vertical) - Extent(last.bounds, vertical));
    }
    if (entries.size() < 2) return;
    float sum = 0.0f;
    for (size_t i = 1; i < entries.size(); ++i)
        sum += Start(entries[i].bounds, vertical) -
               (Start(entries[i - 1].bounds, vertical) + Extent(entries[i - 1].bounds, vertical));
    const float spaces = float(entries.size()) - 1.0f + (reference ? 2.0f : 0.0f);
    const float gap = sum != 0.0f ? sum / spaces : 0.0f;
    if (reference) {
        float edge = Start(*reference, vertical);
        for (Entry& entry : entries) {
            moveTo(entry, edge + gap);
            edge = Start(entry.bounds, vertical) + Extent(entry.bounds, vertical);
        }
    } else {
        for (size_t i = 1; i + 1 < entries.size(); ++i)
            moveTo(entries[i],
                   Start(entries[i - 1].bounds, vertical) + Extent(entries[i - 1].bounds, vertical) + gap);
    }
}

// A placeholder's content exchanged: the form it wraps (with the frame the
// content has) and its locks; the placeholder keeps its id.
class PlaceholderContentResult final : public Qel::Shape::Api::ActionResult
{
public:
    // The content the placeholder had and its locks then, taken before the
    // placeholder was given its new content.
    PlaceholderContentResult(const SharePtr<Form>& holder, const SharePtr<Form>& before)
        : m_holder(holder), m_other(before)
    {
        for (unsigned lock = 0; lock < kLocks; ++lock)
            m_locks[lock] = holder->IsLocked(lock);
    }
    void Undo(OptRectF& invalid, const Qel::Shape::Theme* theme) override { Exchange(invalid, theme); }
    void Redo(OptRectF& invalid, const Qel::Shape::Theme* theme) override { Exchange(invalid, theme); }

private:
    void Exchange(OptRectF& invalid, const Qel::Shape::Theme* theme)
    {
        CZorPlaceholder* placeholder = AsPlaceholder(m_holder.Get());
        if (!placeholder) return;
        OptRectF drawn;
        placeholder->GetDrawnBounds(drawn, theme, Qel::Type::Flag());
        OptRectF::Unite(invalid, drawn);
        bool locks[kLocks];
        for (unsigned lock = 0; lock < kLocks; ++lock)
            locks[lock] = placeholder->IsLocked(lock);
        const uint32_t id = placeholder->GetId();
        const SharePtr<Form> now = placeholder->GetWrappedForm();
        placeholder->SetWrappedForm(m_other);
        placeholder->SetId(id);
        m_other = now;
        for (unsigned lock = 0; lock < kLocks; ++lock) {
            placeholder->SetLocked(lock, m_locks[lock]);
            m_locks[lock] = locks[lock];
        }
        placeholder->ResetInherited(1);
        placeholder->GetDrawnBounds(drawn, theme, Qel::Type::Flag());
        OptRectF::Unite(invalid, drawn);
    }

private:
    static constexpr unsigned kLocks = 20;
    SharePtr<Form> m_holder;
    SharePtr<Form> m_other;
    bool m_locks[kLocks] = {};
};

// A new table takes the engine's default style (its option flags stay) and
// the document learns that style; nothing without an engine style.
void ApplyDefaultTableStyle(Qel::Shape::Table::Table& table, CZorShapeHandler& handler)
{
    Qel::Shape::Table::TableEngine* engine = Qel::Shape::Table::TableEngine::Instance();
    if (!engine || engine->GetStyleList().IsEmpty()) return;
    const GUID id = engine->GetStyleList()->defaultId;
    if (engine->GetStyleList()->FindStyle(id).IsEmpty()) return;
    Qel::Shape::Table::TableStyleSettings settings = table.GetStyleSettings();
    settings.SetStyleId(id);
    table.GetStyleSettings() = settings;
    Qel::Shape::Table::FinishTableEdit(table, true);
    handler.RegisterTableStyle(id);
}

} // namespace ZorShapeHandling

using ZorShapeHandling::ActionPtr;

HRESULT CZorShapeHandler::QueryInterface(REFIID, void** out)
{
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

bool CZorShapeHandler::IsShapeEditing()
{
    IZorMarkerSite* site = m_marker ? m_marker->GetSite() : nullptr;
    return site && site->GetEditorInterface();
}

CZorBaseSlide* CZorShapeHandler::EditedPage()
{
    return m_marker ? m_marker->EditedPage() : nullptr;
}

IZorShapeScan* CZorShapeHandler::Selection()
{
    return m_marker ? m_marker->GetEditorSelection() : nullptr;
}

FormHandles CZorShapeHandler::SelectionRange(CZorBaseSlide& page)
{
    FormHandles range;
    m_marker->EditorRange(page, range);
    return range;
}

std::unique_ptr<ShapeEditForms> CZorShapeHandler::Snapshot()
{
    return m_marker->SnapshotEditorSelection();
}

void CZorShapeHandler::ClearSelection()
{
    IZorMarkerSite* site = m_marker->GetSite();
    if (Qel::Shape::Editor::EditorSelection* selection = site ? site->GetEditorSelection() : nullptr)
        selection->Clear(true, true);
}

void CZorShapeHandler::SelectForm(int index, const SharePtr<Form>& form, int single)
{
    SharePtr<Form> share = form;
    m_marker->SelectEditorForm(index, &share, single);
}

OptRectF CZorShapeHandler::SelectionBounds(const FormHandles* extra)
{
    OptRectF area;
    m_marker->GetSelectionBounds(area);
    if (extra) {
        const Qel::Shape::Theme* theme = m_marker->GetCurrentTheme();
        for (const SharePtr<Form>& form : *extra) {
            if (form.IsEmpty()) continue;
            OptRectF drawn;
            form->GetDrawnBounds(drawn, theme, Qel::Type::Flag());
            OptRectF::Unite(area, drawn);
        }
    }
    return area;
}

void CZorShapeHandler::FinishEdit(const OptRectF& before, const FormHandles* extra)
{
    m_marker->GetEditorObject();
    OptRectF area = before;
    OptRectF::Unite(area, SelectionBounds(extra));
    m_marker->SiteRefresh();
    m_marker->UpdateEditingViews(&area);
}

void CZorShapeHandler::Record(int kind, UINT id, CZorBaseSlide* page, const ActionPtr& result,
                              std::unique_ptr<ShapeEditForms> before)
{
    if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder())
        recorder->RecordShapeAction(kind, id, result, std::move(before), Snapshot(), nullptr, page);
}

Qel::Shape::SizeF CZorShapeHandler::PageSize()
{
    Qel::Shape::SizeF size;
    IZorDocPages* pages = m_marker->PagesOfView();
    if (!pages) pages = m_marker->GetCurrentPages();
    if (pages) pages->GetPageSize(size);
    return size;
}

bool CZorShapeHandler::RemoveAnimationsOfForms(CZorBaseSlide* page, const FormHandles& forms)
{
    auto* slide = dynamic_cast<CZorSlidePage*>(page);
    if (!slide || !slide->GetTimeline() || forms.empty()) return false;
    // The timeline as it is joins the step being recorded: undoing it
    // brings back every entry that goes with the forms (their effects,
    // motion paths and the sequences they trigger), exactly as they were.
    if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder())
        recorder->RecordTimeline(slide, ZorShapeHandling::kTimelineUndoCode,
                                 ZorShapeHandling::kTimelineUndoText);
    bool removed = false;
    for (const SharePtr<Form>& form : forms)
        removed |= m_marker->GetShapeAnimationActor()->RemoveAnimationsOfShape(slide, form.Get()) != 0;
    return removed;
}

void CZorShapeHandler::NotifyTimelineChanged()
{
    IZorEngine* engine = GetZorEngine();
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    int command = ZorShapeHandling::kTimelineChanged;
    if (site) site->RunFrameCommand(&command);
}

Transformation CZorShapeHandler::FitCenteredFrame(Qel::Shape::SizeF natural, Qel::Shape::SizeF page)
{
    float w = natural.width;
    float h = natural.height;
    if (w > page.width && w > 0.0f) {
        h = page.width * h / w;
        w = page.width;
    }
    if (h > page.height && h > 0.0f) {
        w = page.height * w / h;
        h = page.height;
    }
    OptRectF frame;
    frame.valid = 1;
    frame.x = page.width / 2 - w / 2;
    frame.y = page.height / 2 - h / 2;
    frame.width = w;
    frame.height = h;
    return Transformation(frame, Qel::Util::Degree(0.0f));
}

ActionPtr CZorShapeHandler::AddFormWithUndo(CZorBaseSlide* page, const SharePtr<Form>& form, int select,
                                            int kind, UINT descriptionId)
{
    if (!page || form.IsEmpty()) return {};
    std::unique_ptr<ShapeEditForms> before;
    if (select) {
        if (!Selection()) return {};
        before = Snapshot();
    }
    ZorShapeHandling::GiveDefaultContents(*m_marker, form.Get());
    Qel::Shape::Forms& forms = page->GetContent().GetForms();
    const int first = forms.GetCount();
    forms.Append(Qel::Shape::IdPolicy::AssignTree, form);
    const ActionPtr result = ActionPtr::Adopt(std::make_unique<Qel::Shape::Api::AddResult>(
        &forms, forms.GetForms().begin() + first, forms.GetForms().end()));
    std::unique_ptr<ShapeEditForms> after;
    if (select) {
        SelectForm(forms.GetCount() - 1, form, 1);
        after = Snapshot();
    }
    if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder())
        recorder->RecordShapeAction(kind, descriptionId, result, std::move(before), std::move(after), nullptr,
                                    page);
    if (CZorShapeStateEditor* states = m_marker->GetShapeStateEditor()) states->RefreshEditor();
    m_marker->SiteRefresh();
    return result;
}

int CZorShapeHandler::InsertShapeWithDefaults(CZorBaseSlide* page, const SharePtr<Form>& form, int suppress,
                                              int select)
{
    if (!page) return 10;
    page->EnsureLoaded();
    // A caller that records the insertion in a step of its own suppresses
    // this one.
    CZorUndoManager* manager = m_marker->GetUndoManager();
    if (manager && suppress) manager->AdjustCounter(1);
    if (manager) manager->EnterNested();
    MarkUserDrawn(page, form.Get());
    const OptRectF before = SelectionBounds();
    // A placeholder joins the page's placeholders first.
    if (CZorPlaceholder* placeholder = AsPlaceholder(form.Get())) {
        AttachPlaceholderToSlide(placeholder, *page);
        placeholder->ResetInherited(0);
        // A layout given a placeholder of its own (not a date, number,
        // footer or header) becomes a custom layout, as a step of its own.
        const int32_t type = placeholder->GetType();
        auto* layout = dynamic_cast<CZorSlideLayout*>(page);
        if (layout && (type < 4 || type > 7) && layout->layoutType != 31) {
            if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder())
                recorder->RecordSetSlideLayoutType(layout);
            layout->layoutType = 31;
        }
    }
    AddFormWithUndo(page, form, select, 1, 132);
    Qel::Shape::Shape* library = Qel::Shape::ShapeHolder(form.Get()).Get();
    const int preset = library ? library->GetEffectiveGeometry().presetType : 0;
    // The take-off shape comes with its animations, in the same step.
    if (auto* slide = dynamic_cast<CZorSlidePage*>(page); slide && preset == 348)
        if (IZorTakeOffDocumentManager* takeOff = m_marker->GetTakeOffDocumentManager()) {
            if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder())
                recorder->RecordTimeline(slide, ZorShapeHandling::kTimelineUndoCode,
                                         ZorShapeHandling::kTimelineUndoText);
            if (takeOff->AddTakeOffAnimation(slide, form.Get())) NotifyTimelineChanged();
        }
    // A text box drawn in the text-box tools is typed into at once; one
    // made by a click (one inch wide) keeps its place when editing starts.
    CZorShapeStateEditor* states = m_marker->GetShapeStateEditor();
    IZorMarkerSite* site = m_marker->GetSite();
    IZorSiteTextEditor* editor = site ? site->GetTextEditor() : nullptr;
    if (states && editor && AsZorShape(form.Get()) &&
        (states->GetState().state == 13 || states->GetState().state == 14)) {
        const Transformation placed = Qel::Shape::GetWorldTransform(*form);
        editor->BeginEdit(*form);
        if (placed.frame.width == Qel::Shape::InchesToUnits(1.0f)) {
            Transformation now = Qel::Shape::GetWorldTransform(*form);
            now.frame.x = placed.frame.x;
            Qel::Shape::SetWorldTransform(now, *form);
            editor->BeginEdit(*form);
        }
    }
    // An action button starts with the click action its picture shows, in
    // the same step as the insertion.
    if (preset >= 900 && preset <= 912)
        SetActionButtonHyperlink(dynamic_cast<IZorShape*>(form.Get()), preset);
    if (manager) manager->LeaveNested();
    if (manager && suppress) manager->AdjustCounter(0);
    FinishEdit(before);
    return 0;
}

int CZorShapeHandler::InsertShapeOnCurrentPage(const SharePtr<Form>& form, int suppress, int select)
{
    if (!IsShapeEditing()) return 6;
    if (form.IsEmpty()) return 4;
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    return InsertShapeWithDefaults(page, form, suppress, select);
}

int CZorShapeHandler::InsertShapeOnPage(CZorBaseSlide* page, const SharePtr<Form>& form, int suppress,
                                        int select)
{
    if (!page || !m_marker) return 10;
    if (form.IsEmpty()) return 4;
    return InsertShapeWithDefaults(page, form, suppress, select);
}

int CZorShapeHandler::CopyAnimations(CZorBaseSlide* target, CZorBaseSlide* source, const FormHandles& forms,
                                     const std::vector<int>& oldIds)
{
    auto* to = dynamic_cast<CZorSlidePage*>(target);
    auto* from = dynamic_cast<CZorSlidePage*>(source);
    if (!to || !from || forms.empty()) return 0;
    const std::vector<int> newIds = ZorShapeHandling::CollectIds(forms);
    IZorShapeAnimationActor* actor = m_marker->GetShapeAnimationActor();
    return actor ? actor->CopyShapeAnimations(to, from, newIds, oldIds) : 0;
}

int CZorShapeHandler::InsertFormsIntoSlide(CZorBaseSlide* target, Qel::Shape::Forms& forms,
                                           CZorBaseSlide* source)
{
    if (!target || !m_marker) return 10;
    target->EnsureLoaded();
    if (!source) source = target;
    const FormHandles range(forms.begin(), forms.end());
    for (const SharePtr<Form>& form : range)
        MarkUserDrawn(target, form.Get());
    const std::vector<int> oldIds = ZorShapeHandling::CollectIds(range);
    const OptRectF before = SelectionBounds();
    if (Selection()) {
        for (const SharePtr<Form>& form : range)
            ZorShapeHandling::GiveDefaultContents(*m_marker, form.Get());
        auto snapshot = Snapshot();
        Qel::Shape::Forms& pageForms = target->GetContent().GetForms();
        const int first = pageForms.GetCount();
        const SharePtr<Qel::Shape::Api::AddResult> added = Qel::Shape::Api::AddForms(pageForms, range);
        if (added.Get()) {
            ClearSelection();
            for (int i = first; i < pageForms.GetCount(); ++i)
                SelectForm(i, pageForms.GetAt(i), 0);
            Record(2, 246, target, ActionPtr::FromBlock(added.GetBlock()), std::move(snapshot));
            m_marker->SiteRefresh();
            if (CopyAnimations(target, source, range, oldIds)) NotifyTimelineChanged();
        }
    }
    FinishEdit(before);
    return 0;
}

int CZorShapeHandler::InsertFormsOnCurrentPage(Qel::Shape::Forms& forms)
{
    if (!IsShapeEditing()) return 6;
    if (forms.GetCount() == 0) return 4;
    CZorBaseSlide* page = EditedPage();
    CZorUndoManager* manager = m_marker->GetUndoManager();
    if (!page || !manager) return 10;
    std::unique_ptr<CZorInsertShapes> rules;
    switch (page->GetPageType()) {
    case 1:
        rules = CreateInsertShapesSlidePage(page, 0);
        break;
    case 2:
        rules = CreateInsertShapesSlideLayout(page, 0);
        break;
    case 3:
        rules = CreateInsertShapesSlideMaster(page, 0);
        break;
    case 4:
        rules = CreateInsertShapesSlideNote(page, 0);
        break;
    case 5:
        rules = CreateInsertShapesNoteMaster(page, 0);
        break;
    case 6:
        rules = CreateInsertShapesHandoutMaster(page, 0);
        break;
    default:
        return 4;
    }
    Qel::Shape::Forms converted;
    if (rules) rules->InsertShapes(converted, forms);
    manager->EnterNested();
    InsertFormsIntoSlide(page, converted, page);
    manager->LeaveNested();
    return 0;
}

CZorPlaceholder* CZorShapeHandler::RestorePlaceholder(int slideIndex, const int* body)
{
    PresentationModel* presentation = m_marker ? m_marker->GetPresentation() : nullptr;
    if (!presentation) return nullptr;
    const auto& slides = presentation->GetSlides().GetItems();
    if (slideIndex < 0 || size_t(slideIndex) >= slides.size()) return nullptr;
    CZorSlidePage* slide = slides[size_t(slideIndex)].Get();
    CZorSlideLayout* layout = slide ? slide->GetLayout() : nullptr;
    if (!layout) return nullptr;
    layout->EnsureLoaded();
    auto firstOf = [](CZorBaseSlide& page, bool wantBody) -> CZorPlaceholder* {
        for (const SharePtr<Form>& form : page.GetContent().GetForms()) {
            CZorPlaceholder* placeholder = AsPlaceholder(form.Get());
            if (!placeholder) continue;
            const int type = placeholder->GetType();
            const bool title = type == 0 || type == 2;
            const bool bodyLike = type == 1 || type == 3 || type == 8 || type > 15;
            if (wantBody ? bodyLike : title) return placeholder;
        }
        return nullptr;
    };
    const bool wantBody = body && *body;
    CZorPlaceholder* source = firstOf(*layout, wantBody);
    bool masterLevel = false;
    if (!source && !wantBody && layout->GetMaster()) {
        layout->GetMaster()->EnsureLoaded();
        source = firstOf(*layout->GetMaster(), false);
        masterLevel = true;
    }
    if (!source) return nullptr;
    slide->EnsureLoaded();
    std::unique_ptr<CZorPlaceholder> made =
        CreatePlaceholderFromTemplate(slide, *source, m_marker->GetDocument(), false);
    if (!made) return nullptr;
    made->SetIndex(masterLevel ? kNoPlaceholderIndex : source->GetIndex());
    CZorPlaceholder* placeholder = made.get();
    const SharePtr<Form> form = SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(made)));
    Qel::Shape::Forms& forms = slide->GetContent().GetForms();
    if (forms.GetCount() > 0)
        forms.Insert(Qel::Shape::IdPolicy::AssignTree, 0, form);
    else
        forms.Append(Qel::Shape::IdPolicy::AssignTree, form);
    placeholder->ResetInherited(2);
    return placeholder;
}

int CZorShapeHandler::DeleteSelection(CZorBaseSlide* pageData)
{
    if (!pageData || !m_marker) return 10;
    IZorShapeScan* scan = Selection();
    if (scan && scan->GetCount() == 0) return 7;
    if (!scan) return 10;
    if (m_marker->IsTextEditing()) m_marker->EndTextEdit(0);
    CZorBaseSlide* page = EditedPage();
    CZorUndoManager* manager = m_marker->GetUndoManager();
    if (!page || !manager) return 10;
    const FormHandles range = SelectionRange(*page);
    if (range.empty()) return 7;
    Qel::Shape::Forms& forms = page->GetContent().GetForms();
    FormHandles connectors;
    Qel::Shape::Api::CollectAttachedConnectors(connectors, FormHandles(forms.begin(), forms.end()), range);
    manager->EnterNested();
    const OptRectF bounds = SelectionBounds();

    // Forms inside a group: the top-level form above them names the
    // animations that go, and is what stays selected.
    Form* first = range.front().Get();
    const bool inGroup = first && first->GetOwner();
    SharePtr<Form> root;
    if (inGroup) root = ZorMarkerText::ShareOnPage(*page, ZorShapeHandling::RootForm(first));
    const bool animationsRemoved =
        RemoveAnimationsOfForms(pageData, inGroup && root.Get() ? FormHandles{root} : range);
    std::unique_ptr<Qel::Shape::Api::RemoveResult> removed =
        Qel::Shape::Api::RemoveForms(forms, range, connectors);
    auto before = Snapshot();

    Qel::Shape::FormWithStatus next;
    if (removed && inGroup) {
        if (root.Get() && forms.Contains(root))
            next = Qel::Shape::FormWithStatus(ZorShapeHandling::IndexOfForm(forms, root.Get()), root);
        else if (removed->added.status >= 0)
            next = removed->added;
    }
    ClearSelection();
    if (next.status >= 0) SelectForm(next.status, next.form, 1);
    Record(106, 131, page, ActionPtr::Adopt(std::move(removed)), std::move(before));
    manager->LeaveNested();
    if (animationsRemoved) NotifyTimelineChanged();
    FinishEdit(bounds, &connectors);
    return 0;
}

int CZorShapeHandler::DeleteForms(CZorBaseSlide* page, const FormHandles& forms)
{
    if (!page || !m_marker) return 10;
    if (forms.empty() || forms.front().IsEmpty() || forms.front()->GetOwner()) return 7;
    if (m_marker->IsTextEditing()) m_marker->EndTextEdit(0);
    page->EnsureLoaded();
    Qel::Shape::Forms& pageForms = page->GetContent().GetForms();
    FormHandles connectors;
    Qel::Shape::Api::CollectAttachedConnectors(connectors, FormHandles(pageForms.begin(), pageForms.end()),
                                               forms);
    // The forms and their animations go in one step.
    CZorUndoManager* manager = m_marker->GetUndoManager();
    if (manager) manager->EnterNested();
    const bool animationsRemoved = RemoveAnimationsOfForms(page, forms);
    std::unique_ptr<Qel::Shape::Api::RemoveResult> removed =
        Qel::Shape::Api::RemoveForms(pageForms, forms, connectors);
    ClearSelection();
    if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder())
        recorder->RecordShapeAction(106, 131, ActionPtr::Adopt(std::move(removed)), nullptr, nullptr, nullptr,
                                    page);
    if (manager) manager->LeaveNested();
    if (animationsRemoved) NotifyTimelineChanged();
    return 0;
}

int CZorShapeHandler::PlaceNewForm(const SharePtr<Form>& form, int kind, UINT id)
{
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    MarkUserDrawn(page, form.Get());
    const OptRectF before = SelectionBounds();
    AddFormWithUndo(page, form, 1, kind, id);
    FinishEdit(before);
    return 0;
}

int CZorShapeHandler::InsertPictureForm(std::unique_ptr<Form> form)
{
    if (!IsShapeEditing()) return 6;
    if (!EditedPage()) return 10;
    Qel::Shape::Picture* picture = Qel::Shape::PictureHolder(form.get()).Get();
    if (!picture) return 10;
    {
        Qel::Shape::LockGuard unlocked(*form);
        form->SetTransform(FitCenteredFrame(picture->GetImageSize(), PageSize()));
    }
    form->SetLocked(Qel::Shape::LockNoChangeAspect, true);
    return PlaceNewForm(SharePtr<Form>::Adopt(std::move(form)), 5, 145);
}

int CZorShapeHandler::InsertPictureFile(const CQelStringW& path, int embed, float width, float height)
{
    if (!IsShapeEditing()) return 6;
    if (!EditedPage()) return 10;
    const PictureLoadResult loaded = LoadPictureFile(path, embed != 0);
    if (loaded.status == kPictureUnusable) return 5;
    if (loaded.status == kPictureTooLarge) return 14;
    Qel::Shape::Picture* picture = Qel::Shape::PictureHolder(loaded.picture.Get()).Get();
    if (!picture) return 5;
    {
        Qel::Shape::LockGuard unlocked(*loaded.picture);
        Transformation frame = FitCenteredFrame(picture->GetImageSize(), PageSize());
        if (width > 0) frame.frame.width = width;
        if (height > 0) frame.frame.height = height;
        loaded.picture->SetTransform(frame);
    }
    std::unique_ptr<CZorShape> shape = NewZorShape(loaded.picture);
    if (!shape) return 5;
    return PlaceNewForm(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(shape))), 5, 145);
}

int CZorShapeHandler::InsertEmbeddedPictureFile(const CQelStringW& path)
{
    if (!IsShapeEditing()) return 6;
    if (!EditedPage()) return 10;
    std::unique_ptr<Qel::Shape::Picture> picture =
        Qel::Shape::Picture::CreatePictureFromPath(path, true, true);
    if (!picture) return 5;
    picture->SetTransform(FitCenteredFrame(picture->GetImageSize(), PageSize()));
    picture->SetLocked(Qel::Shape::LockNoChangeAspect, true);
    std::unique_ptr<CZorShape> shape =
        NewZorShape(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(picture))));
    if (!shape) return 5;
    return PlaceNewForm(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(shape))), 104, 147);
}

int CZorShapeHandler::InsertTable(int rows, int columns, int)
{
    if (!IsShapeEditing()) return 6;
    if (!EditedPage()) return 10;
    if (rows <= 0 || columns <= 0) return 1;
    const Qel::Shape::SizeF page = PageSize();
    // The table takes the width of half the page and a row height of a
    // twentieth of its height, centred.
    const Transformation frame =
        FitCenteredFrame(Qel::Shape::SizeF{page.width / 2, page.height / 20 * float(rows)}, page);
    SharePtr<Form> table =
        Qel::Shape::Table::CreateTableShape(uint32_t(rows), uint32_t(columns), frame, false);
    if (table.IsEmpty()) return 10;
    table->SetLocked(Qel::Shape::LockNoGrp, true);
    if (Qel::Shape::Table::Table* cells = ZorMarkerText::TableOf(table.Get()))
        ZorShapeHandling::ApplyDefaultTableStyle(*cells, *this);
    if (m_marker->IsTextEditing()) m_marker->EndTextEdit(0);
    const int placed = PlaceNewForm(table, 6, 146);
    // Outside a preview the first cell is typed into at once.
    if (placed == 0 && !m_marker->IsPreviewRunning()) {
        if (Qel::Shape::Table::Table* cells = ZorMarkerText::TableOf(table.Get()))
            cells->SetCellSelection(Qel::Shape::Table::CellSelection::Between(0, 0, 0, 0));
        m_marker->BeginTextEdit();
    }
    return placed;
}

int CZorShapeHandler::InsertOleObject()
{
    if (!IsShapeEditing()) return 6;
    if (!EditedPage()) return 10;
    return 8;
}

int CZorShapeHandler::InsertOleObjectFromFile(const CQelStringW&)
{
    return InsertOleObject();
}

std::unique_ptr<Form> CZorShapeHandler::CreatePictureShapeFromFile(const CQelStringW& path, int embed)
{
    if (!IsShapeEditing()) return nullptr;
    const PictureLoadResult loaded = LoadPictureFile(path, embed != 0);
    if (loaded.status != kPictureLoaded) return nullptr;
    return NewZorShape(loaded.picture);
}

std::unique_ptr<Form> CZorShapeHandler::CreatePictureShapeFromStream(const CQelStringW& name,
                                                                     const Qel::Shape::StreamDataPtr& stream)
{
    if (!IsShapeEditing() || !stream.Get() || stream->IsEmpty()) return nullptr;
    const Qel::Shape::Render::ImageSourcePtr source =
        Qel::Shape::Render::ImageSourceRegistry::Acquire(name, stream, true);
    // Bytes that decode to no picture make no shape.
    if (!source.Get() || source->GetSize().width <= 0 || source->GetSize().height <= 0) return nullptr;
    std::unique_ptr<Qel::Shape::ImageBrush> brush =
        Qel::Shape::ImageBrush::Create(source, Qel::Shape::Render::TileNone, 0.0f, 0.0f, 1.0f, 1.0f, nullptr,
                                       Qel::Shape::Render::OffsetRect{});
    if (!brush) return nullptr;
    std::unique_ptr<Qel::Shape::Picture> picture =
        Qel::Shape::Picture::CreatePicture(std::move(brush), false);
    if (!picture) return nullptr;
    picture->SetName(name);
    return NewZorShape(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(picture))));
}

int CZorShapeHandler::InsertPictureFormAs(std::unique_ptr<Form> form, int kind, UINT descriptionId)
{
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    Qel::Shape::Picture* picture = Qel::Shape::PictureHolder(form.get()).Get();
    if (!picture) return 1;
    Qel::Shape::SizeF size = picture->GetImageSize();
    // The form's own placement size wins over the image's.
    if (Qel::Property::PropertyBagPtr bag = Qel::Property::PropertyBag::CreateShared(false); bag.Get()) {
        form->ExportProperties(*bag, m_marker->GetCurrentTheme());
        if (bag->HasValue(Qel::Property::PropertyKey(101))) {
            const auto placement =
                bag->GetValue<Qel::Property::PropertyBagPtr>(Qel::Property::PropertyKey(101));
            if (placement.Get() && placement->HasValue(Qel::Property::PropertyKey(407)))
                size.width = placement->GetValue<float>(Qel::Property::PropertyKey(407));
            if (placement.Get() && placement->HasValue(Qel::Property::PropertyKey(408)))
                size.height = placement->GetValue<float>(Qel::Property::PropertyKey(408));
        }
    }
    {
        Qel::Shape::LockGuard unlocked(*form);
        form->SetTransform(FitCenteredFrame(size, PageSize()));
    }
    form->SetLocked(Qel::Shape::LockNoChangeAspect, true);
    form->SetLocked(Qel::Shape::LockNoRot, true);
    const OptRectF before = SelectionBounds();
    AddFormWithUndo(page, SharePtr<Form>::Adopt(std::move(form)), 1, kind, descriptionId);
    FinishEdit(before);
    return 0;
}

int CZorShapeHandler::AddComment(const CQelStringW& author, const CQelStringW& initials, int slideIndex)
{
    PresentationModel* presentation = m_marker ? m_marker->GetPresentation() : nullptr;
    if (!presentation) return -1;
    const auto& slides = presentation->GetSlides().GetItems();
    if (slideIndex < 0 || size_t(slideIndex) >= slides.size() || slides[size_t(slideIndex)].IsEmpty())
        return -1;
    CZorSlidePage* slide = slides[size_t(slideIndex)].Get();
    IZorMarkerSite* site = m_marker->GetSite();
    if (IZorCommentEditor* editor = site ? site->GetCommentEditor() : nullptr) editor->EndEditing();

    if (!presentation->GetCommentAuthors())
        presentation->SetCommentAuthors(std::make_unique<CommentAuthorList>());
    CommentAuthorList& authors = *presentation->GetCommentAuthors();
    CommentAuthor* writer = FindCommentAuthor(&authors, AddCommentAuthor(author, initials, authors));
    if (!writer) return -1;
    std::unique_ptr<Comment> comment = writer->NewComment();

    float x = ZorShapeHandling::kCommentStart;
    float y = ZorShapeHandling::kCommentStart;
    if (IZorShapeScan* scan = Selection(); scan && scan->GetCount() > 0) {
        if (Form* last = scan->GetFormAt(scan->GetCount() - 1)) {
            OptRectF bounds;
            last->GetDrawnBounds(bounds, m_marker->GetCurrentTheme(), Qel::Type::Flag());
            if (bounds.valid) {
                x = bounds.x + bounds.width;
                y = bounds.y;
            }
        }
    }
    std::vector<SharePtr<Comment>>& comments = slide->GetComments();
    for (size_t tries = 0; tries < comments.size(); ++tries) {
        const bool taken = std::any_of(comments.begin(), comments.end(), [&](const SharePtr<Comment>& other) {
            return other.Get() && other->x == x && other->y == y;
        });
        if (!taken) break;
        x += ZorShapeHandling::kCommentStep;
        y += ZorShapeHandling::kCommentStep;
    }
    comment->x = x;
    comment->y = y;
    if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder())
        recorder->RecordComments(slideIndex, comments, 10, 13026);
    comments.push_back(SharePtr<Comment>::Adopt(std::move(comment)));
    m_marker->SetModified(1);
    return int(comments.size()) - 1;
}

int CZorShapeHandler::InsertChart(int, int)
{
    if (!IsShapeEditing()) return 6;
    if (!EditedPage()) return 10;
    auto chart = std::make_unique<CZorChart>();
    chart->SetGraphicDataUri(kChartGraphicDataUri);
    std::unique_ptr<Qel::Shape::GraphicFrame> graphicFrame = Qel::Shape::GraphicFrame::CreateGraphicFrame(
        SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(chart))));
    if (!graphicFrame) return 10;
    std::unique_ptr<CZorShape> shape =
        NewZorShape(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(graphicFrame))));
    if (!shape) return 10;
    const SharePtr<Form> frame = SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(shape)));
    const float resolution = Qel::Shape::InchesToUnits(1.0f);
    frame->SetTransform(
        FitCenteredFrame(Qel::Shape::SizeF{resolution * ZorShapeHandling::kChartWidthPerUnit,
                                           resolution * ZorShapeHandling::kChartHeightPerUnit},
                         PageSize()));
    return PlaceNewForm(frame, 118, 13023);
}

int CZorShapeHandler::PutContentIntoPlaceholder(CZorPlaceholder& placeholder, const SharePtr<Form>& content,
                                                const Transformation& frame,
                                                std::initializer_list<unsigned> locks)
{
    CZorBaseSlide* page = EditedPage();
    const SharePtr<Form> holder = page ? ZorMarkerText::ShareOnPage(*page, &placeholder) : SharePtr<Form>();
    if (holder.IsEmpty()) return -1;
    const OptRectF before = SelectionBounds();
    auto snapshot = Snapshot();
    // The result keeps the content the placeholder had and its locks.
    auto result =
        std::make_unique<ZorShapeHandling::PlaceholderContentResult>(holder, placeholder.GetWrappedForm());
    const uint32_t id = placeholder.GetId();
    placeholder.SetWrappedForm(content);
    placeholder.SetId(id);
    {
        Qel::Shape::LockGuard unlocked(placeholder);
        placeholder.SetTransform(frame);
    }
    placeholder.ResetInherited(1);
    for (unsigned lock : locks)
        placeholder.SetLocked(lock, true);
    Record(5, 145, page, ActionPtr::Adopt(std::move(result)), std::move(snapshot));
    FinishEdit(before);
    return ZorShapeHandling::IndexOfForm(page->GetContent().GetForms(), holder.Get());
}

void CZorShapeHandler::FinishPlaceholderPut(CZorPlaceholder& placeholder, int position,
                                            bool animationsRemoved, int clear, int select)
{
    CZorBaseSlide* page = EditedPage();
    if (clear) ClearSelection();
    if (page && position >= 0)
        SelectForm(position, page->GetContent().GetForms().GetAt(position), select ? 1 : 0);
    (void)placeholder;
    m_marker->SiteRefresh();
    if (animationsRemoved) NotifyTimelineChanged();
}

int CZorShapeHandler::PutTableIntoPlaceholder(std::unique_ptr<Form> form, Form* placeholderForm, int style)
{
    if (!form || !placeholderForm) return 10;
    CZorPlaceholder* placeholder = AsPlaceholder(placeholderForm);
    if (!placeholder) return 1;
    if (!FramesTable(form.get())) return 10;
    CZorBaseSlide* page = EditedPage();
    if (!m_marker || !m_marker->GetSite() || !page) return 10;
    if (style)
        if (Qel::Shape::Table::Table* cells = ZorMarkerText::TableOf(form.get()))
            ZorShapeHandling::ApplyDefaultTableStyle(*cells, *this);
    // The placeholder's animations go in the same step as its content.
    CZorUndoManager* manager = m_marker->GetUndoManager();
    if (manager) manager->EnterNested();
    const bool animationsRemoved =
        RemoveAnimationsOfForms(page, {ZorMarkerText::ShareOnPage(*page, placeholder)});
    const Transformation frame = placeholder->GetTransform();
    const int position = PutContentIntoPlaceholder(*placeholder, SharePtr<Form>::Adopt(std::move(form)),
                                                   frame, {Qel::Shape::LockNoGrp});
    if (manager) manager->LeaveNested();
    if (position < 0) return 1;
    FinishPlaceholderPut(*placeholder, position, animationsRemoved, 1, 1);
    return 0;
}

int CZorShapeHandler::PutPictureIntoPlaceholder(std::unique_ptr<Form> form, Form* placeholderForm, int clear,
                                                int select)
{
    if (!form || !placeholderForm) return 10;
    CZorPlaceholder* placeholder = AsPlaceholder(placeholderForm);
    if (!placeholder) return 1;
    Qel::Shape::Picture* picture = Qel::Shape::PictureHolder(form.get()).Get();
    if (!picture) return 1;
    CZorBaseSlide* page = EditedPage();
    if (!m_marker || !m_marker->GetSite() || !page) return 10;

    Transformation frame = placeholder->GetTransform();
    const Qel::Shape::SizeF image = picture->GetImageSize();
    if (placeholder->GetType() == 15) {
        // A picture placeholder is filled: the image is cropped to the
        // frame's proportions around its centre.
        Qel::Shape::Render::OffsetRect crop;
        if (image.width > 0 && image.height > 0 && frame.frame.width > 0 && frame.frame.height > 0) {
            const float imageAspect = image.width / image.height;
            const float frameAspect = frame.frame.width / frame.frame.height;
            if (imageAspect > frameAspect)
                crop.left = crop.right = (1.0f - frameAspect / imageAspect) / 2;
            else
                crop.top = crop.bottom = (1.0f - imageAspect / frameAspect) / 2;
        }
        picture->SetSourceRect(crop);
    } else if (image.width > 0 && image.height > 0) {
        // Any other placeholder shows the whole image inside its frame.
        const float scale = std::min(frame.frame.width / image.width, frame.frame.height / image.height);
        const float w = image.width * scale, h = image.height * scale;
        frame.frame.x += (frame.frame.width - w) / 2;
        frame.frame.y += (frame.frame.height - h) / 2;
        frame.frame.width = w;
        frame.frame.height = h;
    }
    // The picture takes the placeholder's fill, line and effects but keeps
    // its own form and placement values.
    Qel::Property::PropertyBagPtr bag = Qel::Property::PropertyBag::CreateShared(false);
    placeholder->ExportProperties(*bag, m_marker->GetCurrentTheme());
    bag->Remove(Qel::Property::PropertyKey(100));
    bag->Remove(Qel::Property::PropertyKey(101));
    form->ImportProperties(*bag, m_marker->GetCurrentTheme());

    // The placeholder's animations go in the same step as its content.
    CZorUndoManager* manager = m_marker->GetUndoManager();
    if (manager) manager->EnterNested();
    const bool animationsRemoved =
        RemoveAnimationsOfForms(page, {ZorMarkerText::ShareOnPage(*page, placeholder)});
    const int position =
        PutContentIntoPlaceholder(*placeholder, SharePtr<Form>::Adopt(std::move(form)), frame,
                                  {Qel::Shape::LockNoChangeAspect, Qel::Shape::LockNoGrp});
    if (manager) manager->LeaveNested();
    if (position < 0) return 1;
    FinishPlaceholderPut(*placeholder, position, animationsRemoved, clear, select);
    return 0;
}

int CZorShapeHandler::PasteIntoPlaceholder(Form* source, Form* placeholder, CZorBaseSlide* sourcePage,
                                           CZorBaseSlide* targetPage)
{
    if (!sourcePage || !targetPage) return 10;
    if (!source) return 1;
    // The form to put in: a placeholder's content, else a copy of the
    // source itself.
    Form* origin = source;
    if (CZorPlaceholder* held = AsPlaceholder(source)) origin = held->GetLibraryForm();
    const int kind = ClassifyShape(origin);
    if (!origin || (kind != kShapeKindPicture && kind != kShapeKindTable)) return 0;
    std::unique_ptr<Form> copy = origin->Clone();
    if (!copy) return 1;
    const int result = kind == kShapeKindPicture
                           ? PutPictureIntoPlaceholder(std::move(copy), placeholder, 0, 0)
                           : PutTableIntoPlaceholder(std::move(copy), placeholder, 0);
    if (result == 0 && AsPlaceholder(source))
        if (CopyAnimations(targetPage, sourcePage, {ZorMarkerText::ShareOnPage(*targetPage, placeholder)},
                           {int(source->GetId())}))
            NotifyTimelineChanged();
    return result;
}

int CZorShapeHandler::GroupSelection()
{
    if (!Selection()) return 10;
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    const FormHandles range = SelectionRange(*page);
    if (!Qel::Shape::Api::CanGroup(range)) return 1;
    const OptRectF bounds = SelectionBounds();
    CZorUndoManager* manager = m_marker->GetUndoManager();
    if (manager) manager->EnterNested();
    const bool animationsRemoved = RemoveAnimationsOfForms(page, range);
    auto before = Snapshot();
    std::unique_ptr<Qel::Shape::Api::GroupingResult> grouped =
        Qel::Shape::Api::GroupForms(page->GetContent().GetForms(), range);
    if (grouped && grouped->group.form.Get()) {
        SelectForm(grouped->group.status, grouped->group.form, 1);
        Record(44, 13046, page, ActionPtr::Adopt(std::move(grouped)), std::move(before));
    }
    if (manager) manager->LeaveNested();
    if (animationsRemoved) NotifyTimelineChanged();
    FinishEdit(bounds);
    return 0;
}

int CZorShapeHandler::UngroupSelection()
{
    if (!Selection()) return 10;
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    const FormHandles range = SelectionRange(*page);
    if (!Qel::Shape::Api::CanUngroup(range)) return 1;
    const OptRectF bounds = SelectionBounds();
    CZorUndoManager* manager = m_marker->GetUndoManager();
    if (manager) manager->EnterNested();
    const bool animationsRemoved = RemoveAnimationsOfForms(page, range);
    auto before = Snapshot();
    std::unique_ptr<Qel::Shape::Api::UngroupingResult> ungrouped =
        Qel::Shape::Api::UngroupForms(page->GetContent().GetForms(), range);
    if (ungrouped) {
        ClearSelection();
        for (const Qel::Shape::FormWithStatus& member : ungrouped->after)
            SelectForm(member.status, member.form, 0);
        Record(45, 13047, page, ActionPtr::Adopt(std::move(ungrouped)), std::move(before));
    }
    if (manager) manager->LeaveNested();
    if (animationsRemoved) NotifyTimelineChanged();
    FinishEdit(bounds);
    return 0;
}

SharePtr<Qel::Shape::Api::FormResult> CZorShapeHandler::ArrangeForms(const FormHandles& range, int kind,
                                                                     const OptRectF* reference,
                                                                     const FormHandles& connectors)
{
    if (reference && !reference->valid) return {};
    // Placement of the forms and the groups above them, geometry and ends
    // of the connectors.
    auto result = std::make_unique<Qel::Shape::Api::FormResult>(Qel::Type::Flag(0x84, 0), range,
                                                                Qel::Type::Flag(0x8c, 0), connectors);
    result->third = std::make_unique<Qel::Shape::DataList>();
    for (Form* group : Qel::Shape::Api::CollectOwnerGroups(range)) {
        Qel::Shape::DataPtr data;
        group->CreateData(data, Qel::Type::Flag(4, 0));
        if (!data.IsEmpty()) result->third->push_back(data);
    }
    for (const SharePtr<Form>& form : range)
        if (Qel::Shape::Connection* connection = Qel::Shape::ConnectionHolder(form.Get()).Get()) {
            connection->GetStart().Set(0, -1, SharePtr<Form>());
            connection->GetEnd().Set(0, -1, SharePtr<Form>());
        }
    if (kind >= 0 && kind <= 5)
        ZorShapeHandling::AlignForms(range, kind, reference);
    else if (kind == 6 || kind == 7)
        ZorShapeHandling::DistributeForms(range, kind == 7, reference);
    for (Form* group : Qel::Shape::Api::CollectOwnerGroups(range))
        Qel::Shape::FitGroupToChildren(*group);
    Qel::Shape::UpdateConnectorsInRange(true, connectors.begin(), connectors.end());
    return SharePtr<Qel::Shape::Api::FormResult>::Adopt(std::move(result));
}

int CZorShapeHandler::AlignSelection(int kind, const OptRectF* reference)
{
    IZorShapeScan* scan = Selection();
    if (!scan) return 10;
    Qel::Property::PropertyBagPtr properties;
    m_marker->GetEditorProperties(properties);
    if (!CanAlignShapes(properties, reference != nullptr, kind, scan->GetCount())) return 1;
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    const FormHandles range = SelectionRange(*page);
    const Qel::Shape::Forms& forms = page->GetContent().GetForms();
    FormHandles connectors;
    Qel::Shape::Api::CollectAttachedConnectors(connectors, FormHandles(forms.begin(), forms.end()), range);
    const OptRectF bounds = SelectionBounds(&connectors);
    auto before = Snapshot();
    SharePtr<Qel::Shape::Api::FormResult> arranged = ArrangeForms(range, kind, reference, connectors);
    if (arranged.Get()) Record(48, 13050, page, ActionPtr::FromBlock(arranged.GetBlock()), std::move(before));
    FinishEdit(bounds, &connectors);
    return 0;
}

int CZorShapeHandler::OrderSelection(int mode, int step)
{
    IZorShapeScan* scan = Selection();
    if (!scan) return 10;
    if (scan->GetCount() == 0) return 1;
    Qel::Property::PropertyBagPtr properties;
    m_marker->GetEditorProperties(properties);
    if (!properties.Get() || !Qel::Shape::FormBagFlagIsOff(properties, Qel::Property::PropertyKey(316)))
        return 1;
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    const FormHandles range = SelectionRange(*page);
    const OptRectF bounds = SelectionBounds();
    auto before = Snapshot();
    std::unique_ptr<Qel::Shape::Api::OrderResult> order =
        Qel::Shape::Api::ReorderForms(range, mode, step, page->GetContent().GetForms());
    if (order && !order->entries.empty()) {
        if (IZorShapeEditorInterface* editor = m_marker->GetSite()->GetEditorInterface())
            editor->TakeOrderChange(*order);
        Record(60, 13065, page, ActionPtr::Adopt(std::move(order)), std::move(before));
    }
    FinishEdit(bounds);
    return 0;
}

int CZorShapeHandler::RerouteConnectors()
{
    if (!Selection()) return 10;
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    const FormHandles range = SelectionRange(*page);
    const Qel::Shape::Forms& forms = page->GetContent().GetForms();
    FormHandles connectors;
    Qel::Shape::Api::CollectAttachedConnectors(connectors, FormHandles(forms.begin(), forms.end()), range);
    const OptRectF bounds = SelectionBounds(&connectors);
    if (!connectors.empty()) {
        auto before = Snapshot();
        auto result = std::make_unique<Qel::Shape::Api::FormResult>(Qel::Type::Flag(0x18c, 0), connectors);
        Qel::Shape::UpdateConnectorsInRange(true, connectors.begin(), connectors.end());
        Record(191, 13283, page, ActionPtr::Adopt(std::move(result)), std::move(before));
    }
    FinishEdit(bounds, &connectors);
    return 0;
}
