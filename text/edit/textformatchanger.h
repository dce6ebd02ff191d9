// Changers of character formats (font settings, brush, both, size and
// spacing steps) and of paragraph properties. A value equal to what the
// paragraph's level style supplies is stored as not set, so the text keeps
// following its style.
#pragma once

#include "text/edit/textchanger.h"
#include "text/model/textparadata.h"

class CZorTextFontChanger : public CZorTextChanger, public CZorTextFontInfo
{
public:
    // The font info starts from the text's face table key.
    explicit CZorTextFontChanger(CZorTextObject* text = nullptr);
    int GetKind() const override { return 2; }
    void ClearParameters() override { CZorTextFontInfo::Reset(); }
    bool EditBody(CZorTextString* string, CZorTextDocument* document, CZorTextDocumentSite* site,
                  CZorTextObject* text, const TextRange& range, int hostId,
                  IZorTextChangeListener* listener) override;
    // Without a selection: the typing font, and the mark of an empty caret
    // paragraph.
    int ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener* listener) override;

    bool IsFontChanger() const override { return true; }
    FaceTableKey GetChangerThemeKey() const override;

protected:
    CZorTextObject* m_text;
};

class CZorTextBrushChanger : public CZorTextChanger
{
public:
    explicit CZorTextBrushChanger(CZorTextObject* text = nullptr) : m_text(text) {}
    int GetKind() const override { return 9; }
    void ClearParameters() override { m_brushGiven = 0; }
    void SetBrush(const CZorTextBrush& brush)
    {
        m_brush = brush;
        m_brushGiven = 1;
    }
    bool EditBody(CZorTextString* string, CZorTextDocument* document, CZorTextDocumentSite* site,
                  CZorTextObject* text, const TextRange& range, int hostId,
                  IZorTextChangeListener* listener) override;
    // Without a brush nothing changes and the result is 0.
    int ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener* listener) override;

private:
    CZorTextBrush m_brush;
    int m_brushGiven = 0;
    CZorTextObject* m_text;
};

// Font settings and a brush in one pass.
class CZorTextFontBrushChanger : public CZorTextFontChanger
{
public:
    explicit CZorTextFontBrushChanger(CZorTextObject* text = nullptr) : CZorTextFontChanger(text) {}
    int GetKind() const override { return 10; }
    void ClearParameters() override;
    void SetBrush(const CZorTextBrush& brush)
    {
        m_brush = brush;
        m_brushGiven = 1;
    }
    void SetApplyBrush(bool apply) { m_applyBrush = apply ? 1 : 0; }
    bool EditBody(CZorTextString* string, CZorTextDocument* document, CZorTextDocumentSite* site,
                  CZorTextObject* text, const TextRange& range, int hostId,
                  IZorTextChangeListener* listener) override;
    int ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener* listener) override;

private:
    CZorTextBrush m_brush;
    int m_brushGiven = 0;
    BYTE m_applyBrush = 1;
};

// Grows or shrinks the font size by whole points and the character spacing
// by a step (kept within -99 to 5555).
class CZorTextFontIncreaseChanger : public CZorTextChanger
{
public:
    explicit CZorTextFontIncreaseChanger(CZorTextObject* text = nullptr) : m_text(text) {}
    int GetKind() const override { return 8; }
    void ClearParameters() override { sizeStep = spacingStep = 0; }
    bool EditBody(CZorTextString* string, CZorTextDocument* document, CZorTextDocumentSite* site,
                  CZorTextObject* text, const TextRange& range, int hostId,
                  IZorTextChangeListener* listener) override;
    int ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener* listener) override;

    int sizeStep = 0;
    SHORT spacingStep = 0;

private:
    CZorTextObject* m_text;
};

// Paragraph properties of every paragraph a range touches. The setters
// record what to change, in order.
class CZorTextParagraphChanger : public CZorTextChanger
{
public:
    explicit CZorTextParagraphChanger(CZorTextObject* text = nullptr) : m_text(text) {}
    int GetKind() const override { return 5; }
    void ClearParameters() override { m_codes.clear(); }
    bool EditBody(CZorTextString* string, CZorTextDocument* document, CZorTextDocumentSite* site,
                  CZorTextObject* text, const TextRange& range, int hostId,
                  IZorTextChangeListener* listener) override;
    int ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener* listener) override;

    void SetBulletKind(int kind);
    void SetBulletFace(LONG face);
    void SetBulletCode(WORD code);
    void SetBulletBrush(const CZorTextBrush& brush);
    // At least 25 percent.
    void SetBulletSize(WORD percent);
    void SetNumberStart(SHORT start);
    // At least -100.
    void SetLineSpacing(SHORT value);
    void SetSpaceBefore(SHORT value);
    void SetSpaceAfter(SHORT value);
    void SetAlignment(int alignment);
    void Promote() { m_codes.push_back(13); }
    void Demote() { m_codes.push_back(14); }
    void IncreaseLineSpacing() { m_codes.push_back(15); }
    void DecreaseLineSpacing() { m_codes.push_back(16); }
    void RemoveBulletFace() { m_codes.push_back(17); }
    void RemoveBulletCode() { m_codes.push_back(18); }
    void RemoveNumberStart() { m_codes.push_back(19); }
    void SetIndent(float value);
    void SetLeftMargin(float value);
    void SetLatinLineBreak(bool on);
    void SetEastAsianLineBreak(bool on);
    void SetHangingPunctuation(bool on);

    bool Has(int code) const;
    // Applies the recorded changes to a paragraph's own data against its
    // level style's data; false when nothing is recorded.
    bool ApplyCodes(CZorTextParaData& own, const CZorTextParaData& style) const;

protected:
    // Used when the text's paragraph-range flag is set: alignment goes to the
    // whole paragraphs of the range, or to the whole body of a text that
    // does not wrap its words; a level change without a selection is applied
    // as a range.
    bool WidenParagraphRange(CZorTextDocument& document, TextRange& range, bool hasSelection) override;

private:
    bool EditParagraphs(CZorTextObject& text, CZorTextDocument& document, CZorTextDocumentSite* site,
                        int first, int last, int hostId, IZorTextChangeListener* listener);

    std::vector<int> m_codes;
    CZorTextParaData m_data;
    CZorTextObject* m_text;
};
