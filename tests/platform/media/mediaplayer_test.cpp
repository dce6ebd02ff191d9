#include "platform/base/tempfile.h"
#include "platform/media/mediaplayer.h"
#include "tests/platform/media/testmedia.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// Sounds go nowhere on a test machine, at the pace of a real output.
const bool kSilentOutput = (setenv("GST_AUDIO_SINK", "fakesink", 0), true);

// Runs the main loop until the condition holds; false after 20 s.
bool RunUntil(const std::function<bool()>& done)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        g_main_context_iteration(nullptr, FALSE);
        g_usleep(2000);
    }
    return true;
}

class MediaPlayer : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kSilentOutput);
        if (!QelMediaIsAvailable()) GTEST_SKIP() << "GStreamer is not available";
        folder = QelCreateTempFolder("media");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    std::string folder;
};

TEST_F(MediaPlayer, OpensOnlyPlayableFilesAndOneAtATime)
{
    const std::string wav = folder + "/tone.wav";
    const std::string text = folder + "/notes.wav";
    ASSERT_TRUE(QelTestMedia::WriteWav(wav, 300));
    FILE* file = std::fopen(text.c_str(), "wb");
    ASSERT_TRUE(file);
    std::fputs("not a sound at all", file);
    std::fclose(file);

    CQelMediaPlayer player;
    EXPECT_FALSE(player.Open(folder + "/missing.wav", false));
    EXPECT_FALSE(player.Open(text, false));
    EXPECT_FALSE(player.Open(folder, false));
    EXPECT_FALSE(player.IsOpen());
    EXPECT_FALSE(player.Play());
    ASSERT_TRUE(player.Open(wav, false));
    EXPECT_FALSE(player.Open(wav, false));
    player.Close();
    EXPECT_TRUE(player.Open(wav, false));
}

TEST_F(MediaPlayer, SoundPlaysToItsEndAndAgainFromTheStart)
{
    const std::string wav = folder + "/short.wav";
    ASSERT_TRUE(QelTestMedia::WriteWav(wav, 200));
    CQelMediaPlayer player;
    ASSERT_TRUE(player.Open(wav, false));
    ASSERT_TRUE(player.Play());
    EXPECT_TRUE(RunUntil([&] { return player.IsEnded(); }));
    // Played again after its end, it starts over.
    ASSERT_TRUE(player.Play());
    EXPECT_FALSE(player.IsEnded());
    EXPECT_TRUE(RunUntil([&] { return player.IsEnded(); }));
    EXPECT_TRUE(player.Stop());
    EXPECT_FALSE(player.IsEnded());
}

TEST_F(MediaPlayer, MoviePicturesReachTheMainLoopAndALoopingMovieGoesOn)
{
    const std::string movie = folder + "/red.avi";
    ASSERT_TRUE(QelTestMedia::WriteMovie(movie, 3, "red"));
    CQelMediaPlayer player;
    int announced = 0;
    player.SetFrameCallback([](void* context) { ++*static_cast<int*>(context); }, &announced);
    ASSERT_TRUE(player.Open(movie, true));
    // The first picture is there before it plays.
    ASSERT_TRUE(RunUntil([&] { return announced > 0; }));
    QelVideoFrame frame;
    ASSERT_TRUE(player.GetFrame(frame));
    ASSERT_EQ(32, frame.width);
    ASSERT_EQ(24, frame.height);
    const uint32_t pixel = frame.pixels[size_t(12 * 32 + 16)];
    EXPECT_GT((pixel >> 16) & 0xFF, 200u);
    EXPECT_LT((pixel >> 8) & 0xFF, 60u);
    EXPECT_LT(pixel & 0xFF, 60u);

    // Three pictures a run: a looping movie shows more than three runs'.
    player.SetLoop(true);
    ASSERT_TRUE(player.Play());
    EXPECT_TRUE(RunUntil([&] { return player.GetFrameSerial() > 10; }));
    EXPECT_FALSE(player.IsEnded());
    player.Close();
    EXPECT_FALSE(player.IsOpen());
}

TEST_F(MediaPlayer, FirstPictureOfAMovie)
{
    const std::string movie = folder + "/green.avi";
    const std::string wav = folder + "/sound.wav";
    ASSERT_TRUE(QelTestMedia::WriteMovie(movie, 2, "green"));
    ASSERT_TRUE(QelTestMedia::WriteWav(wav, 100));
    QelVideoFrame frame;
    ASSERT_TRUE(QelGrabFirstVideoFrame(movie, 5000, frame));
    EXPECT_EQ(32, frame.width);
    EXPECT_EQ(24, frame.height);
    const uint32_t pixel = frame.pixels[size_t(12 * 32 + 16)];
    EXPECT_GT((pixel >> 8) & 0xFF, 200u);
    EXPECT_LT((pixel >> 16) & 0xFF, 60u);
    // A sound shows no picture; a missing file none either.
    EXPECT_FALSE(QelGrabFirstVideoFrame(wav, 5000, frame));
    EXPECT_FALSE(QelGrabFirstVideoFrame(folder + "/none.avi", 5000, frame));
}

// The balance places the sound between the speakers: a tone played all to
// the left comes out of the left channel only. Where GStreamer has no
// panorama element the balance is kept but cannot be set on the file.
TEST_F(MediaPlayer, TheBalancePlacesTheSound)
{
    const std::string wav = folder + "/tone.wav";
    const std::string heard = folder + "/heard.wav";
    ASSERT_TRUE(QelTestMedia::WriteWav(wav, 300, true));
    const std::string output = "wavenc ! filesink location=" + heard;
    setenv("GST_AUDIO_SINK", output.c_str(), 1);
    CQelMediaPlayer player;
    EXPECT_FALSE(player.SetBalance(-1.0)); // no file yet: kept for it
    const bool opened = player.Open(wav, false);
    setenv("GST_AUDIO_SINK", "fakesink", 1);
    ASSERT_TRUE(opened);
    EXPECT_DOUBLE_EQ(player.GetBalance(), -1.0);
    if (!player.CanSetBalance()) {
        EXPECT_FALSE(player.SetBalance(0.5));
        return;
    }
    EXPECT_TRUE(player.SetBalance(-1.0));
    ASSERT_TRUE(player.Play());
    ASSERT_TRUE(RunUntil([&] { return player.IsEnded(); }));
    player.Close();
    // The heard file: two channels of 16-bit samples after its header.
    FILE* file = std::fopen(heard.c_str(), "rb");
    ASSERT_TRUE(file);
    std::vector<unsigned char> bytes;
    for (int c = std::fgetc(file); c != EOF; c = std::fgetc(file))
        bytes.push_back(static_cast<unsigned char>(c));
    std::fclose(file);
    ASSERT_GT(bytes.size(), 44u);
    EXPECT_EQ(bytes[22] | bytes[23] << 8, 2); // channels
    size_t data = 12;
    while (data + 8 <= bytes.size() &&
           std::string(bytes.begin() + long(data), bytes.begin() + long(data) + 4) != "data")
        data += 8 + size_t(bytes[data + 4] | bytes[data + 5] << 8 | bytes[data + 6] << 16 |
                           bytes[data + 7] << 24);
    ASSERT_LT(data + 8, bytes.size());
    double left = 0, right = 0;
    for (size_t i = data + 8; i + 3 < bytes.size(); i += 4) {
        left += std::abs(int(int16_t(bytes[i] | bytes[i + 1] << 8)));
        right += std::abs(int(int16_t(bytes[i + 2] | bytes[i + 3] << 8)));
    }
    EXPECT_GT(left, 100000.0);
    EXPECT_LT(right, left / 100.0);
}

} // namespace
