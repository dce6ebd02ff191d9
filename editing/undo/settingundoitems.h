// Undo items of one setting of a slide, of the presentation or of the slide
// show: a slide's hidden state, a shape's hyperlink, the theme's object
// defaults, a page's header and footer, a slide's transition and animation
// timeline, the show setup, the custom shows, a layout's type and the
// title-slide setting. Each Apply exchanges the value it keeps with the
// live one, so undo and redo run the same step.
#pragma once

#include "document/pages/baseslide.h"
#include "editing/undo/pageundoitems.h"
#include "foundation/memory/shareptr.h"

#include <memory>
#include <vector>

class CZorActiveSlide;
class CZorSlideLayout;
class CZorSlidePage;
class HyperlinkInfo;
class IZorKeptMarkup;
class IZorSlideTimeline;
class IZorSlideTransition;
class RuzuSettings;
struct CustomRuzu;
struct HeaderFooterSettings;
struct ShapeEditForms;

namespace Qel::Shape {
class Form;
class ObjectDefaults;
} // namespace Qel::Shape

// The slide-show options of the program's global settings, as the setup
// item exchanges them: thirteen numbers and two texts, in the settings'
// order. The program registers its settings object; without one only the
// document's show settings are exchanged.
class IZorRuzuOptions
{
public:
    static constexpr int kNumbers = 13;
    static constexpr int kTexts = 2;
    virtual int GetNumber(int index) = 0;
    virtual void SetNumber(int index, int value) = 0;
    virtual CQelStringW GetText(int index) = 0;
    virtual void SetText(int index, const CQelStringW& text) = 0;

protected:
    ~IZorRuzuOptions() = default;
};
void SetZorRuzuOptions(IZorRuzuOptions* options);
IZorRuzuOptions* GetZorRuzuOptions();

// The animation preview an open document may run (its view playing a
// slide's animations in place): whether the marker's document runs one,
// stopping every animation of the animation engine, and ending the
// document's preview. A program that previews animations registers it;
// without one no document runs a preview.
class IZorDocumentAnimationPreview
{
public:
    virtual bool IsPreviewRunning(IZorMarker& marker) = 0;
    virtual void StopAllAnimations() = 0;
    virtual void EndPreview(IZorMarker& marker) = 0;

protected:
    ~IZorDocumentAnimationPreview() = default;
};
void SetZorDocumentAnimationPreview(IZorDocumentAnimationPreview* preview);

class CZorUndoItemHideSlide final : public CZorPageUndoItem
{
public:
    [[nodiscard]] static QelRefHolder<CZorUndoItemHideSlide>
    Create(const Qel::Memory::SharePtr<CZorSlidePage>& slide, int viewMode, int code,
           const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    Qel::Memory::SharePtr<CZorSlidePage> m_slide;
    int m_shown = 1;
};

class CZorUndoItemHyperlink final : public CZorPageUndoItem
{
public:
    // Records the single selected form's hyperlink; with no or several
    // forms selected the item holds no shape and its Apply fails.
    [[nodiscard]] static QelRefHolder<CZorUndoItemHyperlink> Create(IZorMarker& marker, int code,
                                                                    const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemHyperlink();
    ~CZorUndoItemHyperlink() override;

    Qel::Memory::SharePtr<Qel::Shape::Form> m_form;
    int m_pageIndex = 0;
    Qel::Memory::SharePtr<HyperlinkInfo> m_hyperlink;
};

class CZorUndoItemDefaultProperty final : public CZorPageUndoItem
{
public:
    // Null when the marker gives no theme.
    [[nodiscard]] static QelRefHolder<CZorUndoItemDefaultProperty>
    Create(IZorMarker& marker, int viewMode, int code, const CQelStringW& description);
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemDefaultProperty();
    ~CZorUndoItemDefaultProperty() override;

    Qel::Memory::SharePtr<Qel::Shape::ObjectDefaults> m_defaults;
};

class CZorUndoItemHeaderFooter final : public CZorPageUndoItem
{
public:
    [[nodiscard]] static QelRefHolder<CZorUndoItemHeaderFooter>
    Create(CZorBaseSlide* page, int viewMode, int code, const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemHeaderFooter();
    ~CZorUndoItemHeaderFooter() override;

    CZorBaseSlide* m_page = nullptr;
    std::unique_ptr<HeaderFooterSettings> m_settings;
};

class CZorUndoItemTransition final : public CZorPageUndoItem
{
public:
    [[nodiscard]] static QelRefHolder<CZorUndoItemTransition>
    Create(CZorActiveSlide* slide, int viewMode, int code, const CQelStringW& description);
    void OnRecorded(IZorMarker* marker) override;
    // 0 after the exchange when the program has no frame to tell.
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemTransition();
    ~CZorUndoItemTransition() override;

    CZorActiveSlide* m_slide = nullptr;
    std::unique_ptr<IZorSlideTransition> m_transition;
};

class CZorUndoItemTimeline final : public CZorPageUndoItem
{
public:
    [[nodiscard]] static QelRefHolder<CZorUndoItemTimeline> Create(CZorActiveSlide* slide, int viewMode,
                                                                   int code, const CQelStringW& description,
                                                                   std::unique_ptr<ShapeEditForms> selection);
    void OnRecorded(IZorMarker* marker) override;
    // A running animation preview of the document ends first (with the
    // text being edited). 0 after the exchange when the program has no
    // frame to tell.
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemTimeline();
    ~CZorUndoItemTimeline() override;

    CZorActiveSlide* m_slide = nullptr;
    std::unique_ptr<IZorSlideTimeline> m_timeline;
    // The timing markup the file gave, which a save writes back while the
    // timeline is as read; exchanged with the timeline.
    std::unique_ptr<IZorKeptMarkup> m_keptTiming;
    std::unique_ptr<ShapeEditForms> m_selection;
};

class CZorUndoItemSetupRuzu final : public CZorPageUndoItem
{
public:
    // The document's show settings (may be null) and the global options.
    [[nodiscard]] static QelRefHolder<CZorUndoItemSetupRuzu>
    Create(const RuzuSettings* settings, int viewMode, int code, const CQelStringW& description);
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorUndoItemSetupRuzu();
    ~CZorUndoItemSetupRuzu() override;

    std::unique_ptr<RuzuSettings> m_settings;
    bool m_hasOptions = false;
    std::vector<int> m_numbers;
    std::vector<CQelStringW> m_texts;
};

class CZorUndoItemCustomRuzu final : public CZorPageUndoItem
{
public:
    [[nodiscard]] static QelRefHolder<CZorUndoItemCustomRuzu>
    Create(PresentationModel& presentation, int viewMode, int code, const CQelStringW& description);
    int Apply(IZorMarker* marker, int undo) override;

private:
    std::vector<Qel::Memory::SharePtr<CustomRuzu>> m_shows;
};

class CZorUndoItemSetSlideLayoutType final : public CZorPageUndoItem
{
public:
    // Code 164.
    [[nodiscard]] static QelRefHolder<CZorUndoItemSetSlideLayoutType> Create(CZorSlideLayout* layout,
                                                                             int viewMode);
    int Apply(IZorMarker* marker, int undo) override;

private:
    CZorSlideLayout* m_layout = nullptr;
    int m_type = 31;
};

class CZorUndoItemRuzuOnTitleSlide final : public CZorPageUndoItem
{
public:
    // Code 171.
    [[nodiscard]] static QelRefHolder<CZorUndoItemRuzuOnTitleSlide> Create(PresentationModel& presentation,
                                                                           int viewMode);
    int Apply(IZorMarker* marker, int undo) override;

private:
    int m_value = 1;
};
