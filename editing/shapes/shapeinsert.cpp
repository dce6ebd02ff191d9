// The shape handler's insertion and removal of shapes: shapes, forms of
// another page, pictures, tables, objects, comments and charts, each with
// its defaults, and the deletion of forms with their animations.
#include "editing/shapes/shapehandler.h"
#include "editing/shapes/shapehandling.h"
#include "editing/shapes/shapeopframe.h"

#include "document/model/doctextbody.h"
#include "document/model/textservices.h"
#include "document/operations/insertshapes.h"
#include "document/operations/pageoperations.h"
#include "document/operations/slidefromlayout.h"
#include "document/pages/baseslide.h"
#include "document/pages/commentauthors.h"
#include "document/pages/docpages.h"
#include "document/pages/document.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/chart.h"
#include "document/shapes/comment.h"
#include "document/shapes/placeholder.h"
#include "document/shapes/shapefactory.h"
#include "document/shapes/zorshape.h"
#include "editing/services/editservices.h"
#include "editing/services/markeredits.h"
#include "editing/services/markertext.h"
#include "editing/shapes/shapestateeditor.h"
#include "editing/undo/formundoitem.h"
#include "editing/undo/undomanager.h"
#include "editing/undo/undorecorder.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izoractors.h"
#include "formats/marker/markersite.h"
#include "foundation/property/propertybag.h"
#include "shape/core/units.h"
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
#include "text/model/docbodyprops.h"
#include "text/model/doctextruns.h"

#include <algorithm>
#include <map>

using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::FormHandles;
using Qel::Shape::OptRectF;
using Qel::Shape::Transformation;

namespace ZorShapeHandling {

// A chart's size before it is fitted to the page: 500 x 350 pixels at 96 dpi
// in units of the shape engine's resolution.
constexpr float kChartWidthPerUnit = 5.2083335f;
constexpr float kChartHeightPerUnit = 3.6458333f;
// Comments start here and step by this much to not hide one another.
constexpr float kCommentStart = 15873.6f;
constexpr float kCommentStep = 216008.0f;

// Climbs the owner chain to the top-level form. A form without an owner comes back as itself and
// null stays null.
Form* RootForm(Form* form)
{
    while (form && form->GetOwner())
        form = form->GetOwner();
    return form;
}

// Flattens a range into one id list, skipping empty handles. The inserting methods call it on the
// same range before and after adding, which gives CopyAnimations the old and the new ids of the
// same forms.
std::vector<int> CollectIds(const FormHandles& forms)
{
    std::vector<uint32_t> ids;
    for (const SharePtr<Form>& form : forms)
        if (form.Get()) Qel::Shape::CollectFormIds(ids, *form);
    return std::vector<int>(ids.begin(), ids.end());
}

} // namespace ZorShapeHandling

using ZorShapeHandling::ActionPtr;

void CZorShapeHandler::MakeLayoutCustom(CZorBaseSlide* page, const CZorPlaceholder& placeholder)
{
    // A layout given a placeholder of its own (not a date, number, footer or
    // header) becomes a custom layout, as a step of its own.
    const int32_t type = placeholder.GetType();
    auto* layout = dynamic_cast<CZorSlideLayout*>(page);
    // Types 4 to 7 are the date, number, footer and header. A layout already at 31 returns here as
    // well, so a second placeholder records no further type change.
    if (!layout || (type >= 4 && type <= 7) || layout->layoutType == 31) return;
    // The recorder is handed the layout and not its old type, so it has to run before the
    // assignment below.
    if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder()) recorder->RecordSetSlideLayoutType(layout);
    layout->layoutType = 31;
}

