// Each test gets its own settings files and no display.
#pragma once

#include "platform/base/atomicfile.h"
#include "platform/base/tempfile.h"
#include "platform/registry/registry.h"
#include "platform/ui/ui.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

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
