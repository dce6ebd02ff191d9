// Private fonts: the regular font files of a folder become private faces;
// other entries of the folder are skipped.
#include "text/fonts/privatefonts.h"

#include "platform/base/convert.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

// The expectations on weight 700, italic 1 and the face name describe this one file, so pointing
// the path at another font means changing them too.
const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono-BoldOblique.ttf";

class PrivateFonts : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp overwrites the six X's in place, so the name has to be a writable array rather
        // than a pointer to a literal.
        char name[] = "/tmp/qel-private-fonts-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        folder = name;
    }
    void TearDown() override
    {
        // The error_code overload reports a failed removal without throwing out of TearDown. If
        // SetUp failed before setting the folder, the path is empty and nothing is removed.
        std::error_code error;
        fs::remove_all(folder, error);
    }
    std::u16string Folder() const { return QelUtf8ToUtf16(folder.string()); }

    fs::path folder;
};

TEST_F(PrivateFonts, RegularFontFilesOfTheFolderBecomeFaces)
{
    if (!fs::exists(kFontFile)) GTEST_SKIP() << "no DejaVu Sans Mono";
    fs::copy_file(kFontFile, folder / "mono.ttf");
    std::ofstream(folder / "notes.ttf") << "not a font";
    fs::create_directory(folder / "sub");
    // This copy is a valid font, so only its place in a subfolder can keep it out of the count.
    fs::copy_file(kFontFile, folder / "sub" / "inner.ttf");
    fs::create_symlink(kFontFile, folder / "link.ttf");
    {
        // A file over the size cap (sparse: no disk used).
        std::ofstream big(folder / "big.ttf");
        // One byte written at offset kPrivateFontFileCap makes the file cap + 1 bytes long, the
        // smallest size over the limit.
        big.seekp(std::streamoff(kPrivateFontFileCap));
        big.put('\0');
    }

    CZorPrivateFontManager manager(Folder());
    // Has to stop the test on failure, since the next line indexes the first logical font.
    ASSERT_EQ(manager.GetCount(), 1);
    const LOGFONTW& font = manager.GetLogicalFonts()[0];
    EXPECT_EQ(std::u16string(font.lfFaceName), u"DejaVu Sans Mono");
    EXPECT_EQ(font.lfHeight, 40);
    EXPECT_EQ(font.lfWeight, 700);
    EXPECT_EQ(font.lfItalic, 1);
    EXPECT_EQ(font.lfCharSet, 0);
    EXPECT_TRUE(manager.IsPrivateFont(u"DejaVu Sans Mono"));
    EXPECT_FALSE(manager.IsPrivateFont(u"dejavu sans mono")); // names compare exactly
    EXPECT_FALSE(manager.IsPrivateFont(nullptr));
    EXPECT_EQ(manager.GetCollection().GetFamilyCount(), 1);
    Qel::Gdiplus::FontFamily family;
    // GetFamilies gets room for one family and reports in found how many it filled in.
    INT found = 0;
    ASSERT_EQ(manager.GetCollection().GetFamilies(1, &family, &found), Qel::Gdiplus::Status::Ok);
    ASSERT_EQ(found, 1);
    EXPECT_TRUE(family.IsAvailable());
}

TEST_F(PrivateFonts, NoFolderNoFonts)
{
    CZorPrivateFontManager none(u"");
    EXPECT_EQ(none.GetCount(), 0);
    EXPECT_FALSE(none.IsPrivateFont(u"DejaVu Sans"));
    CZorPrivateFontManager missing(Folder() + u"/absent");
    EXPECT_EQ(missing.GetCount(), 0);
    std::ofstream(folder / "notes.ttf") << "not a font";
    CZorPrivateFontManager junk(Folder());
    EXPECT_EQ(junk.GetCount(), 0);
    // The load error stays readable in the status after construction, while the count remains 0.
    EXPECT_EQ(junk.GetStatus(), Qel::Gdiplus::Status::NotTrueTypeFont);
}

} // namespace
