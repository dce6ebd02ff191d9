// The skin manager of the frame's controls: the one table every size, colour
// and look of bars, items and panes comes from. Metrics are answered by id
// (0x10001 and up, skin.h's table), colours by index, and each part is
// drawn by the painter of its part number from the state bits (0x100
// disabled, 0x200 pressed, 0x400 checked, 0x20000 hot and the others
// below). Two skins share the painters and differ in their colours: skin 0
// takes its colours from the desktop's GTK theme (plain light colours when
// no display is open), skin 1 is a high-contrast skin. The current skin is
// skin.h's current skin number.
//
// Sizes are logical pixels: on a monitor with scale factor 2 the window's
// draw context is twice as fine and every size follows.
#pragma once

#include "platform/ui/drawctx.h"

// State bits of the skin's painters.
constexpr DWORD QEL_SKIN_ARROW_PRESSED = 0x20;
constexpr DWORD QEL_SKIN_MARKED = 0x40;
constexpr DWORD QEL_SKIN_UNSUPPORTED_CHILD = 0x80;
constexpr DWORD QEL_SKIN_DISABLED = 0x100;
constexpr DWORD QEL_SKIN_PRESSED = 0x200;
constexpr DWORD QEL_SKIN_CHECKED = 0x400;
constexpr DWORD QEL_SKIN_HOT = 0x20000;
constexpr DWORD QEL_SKIN_INDETERMINATE = 0x400000;
constexpr DWORD QEL_SKIN_FLOATING = 0x800000;
constexpr DWORD QEL_SKIN_DROPDOWN_ARROW = 0x1000000;
constexpr DWORD QEL_SKIN_VERTICAL = 0x2000000;
constexpr DWORD QEL_SKIN_CAPTION_BEYOND = 0x4000000;
constexpr DWORD QEL_SKIN_SPLIT = 0x8000000;
constexpr DWORD QEL_SKIN_MENU_STYLE = 0x10000000;
constexpr DWORD QEL_SKIN_DROPPED_DOWN = 0x20000000;
constexpr DWORD QEL_SKIN_SEPARATOR = 0x80000000;

// Colour indices.
enum QelSkinColor : int
{
    kSkinBarFace = 0,   // bars and the status bar
    kSkinBarBorder,     // lines between bars and the frame
    kSkinText,          // item text and glyphs
    kSkinDisabledText,  // disabled text and glyphs
    kSkinHotFace,       // an item under the pointer
    kSkinHotBorder,     // its frame
    kSkinHotText,       // its text
    kSkinPressedFace,   // an item being pressed or dropped down
    kSkinCheckedFace,   // a checked item
    kSkinCheckedBorder, // its frame
    kSkinSeparator,     // separator lines, grippers
    kSkinAccent,        // progress fill, slider thumb
    kSkinAccentText,    // text on the accent
    kSkinFieldFace,     // edit fields, progress and slider tracks
    kSkinFieldBorder,   // their frame
    kSkinTitleFace,     // the title row of a pop-up
    kSkinColorCount
};

// Part numbers of the painters.
enum QelSkinPart : int
{
    kSkinPartButton = 1,     // an item's face (and separators by state)
    kSkinPartBar = 2,        // a bar's background
    kSkinPartStatusBar = 3,  // the status bar's background
    kSkinPartStatusPane = 4, // a pane of the status bar
    kSkinPartTitle = 5,      // a pop-up's title row
    kSkinPartTearOff = 6,    // the tear-off strip
    kSkinPartSizeGrip = 7,   // a resize grip (state: the grip's style and flags)
    kSkinPartField = 8,      // a track or field (progress bar, slider, edit)
    kSkinPartProgress = 9,   // the filled part of a progress bar
    kSkinPartThumb = 10,     // a slider's thumb
    kSkinPartTaskPane = 11,  // the task pane's background (state: 0x10000000 floating, 0x20000000 horizontal)
    kSkinPartToolbox = 12,   // a toolbox: with 0x3000000 (0x2800000 in the sliding form) the room right
                             // of its sections, else its frame over the bar
    kSkinPartCount
};

