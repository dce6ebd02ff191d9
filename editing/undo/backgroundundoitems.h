// Undo items of how pages look: a page's own background and colour map (set
// to a style, or reset to the inherited ones), a theme's colour, font or
// format scheme, a page's theme override, and the page setup of the
// presentation (slide size, notes size, first slide number), and the
// properties of a placeholder.
#pragma once

#include "document/pages/presentation.h"
#include "document/shapes/placeholder.h"
#include "editing/undo/pageundoitems.h"
#include "foundation/memory/shareptr.h"
#include "shape/style/transformation.h"

#include <memory>
#include <vector>

class SlideBackground;
struct ShapeEditForms;
namespace Qel::Shape {
class ColorMap;
class ColorScheme;
class FontScheme;
class FormatScheme;
class ThemeOverride;
struct OptRectF;
} // namespace Qel::Shape

// The page's own background and colour map. SetBackgroundStyle exchanges
// them on every Apply; OriginalBackground puts the saved ones back on undo
// and drops the page's own on redo.
class CZorUndoItemPageBackground : public CZorPageUndoItem
{
public:
    void OnRecorded(IZorMarker* marker) override;

protected:
    CZorUndoItemPageBackground();
    ~CZorUndoItemPageBackground() override;
    void Fill(IZorMarker& marker, CZorBaseSlide* page, int viewMode, int code,
              const CQelStringW& description);
    // Gives the page the background and colour map (none: the inherited).
    static void PutOnPage(CZorBaseSlide& page, const SlideBackground* background,
                          const Qel::Shape::ColorMap* map);
    void Notify(IZorMarker& marker, bool allPages);

    CZorBaseSlide* m_page = nullptr;
    std::unique_ptr<SlideBackground> m_background;
    std::unique_ptr<Qel::Shape::ColorMap> m_colorMap;
    std::vector<int32_t> m_selection;
    int m_current = 0;
};

class CZorUndoItemSetBackgroundStyle final : public CZorUndoItemPageBackground
{
public:
    static QelRefHolder<CZorUndoItemSetBackgroundStyle>
    Create(IZorMarker& marker, CZorBaseSlide* page, int viewMode, int code, const CQelStringW& description);
    int Apply(IZorMarker* marker, int undo) override;
};

class CZorUndoItemOriginalBackground final : public CZorUndoItemPageBackground
{
public:
    static QelRefHolder<CZorUndoItemOriginalBackground>
    Create(IZorMarker& marker, CZorBaseSlide* page, int viewMode, int code, const CQelStringW& description);
    int Apply(IZorMarker* marker, int undo) override;
};

class CZorUndoItemThemeScheme final : public CZorPageUndoItem
{
public:
    // Code 112 the format scheme, 113 the font scheme, 116 the colour
    // scheme of the page's theme; any other code keeps nothing.
    [[nodiscard]] static QelRefHolder<CZorUndoItemThemeScheme>
    Create(CZorBaseSlide* page, int viewMode, int code, const CQelStringW& description);
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemThemeScheme();
    ~CZorUndoItemThemeScheme() override;

    CZorBaseSlide* m_page = nullptr;
    std::unique_ptr<Qel::Shape::FormatScheme> m_format;
    std::unique_ptr<Qel::Shape::FontScheme> m_font;
    std::unique_ptr<Qel::Shape::ColorScheme> m_color;
};

class CZorUndoItemThemeOverride final : public CZorPageUndoItem
{
public:
    // A slide page, a layout or a notes slide (other pages record none).
    [[nodiscard]] static QelRefHolder<CZorUndoItemThemeOverride>
    Create(CZorBaseSlide* page, int viewMode, int code, const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemThemeOverride();
    ~CZorUndoItemThemeOverride() override;

    CZorBaseSlide* m_page = nullptr;
    std::unique_ptr<Qel::Shape::ThemeOverride> m_override;
};

class CZorUndoItemSetupPage final : public CZorPageUndoItem
{
public:
    static constexpr int kSlideSize = 0x10;
    static constexpr int kNotesSize = 0x20;
    static constexpr int kFirstNumber = 0x40;
    // Run after an exchange while the view shows slides.
    static constexpr int kPageSetupViewCommand = 53347;
    // Keeps the present values the mask names.
    [[nodiscard]] static QelRefHolder<CZorUndoItemSetupPage>
    Create(IZorMarker& marker, int mask, int viewMode, int code, const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    int m_mask = 0;
    SlideSizeRecord m_slideSize;
    SlideSizeRecord m_notesSize;
    int m_firstNumber = 1;
};

// What a placeholder had before an edit of its properties, by the capture
// mask: 0x02 its placeholder record (type, index, orientation, size, prompt
// flag), 0x04 the form it wraps (when the state mask lacks 0x04), 0x08 a
// whole copy of it; state bit 0x04 with capture bit 0x04 clear keeps its
// placement instead (its own, or the mark that it inherits one). Without
// capture bit 0x80 the selection is noted, cleared on Apply and restored
// after it. Every Apply exchanges what is kept with what the placeholder has.
class CZorUndoItemPlaceholderProperty final : public CZorPageUndoItem
{
public:
    static constexpr int kRecord = 0x02;
    static constexpr int kWrappedForm = 0x04;
    static constexpr int kWholeCopy = 0x08;
    static constexpr int kKeepSelection = 0x80;
    static constexpr int kStatePlacement = 0x04;

    // Null unless the handle holds a placeholder.
    static QelRefHolder<CZorUndoItemPlaceholderProperty>
    Create(const Qel::Memory::SharePtr<Qel::Shape::Form>& holder, int stateMask, int captureMask,
           std::unique_ptr<ShapeEditForms> selection, int pageIndex, int viewMode, int code,
           const CQelStringW& description);
    // The page at the recorded index of the view's collection is loaded.
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

    int GetStateMask() const { return m_stateMask; }
    int GetCaptureMask() const { return m_captureMask; }

private:
    CZorUndoItemPlaceholderProperty();
    ~CZorUndoItemPlaceholderProperty() override;
    // Unites the site's selection bounds and the placeholder's drawn bounds
    // into the area.
    void UniteBounds(IZorMarker& marker, Qel::Shape::OptRectF& area) const;
    bool KeepsPlacement() const { return (m_stateMask & kStatePlacement) && !(m_captureMask & kWrappedForm); }
    bool KeepsWrappedForm() const
    {
        return (m_captureMask & kWrappedForm) && !(m_stateMask & kStatePlacement);
    }

    Qel::Memory::SharePtr<Qel::Shape::Form> m_holder;
    std::unique_ptr<ShapeEditForms> m_selection;
    std::unique_ptr<CZorPlaceholder> m_copy;
    Qel::Memory::SharePtr<Qel::Shape::Form> m_wrapped;
    int m_ownPlacement = 0;
    Qel::Shape::Transformation m_placement;
    PlaceholderRecord m_record;
    int m_stateMask = 0;
    int m_captureMask = 0;
    int m_pageIndex = 0;
};
