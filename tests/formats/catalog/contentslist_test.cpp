// Galleries: the sound list's language sections and lines, finding sounds
// by name and by file, the picture of an item added from a file and the
// picture files the galleries show.
#include "formats/catalog/contentslist.h"

#include "platform/base/processobject.h"

#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "shape/render/surface.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace ContentsListTest {

class SoundGallery : public ::testing::Test
{
protected:
    void SetUp() override
    {
        folder = QelCreateTempFolder("sounds");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override { std::filesystem::remove_all(folder); }
    void WriteList(const std::string& text)
    {
        std::ofstream(folder + "/soundlist80", std::ios::binary) << text;
    }
    CQelStringW Folder() const { return CQelStringW(QelUtf8ToUtf16(folder).c_str()); }
    std::string folder;
};

// Only the lines of the interface language's section are read, up to the
// next section header; blanks around "=" go, a line starting with "=" or
// without one is skipped, CR LF and LF both end lines, and a last line
// without a line end is not read.
TEST_F(SoundGallery, ReadsTheLanguageSectionOnly)
{
    WriteList(
        "[Kor]\r\nKorean = kor.wav\r\n[Enu]\r\n Applause = applause.wav \r\n=nameless.wav\r\nno equals\n"
        "\nDrum Roll=drumroll.wav\n[Kor]\nAfter = after.wav\n");
    CZorSound sounds(Folder(), u"soundlist80", u"Enu");
    ASSERT_EQ(sounds.GetCount(), 2u);
    EXPECT_EQ(std::u16string(sounds.GetEntry(0)->name.GetString()), u"Applause");
    EXPECT_EQ(std::u16string(sounds.GetEntry(0)->file.GetString()), u"applause.wav");
    EXPECT_EQ(std::u16string(sounds.GetEntry(1)->name.GetString()), u"Drum Roll");

    WriteList("[Enu]\nFirst = first.wav\nLast = last.wav");
    CZorSound unterminated(Folder(), u"soundlist80", u"Enu");
    EXPECT_EQ(unterminated.GetCount(), 1u);
    // The section header is compared exactly.
    CZorSound other(Folder(), u"soundlist80", u"enu");
    EXPECT_EQ(other.GetCount(), 0u);
}

TEST_F(SoundGallery, FindsSoundsByFileAndName)
{
    WriteList(
        "[Enu]\nApplause = applause.wav\nChime = C:\\Media\\chime.wav\nGong = /usr/share/sounds/gong.wav\n");
    CZorSound sounds(Folder(), u"soundlist80", u"Enu");
    struct Case
    {
        const char16_t* path;
        int index;
    };
    for (const Case& c :
         {Case{u"C:\\Other\\applause.wav", 0}, Case{u"C:\\Other\\applause.mp3", 0},
          Case{u"/home/someone/applause", 0}, Case{u"C:\\Other\\Applause.wav", -1}, Case{u"chime.wav", 1}})
        EXPECT_EQ(sounds.FindSoundIndex(c.path), c.index) << QelUtf16ToUtf8(c.path);

    CQelStringW path;
    EXPECT_EQ(sounds.GetSoundPathByName(u"Applause", path), 1);
    EXPECT_EQ(std::u16string(path.GetString()), QelUtf8ToUtf16(folder + "/applause.wav"));
    EXPECT_EQ(sounds.GetSoundPathByName(u"Chime", path), 1);
    EXPECT_EQ(std::u16string(path.GetString()), u"C:\\Media\\chime.wav");
    EXPECT_EQ(sounds.GetSoundPathByName(u"Gong", path), 1);
    EXPECT_EQ(std::u16string(path.GetString()), u"/usr/share/sounds/gong.wav");
    EXPECT_EQ(sounds.GetSoundPathByName(u"applause", path), -1);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(sounds.GetSoundPathByName(u"", path), -1);
    EXPECT_EQ(sounds.GetSoundPath(1, path), 1);
    EXPECT_EQ(sounds.GetSoundPath(3, path), 0);
    EXPECT_TRUE(path.IsEmpty());
    EXPECT_EQ(std::u16string(sounds.GetFirstSoundName().GetString()), u"Applause");
}

// A missing list leaves the gallery empty: the first name is the "no sound"
// text and no path is given.
TEST_F(SoundGallery, AMissingListGivesAnEmptyGallery)
{
    CZorSound sounds(Folder(), u"soundlist80", u"Enu");
    EXPECT_EQ(sounds.GetCount(), 0u);
    EXPECT_FALSE(sounds.GetFirstSoundName().IsEmpty());
    CQelStringW path(u"old");
    EXPECT_EQ(sounds.GetSoundPath(0, path), 0);
    EXPECT_TRUE(path.IsEmpty());
}

TEST(ContentsList, AcceptsAndAddsFilesByExtension)
{
    CZorContentsList list(u"/data", u"rbk");
    EXPECT_TRUE(list.AcceptFile(u"C:\\Back\\Paper.RBK"));
    EXPECT_FALSE(list.AcceptFile(u"C:\\Back.rbk\\paper"));
    EXPECT_FALSE(list.AcceptFile(u"/home/someone/back.rbk/paper"));
    EXPECT_TRUE(list.AcceptFile(u"/home/some.one/paper.rbk"));
    EXPECT_FALSE(list.AcceptFile(u"paper.rbkx"));
    EXPECT_TRUE(CZorContentsList(u"/data", u"").AcceptFile(u"anything"));
    list.AddFile(u"C:\\Back\\Paper.rbk");
    list.AddFile(u"plain");
    EXPECT_EQ(std::u16string(list.GetEntry(0)->name.GetString()), u"C:\\Back\\Paper");
    EXPECT_EQ(std::u16string(list.GetEntry(0)->picture.GetString()), u"C:\\Back\\Paper.png");
    EXPECT_EQ(std::u16string(list.GetEntry(1)->picture.GetString()), u"plain.png");
    EXPECT_EQ(list.GetEntry(2), nullptr);
}

// An item's picture comes from the gallery's folder; a palette or
// background gallery looks in the user's folder when the shared one lacks
// it; an item without a picture, or an index outside the list, gives none.
TEST_F(SoundGallery, ItemPicturesComeFromTheSharedOrTheUsersFolder)
{
    static const char png[] =
        "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x02\x00\x00\x00"
        "\x02\x08\x02\x00\x00\x00\xfd\xd4\x9a\x73\x00\x00\x00\x10\x49\x44\x41\x54\x78\x9c\x63\xf8\xcf"
        "\xc0\x00\x44\x0c\x10\x0a\x00\x1f\xee\x03\xfd\x8b\x5f\x14\xd4\x00\x00\x00\x00\x49\x45\x4e\x44"
        "\xae\x42\x60\x82";
    std::filesystem::create_directories(folder + "/shared");
    std::filesystem::create_directories(folder + "/user");
    std::ofstream(folder + "/shared/paper.png", std::ios::binary).write(png, sizeof png - 1);
    std::ofstream(folder + "/user/mine.png", std::ios::binary).write(png, sizeof png - 1);
    std::filesystem::create_directories(folder + "/shared/folder.png");
    const CQelStringW shared(QelUtf8ToUtf16(folder + "/shared").c_str());
    const CQelStringW user(QelUtf8ToUtf16(folder + "/user").c_str());

    CZorContentsList backgrounds(shared, u"rbk");
    backgrounds.SetUserFolder(user);
    CZorContentsList sounds(shared, u"wav");
    sounds.SetUserFolder(user);
    for (CZorContentsList* list : {&backgrounds, &sounds})
        for (const char16_t* file : {u"paper.rbk", u"mine.rbk", u"folder.rbk", u"none.rbk"})
            list->AddFile(file);
    EXPECT_FALSE(backgrounds.GetImage(0, 32, 32).IsEmpty());
    EXPECT_FALSE(backgrounds.GetImage(1, 32, 32).IsEmpty());
    EXPECT_TRUE(backgrounds.GetImage(2, 32, 32).IsEmpty());
    EXPECT_TRUE(backgrounds.GetImage(3, 32, 32).IsEmpty());
    EXPECT_TRUE(backgrounds.GetImage(4, 32, 32).IsEmpty());
    EXPECT_TRUE(backgrounds.GetImage(-1, 32, 32).IsEmpty());
    // Any other gallery has only the shared folder.
    EXPECT_FALSE(sounds.GetImage(0, 32, 32).IsEmpty());
    EXPECT_TRUE(sounds.GetImage(1, 32, 32).IsEmpty());
    EXPECT_TRUE(sounds.CreateImage(0, 32, 32, 1).IsEmpty());
}

} // namespace ContentsListTest

namespace {

// The process's sound gallery is read on the first look-up and kept, the
// same one for every later look-up, until it is released at exit.
TEST(SoundGalleryOfTheProcess, IsReadOnceAndKeptUntilReleased)
{
    ReleaseSoundListManager();
    ASSERT_EQ(QelGetProcessObject(u"Zor_SoundListManager"), nullptr);
    (void)FindGallerySound(CQelStringW(u"applause"));
    ZorSoundListHolder* first =
        static_cast<ZorSoundListHolder*>(QelGetProcessObject(u"Zor_SoundListManager"));
    ASSERT_NE(first, nullptr);
    const CZorSound* sounds = first->sounds.get();
    (void)GetGallerySoundPath(0);
    CQelStringW name, file;
    GetFirstGallerySound(name, file);
    EXPECT_EQ(GetSoundListManager(), first);
    EXPECT_EQ(GetSoundListManager()->sounds.get(), sounds);
    ReleaseSoundListManager();
    EXPECT_EQ(QelGetProcessObject(u"Zor_SoundListManager"), nullptr);
}

} // namespace
