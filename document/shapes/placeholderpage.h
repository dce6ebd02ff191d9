// IZorPlaceholderPage: the page a placeholder sits on, as the placeholder
// sees it. A placeholder asks its page for the page's kind and master, the
// text styles its text inherits, the prompt it shows, the placeholder it
// inherits from, and the picture a slide-image placeholder shows; and it
// tells the page when it changed, so that the page passes the change on to
// the placeholders that inherit from it. The pages (CZorBaseSlide,
// document/pages/baseslide.h) implement it.
#pragma once

#include "foundation/memory/shareptr.h"
#include "platform/base/wintypes.h"

#include <cstdint>

class CQelStringW;
class CZorBaseSlide;
class CZorPlaceholder;
class IZorTextStyles;

namespace Qel::Shape::Render {
class Image;
} // namespace Qel::Shape::Render

// The page kinds (GetPageType).
enum PageType : int
{
    kPageSlide = 1,
    kPageLayout = 2,
    kPageSlideMaster = 3,
    kPageNotesSlide = 4,
    kPageNotesMaster = 5,
    kPageHandoutMaster = 6,
};

// The text list styles a page hands out by kind (GetTextStyle).
enum TextStyleKind : int
{
    kTextStyleDefault = 0,
    kTextStyleTitle = 1,
    kTextStyleBody = 2,
    kTextStyleOther = 3,
};

class IZorPlaceholderPage
{
public:
    // The page itself, for what needs more of it than a placeholder does.
    virtual CZorBaseSlide* GetSlide() = 0;
    virtual int GetPageType() = 0;
    // The GUID of the page's master.
    virtual GUID GetMasterId() = 0;
    virtual IZorTextStyles* GetTextStyle(int kind) = 0;
    // The own placeholder that answers a placeholder key (null when none).
    virtual CZorPlaceholder* FindPlaceholder(const CZorPlaceholder& key) = 0;
    virtual int HasPlaceholder(const CZorPlaceholder& key, const CZorPlaceholder* except) = 0;
    // The picture a slide-image placeholder shows (document units, colour
    // mode 0 colour, 1 greyscale, 2 black and white); empty when the page
    // shows none.
    virtual Qel::Memory::SharePtr<Qel::Shape::Render::Image> RenderSlideImage(float width, float height,
                                                                              int colorMode) = 0;
    // The prompt a placeholder of the type shows on this page; 0 when none.
    virtual int GetPromptOf(int placeholderType, CQelStringW& out) = 0;
    // A placeholder of the page changed (kPhChange* flags): the page passes
    // the change on.
    virtual void PlaceholderChanged(uint32_t flags, CZorPlaceholder* placeholder) = 0;

protected:
    ~IZorPlaceholderPage() = default;
};

// The box holding a page's parent (a slide page's layout, a layout's master,
// a notes slide's notes master). Placeholders keep the box they were linked
// with: when the page changes parent a new box replaces the old one, and a
// placeholder holding another box than its page's knows to re-link.
struct ParentLink
{
    IZorPlaceholderPage* page = nullptr;
};
using ParentLinkRef = Qel::Memory::SharePtr<ParentLink>;
