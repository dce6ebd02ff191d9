// The show's side of the slide comments: what the comment site answers on a
// slide and on the end page, where the page and its comment rectangles lie
// in the window, and the view that owns the comment manager and paints the
// comment marks over its page.
#include "document/shapes/comment.h"
#include "editing/comments/commentmanager.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"
#include "ruzu/navigation/ruzudocumentbuilder.h"
#include "ruzu/view/ruzucommentsite.h"
#include "ruzu/view/ruzuview.h"
#include "ruzu/view/ruzuviewcontainer.h"
#include "ruzu/view/ruzuviewsite.h"
#include "shape/style/shapesurface.h"
#include "tests/print/codedeck.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace RuzuCommentSiteTest {

using Stsa::CZorRuzuViewCommentSite;

struct QuietSite final : Stsa::IZorRuzuViewSite
{
    int RunAction(ZorRuzuAction action, IQelParameterSet*) override
    {
        actions.push_back(action);
        return 1;
    }
    void OnViewClosing(Stsa::CZorRuzuRunRuzuView*) override {}
    int RuzuPopupMenu(int menuId, int kind, POINT screen) override
    {
        menus.push_back({menuId, kind, screen.x, screen.y});
        return 1;
    }
    std::vector<UINT> actions;
    std::vector<std::vector<int>> menus; // menu id, kind, x, y
};

// A show of a two-slide code deck in a 1000 x 1000 view.
struct CommentShow
{
    CommentShow()
    {
        marker->StartRuzuList(Stsa::BuildRuzuDocuments({deck.document.get()}), 1);
        view = Stsa::CZorRuzuRunRuzuView::Open(container, RECT{0, 0, 1000, 1000}, marker, &site, 0, 0);
        created = view != nullptr;
        if (view) view->Notify(3, nullptr);
    }
    ~CommentShow() { container.RemoveViewsOfRuzu(marker.get(), nullptr); }

    PrintTest::DocDeck deck{2};
    std::shared_ptr<Stsa::CZorRuzuMarker> marker = std::make_shared<Stsa::CZorRuzuMarker>(nullptr);
    QuietSite site;
    Stsa::CZorRuzuViewContainer container;
    Stsa::CZorRuzuRunRuzuView* view = nullptr;
    bool created = false;
};