// Common end of the two single-shape insertions. Inside one undo step it marks the form, registers
// a placeholder, adds the form and then applies what depends on its preset or on the active tool;
// saving and repainting follow once the step is closed. The form must not be empty, which both
// callers check.
int CZorShapeHandler::InsertShapeWithDefaults(CZorBaseSlide* page, const SharePtr<Form>& form, int record,
                                              int select)
{
    if (!page) return 10;
    page->EnsureLoaded();
    // A caller that makes the insertion part of a step of its own passes 0:
    // nothing of it is recorded here.
    CZorUndoManager* manager = m_marker->CurrentUndoManager();
    // Paired with the AdjustCounter(0) after the block. Nothing between the two may return early,
    // or the manager would keep the raised counter and go on leaving out later edits.
    if (manager && !record) manager->AdjustCounter(1);
    OptRectF before;
    {
        // The block ends this step before the counter is lowered and before the repaint, which is
        // why the bounds are declared outside it.
        const ZorShapeHandling::OneUndoStep step(manager);
        MarkUserDrawn(page, form.Get());
        // Measured while the old selection still stands, because adding the form can replace it.
        // FinishEdit needs this area to repaint what was selected before.
        before = SelectionBounds();
        // A placeholder joins the page's placeholders first.
        if (CZorPlaceholder* placeholder = AsPlaceholder(form.Get())) {
            AttachPlaceholderToSlide(placeholder, *page);
            placeholder->ResetInherited(0);
            MakeLayoutCustom(page, *placeholder);
        }
        AddFormWithUndo(page, form, select, 1, 132);
        // A form that holds no shape, such as a picture, counts as preset 0, so neither the
        // take-off branch nor the action-button branch applies to it.
        Qel::Shape::Shape* library = Qel::Shape::ShapeHolder(form.Get()).Get();
        const int preset = library ? library->GetEffectiveGeometry().presetType : 0;
        // The take-off shape comes with its animations, in the same step.
        if (auto* slide = dynamic_cast<CZorSlidePage*>(page); slide && preset == 348)
            if (IZorTakeOffDocumentManager* takeOff = m_marker->GetTakeOffDocumentManager()) {
                // The timeline is recorded before the animation is added, so that undo has the
                // state without it.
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
            // Read before editing begins, because starting the editor can move the box. This is
            // the position that is put back below.
            const Transformation placed = Qel::Shape::GetWorldTransform(*form);
            editor->BeginEdit(*form);
            // An exact comparison: a box dragged to any other width is left as the editor placed
            // it. For a one-inch box put at x 400 that editing shifts to 350, x returns to 400
            // while y and the size stay as editing left them; editing is then begun again on the
            // moved box.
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
    }
    if (manager && !record) manager->AdjustCounter(0);
    ZorShapeFrame::RestartIdleAutoSave(m_marker);
    FinishEdit(before);
    return 0;
}

// The checks run in a fixed order, so without a shape-editing view the answer is 6 even for an
// empty form.
int CZorShapeHandler::InsertShapeOnCurrentPage(const SharePtr<Form>& form, int record, int select)
{
    if (!IsShapeEditing()) return 6;
    if (form.IsEmpty()) return 4;
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    return InsertShapeWithDefaults(page, form, record, select);
}

// Needs no shape-editing view, unlike the insertion on the current page, so a page that is not
// being edited can be given. The marker is tested here because no view check comes first.
int CZorShapeHandler::InsertShapeOnPage(CZorBaseSlide* page, const SharePtr<Form>& form, int record,
                                        int select)
{
    if (!page || !m_marker) return 10;
    if (form.IsEmpty()) return 4;
    return InsertShapeWithDefaults(page, form, record, select);
}

// Works between two slides; with another kind of page on either side it copies nothing and answers
// 0. The forms must already be on the target, since their new ids are read here, while oldIds must
// have been collected before they were added. Callers use the result as a yes or no for refreshing
// the timeline.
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

// Texts are given to the forms before they are added, so the recorded insertion already contains
// them. The selection is tested first, so the forms stay untouched when the view has none.
bool CZorShapeHandler::AddFormsWithUndo(CZorBaseSlide* target, const FormHandles& range)
{
    if (!Selection()) return false;
    for (const SharePtr<Form>& form : range)
        ZorShapeHandling::GiveDefaultContents(*m_marker, form.Get());
    if (!AddPastedForms(target, range, kZorInsertDescription)) return false;
    m_marker->SiteRefresh();
    return true;
}

int CZorShapeHandler::InsertFormsIntoSlide(CZorBaseSlide* target, Qel::Shape::Forms& forms,
                                           CZorBaseSlide* source)
{
    if (!target || !m_marker) return 10;
    target->EnsureLoaded();
    // Without a source the forms are taken to come from the target itself, and their animations
    // are duplicated within that slide.
    if (!source) source = target;
    const FormHandles range(forms.begin(), forms.end());
    for (const SharePtr<Form>& form : range)
        MarkUserDrawn(target, form.Get());
    // Collected before the insertion, because adding the forms can give them new ids and the
    // source's animations still refer to the old ones.
    const std::vector<int> oldIds = ZorShapeHandling::CollectIds(range);
    const OptRectF before = SelectionBounds();
    if (Selection()) {
        // The shapes and the animations copied with them are one undo step.
        m_marker->BeginUndoGroup();
        // The order of the condition matters: animations are copied after the forms have been
        // added, and not at all when nothing was added.
        if (AddFormsWithUndo(target, range) && CopyAnimations(target, source, range, oldIds))
            NotifyTimelineChanged();
        m_marker->EndUndoGroup();
    }
    FinishEdit(before);
    return 0;
}

// Answers 1 when forms were added and 0 when not, the reverse of the handler's usual result codes.
// AddFormsWithUndo relies on this.
int CZorShapeHandler::AddPastedForms(CZorBaseSlide* page, const FormHandles& forms, UINT descriptionId)
{
    if (!page || !m_marker || forms.empty()) return 0;
    // Taken before the page and the selection change, so the undo step can lead back to the
    // earlier selection.
    auto snapshot = Snapshot();
    Qel::Shape::Forms& pageForms = page->GetContent().GetForms();
    // New forms are appended, so the old count is the index of the first of them. On a page with 3
    // forms that gains 2, the loop below selects indexes 3 and 4.
    const int first = pageForms.GetCount();
    const SharePtr<Qel::Shape::Api::AddResult> added = Qel::Shape::Api::AddForms(pageForms, forms);
    if (!added.Get()) return 0;
    ClearSelection();
    for (int i = first; i < pageForms.GetCount(); ++i)
        SelectForm(i, pageForms.GetAt(i), 0);
    Record(2, descriptionId, page, ActionPtr::FromBlock(added.GetBlock()), std::move(snapshot));
    return 1;
}

// Runs the given forms through the rules of the page's kind, adds the converted forms and then
// carries the texts over from the originals. An unknown page kind is refused before anything
// changes.
int CZorShapeHandler::InsertFormsOnCurrentPage(Qel::Shape::Forms& forms)
{
    if (!IsShapeEditing()) return 6;
    if (forms.GetCount() == 0) return 4;
    CZorBaseSlide* page = EditedPage();
    CZorUndoManager* manager = m_marker->CurrentUndoManager();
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
    // The given forms are kept apart from the converted ones because their text bodies are still
    // needed after the insertion. If no rules were made the list stays empty and nothing is added.
    Qel::Shape::Forms converted;
    if (rules) rules->InsertShapes(converted, forms);
    const FormHandles range(converted.begin(), converted.end());
    for (const SharePtr<Form>& form : range)
        MarkUserDrawn(page, form.Get());
    const OptRectF before = SelectionBounds();
    bool timelineChanged = false;
    {
        const ZorShapeHandling::OneUndoStep step(manager);
        const bool slide = page->GetPageType() == 1;
        // The converted forms serve as both source and copy on this slide, so their ids have to be
        // noted before the insertion changes them.
        const std::vector<int> oldIds = slide ? ZorShapeHandling::CollectIds(range) : std::vector<int>();
        if (AddFormsWithUndo(page, range) && slide)
            timelineChanged = CopyAnimations(page, page, range, oldIds);
        // Each inserted shape takes the text of the form it was made from,
        // bound to the page's styles: a placeholder its own, any other shape
        // the document's default text style.
        PresentationModel* presentation = m_marker->GetPresentation();
        IZorTextStyles* defaultStyle = presentation ? presentation->GetDefaultTextStyle() : nullptr;
        bool custom = false;
        // Given and converted forms are paired by position. The rules may yield a different number
        // of forms, so the loop stops at the shorter list: 5 given and 4 converted make 4 pairs.
        const size_t count = std::min(size_t(forms.GetCount()), range.size());
        for (size_t i = 0; i < count; ++i) {
            IZorShape* given = AsZorShape(forms.GetAt(int(i)).Get());
            DocTextBody* body = given ? given->GetTextBody(true) : nullptr;
            IZorShape* inserted = AsZorShape(range[i].Get());
            if (!inserted) continue;
            CZorPlaceholder* placeholder = AsPlaceholder(range[i].Get());
            if (body) {
                // The inserted shape gets a copy of the body, so later typing does not reach the
                // form it was made from. A placeholder is passed no default style because it takes
                // its own.
                inserted->SetTextBody(CopyDocTextBody(body), placeholder ? nullptr : defaultStyle, true);
                inserted->ResetTextFormatting(0);
            }
            // The flag ends the search after the first placeholder that is not a date, number,
            // footer or header, as one such placeholder is enough to make the layout custom.
            if (placeholder && !custom) {
                const int32_t type = placeholder->GetType();
                if (type < 4 || type > 7) {
                    MakeLayoutCustom(page, *placeholder);
                    custom = true;
                }
            }
        }
    }
    if (timelineChanged) NotifyTimelineChanged();
    ZorShapeFrame::RestartIdleAutoSave(m_marker);
    FinishEdit(before);
    return 0;
}

// Removes the selected forms with their animations in one step. Animations are taken from the page
// passed in but forms from the edited page, so the two belong together. An empty selection answers
// 7, a missing one 10.
int CZorShapeHandler::DeleteSelection(CZorBaseSlide* pageData)
{
    if (!pageData || !m_marker) return 10;
    IZorShapeScan* scan = Selection();
    if (scan && scan->GetCount() == 0) return 7;
    if (!scan) return 10;
    // Text editing ends before the range is read, so that the edit in progress is finished while
    // its form still exists.
    if (m_marker->IsTextEditing()) m_marker->EndTextEdit(0);
    CZorBaseSlide* page = EditedPage();
    CZorUndoManager* manager = m_marker->CurrentUndoManager();
    if (!page || !manager) return 10;
    const FormHandles range = SelectionRange(*page);
    if (range.empty()) return 7;
    Qel::Shape::Forms& forms = page->GetContent().GetForms();
    // Found before the removal, while the connectors are still attached. RemoveForms needs them to
    // deal with the loose ends, and FinishEdit to repaint where they run.
    FormHandles connectors = ZorShapeHandling::AttachedConnectors(forms, range);
    OptRectF bounds{};
    bool animationsRemoved{};
    {
        const ZorShapeHandling::OneUndoStep step(manager);
        bounds = SelectionBounds();

        // Forms inside a group: the top-level form above them names the
        // animations that go, and is what stays selected.
        Form* first = range.front().Get();
        const bool inGroup = first && first->GetOwner();
        SharePtr<Form> root;
        // A shared handle keeps the top-level group alive through the removal, so it can be looked
        // up on the page afterwards even if the group itself was dropped.
        if (inGroup) root = ZorMarkerText::ShareOnPage(*page, ZorShapeHandling::RootForm(first));
        // Animations go first, while the forms they refer to are still on the page.
        animationsRemoved =
            RemoveAnimationsOfForms(pageData, inGroup && root.Get() ? FormHandles{root} : range);
        std::unique_ptr<Qel::Shape::Api::RemoveResult> removed =
            Qel::Shape::Api::RemoveForms(forms, range, connectors);
        // Both snapshots must come before ClearSelection, which would lose the old selection and
        // the point being edited.
        auto before = Snapshot();
        std::unique_ptr<PointEditRef> pointEdit = m_marker->SnapshotPointEdit();

        Qel::Shape::FormWithStatus next;
        // After a deletion inside a group something stays selected. If the group is still on the
        // page it is selected again at its present index; if not, the form that the removal put in
        // its place is taken, its status serving as the index. For top-level forms nothing is
        // chosen here.
        if (removed && inGroup) {
            if (root.Get() && forms.Contains(root))
                next = Qel::Shape::FormWithStatus(ZorShapeHandling::IndexOfForm(forms, root.Get()), root);
            else if (removed->added.status >= 0)
                next = removed->added;
        }
        ClearSelection();
        if (next.status >= 0) SelectForm(next.status, next.form, 1);
        // The removal result is handed over to the undo entry, so everything needed from it has to
        // be read above this line.
        Record(106, 131, page, ActionPtr::Adopt(std::move(removed)), std::move(before), std::move(pointEdit));
    }
    if (animationsRemoved) NotifyTimelineChanged();
    FinishEdit(bounds, &connectors);
    return 0;
}

// Deletes the forms of a given page, which need be neither selected nor on the edited page. Only
// the first form is tested for an owner, so callers must not mix grouped forms into the list.
// Without an undo manager the deletion still takes place, whereas DeleteSelection answers 10.
int CZorShapeHandler::DeleteForms(CZorBaseSlide* page, const FormHandles& forms)
{
    if (!page || !m_marker) return 10;
    if (forms.empty() || forms.front().IsEmpty() || forms.front()->GetOwner()) return 7;
    if (m_marker->IsTextEditing()) m_marker->EndTextEdit(0);
    page->EnsureLoaded();
    Qel::Shape::Forms& pageForms = page->GetContent().GetForms();
    FormHandles connectors;
    // The page's forms are searched before the removal, because a connector can be matched to a
    // form only while it is still attached to it.
    Qel::Shape::Api::CollectAttachedConnectors(connectors, FormHandles(pageForms.begin(), pageForms.end()),
                                               forms);
    // The forms and their animations go in one step.
    CZorUndoManager* manager = m_marker->CurrentUndoManager();
    bool animationsRemoved{};
    {
        const ZorShapeHandling::OneUndoStep step(manager);
        animationsRemoved = RemoveAnimationsOfForms(page, forms);
        // The point being edited is taken before the selection lets it go.
        std::unique_ptr<PointEditRef> pointEdit = m_marker->SnapshotPointEdit();
        std::unique_ptr<Qel::Shape::Api::RemoveResult> removed =
            Qel::Shape::Api::RemoveForms(pageForms, forms, connectors);
        ClearSelection();
        if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder())
            recorder->RecordShapeAction(106, 131, ActionPtr::Adopt(std::move(removed)), nullptr, nullptr,
                                        std::move(pointEdit), page);
    }
    if (animationsRemoved) NotifyTimelineChanged();
    return 0;
}

