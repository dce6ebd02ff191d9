// CZorSlidePage: a slide of the presentation. It uses one layout, may own a
// notes slide, keeps its comments and the ink drawn on it during a show, may
// carry a theme override and can be hidden from the show. Inherited values
// come through its layout (and so its master).
#pragma once

#include "document/pages/baseslide.h"

#include <memory>
#include <vector>

namespace Qel::Shape {
class ThemeOverride;
}

class Comment;
class CZorNotesSlide;
class CZorSlideLayout;
class PresentationModel;

class CZorSlidePage : public CZorActiveSlide
{
public:
    // Joins the layout's page list.
    explicit CZorSlidePage(CZorSlideLayout* layout);
    // The active slide, flags, comments, ink and a copy of the notes slide
    // copied; the theme override shared. The copy joins no page list until
    // SetLayout places it.
    CZorSlidePage(const CZorSlidePage& other);
    ~CZorSlidePage() override;

    [[nodiscard]] std::unique_ptr<SlideBackground> GetBackground() override;
    const Qel::Shape::ColorMap* GetColorMap() override;
    CZorBaseSlide* GetParent() override;
    ParentLinkRef GetParentLink() override;
    int GetPageType() override;
    // Also the comments and the ink.
    void ClearContent() override;
    // Inherited shapes with slide-number fields show this page's number.
    [[nodiscard]] std::unique_ptr<Qel::Shape::Forms> GetDrawForms() override;
    bool ShowsMasterShapes() override { return ruzuMasterShapes != 0; }
    const Qel::Memory::SharePtr<Qel::Shape::Theme>& GetTheme() override;
    GUID GetMasterId() override;
    IZorTextStyles* GetTextStyle(int kind) override;
    ThumbnailStore* GetThumbnailStore() override;
    Qel::Memory::SharePtr<KinsokuHolder> GetKinsoku() override;
    // Also the notes slide's text (default style only).
    void AttachTextSites(IZorTextStyles* defaultStyle, IZorTextStyles* otherStyle) override;
    std::vector<CZorPlaceholder*> FindDependentPlaceholders(const CZorPlaceholder& parent) override;
    int IsPending() override { return m_pending; }
    int EnsureLoaded() override { return LoadPendingPart(); }

    // A copy of the loaded page.
    [[nodiscard]] static std::unique_ptr<CZorSlidePage> Clone(CZorSlidePage& source);
    // Moves the page to another layout; text moves its master-bound formats
    // when the master changes. Nothing for a null layout.
    static void SetLayout(CZorSlidePage& page, CZorSlideLayout* layout);
    CZorSlideLayout* GetLayout() const { return m_layout; }
    // The layout is going away: the page no longer refers to it.
    void DetachFromLayout(CZorSlideLayout* layout);
    void SetNotesSlide(std::unique_ptr<CZorNotesSlide> notes);
    CZorNotesSlide* GetNotesSlide() const { return m_notes.Get(); }
    // With a loader the pending flag takes the value; without one the notes
    // slide's loading is finished too.
    static void SetPendingLoader(int32_t pending, CZorSlidePage& page,
                                 std::unique_ptr<CZorSerializeHandler> loader);
    // Shapes with slide-number fields show the number; the notes follow.
    static void SetSlideNumber(CZorSlidePage& page, int number);
    // The page's number: its position in the slide list plus the first slide
    // number; 0 when it is not listed.
    int GetSlideNumber();

    std::vector<Qel::Memory::SharePtr<Comment>>& GetComments() { return m_comments; }
    // std::out_of_range "Remove" outside the list.
    void RemoveCommentAt(int index);
    Qel::Shape::Forms& GetInk();
    void RemoveInkAt(int index);

    // Base slides, timeline and transition objects, layout, flags and
    // comments equal.
    static bool Equals(CZorSlidePage& a, CZorSlidePage& b);

    int32_t ruzuMasterAnimations = 1;
    int32_t ruzuMasterShapes = 1;
    int32_t ruzu = 1; // 0 hides the slide from the show

protected:
    bool CanReleaseToPending() override { return true; }
    // The part's content, timing, transition, extensions, ink and legacy
    // drawing; the comments and the notes slide come from other parts.
    void DropPartContent() override;

private:
    CZorSlideLayout* m_layout;
    std::vector<Qel::Memory::SharePtr<Comment>> m_comments;
    Qel::Memory::SharePtr<CZorNotesSlide> m_notes;
    ParentLinkRef m_parentLink;
    Qel::Shape::Forms m_ink{true};
};

// The presentation of a page, through its layout and master; null when the
// page has no layout or the layout no master.
PresentationModel* PresentationOfPage(CZorSlidePage& page);

// Every own form whose text shows a slide number gets the number, and the
// page's placeholders are refreshed.
void SetFormsSlideNumber(CZorBaseSlide& slide, int number);

// The draw list with every inherited shape that shows a slide number
// replaced by a copy showing the number; own forms are kept as they are.
[[nodiscard]] std::unique_ptr<Qel::Shape::Forms> WithSlideNumber(const Qel::Shape::Forms& forms,
                                                                 const Qel::Shape::Forms& own, int number);
