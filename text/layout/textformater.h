// CZorTextFormater: the text layout. It turns a text object into laid-out
// lines: every paragraph of every document is broken into lines with the
// painter's measurements (Latin, Korean and Japanese or Chinese line rules,
// tab stops, bullets and indents), the paragraphs are stacked, their lines
// aligned, text that overflows its frame is shrunk (or grown back), the frame
// or its host is fitted to the text and the text block is anchored in its
// frame. The result goes into the text's layout records (document site,
// paragraph sites, lines, character boxes). Horizontal and vertical text
// share the code; what depends on the axis is done by an axis formater.
//
// A layout reads the model and writes only the layout records: effective
// formats are caches of the characters and paragraphs, and the shrink scale
// is applied when run fonts are resolved, so authored sizes and spacings
// are never rewritten.
#pragma once

#include "text/fonts/facenametable.h"
#include "text/layout/viewmode.h"
#include "text/model/layoutkind.h"
#include "text/model/texteffective.h"
#include "text/model/textformats.h"
#include "text/model/textnumbering.h"
#include "text/model/textparadata.h"
#include "text/paint/textpainter.h"

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

class CZorTextDocument;
class CZorTextDocumentSite;
class CZorTextFormaterBase;
class CZorTextObject;
class CZorTextParagraph;
class CZorTextParagraphSite;
class IZorTextPainter;
struct LineBreakRuleRecord;

// The global settings' options as the layout reads them: option set 0x7000,
// key 0x7003 autofit of title placeholders, 0x7004 of body placeholders.
class IZorTextGlobalOptions
{
public:
    virtual ~IZorTextGlobalOptions() = default;
    // 1 and the value when the option exists, else 0.
    virtual int GetOption(DWORD setId, DWORD key, int& value) const = 0;
};

// The engine's contents factory as the layout sees it: the line-break mode
// (1 to 5) its host object reports, 0 without a host object.
class IZorTextContentsFactory
{
public:
    virtual ~IZorTextContentsFactory() = default;
    virtual int GetHostObjectLineBreakMode() const = 0;
};

// 2 when the factory's host object reports mode 2 or 4 (the Western rule),
// else 0 (also without a factory or host object).
int GetHostLineBreakMode(const IZorTextContentsFactory* factory);

// Told the relative factor whenever the fonts of a text are scaled.
class IZorTextScaleObserver
{
public:
    virtual ~IZorTextScaleObserver() = default;
    virtual void FontsScaled(int factor) = 0;
};

// The number of UTF-16 units of the cluster at the index: an old-Hangul
// syllable block (jamo) is one cluster unless old-Hangul composition is off;
// every other character is its own cluster. Never 0 inside the text.
int TextClusterLength(const CZorTextString& string, int index, int end);

// Members of the hanging punctuation set (the two ideographic marks are
// tested by the caller).
bool IsHangingPunctuation(WCHAR code);

// The face that draws a character of a run format (finding it asks the font
// registry and may ask the system's fonts). Faces found in one pass stay for
// the next while face choice would answer the same: the same face-name table,
// unchanged, the same font set and user language, and the same table key.
// A page of many text objects of one format asks for the same characters in
// each of them.
class TextFaceCache
{
public:
    int FaceFor(const CZorTextFormatRef& format, WCHAR code, FaceNameTable& table, const FaceTableKey& key);
    // Ends a pass: the next one checks the faces kept against its table and
    // key before it uses them.
    void EndPass() { m_checked = nullptr; }
    void Clear();

private:
    struct Key
    {
        const void* format;
        WCHAR code;
        bool operator==(const Key& o) const { return format == o.format && code == o.code; }
    };
    struct KeyHash
    {
        size_t operator()(const Key& k) const;
    };
    // The last faces found, by the key's hash: most characters are looked
    // up again and again, and this answers them without the map.
    // An entry counts only in the pass of its generation, so clearing the
    // table is one step.
    struct Recent
    {
        Key key{nullptr, 0};
        int face = 0;
        unsigned generation = 0;
    };
    static constexpr size_t kRecent = 4096;
    std::array<Recent, kRecent> m_recent{};
    unsigned m_generation = 1;
    std::unordered_map<Key, int, KeyHash> m_faces;
    std::vector<CZorTextFormatRef> m_formats; // keeps the formats alive
    // What the kept faces were found under, and the table this pass checked
    // them against (null: not checked yet).
    FaceChoiceStamp m_stamp;
    FaceTableKey m_key;
    const FaceNameTable* m_checked = nullptr;
    static constexpr size_t kMostFaces = 8192;
};

