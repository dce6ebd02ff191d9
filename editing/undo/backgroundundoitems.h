// Undo items of how pages look: a page's own background and colour map (set
// to a style, or reset to the inherited ones), a theme's colour, font or
// format scheme, a page's theme override, and the page setup of the
// presentation (slide size, notes size, first slide number).
#pragma once

#include "document/presentation.h"
#include "editing/undo/pageundoitems.h"

#include <memory>
#include <vector>

class SlideBackground;
namespace Qel::Shape {
class ColorMap;
class ColorScheme;
class FontScheme;
class FormatScheme;
class ThemeOverride;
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
    void Notify(CZorMarker& marker, bool allPages);

    CZorBaseSlide* m_page = nullptr;
    std::unique_ptr<SlideBackground> m_background;
    std::unique_ptr<Qel::Shape::ColorMap> m_colorMap;
    std::vector<int32_t> m_selection;
    int m_current = 0;
};

class CZorUndoItemSetBackgroundStyle final : public CZorUndoItemPageBackground
{
public:
    static CZorUndoItemSetBackgroundStyle* Create(IZorMarker& marker, CZorBaseSlide* page, int viewMode,
                                                  int code, const CQelStringW& description);
    int Apply(CZorMarker* marker, int undo) override;
};

class CZorUndoItemOriginalBackground final : public CZorUndoItemPageBackground
{
public:
    static CZorUndoItemOriginalBackground* Create(IZorMarker& marker, CZorBaseSlide* page, int viewMode,
                                                  int code, const CQelStringW& description);
    int Apply(CZorMarker* marker, int undo) override;
};

class CZorUndoItemThemeScheme final : public CZorPageUndoItem
{
public:
    // Code 112 the format scheme, 113 the font scheme, 116 the colour
    // scheme of the page's theme; any other code keeps nothing.
    static CZorUndoItemThemeScheme* Create(CZorBaseSlide* page, int viewMode, int code,
                                           const CQelStringW& description);
    int Apply(CZorMarker* marker, int undo) override;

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
    static CZorUndoItemThemeOverride* Create(CZorBaseSlide* page, int viewMode, int code,
                                             const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(CZorMarker* marker, int undo) override;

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
    // Keeps the present values the mask names.
    static CZorUndoItemSetupPage* Create(IZorMarker& marker, int mask, int viewMode, int code,
                                         const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(CZorMarker* marker, int undo) override;

private:
    int m_mask = 0;
    SlideSizeRecord m_slideSize;
    SlideSizeRecord m_notesSize;
    int m_firstNumber = 1;
};
