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
    // Each edit is given its text object; unlike the font changer, this one
    // keeps none.
    explicit CZorTextBrushChanger(CZorTextObject* = nullptr) {}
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
    // Each edit is given its text object; unlike the font changer, this one
    // keeps none.
    explicit CZorTextFontIncreaseChanger(CZorTextObject* = nullptr) {}
    int GetKind() const override { return 8; }
    void ClearParameters() override { sizeStep = spacingStep = 0; }
    bool EditBody(CZorTextString* string, CZorTextDocument* document, CZorTextDocumentSite* site,
                  CZorTextObject* text, const TextRange& range, int hostId,
                  IZorTextChangeListener* listener) override;
    int ApplyAtCaret(CZorTextEditor& editor, IZorTextChangeListener* listener) override;

    int sizeStep = 0;
    SHORT spacingStep = 0;
};

// What a paragraph changer changes: its change codes, kept in the order the
// setters were called.
enum ZorParagraphChange : int
{
    ZorParaChangeBulletKind = 0,
    ZorParaChangeBulletFace = 1,
    ZorParaChangeBulletCode = 2,
    ZorParaChangeBulletBrush = 3,
    ZorParaChangeBulletSize = 4,
    ZorParaChangeNumberStart = 5,
    ZorParaChangeLineSpacing = 7,
    ZorParaChangeSpaceBefore = 8,
    ZorParaChangeSpaceAfter = 9,
    ZorParaChangeAlignment = 11,
    ZorParaChangePromote = 13,
    ZorParaChangeDemote = 14,
    ZorParaChangeMoreLineSpacing = 15,
    ZorParaChangeLessLineSpacing = 16,
    ZorParaChangeRemoveBulletFace = 17,
    ZorParaChangeRemoveBulletCode = 18,
    ZorParaChangeRemoveNumberStart = 19,
    ZorParaChangeIndent = 21,
    ZorParaChangeLeftMargin = 22,
    ZorParaChangeLatinLineBreak = 23,
    ZorParaChangeEastAsianLineBreak = 24,
    ZorParaChangeHangingPunctuation = 25,
};

// Paragraph properties of every paragraph a range touches. The setters
// record what to change, in order.
class CZorTextParagraphChanger : public CZorTextChanger
{
public:
    // Each edit is given its text object; unlike the font changer, this one
    // keeps none.
    explicit CZorTextParagraphChanger(CZorTextObject* = nullptr) {}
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
    void Promote() { m_codes.push_back(ZorParaChangePromote); }
    void Demote() { m_codes.push_back(ZorParaChangeDemote); }
    void IncreaseLineSpacing() { m_codes.push_back(ZorParaChangeMoreLineSpacing); }
    void DecreaseLineSpacing() { m_codes.push_back(ZorParaChangeLessLineSpacing); }
    void RemoveBulletFace() { m_codes.push_back(ZorParaChangeRemoveBulletFace); }
    void RemoveBulletCode() { m_codes.push_back(ZorParaChangeRemoveBulletCode); }
    void RemoveNumberStart() { m_codes.push_back(ZorParaChangeRemoveNumberStart); }
    void SetIndent(float value);
    void SetLeftMargin(float value);
    void SetLatinLineBreak(bool on);
    void SetEastAsianLineBreak(bool on);
    void SetHangingPunctuation(bool on);

    bool Has(ZorParagraphChange code) const;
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

    std::vector<ZorParagraphChange> m_codes;
    CZorTextParaData m_data;
};
