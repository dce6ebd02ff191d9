// CZorNotesMaster: the page every notes slide inherits from (placeholders,
// background, theme, notes text style). CZorHandoutMaster: the page that
// describes the printed handouts. Neither has layouts, animation or a
// transition; each has a GUID under which the font manager keeps its fonts.
#pragma once

#include "document/pages/baseslide.h"

#include <memory>
#include <vector>

class CZorNotesSlide;
class PresentationModel;

class CZorNotesMaster : public CZorBaseSlide
{
public:
    // The default colour map and master background, the theme shared; shows
    // slide numbers.
    explicit CZorNotesMaster(const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);
    // The base copied; theme and notes style shared; no notes slides; a new
    // GUID; no presentation.
    CZorNotesMaster(const CZorNotesMaster& other);
    ~CZorNotesMaster() override;

    const Qel::Shape::ColorMap* GetColorMap() override { return GetOwnColorMap(); }
    int GetPageType() override { return kPageNotesMaster; }
    const Qel::Memory::SharePtr<Qel::Shape::Theme>& GetTheme() override { return m_theme; }
    GUID GetMasterId() override { return m_guid; }
    // 0 the presentation's default style, 2 the notes style, else none.
    IZorTextStyles* GetTextStyle(int kind) override;
    ThumbnailStore* GetThumbnailStore() override;
    Qel::Memory::SharePtr<KinsokuHolder> GetKinsoku() override;
    // The presentation's first slide master at the width.
    Qel::Memory::SharePtr<Qel::Shape::Render::Image> RenderSlideImage(float width, float height,
                                                                      int colorMode) override;
    void InvalidateTextLayout(int reason) override;
    void RelinkPlaceholders() override;
    void PropagatePlaceholderChange(uint32_t& flags, CZorPlaceholder* placeholder) override;
    // After its own notification the page passes it on to the pages that
    // depend on it.
    void PageNotification(int argument) override;

    // A copy, relinked.
    [[nodiscard]] static std::unique_ptr<CZorNotesMaster> Clone(CZorNotesMaster& source);
    void SetNotesStyle(std::unique_ptr<IZorTextStyles> style);
    IZorTextStyles* GetNotesStyle() const { return m_notesStyle.Get(); }
    void SetPresentation(PresentationModel* presentation) { m_presentation = presentation; }
    PresentationModel* GetPresentation() const { return m_presentation; }

    // The notes slides that use this notes master (not owned).
    const std::vector<CZorNotesSlide*>& GetNotesSlides() const { return m_notesSlides; }
    void AddNotesSlide(CZorNotesSlide* notes) { m_notesSlides.push_back(notes); }
    void RemoveNotesSlide(CZorNotesSlide* notes);

private:
    void ShowSlideNumbers();

    Qel::Memory::SharePtr<Qel::Shape::Theme> m_theme;
    Qel::Memory::SharePtr<IZorTextStyles> m_notesStyle;
    std::vector<CZorNotesSlide*> m_notesSlides;
    PresentationModel* m_presentation = nullptr;
    GUID m_guid{};
};

class CZorHandoutMaster : public CZorBaseSlide
{
public:
    explicit CZorHandoutMaster(const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);
    CZorHandoutMaster(const CZorHandoutMaster& other);
    ~CZorHandoutMaster() override;

    const Qel::Shape::ColorMap* GetColorMap() override { return GetOwnColorMap(); }
    int GetPageType() override { return kPageHandoutMaster; }
    const Qel::Memory::SharePtr<Qel::Shape::Theme>& GetTheme() override { return m_theme; }
    GUID GetMasterId() override { return m_guid; }
    // The presentation's default style for every kind.
    IZorTextStyles* GetTextStyle(int kind) override;
    ThumbnailStore* GetThumbnailStore() override { return nullptr; }
    Qel::Memory::SharePtr<KinsokuHolder> GetKinsoku() override;
    void RelinkPlaceholders() override;

    [[nodiscard]] static std::unique_ptr<CZorHandoutMaster> Clone(CZorHandoutMaster& source);
    void SetPresentation(PresentationModel* presentation) { m_presentation = presentation; }
    PresentationModel* GetPresentation() const { return m_presentation; }

private:
    Qel::Memory::SharePtr<Qel::Shape::Theme> m_theme;
    PresentationModel* m_presentation = nullptr;
    GUID m_guid{};
};

// Attaches every own placeholder of a master to it (masters have no parent
// link to hand on).
void RelinkMasterPlaceholders(CZorBaseSlide& master);
