// The shape handler's filling of placeholders: a placeholder restored on
// its slide, and a table, a picture or a pasted form put into one as one
// undo step.
#include "editing/shapes/shapehandler.h"
#include "editing/shapes/shapehandling.h"
#include "editing/shapes/shapeopframe.h"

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

#include <algorithm>
#include <map>

using Qel::Memory::SharePtr;
using Qel::Shape::Form;
using Qel::Shape::FormHandles;
using Qel::Shape::OptRectF;
using Qel::Shape::Transformation;

namespace ZorShapeHandling {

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
        // The locks are read here, at construction, so the result has to be built before the
        // placeholder gets its new content and locks; built later, undo would bring back the new
        // locks instead of the old ones.
        for (unsigned lock = 0; lock < kLocks; ++lock)
            m_locks[lock] = holder->IsLocked(lock);
    }
    // Undo and redo are the same swap: after a call the result holds whatever the placeholder had
    // just before it. The two therefore have to alternate, as a second undo in a row would act as
    // a redo.
    void Undo(OptRectF& invalid, const Qel::Shape::Theme* theme) override { Exchange(invalid, theme); }
    void Redo(OptRectF& invalid, const Qel::Shape::Theme* theme) override { Exchange(invalid, theme); }

private:
    void Exchange(OptRectF& invalid, const Qel::Shape::Theme* theme)
    {
        // The holder is kept as a plain form; if it is not a placeholder, nothing is exchanged and
        // the invalid area stays as it came.
        CZorPlaceholder* placeholder = AsPlaceholder(m_holder.Get());
        if (!placeholder) return;
        // The bounds are joined in before and again after the swap, because the two contents can
        // have different frames and both places need repainting.
        OptRectF drawn;
        placeholder->GetDrawnBounds(drawn, theme, Qel::Type::Flag());
        OptRectF::Unite(invalid, drawn);
        bool locks[kLocks];
        for (unsigned lock = 0; lock < kLocks; ++lock)
            locks[lock] = placeholder->IsLocked(lock);
        // The id is read before the swap and set again after it, so that whatever refers to the
        // placeholder by id still finds it with either content.
        const uint32_t id = placeholder->GetId();
        // This reference keeps the present content alive while SetWrappedForm replaces it, until
        // m_other takes it over for the next exchange.
        const SharePtr<Form> now = placeholder->GetWrappedForm();
        placeholder->SetWrappedForm(m_other);
        placeholder->SetId(id);
        m_other = now;
        for (unsigned lock = 0; lock < kLocks; ++lock) {
            placeholder->SetLocked(lock, m_locks[lock]);
            m_locks[lock] = locks[lock];
        }
        // Inherited values are reset once content and locks are in place and before the new bounds
        // are measured, so that the bounds do not rest on values worked out for the former
        // content.
        placeholder->ResetInherited(1);
        placeholder->GetDrawnBounds(drawn, theme, Qel::Type::Flag());
        OptRectF::Unite(invalid, drawn);
    }

private:
    // Lock numbers 0 to 19 are saved and exchanged; a lock numbered 20 or higher would not come
    // back on undo.
    static constexpr unsigned kLocks = 20;
    // A shared reference, so the placeholder outlives its removal from the page for as long as the
    // undo step is kept.
    SharePtr<Form> m_holder;
    SharePtr<Form> m_other;
    bool m_locks[kLocks] = {};
};

} // namespace ZorShapeHandling

using ZorShapeHandling::ActionPtr;