// A measured character, kept while the measure context stays (see
// CZorTextFormater::BeginMeasures).
struct TextMeasureEntry
{
    float advance = 0; // without character spacing
    float ascent = 0;  // without internal leading
    float descent = 0;
    float height = 0; // cell height
};

class CZorTextFormater
{
public:
    // The process-wide formatter.
    static CZorTextFormater* Instance();
    CZorTextFormater();
    ~CZorTextFormater();
    CZorTextFormater(const CZorTextFormater&) = delete;
    CZorTextFormater& operator=(const CZorTextFormater&) = delete;

    // Lays the text out: fit asks for the frame fitting and anchoring even
    // when nothing changed; autofit 0 runs no autofit step; overflowOff turns
    // a text's autofit off instead of shrinking it; out receives the frame
    // fitting's answer. Returns whether a paragraph was laid out again.
    int Format(CZorTextObject* text, IZorTextPainter* painter, int fit, int autofit, int overflowOff,
               int* out = nullptr);
    bool IsBusy() const { return m_inProgress != 0; }

    // The per-document pass; returns whether a paragraph was laid out.
    int FormatDocument(int index, int noAutofit, int scaleHint, int growBack, int overflowOff);
    int FitFrameToText(int fit);
    // Whether the cell holding the text must be resized; rect in and out.
    int FitTableCellToText(RECT& rect);
    void ComputeAnchorOffsets(CZorTextObject* text, CZorTextDocument* document, CZorTextDocumentSite* site);
    void ResetPass();

    // Line breaking.
    int BreakParagraph(const CZorTextParaData& data, int documentIndex, int level, int counter, bool isLast,
                       bool isFirst);
    // Whether a line may end after the character (its effective font gives
    // the run's line-break language).
    bool IsBreakAfter(const CZorTextChar& ch, bool latinLineBreak) const;
    bool IsBreakAfter(WCHAR code, const CZorTextFormatRef& format, bool latinLineBreak) const;
    int AdjustBreakForProhibited(int c, int s, int n, bool latinLineBreak) const;
    const TextMeasureEntry* FindMeasure(WCHAR code, int face, int slot, const CZorTextFormatRef& font) const;
    // The line-break language kind of a run font: 1 Latin, 2 Korean, 3
    // Japanese or Chinese.
    int LanguageKindOf(const CZorTextFont* font) const;

    // Tab stops.
    WORD NextTabStop(int indent, float interval, int x, int& kind, int& stopIndex);

    // The run font with the draw attribute's override font merged in.
    static void ApplyDrawAttributeFont(CZorTextFont& font, const CZorTextDrawAttribute* attribute);

    // Alignment.
    void AlignParagraphLines(const CZorTextParaData& data, float& endEdge, float& startEdge,
                             float lineLength);
    int EmptyParagraphStart(int counter, int level, int alignment, const CZorTextParaData& data,
                            int documentIndex, float lineLength);

    // Indents and bullets: the first-line and other-lines starts in pixels,
    // the bullet's boundaries and metrics into the paragraph site.
    void PlaceBullet(const CZorTextParaData& data, int& otherStart, int documentIndex, int level,
                     int& firstStart, int counter, bool sizeFlag);

    // Shrink on overflow.
    int ShrinkOnOverflow(int index, int scaleHint, int growBack, int overflowOff);
    int ApplyStoredFontScale(int index);
    int MeasureFontSizes(int index, float& largest, float& smallest, float& relativeHeight, float& lineHeight,
                         float& sizeSum, bool lastLineFlag);
    int ScaleFonts(int index, int factor);

