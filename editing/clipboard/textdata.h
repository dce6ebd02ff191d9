// The payloads of text: a range of text selected in a shape's in-place text
// editor, held as a text box on a content page of the private document and
// pasted into the target's active edit, the selected table cells, the
// selected shape or a new text box; and a selection of the outline view,
// which carries slides, text or both.
#pragma once

#include "editing/clipboard/shapedata.h"

#include <vector>

class CZorClipboardSlidePageData;

class CZorClipboardTextData final : public CZorClipboardShapeData
{
public:
    CZorClipboardTextData() : CZorClipboardShapeData(kZorClipText) {}

    // A master like the current page's, a layout and a page (a slide, or a
    // notes page for text of the notes), then the selected text as a text
    // box on that page.
    CZorClipboardData* Capture(IZorMarker* marker) override;
    // Modes 0 and 1 insert the text with its formatting, mode 2 its plain
    // characters in the target's format.
    int Paste(IZorMarker* marker) override;
    // The first slide of the private document, or its notes page.
    CZorBaseSlide* GetContentPage() override;
    CZorSlideLayout* GetSourceLayout(IZorMarker*) override { return nullptr; }

    // 0 nothing to classify, 1 plain text (one format of the theme's fonts
    // and no paragraph settings of its own), 2 formatted text.
    int ClassifyTextForPasteOptions();
    // Whether the last paste offered the paste options.
    int OfferedOptions() const { return m_offered; }

private:
    bool CaptureTextMaster(IZorMarker* marker);
    bool CaptureTextLayout();
    bool CaptureTextPage();
    bool CaptureText(IZorMarker* marker);

    int m_offered = 0;
};

class CZorClipboardOutlineData final : public CZorClipboardData
{
public:
    CZorClipboardOutlineData();
    ~CZorClipboardOutlineData() override;

    CZorDocument* GetDocument() override;
    // The slides when the selection spans slides, and always the text.
    CZorClipboardData* Capture(IZorMarker* marker) override;
    // The slides in the views that list slides and in the outline, else the
    // text.
    int Paste(IZorMarker* marker) override;
    int GetKind() override { return kZorClipOutline; }
    CZorBaseSlide* GetContentPage() override;
    // The slides payload's answers when there is one, else the text's.
    Qel::Shape::Theme* GetContentTheme() override;
    [[nodiscard]] std::unique_ptr<SlideBackground> GetContentBackground() override;
    Qel::Memory::SharePtr<Qel::Shape::Render::Image>
    RenderPicture(const Qel::Shape::Render::ResolvedColor* background) override;

    CZorClipboardSlidePageData* GetSlides() const { return m_slides.get(); }
    CZorClipboardTextData* GetText() const { return m_text.get(); }

private:
    std::unique_ptr<CZorClipboardSlidePageData> m_slides;
    std::unique_ptr<CZorClipboardTextData> m_text;
};

// The faces the theme fonts of the content page's theme give for the
// language ("Kor" and "Jpn" the East Asian major and minor fonts under
// ko-KR and ja-JP; any other the Latin ones under en-US), major first.
std::vector<CQelStringW> CollectThemeFontFaces(const Qel::Shape::Theme* theme, const CQelStringW& language);
