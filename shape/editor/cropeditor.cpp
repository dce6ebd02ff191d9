/*
 * Implements the tools that work on the selection's first form, each holding a shared reference to
 * its target and checking it against the selection in Refresh. The crop tool takes up whatever
 * picture is now the crop target, while the other two stay bound to the form found at construction
 * and answer false for good once they lose it. The point-editing tool also lends the selection a
 * pointer to its own state, which must be withdrawn before the tool goes.
 */
#include "shape/editor/cropeditor.h"

#include "shape/form/holders.h"
#include "shape/form/picture.h"
#include "shape/form/shape.h"
#include "shape/render/pathmodel.h"
#include "shape/style/coloreffects.h"
#include "shape/style/effectlist.h"

namespace Qel::Shape::Editor {

namespace {

// The first selected form.
Memory::SharePtr<Form> FirstForm(const EditorSelection& selection)
{
    const KnobEntryPtr first = selection.FirstEntry();
    return first.IsEmpty() ? Memory::SharePtr<Form>() : first->knobs.GetForm();
}

// The dimming of the whole image under a cropped picture.
std::unique_ptr<Effects> DimmingEffects()
{
    std::unique_ptr<Effects> effects = Effects::Create();
    effects->Set(Memory::SharePtr<Effect>::Adopt(std::unique_ptr<Effect>(Luminance::Create(-0.1f, 0.0f))));
    effects->Set(Memory::SharePtr<Effect>::Adopt(std::unique_ptr<Effect>(Grayscale::Create())));
    effects->Set(Memory::SharePtr<Effect>::Adopt(std::unique_ptr<Effect>(AlphaModFix::Create(0.35f))));
    return effects;
}

} // namespace

void CropPreview::Build(Picture& picture)
{
    // Clearing first means that a failed copy leaves the preview empty instead of showing the
    // previous picture.
    Clear();
    m_whole = picture.MakeUncroppedCopy();
    if (!m_whole) return;
    // The dimming effects are set on a second copy, so m_whole keeps the picture's own effects.
    m_dimmed = std::make_unique<Picture>(*m_whole);
    m_dimmed->SetImageEffects(DimmingEffects());
    // Taken from the cropped picture itself, not from the uncropped copy.
    m_outline = PictureOutlinePath(picture);
}

void CropPreview::Clear()
{
    m_whole.reset();
    m_dimmed.reset();
    m_outline.reset();
}

OptRectF CropPreview::GetBounds() const
{
    OptRectF bounds;
    if (m_dimmed) m_dimmed->GetDrawnBounds(bounds, nullptr, Qel::Type::Flag());
    return bounds;
}

void CropPreview::DrawDimmed(Surface& surface) const
{
    if (m_dimmed) m_dimmed->Draw(surface, Qel::Type::Flag(0, 0));
}

CropEditor::CropEditor(EditorSelection& selection) : m_selection(selection)
{
    Refresh();
}

bool CropEditor::Refresh()
{
    const Memory::SharePtr<Form> first = FirstForm(m_selection);
    // The cast of a null pointer gives null, so an empty selection takes the same path as a form
    // that is no picture.
    auto* picture = dynamic_cast<Picture*>(first.Get());
    if (!picture || !m_selection.IsCropTarget()) {
        m_target.Release();
        m_preview.Clear();
        return false;
    }
    m_target = first;
    m_preview.Build(*picture);
    return true;
}

PathCropEditor::PathCropEditor(EditorSelection& selection) : m_selection(selection)
{
    m_target = FirstForm(m_selection);
    Refresh();
}

bool PathCropEditor::Refresh()
{
    const Memory::SharePtr<Form> first = FirstForm(m_selection);
    // Another picture becoming first is not adopted. Releasing the target makes this test succeed
    // on each later call too.
    if (m_target.IsEmpty() || first.Get() != m_target.Get() || !dynamic_cast<Picture*>(first.Get())) {
        m_target.Release();
        m_outline.reset();
        return false;
    }
    m_outline = PictureOutlinePath(*first);
    return true;
}

SegmentEditor::SegmentEditor(EditorSelection& selection) : m_selection(selection), m_state(&selection)
{
    m_target = FirstForm(m_selection);
    Shape* shape = m_target.IsEmpty() ? nullptr : ShapeHolder(m_target.Get()).Get();
    Memory::SharePtr<PathList> paths;
    if (shape) shape->GetGeometryPath(paths);
    // Only a non-null shape can have filled the paths, so the shape may be used without a check
    // below. On this exit the selection's point editing is left as it was.
    if (paths.IsEmpty() || !paths->IsLiteral()) {
        m_target.Release();
        return;
    }
    // The knobs get a clone, so they do not share the path list that the geometry handed out.
    m_state.SetKnobs(Memory::SharePtr<PointKnobs>::Adopt(
        std::make_unique<PointKnobs>(paths->Clone(), &shape->GetTransform())));
    m_selection.SetPointEdit(&m_state);
}

SegmentEditor::~SegmentEditor()
{
    // The selection would otherwise keep a pointer to m_state after it is destroyed.
    Detach();
}

void SegmentEditor::Detach()
{
    // A state that another tool has set meanwhile stays in place.
    if (m_selection.GetPointEdit() == &m_state) m_selection.SetPointEdit(nullptr);
}

bool SegmentEditor::Refresh()
{
    if (m_target.IsEmpty() || FirstForm(m_selection).Get() != m_target.Get()) {
        m_target.Release();
        Detach();
        return false;
    }
    m_selection.SetPointEdit(&m_state);
    m_state.Reselect(m_state.GetPathIndex(), m_state.GetPointIndex());
    return true;
}

} // namespace Qel::Shape::Editor
