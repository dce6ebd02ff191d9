// Windows that keep their procedure: the layer deletes an adopted procedure
// right after the window's final message, and nowhere else.
#include "platform/ui/ui.h"
#include "platform/ui/window.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace OwnedWindowTest {

// Writes what happens to it into a log that outlives it.
class Recorder final : public IQelOwnedWindowProc
{
public:
    explicit Recorder(std::vector<std::string>& log) : m_log(log) {}
    ~Recorder() override { m_log.push_back("deleted"); }

    LRESULT WindowProc(HWND window, UINT message, WPARAM, LPARAM) override
    {
        if (message == WM_CREATE) m_window = window;
        if (message == WM_DESTROY)
            m_log.push_back(window == m_window ? "destroy" : "destroy of another window");
        if (message == WM_CLOSE) DestroyWindow(window); // ends itself from its own message
        return 0;
    }
    void OnFinalMessage(HWND window) override
    {
        m_log.push_back(window == m_window && !IsWindow(window) ? "final" : "final of another window");
    }

private:
    std::vector<std::string>& m_log;
    HWND m_window = nullptr;
};

class OwnedWindow : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_wasHeadless = QelUiIsHeadless();
        QelUiSetHeadless(true);
    }
    void TearDown() override { QelUiSetHeadless(m_wasHeadless); }

    // A window made with the procedure and then handed it to keep.
    HWND Open(std::vector<std::string>& log)
    {
        auto proc = std::make_unique<Recorder>(log);
        QelWindowCreate create;
        create.className = u"OwnedWindowTest";
        create.proc = proc.get();
        const HWND window = QelCreateWindow(create);
        if (window && !QelAdoptWindowProc(window, std::move(proc))) return nullptr;
        return window;
    }

private:
    bool m_wasHeadless = false;
};

TEST_F(OwnedWindow, TheProcedureGoesRightAfterTheFinalMessage)
{
    // Destroyed from outside, and ending itself from inside its own message:
    // either way the procedure sees its final message and is then deleted,
    // once.
    for (const bool fromInside : {false, true}) {
        std::vector<std::string> log;
        const HWND window = Open(log);
        ASSERT_NE(window, nullptr);
        EXPECT_TRUE(log.empty());
        if (fromInside)
            SendMessageW(window, WM_CLOSE, 0, 0);
        else
            EXPECT_TRUE(DestroyWindow(window));
        EXPECT_FALSE(IsWindow(window));
        EXPECT_EQ(log, (std::vector<std::string>{"destroy", "final", "deleted"})) << fromInside;
        EXPECT_FALSE(DestroyWindow(window));
    }
}

TEST_F(OwnedWindow, AProcedureWithoutAWindowGoesAtOnce)
{
    std::vector<std::string> log;
    EXPECT_FALSE(QelAdoptWindowProc(nullptr, std::make_unique<Recorder>(log)));
    EXPECT_EQ(log, (std::vector<std::string>{"deleted"}));

    // A window that is gone refuses too; its own procedure went with it.
    const HWND window = Open(log);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(DestroyWindow(window));
    log.clear();
    EXPECT_FALSE(QelAdoptWindowProc(window, std::make_unique<Recorder>(log)));
    EXPECT_EQ(log, (std::vector<std::string>{"deleted"}));
    EXPECT_FALSE(QelAdoptWindowProc(window, nullptr));
}

TEST_F(OwnedWindow, ADetachedProcedureIsStillDeletedWithItsWindow)
{
    // A procedure that takes itself off its window (messages dropped from
    // then on) is no longer called, but the window still keeps and deletes it.
    std::vector<std::string> log;
    const HWND window = Open(log);
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(QelSetWindowProc(window, nullptr));
    ASSERT_TRUE(DestroyWindow(window));
    EXPECT_EQ(log, (std::vector<std::string>{"deleted"}));
}

} // namespace OwnedWindowTest
