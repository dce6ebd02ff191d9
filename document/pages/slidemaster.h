// CZorSlideMaster: the top of the slides' inheritance chain. It owns the
// layouts, the theme that resolves theme colours and fonts for all of them
// and the master text styles (title, body, other). Each master has a GUID of
// its own under which the text font manager keeps the master's theme fonts.
#pragma once

#include "document/pages/baseslide.h"
#include "foundation/memory/shareptrlist.h"

#include <memory>

class CZorSlideLayout;
class PresentationModel;

// The master's title, body and other text styles.
struct MasterTextStyles
{
    MasterTextStyles();
    // Each style copied.
    MasterTextStyles(const MasterTextStyles& other);
    ~MasterTextStyles();

    Qel::Memory::SharePtr<IZorTextStyles> title;
    Qel::Memory::SharePtr<IZorTextStyles> body;
    Qel::Memory::SharePtr<IZorTextStyles> other;
};

class CZorSlideMaster : public CZorActiveSlide
{
public:
    // The default colour map, a background of the theme's first background
    // fill style in bg1, a new theme of the built-in defaults.
    CZorSlideMaster();
    // The same, sharing the theme.
    explicit CZorSlideMaster(const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);
    // The active slide, every layout, a copy of the theme and the text styles
    // copied; a new GUID; no presentation (a copy is bound when it is listed).
    CZorSlideMaster(const CZorSlideMaster& other);
    ~CZorSlideMaster() override;

    // A copy of the own background resolved against the theme; one that
    // resolves to no brush or the empty brush becomes solid white.
    [[nodiscard]] std::unique_ptr<SlideBackground> GetBackground() override;
    const Qel::Shape::ColorMap* GetColorMap() override { return GetOwnColorMap(); }
    int GetPageType() override { return kPageSlideMaster; }
    // The master's name is its theme's.
    CQelStringW GetName() override;
    void SetName(const CQelStringW& name) override;
    const Qel::Memory::SharePtr<Qel::Shape::Theme>& GetTheme() override { return m_theme; }
    GUID GetMasterId() override { return m_guid; }
    IZorTextStyles* GetTextStyle(int kind) override;
    ThumbnailStore* GetThumbnailStore() override;
    Qel::Memory::SharePtr<KinsokuHolder> GetKinsoku() override;
    void AttachTextSites(IZorTextStyles* defaultStyle, IZorTextStyles* otherStyle) override;
    void InvalidateTextLayout(int reason) override;
    void RelinkPlaceholders() override;
    void PropagatePlaceholderChange(uint32_t& flags, CZorPlaceholder* placeholder) override;

    // Layouts brought up to date, then a bound copy.
    [[nodiscard]] static std::unique_ptr<CZorSlideMaster> Clone(CZorSlideMaster& source);
    // A master without layouts with a copy of the source's theme, content,
    // animation and text styles, bound.
    [[nodiscard]] static std::unique_ptr<CZorSlideMaster> CreateMasterLike(CZorSlideMaster& source);
    void Bind();
    // Stores the presentation (null detaches), binds the text styles and
    // passes a style rebind down.
    void AttachToPresentation(PresentationModel* presentation);
    PresentationModel* GetPresentation() const { return m_presentation; }

    Qel::Memory::SharePtrList<CZorSlideLayout>& GetLayouts() { return m_layouts; }
    // Refused (0) for a listed layout or one of another master.
    int AddLayout(const Qel::Memory::SharePtr<CZorSlideLayout>& layout);
    int InsertLayout(const Qel::Memory::SharePtr<CZorSlideLayout>& layout, UINT index);
    void RemoveLayout(const CZorSlideLayout* layout);
    void RemoveLayoutAt(UINT index);
    void LoadPendingLayouts();

    void SetTextStyles(std::unique_ptr<MasterTextStyles> styles);
    // Kinds 1 title, 2 body, 3 other; any other kind drops the style.
    void SetTextStyle(int kind, std::unique_ptr<IZorTextStyles> style);
    MasterTextStyles* GetTextStyles() const { return m_textStyles.Get(); }

    int32_t preserve = 0;

private:
    void RegisterFonts();
    void TellStylesMaster();

    Qel::Memory::SharePtrList<CZorSlideLayout> m_layouts;
    Qel::Memory::SharePtr<Qel::Shape::Theme> m_theme;
    Qel::Memory::SharePtr<MasterTextStyles> m_textStyles;
    PresentationModel* m_presentation = nullptr;
    GUID m_guid{};
};

// The background a new master or notes master starts with: the theme's
// first background fill style (reference 1001) in the scheme colour bg1.
[[nodiscard]] std::unique_ptr<SlideBackground> NewMasterBackground();
