// CZorTextDocument: the paragraph structure and body settings of one text
// body. Its paragraphs are ranges of the body's string: paragraph i + 1
// starts one character (the mark) after paragraph i ends, the first starts
// at 0 and the last one's mark is the string's last character. Body settings
// live in a base set (class 0x30D5) and, while the text is laid out in a
// host, in an override set completed from the host's inherited settings.
#pragma once

#include "text/model/autofitkind.h"
#include "text/model/textparagraph.h"
#include "text/model/textrangedata.h"

#include <memory>
#include <vector>

class CZorTextDocumentSite;

// Body setting keys.
namespace ZorBodyKey {
constexpr DWORD Rotation = 0x7000;
constexpr DWORD Anchor = 0x7001;
constexpr DWORD Paragraphs = 0x7002;
constexpr DWORD SecondParagraphs = 0x7003;
constexpr DWORD LevelRanges = 0x7004;
constexpr DWORD TabStops = 0x7005;
constexpr DWORD TabCount = 0x7006;
constexpr DWORD RangeData = 0x7007;
constexpr DWORD Vertical = 0x7008;
constexpr DWORD WordWrap = 0x7009;
constexpr DWORD AutofitKind = 0x700A;
constexpr DWORD FontScale = 0x700B;
constexpr DWORD LeftInset = 0x700D;
constexpr DWORD TopInset = 0x700E;
constexpr DWORD RightInset = 0x700F;
constexpr DWORD BottomInset = 0x7010;
constexpr DWORD AnchorCentred = 0x7011;
constexpr DWORD PlaceholderText = 0x7012;
constexpr DWORD HasTextSpacing = 0x7013;
constexpr DWORD FlatTextDepth = 0x7014;
constexpr DWORD StackedLetters = 0x7015;
constexpr DWORD TurnedLeft = 0x7016;
} // namespace ZorBodyKey

// Vertical text turned a quarter to the left (key 0x7016 at 1, body
// properties' vert270): the top-to-bottom layout of vertical text turned
// half round, on top of the text's own rotation (key 0x7000). Like the
// stacked letters it belongs to the vertical setting it comes with: a set
// that names its own vertical setting does not take it from another.
//
// Stacked letters (key 0x7015) of vertical text: every character stands
// upright, one below the other, and the lines follow each other rightwards
// or leftwards. Horizontal text ignores the key.
constexpr int ZorStackedNone = 0;
constexpr int ZorStackedRightward = 1;
constexpr int ZorStackedLeftward = 2;

// Anchors (key 0x7001).
constexpr int ZorAnchorTop = 8;
constexpr int ZorAnchorMiddle = 32;
constexpr int ZorAnchorBottom = 16;

constexpr int ZorLevelRangeCount = 9;
constexpr int ZorTabStopCount = 20;

struct ZorLevelRange
{
    int first = 0;
    int last = 0;
};

struct ZorTabStop
{
    int position = 0;
    int kind = 0;
};

class CZorTextDocument : public IZorTextParameterSet
{
public:
    // Bound to the string, with one empty paragraph.
    explicit CZorTextDocument(CZorTextString* string);
    // A copy of the other bound to the given string, without override.
    CZorTextDocument(const CZorTextDocument& other, CZorTextString* string);
    CZorTextDocument(const CZorTextDocument&) = delete;
    CZorTextDocument& operator=(const CZorTextDocument&) = delete;
    virtual ~CZorTextDocument();
    // Exchanges everything but the strings; each document's paragraphs are
    // then bound to its own string.
    void Swap(CZorTextDocument& other);

    CZorTextString* GetString() const;

    int ParagraphCount() const;
    CZorTextParagraph* ParagraphAt(int index);
    const CZorTextParagraph* ParagraphAt(int index) const;
    // The paragraph that holds the offset (its mark included; offsets past
    // the end fall to the last): 1 and its index, or 0.
    int ParagraphOfChar(int offset, int& index) const;
    CZorTextParagraph* ParagraphContaining(int offset);
    CZorTextParagraph* InsertParagraph(const CZorTextParagraph& paragraph, int index, int shift);
    CZorTextParagraph* InsertParagraphAt(int index, const CZorTextParagraph& paragraph);
    // Splits paragraph index at the offset (a mark is inserted into the
    // string there); returns the new paragraph after it.
    CZorTextParagraph* SplitParagraph(int index, int offset, CZorTextDocumentSite* site, bool keepRangeData);
    // Joins the next paragraph to this one; the caller erases the mark
    // between them from the string.
    int JoinWithNext(int index);
    int RemoveParagraph(int index);
    void RemoveAllParagraphs();
    int EnsureParagraph();
    void ShiftStarts(int firstIndex, int delta);
    // Length := max(0, length + delta); later starts move by the change the
    // length really made.
    int AdjustLength(int index, int delta);
    SHORT MaxLevel() const;