// Last stage of inserting pictures, tables and charts: marks the form, adds it as one selected
// step under the given kind and name, restarts the idle save and repaints. The caller must have
// set the form's frame and locks before.
int CZorShapeHandler::PlaceNewForm(const SharePtr<Form>& form, int kind, UINT id)
{
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    MarkUserDrawn(page, form.Get());
    const OptRectF before = SelectionBounds();
    AddFormWithUndo(page, form, 1, kind, id);
    ZorShapeFrame::RestartIdleAutoSave(m_marker);
    FinishEdit(before);
    return 0;
}

// Owns the form from the start, so each early return destroys it. Ownership passes to the page
// through PlaceNewForm at the end.
int CZorShapeHandler::InsertPictureForm(std::unique_ptr<Form> form)
{
    if (!IsShapeEditing()) return 6;
    if (!EditedPage()) return 10;
    Qel::Shape::Picture* picture = Qel::Shape::PictureHolder(form.get()).Get();
    if (!picture) return 10;
    {
        Qel::Shape::LockGuard unlocked(*form);
        // For example an image of 2000 x 1000 on a page of 1000 x 750 is reduced to 1000 x 500 and
        // placed at x 0, y 125.
        form->SetTransform(FitCenteredFrame(picture->GetImageSize(), PageSize()));
    }
    // Set after the guard's scope has ended, so that the new lock is not among those the guard
    // handles.
    form->SetLocked(Qel::Shape::LockNoChangeAspect, true);
    return PlaceNewForm(SharePtr<Form>::Adopt(std::move(form)), 5, 145);
}