// Looks for the first title, or body if asked for, on the slide's layout, builds a placeholder
// from it and puts it on the slide. Null means that no slide, layout or source was found or that
// the placeholder could not be made. The slide's forms share ownership of the one returned. This
// method records no undo step itself and refreshes no view.
CZorPlaceholder* CZorShapeHandler::RestorePlaceholder(int slideIndex, const int* body)
{
    PresentationModel* presentation = m_marker ? m_marker->GetPresentation() : nullptr;
    if (!presentation) return nullptr;
    const auto& slides = presentation->GetSlides().GetItems();
    // The negative test comes first, since a negative index cast to size_t would become a huge
    // number.
    if (slideIndex < 0 || size_t(slideIndex) >= slides.size()) return nullptr;
    CZorSlidePage* slide = slides[size_t(slideIndex)].Get();
    CZorSlideLayout* layout = slide ? slide->GetLayout() : nullptr;
    if (!layout) return nullptr;
    layout->EnsureLoaded();
    // Takes the first match in list order among the page's top-level forms; it does not look
    // inside groups.
    auto firstOf = [](CZorBaseSlide& page, bool wantBody) -> CZorPlaceholder* {
        for (const SharePtr<Form>& form : page.GetContent().GetForms()) {
            CZorPlaceholder* placeholder = AsPlaceholder(form.Get());
            if (!placeholder) continue;
            const int type = placeholder->GetType();
            // Types 0 and 2 count as a title; 1, 3, 8 and everything above 15 as a body. Type 15,
            // which PutPictureIntoPlaceholder crops for, is neither: 15 > 15 is false, so it is
            // passed over.
            const bool title = type == 0 || type == 2;
            const bool bodyLike = type == 1 || type == 3 || type == 8 || type > 15;
            if (wantBody ? bodyLike : title) return placeholder;
        }
        return nullptr;
    };
    // A null pointer and a pointer to 0 both ask for the title.
    const bool wantBody = body && *body;
    CZorPlaceholder* source = firstOf(*layout, wantBody);
    bool masterLevel = false;
    // Only a title is looked for on the master as well; a body missing from the layout ends the
    // search with null.
    if (!source && !wantBody && layout->GetMaster()) {
        layout->GetMaster()->EnsureLoaded();
        source = firstOf(*layout->GetMaster(), false);
        masterLevel = true;
    }
    if (!source) return nullptr;
    // The slide has to be loaded before its forms are counted below, or the new placeholder would
    // be placed among an incomplete list.
    slide->EnsureLoaded();
    std::unique_ptr<CZorPlaceholder> made =
        CreatePlaceholderFromTemplate(slide, *source, m_marker->GetDocument(), false);
    if (!made) return nullptr;
    // A source on the layout passes its index on. With a source from the master the layout had no
    // title to match, so the new placeholder is marked as having no index.
    made->SetIndex(masterLevel ? kNoPlaceholderIndex : source->GetIndex());
    // The raw pointer is taken before the unique pointer is moved away; it stays valid because the
    // shared form, and then the slide, own the same object.
    CZorPlaceholder* placeholder = made.get();
    const SharePtr<Form> form = SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(made)));
    Qel::Shape::Forms& forms = slide->GetContent().GetForms();
    // The placeholder goes to position 0, moving the forms already there up by one; an empty list
    // is appended to instead. Both ways assign ids under the same policy.
    if (forms.GetCount() > 0)
        forms.Insert(Qel::Shape::IdPolicy::AssignTree, 0, form);
    else
        forms.Append(Qel::Shape::IdPolicy::AssignTree, form);
    placeholder->ResetInherited(2);
    return placeholder;
}

