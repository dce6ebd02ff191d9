// CZorNotesSlide: the notes page of one slide page. It belongs to a notes
// master, points back at its slide page and shows that page's slide number
// in inherited shapes.
#pragma once

#include "document/pages/baseslide.h"

#include <memory>

namespace Qel::Shape {
class ThemeOverride;
}

class CZorNotesMaster;
class CZorSlidePage;
class CZOR_UserExtensionLst;

class CZorNotesSlide : public CZorBaseSlide
{
public:
    // Joins the notes master's list of notes slides.
    explicit CZorNotesSlide(CZorNotesMaster* notesMaster);
    // The base copied with the flags and the shared theme override; no page;
    // joins the notes master's list.
    CZorNotesSlide(const CZorNotesSlide& other);
    // A copy for another notes master, sharing that master's theme.
    CZorNotesSlide(CZorNotesMaster* notesMaster, const CZorNotesSlide& other);
    ~CZorNotesSlide() override;

    [[nodiscard]] std::unique_ptr<SlideBackground> GetBackground() override;
    const Qel::Shape::ColorMap* GetColorMap() override;
    CZorBaseSlide* GetParent() override;
    ParentLinkRef GetParentLink() override { return m_parentLink; }
    int GetPageType() override { return kPageNotesSlide; }
    [[nodiscard]] std::unique_ptr<Qel::Shape::Forms> GetDrawForms() override;
    bool ShowsMasterShapes() override;
    CZorPlaceholder* FindPlaceholder(const CZorPlaceholder& key) override;
    int HasPlaceholder(const CZorPlaceholder& key, const CZorPlaceholder* except) override;
    const Qel::Memory::SharePtr<Qel::Shape::Theme>& GetTheme() override;
    GUID GetMasterId() override;
    IZorTextStyles* GetTextStyle(int kind) override;
    ThumbnailStore* GetThumbnailStore() override;
    Qel::Memory::SharePtr<KinsokuHolder> GetKinsoku() override;
    // The picture of the slide page at the width (96 pixels per inch).
    Qel::Memory::SharePtr<Qel::Shape::Render::Image> RenderSlideImage(float width, float height,
                                                                      int colorMode) override;
    std::vector<CZorPlaceholder*> FindDependentPlaceholders(const CZorPlaceholder& parent) override;
    int IsPending() override { return m_pending; }
    int EnsureLoaded() override { return LoadPendingPart(); }
    // Also drops the kept extensions.
    void ClearContent() override;

    [[nodiscard]] static std::unique_ptr<CZorNotesSlide> Clone(CZorNotesSlide& source);
    static void SetNotesMaster(CZorNotesSlide& notes, CZorNotesMaster* notesMaster);
    static void SetSlideNumber(CZorNotesSlide& notes, int number);
    CZorNotesMaster* GetNotesMaster() const { return m_notesMaster; }
    CZorSlidePage* GetPage() const { return m_page; }
    void SetPage(CZorSlidePage* page) { m_page = page; }
    // The number of the slide page: its position plus the first slide number.
    int GetSlideNumber();
    // The notes master is going away: the notes slide no longer refers to it.
    void DetachNotesMaster(CZorNotesMaster* notesMaster);
    // The extensions of the page's root element that the program does not
    // interpret, kept from load to save (null when there were none).
    const CZOR_UserExtensionLst* GetExtensionList() const { return m_extensions.get(); }
    void SetExtensionList(std::unique_ptr<CZOR_UserExtensionLst> list);

    int32_t ruzuMasterAnimations = 1;
    int32_t ruzuMasterShapes = 1;

protected:
    bool CanReleaseToPending() override { return true; }
    void DropPartContent() override { ClearContent(); }

private:
    CZorNotesMaster* m_notesMaster;
    ParentLinkRef m_parentLink;
    CZorSlidePage* m_page = nullptr;
    std::unique_ptr<CZOR_UserExtensionLst> m_extensions;
};
