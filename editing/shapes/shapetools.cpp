/*
 * Switches a view between shape tools by putting a different editor object into one holder. Enter
 * picks the editor by state code, and outside cropping it first turns off the selection's crop
 * flag. Crop and RestoreCropState keep holder and flag in step with the selected picture.
 */
#include "editing/shapes/shapetools.h"

#include "editing/shapes/shapestateeditor.h"
#include "shape/editor/cropeditor.h"
#include "shape/editor/editorselection.h"

#include <typeinfo>

using namespace Qel::Shape::Editor;

CZorShapeTools::CZorShapeTools(EditorSelection& selection) : m_selection(selection)
{
    m_holder.Set(std::make_unique<SelectStateEditor>());
}

CZorShapeTools::~CZorShapeTools() = default;

void CZorShapeTools::SetCropping(bool on)
{
    m_selection.SetCropFlag(0, on);
}

void CZorShapeTools::Crop()
{
    // Built before the flag is set, since its target decides the flag: an empty target turns it
    // off, though the crop editor is still held.
    auto crop = std::make_unique<CropEditor>(m_selection);
    SetCropping(!crop->GetTarget().IsEmpty());
    m_holder.Set(std::move(crop));
}

void CZorShapeTools::Enter(int state)
{
    if (state == kStateCrop) {
        Crop();
        return;
    }
    SetCropping(false);
    switch (state) {
    case kStateSelect: {
        const Qel::Shape::StateEditor* current = m_holder.GetCurrent();
        // An exact type match: an editor derived from SelectStateEditor does not count.
        const bool selecting = current && typeid(*current) == typeid(SelectStateEditor);
        if (!selecting && !m_holder.RestorePrevious()) m_holder.Set(std::make_unique<SelectStateEditor>());
        break;
    }
    case kStateCropOutline:
        m_holder.Set(std::make_unique<PathCropEditor>(m_selection));
        break;
    case kStateEditPoints:
        m_holder.Set(std::make_unique<SegmentEditor>(m_selection));
        break;
    default:
        m_holder.Set(std::make_unique<CZorViewTool>(state));
        break;
    }
}

void CZorShapeTools::RestoreCropState()
{
    // A crop editor whose Refresh succeeds is kept rather than rebuilt.
    if (CropEditor* crop = GetCropEditor(); crop && crop->Refresh()) {
        SetCropping(true);
        return;
    }
    if (m_selection.IsCropTarget())
        Crop();
    else if (GetCropEditor())
        Enter(kStateSelect);
}

CropEditor* CZorShapeTools::GetCropEditor() const
{
    return dynamic_cast<CropEditor*>(m_holder.GetCurrent());
}

void CZorShapeTools::DrawCropPreview(Qel::Shape::Surface& surface) const
{
    if (const CropEditor* crop = GetCropEditor()) crop->GetPreview().DrawDimmed(surface);
}