// Loads the file, frames the picture and wraps it in a document shape before placing it. The file
// is read after the view and page checks, so a refused call does not load anything.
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
        // Each side is replaced on its own and the position stays that of the fitted frame. A
        // picture fitted to 1000 x 500 at x 0 and given a width of 400 covers x 0 to 400 and keeps
        // its height of 500.
        if (width > 0) frame.frame.width = width;
        if (height > 0) frame.frame.height = height;
        loaded.picture->SetTransform(frame);
    }
    std::unique_ptr<CZorShape> shape = NewZorShape(loaded.picture);
    if (!shape) return 5;
    return PlaceNewForm(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(shape))), 5, 145);
}

// Creates the picture straight from the path instead of through LoadPictureFile, so any failure
// answers 5 and there is no separate answer for a picture that is too large.
int CZorShapeHandler::InsertEmbeddedPictureFile(const CQelStringW& path)
{
    if (!IsShapeEditing()) return 6;
    if (!EditedPage()) return 10;
    std::unique_ptr<Qel::Shape::Picture> picture =
        Qel::Shape::Picture::CreatePictureFromPath(path, true, true);
    if (!picture) return 5;
    picture->SetTransform(FitCenteredFrame(picture->GetImageSize(), PageSize()));
    // Locked on the picture itself, before it is wrapped in the document shape.
    picture->SetLocked(Qel::Shape::LockNoChangeAspect, true);
    std::unique_ptr<CZorShape> shape =
        NewZorShape(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(picture))));
    if (!shape) return 5;
    return PlaceNewForm(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(shape))), 104, 147);
}