// Swaps the content, placement and locks of a placeholder on the edited page and records that as
// one action. Returns the placeholder's index among the page's forms, or -1 with nothing changed
// when there is no edited page or the placeholder cannot be shared from it.
int CZorShapeHandler::PutContentIntoPlaceholder(CZorPlaceholder& placeholder, const SharePtr<Form>& content,
                                                const Transformation& frame,
                                                std::initializer_list<unsigned> locks)
{
    CZorBaseSlide* page = EditedPage();
    const SharePtr<Form> holder = page ? ZorMarkerText::ShareOnPage(*page, &placeholder) : SharePtr<Form>();
    if (holder.IsEmpty()) return -1;
    // Selection bounds, snapshot and result describe the state before the edit, so they are taken
    // ahead of the first change; Record and FinishEdit use them afterwards.
    const OptRectF before = SelectionBounds();
    auto snapshot = Snapshot();
    // The result keeps the content the placeholder had and its locks.
    auto result =
        std::make_unique<ZorShapeHandling::PlaceholderContentResult>(holder, placeholder.GetWrappedForm());
    const uint32_t id = placeholder.GetId();
    placeholder.SetWrappedForm(content);
    placeholder.SetId(id);
    {
        // The placement is set with the placeholder's locks lifted, as one of them may forbid
        // moving or sizing. The block ends the guard before the new locks are set, so its end
        // cannot disturb them.
        Qel::Shape::LockGuard unlocked(placeholder);
        placeholder.SetTransform(frame);
    }
    placeholder.ResetInherited(1);
    // The locks are added to those the placeholder has already; none is taken off here. Undo still
    // restores the former set, which the result saved.
    for (unsigned lock : locks)
        placeholder.SetLocked(lock, true);
    Record(5, 145, page, ActionPtr::Adopt(std::move(result)), std::move(snapshot));
    FinishEdit(before);
    return ZorShapeHandling::IndexOfForm(page->GetContent().GetForms(), holder.Get());
}

// Returns 0 when filled, 10 without an edited page and 1 when the content could not be put in. It
// uses m_marker unchecked, so callers test it first, as the table and picture methods do.
int CZorShapeHandler::FillPlaceholder(CZorPlaceholder& placeholder, const SharePtr<Form>& content,
                                      const Transformation& frame, std::initializer_list<unsigned> locks,
                                      int clear, int select)
{
    CZorBaseSlide* page = EditedPage();
    if (!page) return 10;
    bool animationsRemoved = false;
    int position = -1;
    {
        // The placeholder's animations go in the same step as its content.
        const ZorShapeHandling::OneUndoStep step(m_marker->CurrentUndoManager());
        // The inner block closes the undo step before selection and refresh run, and the two
        // results are declared outside it because those later calls need them.
        animationsRemoved = RemoveAnimationsOfForms(page, {ZorMarkerText::ShareOnPage(*page, &placeholder)});
        position = PutContentIntoPlaceholder(placeholder, content, frame, locks);
    }
    if (position < 0) return 1;
    FinishPlaceholderPut(placeholder, position, animationsRemoved, clear, select);
    return 0;
}

// Runs after the undo step is closed. A nonzero clear empties the selection first; select sets
// only the last argument of SelectForm, so passing 0 does not skip that call.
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
    ZorShapeFrame::RestartIdleAutoSave(m_marker);
}

// Owns the table form from the call on, so a refusal destroys it. Returns 10 for a missing form,
// page or site or a form that frames no table, and 1 when the target is not a placeholder. Unlike
// a picture, the table takes the placeholder's transform unchanged.
int CZorShapeHandler::PutTableIntoPlaceholder(std::unique_ptr<Form> form, Form* placeholderForm, int style)
{
    if (!form || !placeholderForm) return 10;
    CZorPlaceholder* placeholder = AsPlaceholder(placeholderForm);
    if (!placeholder) return 1;
    if (!FramesTable(form.get())) return 10;
    CZorBaseSlide* page = EditedPage();
    if (!m_marker || !m_marker->GetSite() || !page) return 10;
    // The style is applied while the table is still off the page, before FillPlaceholder opens its
    // undo step.
    if (style)
        if (Qel::Shape::Table::Table* cells = ZorMarkerText::TableOf(form.get()))
            ZorShapeHandling::ApplyDefaultTableStyle(*cells, *this);
    return FillPlaceholder(*placeholder, SharePtr<Form>::Adopt(std::move(form)), placeholder->GetTransform(),
                           {Qel::Shape::LockNoGrp}, 1, 1);
}

