// The splash window, as records without a display.
#include "apptestsupport.h"

#include "app/window/splash.h"
#include "platform/gdiplus/image.h"
#include "platform/win/window.h"

#include <memory>

namespace SplashTest {

BOOL g_dialog = FALSE;
BOOL DialogShown()
{
    return g_dialog;
}

class Splash : public SettingsFiles
{
protected:
    void TearDown() override
    {
        CZorSplashWnd::SetDialogQuery(nullptr);
        g_dialog = FALSE;
        slot.reset();
        SettingsFiles::TearDown();
    }
    CZorSplashWnd* Make(const char16_t* picture)
    {
        slot = std::make_unique<CZorSplashWnd>();
        slot->SetPicturePath(picture);
        return slot.get();
    }
    std::unique_ptr<CZorSplashWnd> slot;
};

TEST_F(Splash, ShowsThePictureOnceAndGoesOnAClickOrADialog)
{
    CZorSplashWnd* splash = Make(u"${Common}/splash.png");
    ASSERT_TRUE(splash->Show());
    const HWND window = splash->GetHwnd();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindWindowW(u"DruLogo", nullptr), window);
    EXPECT_GT(splash->GetPictureWidth(), 0);
    // Showing again keeps the one window.
    EXPECT_TRUE(splash->Show());
    EXPECT_EQ(splash->GetHwnd(), window);
    RECT client{};
    EXPECT_TRUE(GetClientRect(window, &client));
    EXPECT_EQ(client.right, splash->GetPictureWidth());
    EXPECT_EQ(client.bottom, splash->GetPictureHeight());

    // It paints its picture: the middle pixel of the window is the picture's.
    const std::string shot = folder + "/shot.png";
    ASSERT_TRUE(QelSnapshotWindow(window, shot.c_str()));
    std::unique_ptr<Qel::Gdiplus::Image> painted(Qel::Gdiplus::Image::FromFile(shot.c_str()));
    std::unique_ptr<Qel::Gdiplus::Image> picture(
        Qel::Gdiplus::Image::FromFile((std::string(QEL_DATA_DIR_FOR_TESTS) + "/splash.png").c_str()));
    auto* a = dynamic_cast<Qel::Gdiplus::Bitmap*>(painted.get());
    auto* b = dynamic_cast<Qel::Gdiplus::Bitmap*>(picture.get());
    ASSERT_TRUE(a && b);
    Qel::Gdiplus::ARGB mine = 0, theirs = 0;
    a->GetPixel(240, 60, &mine);
    b->GetPixel(240, 60, &theirs);
    EXPECT_EQ(mine, theirs);

    // The status text is kept while the window exists, and drawn: pixels
    // much lighter than the picture's blue appear in its area, and nothing
    // changes elsewhere (against the window as painted before).
    splash->SetStatusText(u"Starting the engine");
    EXPECT_EQ(splash->GetStatusText(), u"Starting the engine");
    const std::string withText = folder + "/status.png";
    ASSERT_TRUE(QelSnapshotWindow(window, withText.c_str()));
    std::unique_ptr<Qel::Gdiplus::Image> statusShot(Qel::Gdiplus::Image::FromFile(withText.c_str()));
    auto* c = dynamic_cast<Qel::Gdiplus::Bitmap*>(statusShot.get());
    ASSERT_TRUE(c);
    auto sum = [](Qel::Gdiplus::ARGB p) {
        return int((p >> 16) & 0xFF) + int((p >> 8) & 0xFF) + int(p & 0xFF);
    };
    int inArea = 0, changedOutside = 0;
    for (int y = 0; y < splash->GetPictureHeight(); ++y)
        for (int x = 0; x < splash->GetPictureWidth(); ++x) {
            Qel::Gdiplus::ARGB now = 0, before = 0;
            c->GetPixel(x, y, &now);
            a->GetPixel(x, y, &before);
            const bool area = x >= 30 && x < 30 + splash->GetPictureWidth() / 2 && y >= 10 && y < 30;
            if (area && sum(now) > sum(before) + 150) ++inArea;
            if (!area && now != before) ++changedOutside;
        }
    EXPECT_GT(inArea, 20);
    EXPECT_EQ(changedOutside, 0);

    // A click takes the window away; the object stays and its text goes.
    SendMessageW(window, WM_LBUTTONDOWN, 0, 0);
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(splash->GetHwnd(), nullptr);
    splash->SetStatusText(u"Later");
    EXPECT_TRUE(splash->GetStatusText().empty());

    // Shown again, a dialog coming up takes it away at the next check.
    CZorSplashWnd::SetDialogQuery(&DialogShown);
    ASSERT_TRUE(splash->Show());
    splash->CheckForDialogs();
    EXPECT_NE(splash->GetHwnd(), nullptr);
    g_dialog = TRUE;
    splash->CheckForDialogs();
    EXPECT_EQ(splash->GetHwnd(), nullptr);

    // Shut-down while the window exists: the window goes with the object.
    ASSERT_TRUE(splash->Show());
    const HWND last = splash->GetHwnd();
    slot.reset();
    EXPECT_FALSE(IsWindow(last));
    EXPECT_EQ(FindWindowW(u"DruLogo", nullptr), nullptr);
}

TEST_F(Splash, WithoutItsPictureNothingIsShown)
{
    CZorSplashWnd* splash = Make(u"${Common}/no-such-picture.png");
    EXPECT_FALSE(splash->Show());
    EXPECT_EQ(splash->GetHwnd(), nullptr);
    EXPECT_EQ(splash->GetPictureWidth(), 0);
    splash->SetStatusText(u"dropped");
    EXPECT_TRUE(splash->GetStatusText().empty());
}

} // namespace SplashTest
