// What the tests of the bar manager and its stores share: the settings store
// in a private folder of the test's own, and a frame with a headless window
// of its own for a bar manager.
#pragma once

#include "frame/manager/bars/barmanager.h"
#include "framefakes.h"
#include "platform/base/tempfile.h"
#include "platform/registry/registry.h"
#include "platform/ui/ui.h"
#include "platform/ui/window.h"

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

namespace QelFrameFakes {

// The settings store in a private temporary folder (folder is empty when it
// could not be made); the store is put back to none and the folder removed
// when it goes.
struct SettingsFolder
{
    std::string folder;
    explicit SettingsFolder(std::string_view prefix = "qelframe") : folder(QelCreateTempFolder(prefix))
    {
        QelRegistrySetFiles(folder.empty() ? std::string() : folder + "/registry", "");
    }
    ~SettingsFolder()
    {
        QelRegistrySetFiles("", "");
        std::error_code ignored;
        if (!folder.empty()) std::filesystem::remove_all(folder, ignored);
    }
    SettingsFolder(const SettingsFolder&) = delete;
    SettingsFolder& operator=(const SettingsFolder&) = delete;
};

// A frame with a headless 800 x 600 window of its own whose bars keep their
// settings under the registry root.
struct BarFrame : IQelBarManagerFrame
{
    struct NullProc final : IQelWindowProc
    {
        LRESULT WindowProc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
    };

    Site site;
    NullProc proc;
    HWND window = nullptr;
    std::u16string root;

    explicit BarFrame(std::u16string registryRoot) : root(std::move(registryRoot))
    {
        QelUiSetHeadless(true);
        QelWindowCreate create;
        create.proc = &proc;
        create.rect = RECT{0, 0, 800, 600};
        window = QelCreateWindow(create);
    }
    ~BarFrame() { DestroyWindow(window); }
    BarFrame(const BarFrame&) = delete;
    BarFrame& operator=(const BarFrame&) = delete;
    HWND GetWindow() override { return window; }
    IQelFrameSite* GetFrameSite() override { return &site; }
    int LayoutStatusBar(const RECT&) override { return 0; }
    std::u16string GetRegistryName() override { return root; }
    void RequestFrameLayout() override {}
};

} // namespace QelFrameFakes