int CZorShapeHandler::InsertTable(int rows, int columns, const Transformation* placement)
{
    if (!IsShapeEditing()) return 6;
    if (!EditedPage()) return 10;
    // Counts below 1 have to be refused before the casts to uint32_t below, where -1 would turn
    // into a huge number of rows.
    if (rows <= 0 || columns <= 0) return 1;
    const Qel::Shape::SizeF page = PageSize();
    // Without a frame of its own the table takes the width of half the page
    // and a row height of a twentieth of its height, centred.
    const Transformation frame =
        placement ? *placement
                  : FitCenteredFrame(Qel::Shape::SizeF{page.width / 2, page.height / 20 * float(rows)}, page);
    // A table made while an action preview runs is only shown: its cells get
    // no texts.
    SharePtr<Form> table = Qel::Shape::Table::CreateTableShape(uint32_t(rows), uint32_t(columns), frame,
                                                               m_marker->IsPreviewRunning());
    if (table.IsEmpty()) return 10;
    table->SetLocked(Qel::Shape::LockNoGrp, true);
    if (Qel::Shape::Table::Table* cells = ZorMarkerText::TableOf(table.Get()))
        ZorShapeHandling::ApplyDefaultTableStyle(*cells, *this);
    // An edit in progress belongs to the old selection and has to end before the new table
    // replaces it.
    if (m_marker->IsTextEditing()) m_marker->EndTextEdit(0);
    const int placed = PlaceNewForm(table, 6, 146);
    // Outside a preview the first cell is typed into at once.
    if (placed == 0 && !m_marker->IsPreviewRunning()) {
        // The first cell is selected before editing begins, so that the typing has a cell to go
        // to. The handle kept here still reaches the table after it has been placed.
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

// The path is not read; the answer follows the same order of checks, 6, then 10, then 8.
int CZorShapeHandler::InsertOleObjectFromFile(const CQelStringW&)
{
    return InsertOleObject();
}

// The caller owns the shape and has to place it. Every failure comes back as null, so a caller
// that must tell an unusable file from one that is too large needs InsertPictureFile.
std::unique_ptr<Form> CZorShapeHandler::CreatePictureShapeFromFile(const CQelStringW& path, int embed)
{
    if (!IsShapeEditing()) return nullptr;
    const PictureLoadResult loaded = LoadPictureFile(path, embed != 0);
    if (loaded.status != kPictureLoaded) return nullptr;
    std::unique_ptr<CZorShape> shape = NewZorShape(loaded.picture);
    if (shape) ZorShapeFrame::RestartIdleAutoSave(m_marker);
    return shape;
}

// Builds the shape in stages, from image source to brush to picture to document shape, each stage
// taking over the one before. A failing stage returns null and releases what was built so far.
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
    std::unique_ptr<CZorShape> shape =
        NewZorShape(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(picture))));
    if (shape) ZorShapeFrame::RestartIdleAutoSave(m_marker);
    return shape;
}