    // Set by their owners.
    void SetGlobalOptions(const IZorTextGlobalOptions* options) { m_global = options; }
    void SetContentsFactory(const IZorTextContentsFactory* factory) { m_contentsFactory = factory; }
    void SetScaleObserver(IZorTextScaleObserver* observer) { m_scaleObserver = observer; }
    void SetViewMode(ZorViewMode mode) { m_viewMode = mode; }
    ZorViewMode GetViewMode() const { return m_viewMode; }

private:
    struct MeasureKey
    {
        WCHAR code;
        int face;
        int slot;
        const void* font;
        bool operator==(const MeasureKey& o) const
        {
            return code == o.code && face == o.face && slot == o.slot && font == o.font;
        }
    };
    struct MeasureKeyHash
    {
        size_t operator()(const MeasureKey& k) const;
    };
    struct BreakState;
    // A character of a format met before (in this layout call or one before
    // under the same measure context): its face, its
    // font slot and, once measured, its measure (an entry of m_measures).
    // The format stays alive while the entry counts (m_fontFormats holds it;
    // past their bound the face cache does, for the call, and the entries go
    // when it ends), so its address cannot come back as another's.
    struct RecentChar
    {
        const void* format = nullptr;
        WCHAR code = 0;
        int face = 0;
        int slot = 0;
        const TextMeasureEntry* measure = nullptr;
        unsigned generation = 0; // the layout call's, see TextFaceCache
        LONG spacing = 0;        // the format's character spacing
        bool wideSpace = false;
        // Whether a line may end after the character, with the Latin line
        // break off and on (-1 not asked yet), under the rule set of breaks.
        signed char breakAfter[2] = {-1, -1};
        bool breakWestern = false;
        const void* measureFormat = nullptr; // the format its measure is kept under
        bool kerned = false;                 // the format's font is kerned at its size
    };
    static constexpr size_t kRecentChars = 4096;
    RecentChar& RecentFor(const CZorTextFormatRef& format, WCHAR code, FaceNameTable& table);
    // The first format of this layout call with the same font as the format
    // (the format itself once many were met).
    const CZorTextFormatRef& FontFormatOf(const CZorTextFormatRef& format);
    static constexpr size_t kFontFormats = 64;
    bool BreaksAfter(RecentChar& recent, WCHAR code, const CZorTextChar& ch, bool latinLineBreak,
                     bool western) const;
    // A run format's effective format, resolved once per layout call for a
    // document, level and font scale.
    struct ResolvedRun
    {
        CZorTextFormatRef run;
        CZorTextFormatRef effective;
        int document = -1;
        int level = 0;
        int scale = 0;
    };
    static constexpr size_t kResolvedRuns = 64;
    void ResolveEffectiveFormat(int documentIndex, CZorTextString::Iterator it, int level);
    // Keeps the characters met, their faces and measures from the calls
    // before while the painter's measure context, the face table's stamp,
    // the key and the line direction are those they were taken under;
    // otherwise forgets them.
    void BeginMeasures(FaceNameTable& table);
    void ForgetMeasures();
    void ClearCallCaches();

    CZorTextFormaterBase& Axis() { return *m_axis; }
    void BringToLevel(CZorTextParagraph& paragraph, int level, bool force, int& currentLevel);
    // The effective font of the character at the position, resolved when needed.
    const CZorTextFont& EffectiveFontAt(int position, int level);
    // The font an empty paragraph is laid out with (set on the painter).
    CZorTextFont EmptyParagraphFont(CZorTextParagraph& paragraph, int level);
    const LineBreakRuleRecord* RuleObject() const;
    bool WesternRule() const;
    void CommitLine(BreakState& st, int count);
    void PlaceTab(BreakState& st, int i, float& w);
    bool AlignTabSegment(BreakState& st, int i);
    // The steps of BreakParagraph. A character (or old-Hangul cluster of k
    // units) of the pass: its format and recent entry, its measure kept from
    // before (cached) or to be taken now (measure, measured), its advance w.
    struct BreakChar
    {
        CZorTextString::Iterator it;
        WCHAR c = 0;
        int k = 1;
        bool firstOnLine = false;
        const CZorTextFormatRef* format = nullptr;
        RecentChar* recent = nullptr;
        int face = 0;
        int slot = 0;
        const TextMeasureEntry* cached = nullptr;
        bool measure = false;
        TextMeasureEntry measured;
        float w = 0;
    };
    // The paragraph's settings, its bullet and the pass's context; false for
    // an empty paragraph or one past the string's end.
    bool StartBreak(BreakState& st, const CZorTextParaData& data, int documentIndex, int level, int counter,
                    bool isFirst);
    // The effective formats of the character's units (text bodies).
    void ResolveCharFormats(BreakState& st, const BreakChar& ch, int i, int documentIndex);
    // Sets the format's font on the painter unless it is set already.
    void SetPainterFormat(BreakState& st, const CZorTextFormatRef& format);
    // The character's advance (a TAB's reach to its stop).
    float MeasureAdvance(BreakState& st, BreakChar& ch, int i);
    // How far a kerned run's face moves the next character from where the
    // character's advance puts it (0 unless both are characters of the run
    // across a line).
    float KerningAfter(BreakState& st, const BreakChar& ch, int i);
    // Ends the line before the character when it does not fit or a line
    // break came before; true when the pass goes on at the new i.
    bool BreakBefore(BreakState& st, BreakChar& ch, int& i);
    // The character's cell height, the break opportunity after it, its box
    // and its measure kept for the calls after.
    void PlaceChar(BreakState& st, BreakChar& ch, int i);
    // The last line, the paragraph mark's box and the paragraph's extent.
    void FinishParagraph(BreakState& st, const CZorTextParaData& data, bool isLast);
    int PlaceholderOption(int type, bool& known) const;
    void UndoScale(int index);