// Glyph numbers of DrawGlyph.
enum QelSkinGlyph : int
{
    kSkinGlyphCorner = 0,
    kSkinGlyphClose = 1,
    kSkinGlyphBarMenu = 4,
    kSkinGlyphState = 5,
    kSkinGlyphPin = 7,
    kSkinGlyphPager = 8,
    kSkinGlyphGripper = 10,
    kSkinGlyphMinus = 20,
    kSkinGlyphPlus = 21,
    kSkinGlyphDropArrow = 22,
};

// Cursor numbers of GetCursor: the customise drag's copy, move and no-drop
// cursors, and the resize cursor of a toolbox section's grip with its
// form at the end of the range (the section can go no further that way).
enum QelSkinCursor : int
{
    kSkinCursorCopy = 1,
    kSkinCursorMove = 2,
    kSkinCursorNoDrop = 3,
    kSkinCursorResize = 6,
    kSkinCursorResizeLimit = 7,
};

// The skin numbers.
constexpr int QEL_SKIN_DEFAULT = 0;
constexpr int QEL_SKIN_HIGH_CONTRAST = 1;

class CHDSSkinManager
{
public:
    using PartPainter = void (*)(const CHDSSkinManager& skin, CHDrawCtx& ctx, const RECT& rect, DWORD state);

    // The metric of the current skin (skin.h's table); 0 for an unknown id.
    int GetMetric(int id) const;
    // The colour of the current skin; black for an index out of range.
    COLORREF GetColor(int index) const;
    // The colour of a given skin (a preview draws a skin that is not the
    // current one); black for an index out of range.
    COLORREF GetSkinColor(int skin, int index) const;
    // Whether the current skin is the high-contrast one.
    bool IsHighContrast() const;

    // Draws a part by its painter; nothing for an unknown part.
    void DrawPart(CHDrawCtx& ctx, int part, const RECT& rect, DWORD state) const;
    // An item's face with its image (null: none) centred in the image cell
    // at the left (top on vertical bars) of the rectangle, or centred in
    // the whole rectangle when centreImage; the image's rectangle goes to
    // imageRect (empty without image).
    void DrawButton(CHDrawCtx& ctx, const RECT& rect, DWORD state, const QelStripImage* image, int imageCell,
                    RECT* imageRect) const;
    // An item's text, in the colour its state gives, centred across the
    // rectangle and starting at its near edge (vertical with
    // QEL_SKIN_VERTICAL).
    void DrawItemText(CHDrawCtx& ctx, const RECT& rect, const WCHAR* text, DWORD state) const;
    // A toolbox section's caption in the colour given, centred in the
    // rectangle: cut short with an ellipsis, or, with
    // QEL_SKIN_CAPTION_BEYOND, whole (the rectangle stands past the
    // section as far as the caption needs); QEL_SKIN_VERTICAL turns the
    // text to run down a band.
    void DrawSectionCaption(CHDrawCtx& ctx, const RECT& rect, const WCHAR* text, COLORREF color,
                            DWORD state) const;
    // A large item: the image centred above, the text below.
    void DrawLargeItem(CHDrawCtx& ctx, const RECT& rect, DWORD state, const QelStripImage* image,
                       const WCHAR* text) const;
    // An upright separator line across the middle of the rectangle; state
    // 0x20000000 and 0x10000000 show the second and third state of the
    // command it stands for.
    void DrawSeparator(CHDrawCtx& ctx, const RECT& rect, DWORD state) const;
    // A small glyph (QelSkinGlyph) centred in the rectangle.
    void DrawGlyph(CHDrawCtx& ctx, const RECT& rect, int glyph, DWORD state) const;
    // The pointer shape of a cursor number (QelSkinCursor; the arrow for
    // any other number).
    HCURSOR GetCursor(int number) const;

    // The painter table: tests and skins may replace a painter.
    static PartPainter GetPainter(int part);
};

// The process's skin manager.
const CHDSSkinManager& QelGetSkinManager();
// Reads the desktop theme's colours again (after a theme change).
void QelReloadSkinColors();