// Fits the picture like InsertPictureForm but under the caller's kind and step name, and locks its
// rotation too. A form that is no picture answers 1 here and not 10. It adds the form directly, so
// the marking done in PlaceNewForm does not happen.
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
        // Property 101 holds a nested bag in which 407 is the width and 408 the height. Each one
        // present replaces that side alone: an 800 x 600 image with a 407 of 400 and no 408 is
        // fitted as 400 x 600.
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

// Adds an empty-handed comment for the author on the slide, beside the last selected form or at
// the default place, and answers its index. Failures are -1 here, not one of the handler's result
// codes.
int CZorShapeHandler::AddComment(const CQelStringW& author, const CQelStringW& initials, int slideIndex)
{
    PresentationModel* presentation = m_marker ? m_marker->GetPresentation() : nullptr;
    if (!presentation) return -1;
    const auto& slides = presentation->GetSlides().GetItems();
    // The sign is tested before the cast to size_t, and the range before the slot is read, which
    // may itself be empty.
    if (slideIndex < 0 || size_t(slideIndex) >= slides.size() || slides[size_t(slideIndex)].IsEmpty())
        return -1;
    CZorSlidePage* slide = slides[size_t(slideIndex)].Get();
    IZorMarkerSite* site = m_marker->GetSite();
    // A comment still open in the editor is finished before the slide's list changes.
    if (IZorCommentEditor* editor = site ? site->GetCommentEditor() : nullptr) editor->EndEditing();

    if (!presentation->GetCommentAuthors())
        presentation->SetCommentAuthors(std::make_unique<CommentAuthorList>());
    CommentAuthorList& authors = *presentation->GetCommentAuthors();
    // The author is added first and then looked up by what AddCommentAuthor returns, which gives
    // the entry in the list itself to create the comment from.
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
                // The comment goes to the top right corner of the form's drawn bounds. If those
                // are not valid, the default start is kept.
                x = bounds.x + bounds.width;
                y = bounds.y;
            }
        }
    }
    std::vector<SharePtr<Comment>>& comments = slide->GetComments();
    // As many steps as there are comments are enough: n comments can cover at most n of the n + 1
    // places along the diagonal. With one comment at 15873.6, 15873.6 the new one lands at
    // 231881.6, 231881.6. Positions count as taken only when they are exactly equal.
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
    // Recorded before the push, while the list does not yet hold the new comment.
    if (CZorUndoRecorder* recorder = m_marker->GetUndoRecorder())
        recorder->RecordComments(slideIndex, comments, 10, 13026);
    comments.push_back(SharePtr<Comment>::Adopt(std::move(comment)));
    ZorShapeFrame::RestartIdleAutoSave(m_marker);
    return int(comments.size()) - 1;
}

