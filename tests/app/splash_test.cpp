// The splash window, as records without a display.
#include "apptestsupport.h"

#include "app/splash.h"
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
        delete slot;
        SettingsFiles::TearDown();
    }
    CZorSplashWnd* Make(const char16_t* picture)
    {
        slot = new CZorSplashWnd(&slot);
        slot->SetPicturePath(picture);
        return slot;
    }
    CZorSplashWnd* slot = nullptr;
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
    GetClientRect(window, &client);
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

    // The status text is kept while the window exists.
    splash->SetStatusText(u"Starting");
    EXPECT_EQ(splash->GetStatusText(), u"Starting");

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

    // Shut-down while the window exists: the object goes with it.
    ASSERT_TRUE(splash->Show());
    splash->Delete();
    EXPECT_EQ(slot, nullptr);
}

TEST_F(Splash, WithoutItsPictureNothingIsShown)
{
    CZorSplashWnd* splash = Make(u"${Common}/no-such-picture.png");
    EXPECT_FALSE(splash->Show());
    EXPECT_EQ(splash->GetHwnd(), nullptr);
    EXPECT_EQ(splash->GetPictureWidth(), 0);
    splash->SetStatusText(u"dropped");
    EXPECT_TRUE(splash->GetStatusText().empty());
    splash->Delete();
    EXPECT_EQ(slot, nullptr);
}

} // namespace SplashTest
