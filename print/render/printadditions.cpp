/*
 * Supplies the masters and notes slides a presentation lacks and takes them out again in the
 * destructor. Each Ensure method looks first at what the presentation has and adds only what is
 * missing, keeping a reference to it in a member; the destructor works from those members alone,
 * so what was there before stays. EnsureNotesSlide calls EnsureNotesMaster itself when needed. The
 * destructor uses the raw document pointer again, so the document has to outlive this object.
 */
#include "print/render/printadditions.h"

#include "document/operations/slidefromlayout.h"
#include "document/pages/document.h"
#include "document/pages/notesmaster.h"
#include "document/pages/notesslide.h"
#include "document/pages/pageplaceholders.h"
#include "document/pages/presentation.h"
#include "document/pages/slidemaster.h"
#include "document/pages/slidepage.h"
#include "document/shapes/placeholder.h"
#include "formats/filter/fallbackmasters.h"
#include "shape/form/shape.h"
#include "shape/render/pathmodel.h"
#include "shape/style/theme.h"

#include <algorithm>

using Qel::Memory::SharePtr;
using Qel::Shape::OptRectF;

namespace {

// A placeholder of the type at the frame with a rectangle of its own.
SharePtr<Qel::Shape::Form> PrintAdditionsPlaceholder(int32_t type, uint32_t idx, const OptRectF& frame)
{
    PlaceholderRecord record;
    record.type = type;
    record.idx = idx;
    auto placeholder = std::make_unique<CZorPlaceholder>(record);
    auto* shape = static_cast<Qel::Shape::Shape*>(placeholder->GetLibraryForm());
    // The frame goes into the transformation, while the rectangle path starts at 0, 0 with the
    // frame's size, so the position is not counted twice. Without a library form the placeholder
    // is returned with neither.
    if (shape) {
        auto& properties = shape->GetShapeProperties();
        properties.transformation = Qel::Shape::Transformation(0, frame, Qel::Util::Degree(0.0f));
        properties.geometry = Qel::Shape::ShapeGeometry(Qel::Shape::PathList::CreateWith(
            Qel::Shape::PathCommandListPtr::Adopt(Qel::Shape::PathCommandList::CreateRect(
                OptRectF{1, 0.0f, 0.0f, frame.width, frame.height}))));
    }
    return SharePtr<Qel::Shape::Form>::Adopt(std::unique_ptr<Qel::Shape::Form>(std::move(placeholder)));
}

// Takes the master out of the list when it is there.
template <class Master>
void PrintAdditionsRemove(Qel::Memory::SharePtrList<Master>& list, Master* master)
{
    // Compares by pointer, so only this very master goes and the others keep their order; a master
    // no longer in the list changes nothing.
    auto& items = list.GetItems();
    items.erase(std::remove_if(items.begin(), items.end(),
                               [master](const SharePtr<Master>& item) { return item.Get() == master; }),
                items.end());
}

} // namespace

SharePtr<CZorNotesMaster> CreateDefaultNotesMaster(const SharePtr<Qel::Shape::Theme>& theme, float notesWidth,
                                                   float notesHeight)
{
    auto master = SharePtr<CZorNotesMaster>::Adopt(std::make_unique<CZorNotesMaster>(theme));
    // The negated comparison catches NaN along with zero and negative sizes; the master then comes
    // back without placeholders.
    if (!(notesWidth > 0.0f) || !(notesHeight > 0.0f)) return master;
    // The usual notes page: the slide in the upper part, the notes below.
    const float w = notesWidth, h = notesHeight;
    // On a page 6858000 wide and 9144000 high the slide image starts at 1143000, 685800 and
    // measures 4572000 x 3429000, which centres it across the page. It ends at 0.45 of the height
    // and the body starts at 0.48125, which leaves a gap.
    AddFormToSlide(
        PrintAdditionsPlaceholder(kPhSlideImage, 2, {1, w / 6.0f, h * 0.075f, w * 2.0f / 3.0f, h * 0.375f}),
        *master, Qel::Shape::IdPolicy::AssignTop);
    AddFormToSlide(PrintAdditionsPlaceholder(kPhBody, 3, {1, w * 0.1f, h * 0.48125f, w * 0.8f, h * 0.39375f}),
                   *master, Qel::Shape::IdPolicy::AssignTop);
    return master;
}

SharePtr<CZorHandoutMaster> CreateDefaultHandoutMaster(const SharePtr<Qel::Shape::Theme>& theme)
{
    return SharePtr<CZorHandoutMaster>::Adopt(std::make_unique<CZorHandoutMaster>(theme));
}