    // Makes the paragraphs tile the string again after a load: the string
    // ends with a mark, every mark ends one paragraph (paragraphs are added
    // or dropped to match), and range data lie within the text.
    void RepairAgainstString();

    // Body settings: the override set while use override is set, else the
    // base set; a missing key gives the default.
    SHORT GetRotation() const;
    int GetAnchor() const;
    // ZorAnchorTop, ZorAnchorMiddle or ZorAnchorBottom.
    void SetAnchor(int anchor);
    int GetVertical() const;
    bool IsVertical();
    // ZorStackedRightward or ZorStackedLeftward for vertical text of
    // stacked letters, else ZorStackedNone (read as IsVertical reads).
    int GetStackedLetters();
    // The angle the text is drawn at: its rotation, half round more for
    // vertical text turned a quarter to the left (read as IsVertical reads,
    // so that a rotation the host passes on is drawn too).
    int GetDrawnRotation();
    int GetWordWrap() const;
    ZorAutofitKind GetAutofitKind() const;
    int GetFontScale() const;
    float GetLeftInset() const;
    float GetTopInset() const;
    float GetRightInset() const;
    float GetBottomInset() const;
    void SetLeftInset(float units);
    void SetTopInset(float units);
    void SetRightInset(float units);
    void SetBottomInset(float units);
    bool IsAnchorCentred() const;
    void SetAnchorCentred(bool centred);
    int FillMissingSettings(const CQelParameterSet& source);
    int BuildOverrideSettings(const CQelParameterSet& source);

    CQelParameterSet& BaseSet();
    const CQelParameterSet& BaseSet() const;
    const CQelParameterSet& OverrideSet() const;
    bool GetUseOverride() const;
    void SetUseOverride(bool use);
    bool IsOverrideValid() const;
    void SetOverrideValid(bool valid);
    // Drops the override settings (made again by BuildOverrideSettings).
    void ReleaseOverride();

    CZorTextRangeDatas& RangeDatas();
    const CZorTextRangeDatas& RangeDatas() const;
    // ZorTabStopCount stops. The table is made (all stops empty) the first
    // time it is asked for to be written; until then it reads as empty.
    ZorTabStop* TabStops();
    const ZorTabStop* TabStops() const;
    WORD GetTabCount() const;
    void SetTabCount(WORD count);
    ZorLevelRange* LevelRanges();
    std::vector<CZorTextParagraph>& SecondParagraphs();
    int GetPlaceholderTextFlag() const;
    void SetPlaceholderTextFlag(int flag);
    // Layout state: [1] is the natural size of the shrink autofit.
    int& LayoutValue(int index);
    // Character formatting goes to whole paragraphs (a font change without
    // a selection changes the caret's paragraph); 0 when made.
    int GetWholeParagraphFormat() const;
    void SetWholeParagraphFormat(int value);
    // Outline text: the body's text no longer matches the slide text it
    // shows, so edits go to the slide text as well; 0 when made.
    int IsStale() const;
    void SetStale(int value);

    // Stored by the body-properties conversion, read by the layout.
    int lineSpacingReduction = 0;
    int storedScalePending = 0;
    // The preset text warp of the body (its number in the standard's list,
    // 0 for none): plain text (1) is stretched to fill its frame when drawn.
    int warpPreset = 0;

    // The base set's items, then the structure under keys 0x7002-0x7007 and
    // 0x7012.
    int Save(CQelParameterSet& holder) override;
    int Load(const CQelParameterSet& holder) override;

private:
    struct Body;
    const CQelParameterSet* ReadSet() const;
    LONG SettingInt(DWORD key, LONG fallback) const;
    float SettingFloat(DWORD key, float fallback) const;
    void BindParagraphs();

    std::unique_ptr<Body> m_body;
};

// Default insets in document units: 0.1 inch left and right, 0.05 inch top
// and bottom.
float DefaultHorizontalInset();
float DefaultVerticalInset();
