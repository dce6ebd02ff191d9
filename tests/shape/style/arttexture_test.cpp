#include "shape/style/arttexture.h"

#include "foundation/string/qelstring.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"

#include <gtest/gtest.h>

#include <fstream>

using namespace Qel::Shape;

namespace {

std::string Utf8(const std::u16string& s)
{
    return QelUtf16ToUtf8(s);
}

bool Exists(const std::u16string& path)
{
    return std::ifstream(Utf8(path)).good();
}

} // namespace

TEST(ArtTexture, EmptyFolderMeansProgramData)
{
    const std::u16string path = TexturizerTexturePath(CQelStringW());
    EXPECT_EQ(Utf8(path), QelProgramDataFolder() + "/TexturizerDefault.png");
    EXPECT_TRUE(Exists(path)); // the tests run with the source tree's data folder
    EXPECT_EQ(TexturizerTexturePath(CQelStringW(u"${Common}/")), path);
}

TEST(ArtTexture, NeverTheCurrentDirectory)
{
    // A relative folder is taken against the program's folder, not the current directory.
    const std::u16string path = TexturizerTexturePath(CQelStringW(u"res"));
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(Utf8(path), QelProgramFolder() + "/res/TexturizerDefault.png");
    EXPECT_EQ(Utf8(TexturizerTexturePath(CQelStringW(u"/opt/x"))), "/opt/x/TexturizerDefault.png");
    EXPECT_TRUE(TexturizerTexturePath(CQelStringW(u"${NoSuchVariable}")).empty());
}