CZorPrintAdditions::~CZorPrintAdditions()
{
    // The notes slides were made from a notes master, so they go before it. The list holds only
    // slides that received their notes slide here.
    for (const SharePtr<CZorSlidePage>& slide : m_notesSlides)
        if (slide.Get()) slide->SetNotesSlide(nullptr);
    PresentationModel* presentation = Presentation();
    if (presentation && m_notesMaster.Get())
        PrintAdditionsRemove(presentation->GetNotesMasters(), m_notesMaster.Get());
    if (presentation && m_handoutMaster.Get())
        PrintAdditionsRemove(presentation->GetHandoutMasters(), m_handoutMaster.Get());
}

PresentationModel* CZorPrintAdditions::Presentation() const
{
    return m_document ? m_document->GetPresentation() : nullptr;
}

SharePtr<Qel::Shape::Theme> CZorPrintAdditions::ThemeForMasters() const
{
    PresentationModel* presentation = Presentation();
    if (presentation) {
        for (const SharePtr<CZorSlideMaster>& master : presentation->GetMasters().GetItems())
            if (master.Get() && master->GetTheme().Get()) return master->GetTheme();
    }
    return Qel::Shape::GetDefaultTheme();
}

int CZorPrintAdditions::EnsureNotesMaster()
{
    PresentationModel* presentation = Presentation();
    if (!presentation) return 0;
    // m_notesMaster stays null here, so the destructor leaves the presentation's own masters in
    // place.
    if (!presentation->GetNotesMasters().GetItems().empty()) return 1;
    // The built-in notes master fitted to the presentation's sizes; when the
    // program's data cannot give it, a plain one of the notes page's size.
    SharePtr<Qel::Shape::Theme> theme = MakeDefaultTheme();
    if (!theme.Get()) theme = ThemeForMasters();
    m_notesMaster = MakeFallbackNotesMaster(m_document, theme);
    // A fallback master without forms is replaced just as a null one is. The replacement takes its
    // theme from ThemeForMasters, even when MakeDefaultTheme gave one.
    if (!m_notesMaster.Get() || m_notesMaster->GetContent().GetForms().GetCount() == 0) {
        float width = 0.0f, height = 0.0f;
        m_document->GetNotesSizeF(width, height);
        m_notesMaster = CreateDefaultNotesMaster(ThemeForMasters(), width, height);
    }
    presentation->AddNotesMaster(m_notesMaster);
    return 1;
}

int CZorPrintAdditions::EnsureNotesSlide(uint32_t index)
{
    PresentationModel* presentation = Presentation();
    if (!presentation) return 0;
    const auto& slides = presentation->GetSlides().GetItems();
    if (index >= slides.size()) return 0;
    if (presentation->GetNotesMasters().GetItems().empty() && !EnsureNotesMaster()) return 0;
    const SharePtr<CZorSlidePage>& slide = slides[index];
    if (!slide.Get()) return 0;
    // Loading comes before the test, so that a notes slide the slide brings with it is found and
    // not replaced.
    slide->EnsureLoaded();
    if (slide->GetNotesSlide()) return 1;

    const SharePtr<CZorNotesMaster> master = m_document->GetNotesMasterAt(0);
    std::unique_ptr<CZorNotesSlide> notes = CreateNotesSlideFromMaster(master.Get(), m_document);
    if (!notes) return 0;
    CZorNotesSlide* made = notes.get();
    slide->SetNotesSlide(std::move(notes));
    // Recorded for the destructor. A second call for this index finds the notes slide and returns
    // early, so the slide is listed once.
    m_notesSlides.push_back(slide);
    // With firstSlideNum 5, index 2 gets number 7.
    CZorNotesSlide::SetSlideNumber(*made, presentation->firstSlideNum + int(index));
    if (made->ruzuMasterShapes) UpdatePlaceholders(*made, 0x22);
    return 1;
}

int CZorPrintAdditions::EnsureHandoutMaster()
{
    PresentationModel* presentation = Presentation();
    if (!presentation) return 0;
    if (!presentation->GetHandoutMasters().GetItems().empty()) return 1;
    SharePtr<Qel::Shape::Theme> theme = MakeDefaultTheme();
    if (!theme.Get()) theme = ThemeForMasters();
    m_handoutMaster = MakeFallbackHandoutMaster(m_document, theme);
    // Only a null fallback is replaced here; a handout master without forms is kept, as the plain
    // one has none either.
    if (!m_handoutMaster.Get()) m_handoutMaster = CreateDefaultHandoutMaster(ThemeForMasters());
    presentation->AddHandoutMaster(m_handoutMaster);
    return 1;
}
