// Private to the painter's sources: the state of a CZorTextGdiplusPainter.
#pragma once

#include "platform/gdiplus/brush.h"
#include "platform/gdiplus/gdi.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/path.h"
#include "platform/gdiplus/text.h"
#include "text/fonts/facechoice.h"
#include "text/fonts/facenametable.h"
#include "text/fonts/textfont.h"
#include "text/paint/textgdipluspainter.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

// What decides the faces of a run font's characters: its face table
// entries, the face-set indexes as face choice reads them (exact: -1 for a
// font that names no set) and its languages (empty: the defaults, which stay
// the same while a painter draws).
struct TextPainterFaceKey
{
    int own = 0;
    int style = 0;
    int merge = 0;
    std::array<int, 3> exact{};
    CQelStringW language;
    CQelStringW altLanguage;
    bool operator==(const TextPainterFaceKey&) const = default;
};

// What the sizes and styles read of a run font: bold, italic, underline and
// strike-out as font style flags, its size and whether it is raised or
// lowered.
struct TextPainterRunValues
{
    INT style = 0;
    float size = 0;
    bool raised = false;
    bool operator==(const TextPainterRunValues&) const = default;
};
TextPainterRunValues RunValuesOf(const CZorTextFont& font);

// The faces run face choice gave one character.
struct TextPainterCharFace
{
    CQelStringW name;    // the face it is drawn with
    int nameId = -1;     // name's place among the painter's face names
    CQelStringW drawn;   // the run's own face, when that covers it
    bool named = false;  // name is known
    bool tested = false; // fallback and drawn are known
    bool fallback = true;
    bool boldTested = false; // boldStandIn is known
    bool boldStandIn = false;
};

// The faces of the characters of the run fonts of one TextPainterFaceKey;
// the characters asked for last are found by their low bits without the map.
struct TextPainterCharFaces
{
    std::unordered_map<WCHAR, TextPainterCharFace> faces;
    std::array<std::pair<WCHAR, TextPainterCharFace*>, 256> recent{};
};

// The drawing layer's family of a face name and the status it was made with.
struct TextPainterFamily
{
    CQelStringW name;
    std::unique_ptr<Qel::Gdiplus::FontFamily> family;
    Qel::Gdiplus::Status status = Qel::Gdiplus::Status::Ok;
    // The em height, cell ascent and cell descent of the family's face of a
    // style, asked of the drawing layer once (the layout asks for every
    // character it measures).
    struct Cell
    {
        INT style;
        WORD em, ascent, descent;
    };
    mutable std::vector<Cell> cells;
    // The generation of the installed fonts the family was made under.
    uint64_t fontSet = 0;
};

// A device font the painter made for a face name, style and pixel size
// under the installed fonts of a generation, with what was read of it
// since: the GDI font its widths are taken from and its metrics.
struct TextPainterDeviceFont
{
    CQelStringW face;
    INT style = 0; // bold and italic, a bold stand-in's weight included
    float pixels = 0;
    uint64_t fontSet = 0;
    // Null when no installed family has the name: GDI draws the characters.
    std::unique_ptr<Qel::Gdiplus::Font> font;
    HFONT widthFont = nullptr; // ten times as high (see GetGdiCharWidth)
    // The metrics GetFontMetrics gives for the run font's style flags.
    bool metricsKnown = false;
    INT metricsStyle = 0;
    bool cellKnown = false; // ascent and descent were found
    float ascent = 0, descent = 0;
    LONG leading = 0;

    TextPainterDeviceFont() = default;
    TextPainterDeviceFont(const TextPainterDeviceFont&) = delete;
    TextPainterDeviceFont& operator=(const TextPainterDeviceFont&) = delete;
    ~TextPainterDeviceFont()
    {
        if (widthFont) DeleteObject(widthFont);
    }
};

// A run font set earlier, kept with what SetFont works out of it, so that
// setting it (or a font of the same values and face key) again (the layout
// and the drawing go back and forth between a bullet's font and its
// paragraph's) neither copies it nor works that out again.
struct TextPainterRunFont
{
    TextPainterRunFont(std::unique_ptr<CZorTextFont> set, uint64_t setSerial, TextPainterRunValues setValues,
                       TextPainterFaceKey setKey)
        : font(std::move(set)), serial(setSerial), values(setValues), key(std::move(setKey))
    {}
    std::unique_ptr<CZorTextFont> font;
    uint64_t serial = 0;
    TextPainterRunValues values;
    TextPainterFaceKey key;
    FaceChoiceRun choice; // when choiceKnown
    bool choiceKnown = false;
};