    IZorTextPainter* m_painter = nullptr;
    CZorTextObject* m_text = nullptr;
    int m_vertical = 0;
    ZorLayoutKind m_layoutKind = ZorLayoutTextBody;
    CZorTextDrawAttribute* m_attribute = nullptr;
    int m_lineLimit = 0;
    // The room a line may fill before it breaks (pixels): the frame's exact
    // length inside the insets where the pixel frame stands for it, else
    // m_lineLimit.
    float m_breakLimit = 0;
    // The frame has no room along its lines (a box narrower than its insets):
    // its text stands unwrapped, every line centred on it.
    bool m_noRoom = false;
    // A paragraph's alignment as laid out: centred in a frame without room.
    int AlignmentOf(const CZorTextParaData& data) const;
    CZorTextDocument* m_document = nullptr;
    CZorTextDocumentSite* m_site = nullptr;
    CZorTextString* m_string = nullptr;
    CZorTextParagraph* m_paragraph = nullptr;
    CZorTextParagraphSite* m_paraSite = nullptr;
    IZorTextScaleObserver* m_scaleObserver = nullptr;
    std::unique_ptr<CZorTextFormaterBase> m_horizontal;
    std::unique_ptr<CZorTextFormaterBase> m_verticalAxis;
    std::unique_ptr<CZorTextFormaterBase> m_rightwardAxis;
    CZorTextFormaterBase* m_axis = nullptr;
    FaceTableKey m_key;
    int m_inProgress = 0;
    TextStyleContext m_context;
    std::unordered_map<MeasureKey, TextMeasureEntry, MeasureKeyHash> m_measures;
    std::vector<CZorTextFormatRef> m_measuredFonts; // keeps the cache's fonts alive
    // What the kept characters and measures were taken under, and whether
    // they may be kept past the call (the painter gave its context and no
    // measure failed: a failed one stands in with the advance before it).
    struct MeasureContext
    {
        TextMeasureContext painter;
        FaceChoiceStamp faces;
        FaceTableKey key;
        int vertical = 0;
        bool operator==(const MeasureContext&) const = default;
    };
    MeasureContext m_measureContext;
    bool m_measuresKept = false;
    bool m_keepMeasures = false;
    static constexpr size_t kMostMeasures = 8192;
    TextFaceCache m_faces;
    std::array<RecentChar, kRecentChars> m_recentChars{};
    // The format whose character spacing and kerning RecentFor read last,
    // and those.
    const void* m_spacingFormat = nullptr;
    LONG m_spacing = 0;
    bool m_kerned = false;
    // Kerning of pairs of characters of kerned runs, kept with the measures:
    // by the two characters as drawn, the first's face and the format its
    // measure is kept under.
    struct KerningKey
    {
        WCHAR first;
        WCHAR second;
        int face;
        const void* font;
        bool operator==(const KerningKey&) const = default;
    };
    struct KerningKeyHash
    {
        size_t operator()(const KerningKey& k) const;
    };
    std::unordered_map<KerningKey, float, KerningKeyHash> m_kerning;
    unsigned m_recentGeneration = 1;
    std::vector<ResolvedRun> m_resolvedRuns; // emptied when a layout call ends
    // Bullet fonts made in the layout call, by the character font they were
    // made from (held, so its settings cannot change under the entry), the
    // face index set (-1 for none) and the size percentage applied.
    struct BulletFont
    {
        CZorTextFont run;
        int face;
        int percent;
        CZorTextFont font;
    };
    std::vector<BulletFont> m_bulletFonts; // emptied when a layout call ends
    // What the painter answered for a bullet of a text paragraph, kept with
    // the measures: by the first character's effective format (held), the
    // bullet's face index and size percentage, whether it is a picture, the
    // reference character its metrics are read for and its text.
    struct BulletKey
    {
        CZorTextFormatRef format;
        int face = -1;
        int percent = 100;
        bool picture = false;
        WCHAR reference = 0;
        std::u16string text;
        bool operator==(const BulletKey& o) const
        {
            return format.GetFormat() == o.format.GetFormat() && face == o.face && percent == o.percent &&
                   picture == o.picture && reference == o.reference && text == o.text;
        }
    };
    struct BulletMeasures
    {
        // The text's measures: across a line its first n units for the nth,
        // along a vertical line its nth unit alone; ok when measured.
        struct Measure
        {
            int ok = 0;
            float size[2] = {0, 0};
        };
        std::vector<Measure> measures;
        float ascent = 0, descent = 0, height = 0; // of the reference character
        int result = 0;                            // GetFontMetrics's
        WORD pixelHeight = 0;
    };
    std::vector<std::pair<BulletKey, BulletMeasures>> m_bulletMeasures;
    static constexpr size_t kBulletMeasures = 64;
    BulletMeasures m_callBullet; // of a bullet not kept
    // The steps of PlaceBullet. A bullet to place: its kind, the face index
    // set on its font (-1 for none), the size percentage applied, the
    // character its metrics are read for, its text (none for a picture) and
    // the paragraph's first character (start; empty for an empty paragraph).
    struct BulletRequest
    {
        int kind = 0;
        int face = -1;
        int applied = 100;
        WCHAR reference = 0;
        std::u16string text;
        int start = 0;
        bool empty = false;
        bool outlineText = false;
    };
    void DescribeBullet(BulletRequest& rq, const CZorTextParaData& data, int counter, bool sizeFlag) const;
    // The character's font on the normal baseline with the bullet's face and
    // size.
    CZorTextFont MakeBulletFont(CZorTextFont font, const BulletRequest& rq) const;
    // Sets the bullet's font on the painter (made once for the bullets of a
    // layout call that share it).
    void SetBulletFont(const BulletRequest& rq, int level);
    // The painter's answers for the bullet: kept with the layout's measures
    // for a bullet of a text paragraph (an empty paragraph's layout reads the
    // bullet's font off the painter afterwards, so it is set for those).
    const BulletMeasures& MeasureBullet(const BulletRequest& rq, int level);
    // The bullet's boundaries and metrics into the paragraph site from the
    // start x; returns the x past the bullet.
    float SetBulletBoundaries(int kind, const BulletMeasures& measures, float x);
    // The formats met in a layout call, each with the index of the first one
    // of an equal font; the last format asked about and its answer.
    std::vector<std::pair<CZorTextFormatRef, size_t>> m_fontFormats;
    std::pair<const void*, const CZorTextFormatRef*> m_lastFontFormat{nullptr, nullptr};
    // The line-break language kind of the format last asked about (held, so
    // that its address stays its own).
    mutable CZorTextFormatRef m_kindFormat;
    mutable int m_kind = 0;
    const IZorTextGlobalOptions* m_global = nullptr;
    RECT m_extentBefore{};
    ZorViewMode m_viewMode = ZorViewSlide;
    int m_autofitDepth = 0;
    const IZorTextContentsFactory* m_contentsFactory = nullptr;
    // Auto-number counters by outline level, restarted per document pass.
    TextAutoNumbering m_numbering;
};

// The create callback and the release of the formatter's process object.
void* CreateTextFormater();
void ReleaseTextFormater();
