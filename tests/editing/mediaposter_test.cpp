/*
 * Checks the still pictures that stand for media in a deck: a bitmap encoded from raw pixels, the
 * first frame of a movie and the icon of a sound. The pictures are decoded through the same image
 * source a shape would use, and single pixels are read back. The movie test writes its own media,
 * counts the files in the temporary folder before and after, and is skipped where no movie can be
 * written.
 */
#include "editing/shapes/mediaposter.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/base/tempfile.h"
#include "shape/core/streamdata.h"
#include "shape/render/imagesource.h"
#include "shape/style/imagebrush.h"
#include "tests/platform/media/testmedia.h"
#include "tests/shape/testsupport.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace MediaPosterTest {

using Qel::Shape::Render::ImageSourcePtr;

Qel::Gdiplus::ARGB Pixel(const ImageSourcePtr& source, int x, int y)
{
    return ShapeTest::PixelOf(source->GetImage(Qel::Shape::SizeF{})->GetImpl(), x, y);
}

size_t FilesIn(const std::string& folder)
{
    size_t count = 0;
    std::error_code error;
    // Goes through all depths and counts folders as well as files. The error_code forms keep a
    // folder that cannot be read from throwing: the loop just ends with the count so far.
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error))
        ++count;
    return count;
}

TEST(MediaPoster, BitmapOfPixelsDecodesToThem)
{
    // Three by two, each pixel its own colour: rows and columns in place.
    const uint32_t pixels[] = {0x112233, 0x445566, 0x778899, 0xAABBCC, 0xDDEEFF, 0x102030};
    // The values are 0xRRGGBB, row by row from the top, so (x, y) is at y * 3 + x: 0xAABBCC at
    // index 3 comes back at (0, 1), with full alpha added.
    const std::vector<BYTE> bitmap = EncodePosterBitmap(3, 2, pixels);
    ASSERT_FALSE(bitmap.empty());
    const ImageSourcePtr source = Qel::Shape::Render::ImageSourceRegistry::Acquire(
        CQelStringW(), Qel::Shape::CreateStreamDataFromBytes(bitmap.data(), ULONG(bitmap.size())), true);
    ASSERT_EQ(3.0f, source->GetSize().width);
    ASSERT_EQ(2.0f, source->GetSize().height);
    EXPECT_EQ(0xFF112233u, Pixel(source, 0, 0));
    EXPECT_EQ(0xFF778899u, Pixel(source, 2, 0));
    EXPECT_EQ(0xFFAABBCCu, Pixel(source, 0, 1));
    EXPECT_EQ(0xFF102030u, Pixel(source, 2, 1));
    EXPECT_TRUE(EncodePosterBitmap(0, 2, pixels).empty());
    EXPECT_TRUE(EncodePosterBitmap(3, 2, nullptr).empty());
    // The array holds six values only, so a width of 20000 has to be refused before the pixels are
    // read.
    EXPECT_TRUE(EncodePosterBitmap(20000, 1, pixels).empty());
}

TEST(MediaPoster, MovieShowsItsFirstFrameAndLeavesNoFile)
{
    // The last argument 0 keeps a sink the environment already names.
    setenv("GST_AUDIO_SINK", "fakesink", 0);
    const std::string folder = QelCreateTempFolder("poster");
    ASSERT_FALSE(folder.empty());
    const std::string movie = folder + "/blue.avi", sound = folder + "/sound.wav";
    if (!QelTestMedia::WriteMovie(movie, 2, "blue")) GTEST_SKIP() << "no media encoding here";
    ASSERT_TRUE(QelTestMedia::WriteWav(sound, 100));
    // Counted once both media files are written, so that only what the poster itself leaves behind
    // can change the number.
    const size_t before = FilesIn(QelTempFolder());

    QelTestMedia::WarmUpDecoding(movie);
    const auto poster = MoviePosterBrush(CQelStringW(QelUtf8ToUtf16(movie).c_str()));
    ASSERT_NE(nullptr, poster);
    const ImageSourcePtr source = poster->GetImageSource();
    ASSERT_NE(nullptr, source.Get());
    EXPECT_EQ(32.0f, source->GetSize().width);
    EXPECT_EQ(24.0f, source->GetSize().height);
    const Qel::Gdiplus::ARGB centre = Pixel(source, 16, 12);
    // Blue is the low byte and red is bits 16 to 23. Bounds are used because a coded movie does
    // not give back exactly 0 and 255.
    EXPECT_GT(centre & 0xFF, 200u);
    EXPECT_LT((centre >> 16) & 0xFF, 60u);
    EXPECT_EQ(before, FilesIn(QelTempFolder()));

    // A sound has no frame, a missing file none, Flash never.
    EXPECT_EQ(nullptr, MoviePosterBrush(CQelStringW(QelUtf8ToUtf16(sound).c_str())));
    EXPECT_EQ(nullptr, MoviePosterBrush(CQelStringW(QelUtf8ToUtf16(folder + "/none.avi").c_str())));
    // The file exists here, so the null answer does not come from a missing file.
    EXPECT_EQ(nullptr, FlashPosterBrush(nullptr, CQelStringW(QelUtf8ToUtf16(movie).c_str())));
    std::filesystem::remove_all(folder);
}

TEST(MediaPoster, SoundShowsTheProgramsSoundIcon)
{
    const auto poster = AudioPosterBrush();
    ASSERT_NE(nullptr, poster);
    ASSERT_NE(nullptr, poster->GetImageSource().Get());
    EXPECT_EQ(48.0f, poster->GetImageSource()->GetSize().width);
    EXPECT_TRUE(poster->GetImageSource()->IsEmbedded());
}

} // namespace MediaPosterTest
