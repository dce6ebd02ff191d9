// Each test gets its own settings files and no display; StartedViewer also
// starts the program (engine, actions and the hidden main frame) for the
// test on a desktop of one monitor, and ends it after.
#pragma once

#include "app/commandline/shellcommand.h"
#include "app/program/appcontext.h"
#include "app/program/viewerapp.h"
#include "app/window/viewerframe.h"

#include "platform/base/atomicfile.h"
#include "platform/base/tempfile.h"
#include "platform/registry/registry.h"
#include "platform/ui/ui.h"
#include "platform/win/window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

class SettingsFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QelUiSetHeadless(true);
        folder = QelCreateTempFolder("appsettings");
        ASSERT_FALSE(folder.empty());
        user = folder + "/config/pellimore-viewer/registry";
        machine = folder + "/machine";
        QelRegistrySetFiles(user, machine);
    }
    void TearDown() override { QelRegistrySetFiles({}, {}); }

    static std::string ReadText(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    static void WriteText(const std::string& path, const std::string& text)
    {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        ASSERT_EQ(QelWriteFileAtomic(path, text.data(), text.size()), 0);
    }

    std::string folder, user, machine;
};

class StartedViewer : public SettingsFiles
{
protected:
    void SetUp() override
    {
        SettingsFiles::SetUp();
        app = std::make_unique<CZorViewerApp>();
        app->SetCommandLine(1, std::vector<const char*>{"pellimore-viewer"}.data());
        // Nothing named and no display: nothing can be shown (the run ends
        // with status 1), the engine and the hidden main frame stay for the
        // test.
        EXPECT_EQ(app->InitInstance(), 0);
        // The shows the open road plays need a monitor.
        QelUiSetHeadlessMonitors({RECT{0, 0, 1024, 768}});
    }
    void TearDown() override
    {
        EXPECT_EQ(app->ExitInstance(), 1);
        app.reset();
        QelUiSetHeadlessMonitors({});
        SettingsFiles::TearDown();
    }
    // Ends the show of the main frame when one runs; the window then shows
    // the deck the show ended on.
    static void EndShow()
    {
        CZorViewerFrame* frame = GetMainFrame();
        CZorFrameRuzuManager* host = frame ? frame->GetRuzuHost() : nullptr;
        if (HWND show = host ? host->GetActiveViewWindow() : nullptr) SendMessageW(show, WM_CLOSE, 0, 0);
    }
    // Opens what the argument names as the command line does (the decks
    // play full screen at once) and ends the show, which leaves the window
    // on the first deck; the shell's result.
    static int OpenInWindow(CZorViewerShellCommand& shell, const std::u16string& argument)
    {
        const int opened = shell.OpenPaths(argument, 0);
        EndShow();
        return opened;
    }

    std::unique_ptr<CZorViewerApp> app;
};