struct CZorTextGdiplusPainter::Impl
{
    Qel::Gdiplus::Graphics* graphics = nullptr; // owned unless the device kind is 0
    // The graphics states SaveClip kept, the newest last.
    std::vector<Qel::Gdiplus::GraphicsState> savedClips;
    std::unique_ptr<Qel::Gdiplus::StringFormat> format;
    HWND window = nullptr;
    HDC dc = nullptr;      // of device kinds 1 and 4, released once
    bool screenDc = false; // dc is the screen's, from QelGetScreenDC
    std::unique_ptr<CZorTextFont> runFont = std::make_unique<CZorTextFont>();
    // Changes whenever the run font does; an earlier run font set again
    // (or one the painter before set) takes its serial back.
    uint64_t runFontSerial = 0;
    // What SetFont worked out of runFont (runKnown: runFont was set). The
    // painter reads nothing else of a run font: runFont stands for every
    // font of the same values and key set since.
    bool runKnown = false;
    TextPainterRunValues runFontValues;
    TextPainterFaceKey runKey;
    // Run fonts set before runFont, the latest first.
    std::vector<std::unique_ptr<TextPainterRunFont>> earlierRunFonts;
    RunFontValues runValues; // of runFont, read once
    // What face choice reads of runFont under key, built for the first
    // character asked for after either changed (ChoiceRun).
    FaceChoiceRun choiceRun;
    uint64_t choiceRunFontSerial = 0;
    bool choiceRunKnown = false;
    const FaceChoiceRun& ChoiceRun()
    {
        if (!choiceRunKnown || choiceRunFontSerial != runFontSerial || !(choiceRun.key == key)) {
            choiceRun = FaceChoiceRun(*runFont, key);
            choiceRunFontSerial = runFontSerial;
            choiceRunKnown = true;
        }
        return choiceRun;
    }
    // runFont with its serial, values and keys (and what face choice read of
    // it, when that was of this font) moved out to be kept among the earlier
    // ones.
    std::unique_ptr<TextPainterRunFont> TakeRunFont()
    {
        auto run = std::make_unique<TextPainterRunFont>(std::move(runFont), runFontSerial, runFontValues,
                                                        std::move(runKey));
        if (choiceRunKnown && choiceRunFontSerial == runFontSerial) {
            run->choice = std::move(choiceRun);
            run->choiceKnown = true;
        }
        return run;
    }
    std::unique_ptr<Qel::Gdiplus::Brush> brush;
    int zoom = 100;
    float origin[2] = {0, 0};
    RECT bounds{0, 0, 0, 0};
    int deviceKind = ZorPainterOnSurface;
    std::unique_ptr<Qel::Gdiplus::Image> ownImage;
    FaceNameTable* table = nullptr;
    int rotation = 0;
    POINT rotationCentre{0, 0};
    int baseRotation = 0;
    POINT baseRotationCentre{0, 0};
    // The stretch of warped text (SetStretch): from the rectangle to the
    // other, before the rotations.
    bool stretched = false;
    RECT stretchFrom{0, 0, 0, 0};
    RECT stretchTo{0, 0, 0, 0};
    // Between BeginInkBounds and EndInkBounds: runs add the box of their
    // glyphs' ink (device pixels) instead of drawing, and the clip is empty.
    bool inkOnly = false;
    bool inkFound = false;
    float ink[4] = {0, 0, 0, 0};
    Qel::Gdiplus::GraphicsState inkState{};
    int vertical = 0;
    // The device fonts made for characters, the one used last first.
    std::vector<std::unique_ptr<TextPainterDeviceFont>> deviceFonts;
    // The format's direction was set for this vertical (-1: not yet).
    int formatVertical = -1;
    // The device font of a named face (GetFontForFace) and what it was
    // made for.
    std::unique_ptr<Qel::Gdiplus::Font> faceFont;
    int faceFontSlot = 0;
    uint64_t faceFontRunFontSerial = 0;
    int faceFontZoom = 100;
    int faceFontVertical = 0;
    CQelStringW faceFontFace;
    FaceTableKey key{};
    // The faces of characters under the run fonts drawn last (see
    // RunFaceName), the current one first.
    using CharFaces = TextPainterCharFaces;
    std::vector<std::pair<TextPainterFaceKey, std::unique_ptr<CharFaces>>> charFaceSets;
    CharFaces* charFaces = nullptr;
    // The distinct face names of the sets' characters (nameId).
    std::vector<CQelStringW> faceNames;
    // What charFaceSets and faceNames were worked out under (facesKnown:
    // since the key was set).
    FaceChoiceStamp facesStamp;
    bool facesKnown = false;
    // The families of the face names device fonts were made of (and those
    // the painter before left, see SetFaceTableKey), kept while
    // the face table key stays.
    std::vector<TextPainterFamily> families;
    // The GDI font and what it was built for.
    HFONT gdiFont = nullptr;
    int gdiSlot = 0;
    uint64_t gdiRunFontSerial = 0;
    int gdiZoom = 100;
    int gdiVertical = 0;
    CQelStringW gdiFace; // as run face choice names it
    std::map<CQelStringW, std::unique_ptr<Qel::Gdiplus::GraphicsPath>> glyphPaths;
    std::vector<Qel::Gdiplus::PointF> points; // of the piece being drawn
    int transparency = 0;
    DWORD options[2] = {0, 0};

    ~Impl()
    {
        glyphPaths.clear();
        deviceFonts.clear();
        if (gdiFont) DeleteObject(gdiFont);
        if (deviceKind != ZorPainterOnSurface) delete graphics;
    }
};
