// The hover emphasis of the default pointer: with the emphasis switched on,
// the shape under the pointer is outlined in the emphasis colour and width
// while the pointer moves over the running show. The area of the previous
// emphasis is repainted (wiping it), and the new outline is drawn at the
// end of the paint that follows.
#pragma once

#include "platform/base/wintypes.h"

#include <cstdint>
#include <memory>

namespace Stsa {

class CZorRuzuPage;
class CZorRuzuShape;
class CZorTextAnimationContainer;
class IZorRuzuStateEditorView;
class RuzuFrameBuffers;
struct RuzuToolSettings;

class CZorRuzuHitTester
{
public:
    CZorRuzuHitTester() = default;
    virtual ~CZorRuzuHitTester() = default;
    CZorRuzuHitTester(const CZorRuzuHitTester&) = delete;
    CZorRuzuHitTester& operator=(const CZorRuzuHitTester&) = delete;
};

class CZorRuzuEmphasisAction final : public CZorRuzuHitTester
{
public:
    // The settings: outline colour, outline width (device pixels), enabled.
    CZorRuzuEmphasisAction(IZorRuzuStateEditorView* view, RuzuFrameBuffers* pages,
                           const std::shared_ptr<RuzuToolSettings>& settings);

    // Follows the pointer (client pixels).
    void UpdateEmphasis(POINT client);
    // Draws the outline of the shape emphasised now.
    void DrawEmphasis(HDC dc);
    // The topmost shape under the point (shown or not: a hidden shape on top
    // blocks the ones below, but a paragraph of a built text that has not
    // appeared does not), skipping master shapes and shapes an effect plays
    // on; null when none.
    CZorRuzuShape* EmphasisHitTest(POINT client, int* paragraph);
    // The shape emphasised now; null when none, or when the page's shapes
    // were made anew since.
    CZorRuzuShape* GetShape() const { return StillShown() ? m_shape : nullptr; }
    int GetParagraph() const { return m_paragraph; }
    // The window area of the shape's emphasis: its drawn bounds (with a
    // paragraph index, that paragraph's rectangle as drawn; for a text the
    // frame draws in pieces, BuiltTextEmphasisArea) enlarged by the outline
    // width and 5 pixels on every side.
    RECT EmphasisRect(const CZorRuzuShape& shape, int paragraph = -1) const;

private:
    bool Enabled() const;
    int OutlineWidth() const;
    bool StillShown() const;
    // The shape may be emphasised now: shown, and a text drawn in pieces
    // with its first unit shown.
    bool CanEmphasise(CZorRuzuPage& page, const CZorRuzuShape& shape) const;

    IZorRuzuStateEditorView* m_view;
    RuzuFrameBuffers* m_pages;
    std::shared_ptr<RuzuToolSettings> m_settings;
    CZorRuzuShape* m_shape = nullptr;
    // The serial of the page's shapes m_shape was found in.
    uint64_t m_shapesSerial = 0;
    int m_paragraph = -1;
};

// The area (page pixels) that the emphasis of a text drawn in pieces may
// cover: the laid-out bounds of all its paragraphs united with where the
// slide has the shape; for a text that turns with its shape, the square
// around the circle through that area's corners, which holds the area at
// any angle.
RECT BuiltTextEmphasisArea(const CZorRuzuShape& shape, CZorTextAnimationContainer& pieces);

// Whether a text drawn in pieces may be emphasised: the first unit of the
// kind its build works on (letter 2, word group 1, else paragraph) has
// appeared.
bool IsFirstTextUnitShown(const CZorTextAnimationContainer& pieces, int unitKind);

[[nodiscard]] std::unique_ptr<CZorRuzuEmphasisAction>
MakeEmphasisAction(IZorRuzuStateEditorView* view, RuzuFrameBuffers* pages,
                   const std::shared_ptr<RuzuToolSettings>& settings);

} // namespace Stsa