// Fits the picture to the placeholder, gives it the placeholder's look and hands it to
// FillPlaceholder. The form is owned here and destroyed on a refusal: 10 for something missing, 1
// for a target that is no placeholder or a form that is no picture.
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

    // A copy: the fitting below changes this value, and the placeholder's own transform is set
    // later, inside the undo step.
    Transformation frame = placeholder->GetTransform();
    const Qel::Shape::SizeF image = picture->GetImageSize();
    if (placeholder->GetType() == 15) {
        // A picture placeholder is filled: the image is cropped to the
        // frame's proportions around its centre.
        Qel::Shape::Render::OffsetRect crop;
        // With a zero width or height on either side the crop stays at its default, which also
        // keeps the divisions below from dividing by zero.
        if (image.width > 0 && image.height > 0 && frame.frame.width > 0 && frame.frame.height > 0) {
            const float imageAspect = image.width / image.height;
            const float frameAspect = frame.frame.width / frame.frame.height;
            // The longer side is cut equally at both ends. An image of 400 x 200 has aspect 2; in
            // a frame of 300 x 300, aspect 1, left and right become (1 - 1/2) / 2 = 0.25, leaving
            // the middle half of the width.
            if (imageAspect > frameAspect)
                crop.left = crop.right = (1.0f - frameAspect / imageAspect) / 2;
            else
                crop.top = crop.bottom = (1.0f - imageAspect / frameAspect) / 2;
        }
        picture->SetSourceRect(crop);
    } else if (image.width > 0 && image.height > 0) {
        // Any other placeholder shows the whole image inside its frame.
        const float scale = std::min(frame.frame.width / image.width, frame.frame.height / image.height);
        // The smaller scale wins so that both sides fit. An image of 400 x 200 in a 300 x 300
        // frame scales by min(0.75, 1.5) = 0.75 to 300 x 150, and y moves down by 75 to centre it.
        // An image without a size skips this and takes the whole frame.
        const float w = image.width * scale, h = image.height * scale;
        frame.frame.x += (frame.frame.width - w) / 2;
        frame.frame.y += (frame.frame.height - h) / 2;
        frame.frame.width = w;
        frame.frame.height = h;
    }
    // The picture takes the placeholder's fill, line and effects but keeps
    // its own form and placement values.
    Qel::Property::PropertyBagPtr bag = Qel::Property::PropertyBag::CreateShared(false);
    // The export has to come before FillPlaceholder, while the placeholder still wraps its former
    // content.
    placeholder->ExportProperties(*bag, m_marker->GetCurrentTheme());
    // Both keys leave the bag before the import, since importing them would overwrite the
    // picture's own values.
    bag->Remove(Qel::Property::PropertyKey(100));
    bag->Remove(Qel::Property::PropertyKey(101));
    form->ImportProperties(*bag, m_marker->GetCurrentTheme());

    return FillPlaceholder(*placeholder, SharePtr<Form>::Adopt(std::move(form)), frame,
                           {Qel::Shape::LockNoChangeAspect, Qel::Shape::LockNoGrp}, clear, select);
}

// Puts a copy of a picture or table into the placeholder and takes the animations along. A source
// of another kind gives 0 with nothing done, so 0 alone does not prove that something was pasted.
// The content goes to the page EditedPage returns; targetPage serves the animation copy, so the
// two should be the same page.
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
    // The clone leaves the source and its page untouched, and the put methods need a form they can
    // own.
    std::unique_ptr<Form> copy = origin->Clone();
    if (!copy) return 1;
    // The zeros leave the selection uncleared for a picture and keep a table's own style. A table
    // is still selected alone, because its method passes 1 for clear and select itself.
    const int result = kind == kShapeKindPicture
                           ? PutPictureIntoPlaceholder(std::move(copy), placeholder, 0, 0)
                           : PutTableIntoPlaceholder(std::move(copy), placeholder, 0);
    // Animations follow only when the source was itself a placeholder, matched from its id to the
    // filled one. This comes after the fill, which removes the target's former animations and
    // would take the copied ones too.
    if (result == 0 && AsPlaceholder(source))
        if (CopyAnimations(targetPage, sourcePage, {ZorMarkerText::ShareOnPage(*targetPage, placeholder)},
                           {int(source->GetId())}))
            NotifyTimelineChanged();
    return result;
}