TEST(RuzuCommentSite, AnswersForTheCurrentSlideAndNothingOnTheEndPage)
{
    CommentShow show;
    ASSERT_TRUE(show.created);
    CZorRuzuViewCommentSite site(show.view);
    void* object = &site;
    EXPECT_EQ(site.QueryInterface(IID_IUnknown, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(site.AddRef(), 1u);
    EXPECT_EQ(site.Release(), 1u);

    EXPECT_EQ(site.GetCurrentPageIndex(), 0);
    EXPECT_EQ(site.GetCommentList(), &show.deck.Slide(0)->GetComments());
    EXPECT_EQ(site.GetWindow(), show.view->GetWindow());
    // The 4:3 page fits the width and is centred: its corner over the zoom.
    const float zoom = site.GetZoom();
    EXPECT_NEAR(zoom, 1000.0f / 960.0f, 1e-4);
    const RECT page = show.view->GetPageRect();
    Qel::Shape::PointF origin;
    site.GetOrigin(origin);
    EXPECT_FLOAT_EQ(origin.x, 0.0f);
    EXPECT_NEAR(origin.y, float(page.top) / zoom, 1e-3);
    // A headless window has no device context outside its paint: the
    // surface exists but draws nowhere.
    EXPECT_NE(site.GetSurface(), nullptr);

    show.marker->GoNext();
    EXPECT_EQ(site.GetCurrentPageIndex(), 1);
    EXPECT_EQ(site.GetCommentList(), &show.deck.Slide(1)->GetComments());
    show.marker->GoNext();
    EXPECT_EQ(site.GetCurrentPageIndex(), -1);
    EXPECT_EQ(site.GetCommentList(), nullptr);

    // Without a view nothing is answered.
    CZorRuzuViewCommentSite alone(nullptr);
    EXPECT_EQ(alone.GetCurrentPageIndex(), -1);
    EXPECT_EQ(alone.GetCommentList(), nullptr);
    EXPECT_EQ(alone.GetSurface(), nullptr);
    alone.InvalidateUnitsRect(Qel::Shape::OptRectF{1, 0, 0, 10, 10}, 0);
}

// A memo's menu goes to the show's host as the memo kind (39) at the point;
// the right button elsewhere opens the show's own menu (kind 2 for a show of
// one section) and pauses the show.
TEST(RuzuCommentSite, PopupMenusReachTheShowsHost)
{
    CommentShow show;
    ASSERT_TRUE(show.created);
    CZorRuzuViewCommentSite site(show.view);
    site.RuzuContextMenu(0, 39, POINT{12, 34}, nullptr);
    EXPECT_EQ(show.site.menus, (std::vector<std::vector<int>>{{0, 39, 12, 34}}));
    EXPECT_TRUE(show.site.actions.empty());

    show.site.menus.clear();
    SendMessageW(show.view->GetWindow(), WM_RBUTTONDOWN, 0, LPARAM(MAKELONG(100, 200)));
    ASSERT_EQ(show.site.menus.size(), 1u);
    EXPECT_EQ(show.site.menus[0][0], 0);
    EXPECT_EQ(show.site.menus[0][1], 2);
    EXPECT_EQ(show.site.actions, std::vector<UINT>{kRuzuActionPause});

    // Without a view nothing is asked.
    CZorRuzuViewCommentSite alone(nullptr);
    show.site.menus.clear();
    alone.RuzuContextMenu(0, 39, POINT{1, 1}, nullptr);
    EXPECT_TRUE(show.site.menus.empty());
}

TEST(RuzuCommentSite, CommentRectanglesBecomeWindowRectanglesOnePixelLarger)
{
    // One inch at (1, 1) inch, origin (10, 20), zoom 2: (212, 232) to
    // (404, 424), grown by a pixel.
    const RECT rect = CZorRuzuViewCommentSite::WindowRectOf(
        Qel::Shape::OptRectF{1, 914400, 914400, 914400, 914400}, Qel::Shape::PointF{10, 20}, 2.0f);
    EXPECT_EQ(rect.left, 211);
    EXPECT_EQ(rect.top, 231);
    EXPECT_EQ(rect.right, 405);
    EXPECT_EQ(rect.bottom, 425);
    for (const auto& [mode, erase] : {std::pair{0, true}, {1, true}, {2, false}, {5, false}})
        EXPECT_EQ(CZorRuzuViewCommentSite::ErasesFor(mode), erase) << mode;
}

TEST(RuzuCommentSite, TheViewPaintsTheCommentMarksWhenTheyAreShown)
{
    CommentShow show;
    ASSERT_TRUE(show.created);
    IZorViewComment* comments = show.view->GetCommentManager();
    ASSERT_NE(comments, nullptr);
    EXPECT_FALSE(comments->IsVisible());
    // A comment at the slide's top-left corner, over the white background.
    auto comment = std::make_unique<Comment>();
    comment->index = 1;
    comment->authorId = 0;
    show.deck.Slide(0)->GetComments().push_back(Qel::Memory::SharePtr<Comment>::Adopt(std::move(comment)));
    const RECT page = show.view->GetPageRect();
    const auto cornerPixel = [&] {
        cairo_surface_t* picture = QelPaintWindowTo(show.view->GetWindow());
        if (!picture) return DWORD(0xFFFFFFFF);
        const unsigned char* row =
            cairo_image_surface_get_data(picture) + (page.top + 4) * cairo_image_surface_get_stride(picture);
        DWORD value;
        std::memcpy(&value, row + 4 * (page.left + 4), 4);
        QelFreeWindowPicture(picture);
        return value & 0xFFFFFF;
    };
    EXPECT_EQ(cornerPixel(), 0xFFFFFFu);
    comments->SetVisible(true);
    EXPECT_NE(cornerPixel(), 0xFFFFFFu);
}

} // namespace RuzuCommentSiteTest