// Sets up the chart, wraps it in a graphic frame and that in a document shape, then sizes and
// places the outermost form. Each wrapper takes ownership of the one inside, so the chart must be
// configured before it is handed over.
int CZorShapeHandler::InsertChart(int type, int subtype, int data)
{
    if (!IsShapeEditing()) return 6;
    if (!EditedPage()) return 10;
    auto chart = std::make_unique<CZorChart>();
    chart->SetGraphicDataUri(kChartGraphicDataUri);
    // The plug-in makes a chart of the type asked for (a negative type keeps
    // its own), drawn in the view's window.
    if (type >= 0) chart->ConfigurePlugin(data, type, subtype);
    const HWND host = m_marker->GetSite()->GetHostWindow();
    chart->SetParentWindow(host);
    // The window is given to the chart and to its plug-in separately. With no plug-in the
    // insertion goes on and places the frame alone.
    if (IQelChartPlugin* plugin = chart->GetPlugin()) plugin->SetParentWindow(host);
    std::unique_ptr<Qel::Shape::GraphicFrame> graphicFrame = Qel::Shape::GraphicFrame::CreateGraphicFrame(
        SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(chart))));
    if (!graphicFrame) return 10;
    std::unique_ptr<CZorShape> shape =
        NewZorShape(SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(graphicFrame))));
    if (!shape) return 10;
    const SharePtr<Form> frame = SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(shape)));
    const float resolution = Qel::Shape::InchesToUnits(1.0f);
    // InchesToUnits(1.0f) is the number of units in an inch, so the chart asks for 500 / 96 by 350
    // / 96 inches, about 5.21 x 3.65, before it is fitted to the page.
    frame->SetTransform(
        FitCenteredFrame(Qel::Shape::SizeF{resolution * ZorShapeHandling::kChartWidthPerUnit,
                                           resolution * ZorShapeHandling::kChartHeightPerUnit},
                         PageSize()));
    return PlaceNewForm(frame, 118, 13023);
}
