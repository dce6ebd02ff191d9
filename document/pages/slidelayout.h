// CZorSlideLayout: a layout of a slide master. It lists the slide pages that
// use it, may carry its own header/footer settings and theme override, and
// otherwise answers with its master's values.
#pragma once

#include "document/pages/baseslide.h"

#include <memory>
#include <vector>

namespace Qel::Shape {
class ThemeOverride;
}

class CZorSlideMaster;
class CZorSlidePage;

class CZorSlideLayout : public CZorActiveSlide
{
public:
    // Does not list itself with the master; the master does that.
    explicit CZorSlideLayout(CZorSlideMaster* master);
    // The active slide copied with the layout's attributes; a new parent link
    // on the same master; no pages, no theme override, not pending.
    CZorSlideLayout(const CZorSlideLayout& other);
    ~CZorSlideLayout() override;

    [[nodiscard]] std::unique_ptr<SlideBackground> GetBackground() override;
    const Qel::Shape::ColorMap* GetColorMap() override;
    CZorBaseSlide* GetParent() override;
    ParentLinkRef GetParentLink() override;
    int GetPageType() override { return kPageLayout; }
    bool HasHeaderFooter() override;
    [[nodiscard]] std::unique_ptr<HeaderFooterSettings> GetHeaderFooter() override;
    int32_t GetRuzuDate() override;
    int32_t GetRuzuFooter() override;
    int32_t GetRuzuHeader() override;
    int32_t GetRuzuSlideNumber() override;
    // The matching name when it is not empty, else the content name.
    CQelStringW GetName() override;
    void SetName(const CQelStringW& name) override;
    bool ShowsMasterShapes() override;
    // By index; an index-less key is answered by the master.
    CZorPlaceholder* FindPlaceholder(const CZorPlaceholder& key) override;
    int HasPlaceholder(const CZorPlaceholder& key, const CZorPlaceholder* except) override;
    const Qel::Memory::SharePtr<Qel::Shape::Theme>& GetTheme() override;
    GUID GetMasterId() override;
    IZorTextStyles* GetTextStyle(int kind) override;
    ThumbnailStore* GetThumbnailStore() override;
    Qel::Memory::SharePtr<KinsokuHolder> GetKinsoku() override;
    // Also every page that uses the layout.
    void InvalidateTextLayout(int reason) override;
    void PropagatePlaceholderChange(uint32_t& flags, CZorPlaceholder* placeholder) override;
    // After its own notification the page passes it on to the pages that
    // depend on it.
    void PageNotification(int argument) override;
    std::vector<CZorPlaceholder*> FindDependentPlaceholders(const CZorPlaceholder& parent) override;
    int IsPending() override { return m_pending; }
    int EnsureLoaded() override { return LoadPendingPart(); }

    // A copy of a loaded layout, refreshed.
    [[nodiscard]] static std::unique_ptr<CZorSlideLayout> Clone(CZorSlideLayout& source);
    // A new layout under the master with the source's content, animation and
    // attributes (the master animations flag stays 1), refreshed.
    [[nodiscard]] static std::unique_ptr<CZorSlideLayout> CopyFrom(CZorSlideMaster* master,
                                                                   CZorSlideLayout& source);
    void Refresh();
    // Moves the layout under another master and rebinds its shapes.
    static void SetMaster(CZorSlideLayout& layout, CZorSlideMaster* master);
    CZorSlideMaster* GetMaster() const { return m_master; }
    // The master is going away: the layout no longer refers to it.
    void DetachMaster(CZorSlideMaster* master);

    // The override's own schemes as a record (null without an override).

    // The slide pages that use the layout (not owned).
    const std::vector<CZorSlidePage*>& GetPages() const { return m_pages; }
    void AddPage(CZorSlidePage* page);
    void RemovePage(CZorSlidePage* page);

    int32_t preserve = 0;
    CQelStringW matchingName;
    int32_t layoutType = 31; // the file format's slide layout type; 31 custom
    int32_t userDrawn = 0;
    int32_t ruzuMasterAnimations = 1;
    int32_t ruzuMasterShapes = 1;

private:
    CZorSlideMaster* m_master;
    ParentLinkRef m_parentLink;
    std::vector<CZorSlidePage*> m_pages;
};

// The layout's first placeholder of title or centred-title type (read first
// when pending); null when none.
CZorPlaceholder* TitlePlaceholder(CZorSlideLayout& layout);

// Removes every occurrence of the page from a list of page pointers.
template <class T>
void RemovePageFromList(T* page, std::vector<T*>& list)
{
    std::erase(list, page);
}
