// The show's media: the play manager's bookkeeping over media that fail on
// purpose, and sounds, shape media and the page's sound through GStreamer
// on media the tests make (sounds go to a null output).
#include "document/model/docengine.h"
#include "document/model/soundlist.h"
#include "document/pages/animationrecords.h"
#include "document/pages/document.h"
#include "document/pages/slidetransition.h"
#include "document/shapes/pagetextcontext.h"
#include "platform/base/convert.h"
#include "platform/base/tempfile.h"
#include "platform/media/mediaplayer.h"
#include "ruzu/media/mediaplaymanager.h"
#include "ruzu/media/pagemedia.h"
#include "ruzu/media/ruzusounds.h"
#include "ruzu/navigation/ruzupage.h"
#include "ruzu/render/ruzushape.h"
#include "ruzu/render/ruzushapecontainer.h"
#include "shape/form/group.h"
#include "shape/style/transformation.h"
#include "tests/document/documenttesthelpers.h"
#include "tests/platform/media/testmedia.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace ShowMediaTest {

using namespace Stsa;

// The initializer runs before main, so the sink is chosen before a test can start playback. setenv
// gets 0 for overwrite, which leaves a GST_AUDIO_SINK already set in the environment as it is, and
// the comma expression makes the constant true whatever setenv returns.
const bool kSilentOutput = (setenv("GST_AUDIO_SINK", "fakesink", 0), true);

// Goes from UTF-8 to UTF-16 and then through a zero-terminated pointer, so the text must not hold
// a zero character.
CQelStringW Wide(const std::string& text)
{
    return CQelStringW(QelUtf8ToUtf16(text).c_str());
}

// A medium whose steps succeed or fail as told, counting what it was asked.
struct Script
{
    // Read at the moment of each call, not when the medium is made, so a test can flip a flag
    // while an entry is already playing.
    bool open = true, play = true, stop = true;
    int plays = 0, stops = 0, closes = 0;
};

// Keeps its state in a Script it does not own, so the counts can still be read after the manager
// has dropped the medium. The Script must outlive each medium made from it; the test below
// declares it before the manager for that reason.
class ScriptedMedia final : public CZorMedia
{
public:
    explicit ScriptedMedia(Script& script) : m_script(script) {}
    bool Open(const CQelStringW&, HWND, const RECT*) override { return m_script.open; }
    // The attempt is counted even when it is told to fail. Resume goes through here too, so it
    // adds to plays and fails by the same flag.
    bool Play() override { return ++m_script.plays, m_script.play; }
    bool Pause() override { return true; }
    bool Resume() override { return Play(); }
    bool Stop() override { return ++m_script.stops, m_script.stop; }
    bool Close() override { return ++m_script.closes, true; }
    // Stays true until SetLoop is given something other than 0, which shows a test what the
    // manager passed on.
    bool IsPlayOnce() const override { return m_loop == 0; }
    int GetVolume(int*) override { return 0; }
    int SetVolume(int) override { return 0; }
    int GetBalance(int*) override { return 0; }
    int SetBalance(int) override { return 0; }
    void SetLoop(int loop) override { m_loop = loop; }
    void SetEventSink(IQelMediaEvent*) override {}
    void ClearEventSink() override {}
    bool SetWindowPosition(const RECT&) override { return true; }

private:
    Script& m_script;
    int m_loop = 0;
};

// Drives one manager through refusals first and then one successful entry, so the entry count of 0
// in between covers all the refused attempts together.
TEST(ShowMediaManager, ListsOnlyWhatPlaysAndKeepsWhatDoesNotStop)
{
    Script script;
    // The factory turns kind 13 away itself, but for Flash it would return a medium that opens and
    // plays. The null result for Flash therefore has to come from the manager.
    CZorMediaPlayMgrImpl manager(true, false, [&](int kind) -> std::unique_ptr<CZorMedia> {
        if (kind != kZorMediaAudio && kind != kZorMediaVideo && kind != kZorMediaFlash) return nullptr;
        return std::make_unique<ScriptedMedia>(script);
    });
    // Unknown kinds and the unavailable Flash kind play nothing.
    EXPECT_EQ(nullptr, manager.PlayMedia({0, 0, 13}, u"a.wav"));
    EXPECT_EQ(nullptr, manager.PlayMediaInWindow({0, 0, kZorMediaFlash}, u"a.swf", nullptr, RECT{}));
    // A medium that does not open, or does not play, is not listed.
    script.open = false;
    EXPECT_EQ(nullptr, manager.PlayMedia({0, 1, kZorMediaAudio}, u"a.wav"));
    script.open = true;
    script.play = false;
    EXPECT_EQ(nullptr, manager.PlayMedia({0, 1, kZorMediaAudio}, u"a.wav"));
    // The counter runs over both failed attempts, the one that did not open and the one that did
    // not play, and one close is expected for the two.
    EXPECT_EQ(1, script.closes);
    EXPECT_EQ(0, manager.GetEntryCount());

    script.play = true;
    ZorPlayEntry* entry = manager.PlayMedia({1, 1, kZorMediaAudio}, u"a.wav");
    ASSERT_NE(nullptr, entry);
    // The medium starts with a loop value of 0, so this holds only if the manager handed it a
    // nonzero one on the way to playing.
    EXPECT_FALSE(entry->media->IsPlayOnce());
    EXPECT_TRUE(manager.PauseMedia(entry));
    EXPECT_EQ(1, entry->paused);
    EXPECT_TRUE(manager.ResumeMedia(entry));
    EXPECT_EQ(0, entry->paused);
    // A medium that does not stop stays listed, as it was.
    script.stop = false;
    // The failed stop must leave the entry valid, because the same pointer is used again for the
    // second try.
    EXPECT_FALSE(manager.StopMedia(entry));
    EXPECT_TRUE(manager.IsPlaying(entry));
    script.stop = true;
    EXPECT_TRUE(manager.StopMedia(entry));
    // From here the test no longer reads through the pointer and only hands it back. The manager
    // has to answer false for an entry it does not list, both when asked about it and when told to
    // stop it.
    EXPECT_FALSE(manager.IsPlaying(entry));
    EXPECT_FALSE(manager.StopMedia(entry));
}

TEST(ShowMediaManager, FlashIsNeverAvailable)
{
    EXPECT_FALSE(GetMediaPlayManager()->IsKindAvailable(kZorMediaFlash));
    // An unknown kind gives no adaptor at all, while Flash gives one whose Open fails, so callers
    // have to handle both a null pointer and a refused file.
    EXPECT_EQ(nullptr, CreateMediaAdaptor(9));
    auto flash = CreateMediaAdaptor(kZorMediaFlash);
    ASSERT_NE(nullptr, flash);
    EXPECT_FALSE(flash->Open(u"/tmp/movie.swf", nullptr, nullptr));
}

// A view without a window and page: shape media by shape, sounds by path.
class FakeView final : public IZorRuzuMediaView, public IZorRuzuPageMediaView
{
public:
    HWND GetMediaWindow() const override { return nullptr; }
    // Passes the rectangle through unscaled and records it in a mutable member, since the method
    // is const. Tests can then compare what was asked for directly in page coordinates.
    RECT PageRectToWindowRect(const RECT& page) const override { return asked = page; }
    CQelStringW GetRuzuDocumentPath() const override { return documentPath; }
    CZorRuzuPage* GetMediaPage() const override { return page; }
    // With no document there is no sound list to search, so a sound given only by name cannot be
    // resolved through this view.
    CZorDocument* GetMediaDocument() const override { return nullptr; }
    CQelStringW documentPath;
    CZorRuzuPage* page = nullptr;
    mutable RECT asked{};
};

// Gives each test its own folder and view, and skips where audio cannot be played. The view is a
// fixture member, so it outlives the page media that the test bodies build on it.
class ShowMedia : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(kSilentOutput);
        if (!GetMediaPlayManager()->IsKindAvailable(kZorMediaAudio)) GTEST_SKIP() << "no media playback";
        folder = QelCreateTempFolder("showmedia");
        ASSERT_FALSE(folder.empty());
    }
    void TearDown() override
    {
        // Runs after a skipped SetUp as well, when no folder was made and the name is still empty.
        if (!folder.empty()) std::filesystem::remove_all(folder);
    }
    std::string folder;
    FakeView view;
};

// Follows the current sound through replacing, pausing, stopping and a failed start, with the
// manager's entry count as the check that no earlier sound is left behind.
TEST_F(ShowMedia, OneSoundAtATimeAndPlayedFilesStayInPlace)
{
    const std::string first = folder + "/first.wav", second = folder + "/second.wav";
    ASSERT_TRUE(QelTestMedia::WriteWav(first, 3000));
    ASSERT_TRUE(QelTestMedia::WriteWav(second, 3000));
    CZorMediaPlayMgrImpl* manager = GetMediaPlayManager();
    {
        // The inner scope destroys the page media before the last checks, so the count of 0 after
        // it shows that the destructor stopped the sound still playing.
        RuzuPageMedia media(view, view);
        const CQelStringW a = Wide(first), b = Wide(second);
        media.PlaySoundCommand(&a, 0);
        ZorPlayEntry* sound = media.GetCurrentSound();
        ASSERT_NE(nullptr, sound);
        media.PlaySoundCommand(&b, 0);
        EXPECT_FALSE(manager->IsPlaying(sound));
        ASSERT_NE(nullptr, media.GetCurrentSound());
        EXPECT_EQ(1, manager->GetEntryCount());
        // Pause and resume reach the sound.
        media.PauseAllMedia();
        EXPECT_EQ(1, media.GetCurrentSound()->paused);
        media.ResumeAllMedia();
        EXPECT_EQ(0, media.GetCurrentSound()->paused);
        // No path together with 1 is the stop command.
        media.PlaySoundCommand(nullptr, 1);
        EXPECT_EQ(nullptr, media.GetCurrentSound());
        // Stopping again, with nothing playing, only keeps it so.
        media.PlaySoundCommand(nullptr, 1);
        EXPECT_EQ(0, manager->GetEntryCount());
        // A file that does not play leaves no sound.
        const CQelStringW missing = Wide(folder + "/missing.wav");
        media.PlaySoundFile(missing, 0);
        EXPECT_EQ(nullptr, media.GetCurrentSound());
        media.PlaySoundCommand(&a, 0);
        // Each request that named a file is recorded, even a repeat or one that failed: first,
        // second, missing and first again make 4. The two stop commands add nothing.
        EXPECT_EQ(4u, media.GetFiles().size());
    }
    // The view's page media went: its sound stopped, the user's files stay.
    EXPECT_EQ(0, manager->GetEntryCount());
    EXPECT_TRUE(std::filesystem::exists(first));
    EXPECT_TRUE(std::filesystem::exists(second));
}

// Starts a sound before each step, so that a stop can be told apart from a request that merely
// plays nothing.
TEST_F(ShowMedia, EffectAndTransitionSoundsPlayOrStop)
{
    // Kind 1 stops what plays; a gallery choice of 1 stops too; a sound the
    // document cannot name plays nothing.
    const std::string wav = folder + "/tone.wav";
    ASSERT_TRUE(QelTestMedia::WriteWav(wav, 3000));
    RuzuPageMedia media(view, view);
    media.PlaySoundFile(Wide(wav), 0);
    ASSERT_NE(nullptr, media.GetCurrentSound());
    AnimationEvent event;
    event.soundKind = 1;
    media.PlayEffectSound(event);
    EXPECT_EQ(nullptr, media.GetCurrentSound());

    media.PlaySoundFile(Wide(wav), 0);
    CNextTransitionInfo transition;
    transition.SetSoundOn(1);
    transition.SetSoundValue1(1);
    transition.SetSoundValue2(1);
    media.PlayTransitionSound(transition);
    EXPECT_EQ(nullptr, media.GetCurrentSound());

    media.PlaySoundFile(Wide(wav), 0);
    // With the first value back at 0 the name decides instead of the gallery choice. The view has
    // no document to look it up in, and a name that leads nowhere must not stop the sound already
    // running.
    transition.SetSoundValue1(0);
    transition.SetSoundValue2(0);
    transition.SetSoundName(u"unknown.wav");
    media.PlayTransitionSound(transition);
    EXPECT_NE(nullptr, media.GetCurrentSound());
}

TEST_F(ShowMedia, ShapeMediumRestartsResumesAndIsFoundNextToTheDocument)
{
    // The movie was moved next to the show's document: found by its name.
    const std::string movie = folder + "/clip.avi";
    ASSERT_TRUE(QelTestMedia::WriteMovie(movie, 20));
    view.documentPath = Wide(folder + "/deck.pptx");
    // The shape has no form, so starting, pausing and stopping must work on the media entry alone.
    CZorRuzuShape shape{Qel::Memory::SharePtr<Qel::Shape::Form>()};
    CZorMediaPlayMgrImpl* manager = GetMediaPlayManager();

    // The folder in this path does not exist. Only the file name, clip.avi, is found again beside
    // deck.pptx.
    ASSERT_TRUE(PlayShapeMedia(shape, 2, u"/elsewhere/gone/clip.avi", view, 0));
    ZorPlayEntry* first = shape.GetMediaEntry();
    ASSERT_NE(nullptr, first);
    // Paused, it resumes (the same entry); playing, it starts over.
    ASSERT_TRUE(ToggleShapeMedia(shape, view, 0));
    EXPECT_EQ(1, first->paused);
    ASSERT_TRUE(PlayShapeMedia(shape, 2, u"/elsewhere/gone/clip.avi", view, 0));
    EXPECT_EQ(first, shape.GetMediaEntry());
    EXPECT_EQ(0, first->paused);
    ASSERT_TRUE(PlayShapeMedia(shape, 2, u"/elsewhere/gone/clip.avi", view, 0));
    // Starting over must end the earlier run, or two entries would be listed. The pointer is not
    // compared here, as a restart may put another entry in place of the first.
    EXPECT_EQ(1, manager->GetEntryCount());
    EXPECT_EQ(1, shape.IsVisible());

    // Stopped, the shape shows again and keeps nothing.
    shape.SetVisible(0);
    EXPECT_TRUE(StopShapeMedia(shape, view));
    EXPECT_EQ(nullptr, shape.GetMediaEntry());
    EXPECT_EQ(1, shape.IsVisible());
    EXPECT_FALSE(StopShapeMedia(shape, view));

    // A Flash movie plays nothing and the shape keeps no entry; so does a
    // file found nowhere.
    EXPECT_FALSE(PlayShapeMedia(shape, 3, Wide(movie), view, 0));
    EXPECT_FALSE(PlayShapeMedia(shape, 2, u"/elsewhere/none.avi", view, 0));
    EXPECT_EQ(nullptr, shape.GetMediaEntry());
    EXPECT_EQ(0, manager->GetEntryCount());
}

// A shape's movie plays in the frame of the shape's form, not in the
// bounds its drawing takes (a glow or shadow around it).
TEST_F(ShowMedia, AShapesMoviePlaysInTheFrameOfItsForm)
{
    // The form is one inch square, placed one inch from the left and the top. At 914400 units to
    // the inch and 96 pixels to the inch, its left edge is 96 and its bottom is 2 * 96 = 192. The
    // start bounds of 80 to 210 are deliberately wider, so using them by mistake would show.
    const std::string movie = folder + "/frame.avi";
    ASSERT_TRUE(QelTestMedia::WriteMovie(movie, 20));
    const float inch = 914400.0f;
    CZorRuzuShape shape(DocTest::LibraryRect({1, inch, inch, inch, inch}, DocTest::Solid(1, 2, 3)));
    shape.SetStartBounds(RECT{80, 80, 210, 210});
    RECT frame{};
    ASSERT_TRUE(shape.GetWorldBounds(&frame));
    EXPECT_EQ(frame.left, 96);
    EXPECT_EQ(frame.bottom, 192);
    // The result is not checked, because the rectangle handed to the view is what matters. It
    // starts as all zeros, so the comparisons also fail if the view is never asked.
    PlayShapeMedia(shape, 1, Wide(movie), view, 0);
    EXPECT_EQ(view.asked.left, frame.left);
    EXPECT_EQ(view.asked.top, frame.top);
    EXPECT_EQ(view.asked.right, frame.right);
    EXPECT_EQ(view.asked.bottom, frame.bottom);
    StopShapeMedia(shape, view);
}

// Puts two plain shapes and one group member on a page and starts only the first and the last. The
// middle one shows that commands for the whole page act on existing entries and create none.
TEST_F(ShowMedia, PageShapesPauseResumeAndStopTogetherAndShapesWithoutMediaAreLeftAlone)
{
    const std::string wav = folder + "/long.wav";
    ASSERT_TRUE(QelTestMedia::WriteWav(wav, 5000));
    DocTest::Deck deck;
    Qel::Memory::SharePtr<CZorSlidePage> slide = deck.NewSlide();
    int ids[3] = {};
    for (int i = 0; i < 2; ++i) {
        Qel::Memory::SharePtr<Qel::Shape::Form> shape =
            DocTest::ZorRect({1, float(i) * 1000000.0f, 0, 900000, 900000}, DocTest::Solid(0x20, 0x40, 0x80));
        DocTest::Add(*slide, shape);
        ids[i] = int(shape->GetId());
    }
    // The third plays inside a group: the group's member is reached.
    {
        using namespace Qel::Shape;
        auto group = Group::CreateGroup();
        const OptRectF frame{1, 2000000.0f, 0, 900000, 900000};
        group->GetRecord().transformation = Transformation(0, frame, 0);
        // The child frame equals the group's own frame, so the member's coordinates are neither
        // moved nor scaled by the group.
        group->GetRecord().childFrame = frame;
        Qel::Memory::SharePtr<Form> member = DocTest::LibraryRect(frame, DocTest::Solid(0x20, 0x40, 0x80));
        // The member gets a fixed id because it is looked up by id later. It has to differ from
        // 4711, which stands for a shape that is not on the page.
        member->SetId(4700);
        group->InsertChild(0, member);
        // Ownership moves into the shared pointer here, and the local group pointer is empty
        // afterwards.
        auto groupForm = Qel::Memory::SharePtr<Form>::Adopt(std::unique_ptr<Form>(std::move(group)));
        DocTest::Add(*slide, groupForm);
        ids[2] = 4700;
    }
    CZorRuzuPage page(slide, 9144000.0f, 6858000.0f);
    // The shapes must be built before the page is given to the view, since commands by id search
    // this container.
    page.SetRuzuShapes(BuildRuzuShapeContainer(&page));
    view.page = &page;
    auto shapeOf = [&](int id) {
        // The result is used without a null check, so only ids placed on the page may be passed.
        return static_cast<CZorRuzuShape*>(page.GetRuzuShapes()->FindShape(id, 0));
    };
    CZorMediaPlayMgrImpl* manager = GetMediaPlayManager();

    RuzuPageMedia media(view, view);
    // Nothing for a shape that is not on the page, no media kind or no path.
    EXPECT_EQ(0, media.PlayShapeMediaById(4711, 2, Wide(wav)));
    EXPECT_EQ(0, media.PlayShapeMediaById(ids[0], 0, Wide(wav)));
    EXPECT_EQ(0, media.PlayShapeMediaById(ids[0], 2, CQelStringW()));
    // Two shapes of three play.
    ASSERT_EQ(1, media.PlayShapeMediaById(ids[0], 2, Wide(wav)));
    ASSERT_EQ(1, media.PlayShapeMediaById(ids[2], 2, Wide(wav)));
    EXPECT_EQ(2, manager->GetEntryCount());

    media.PauseAllMedia();
    EXPECT_EQ(1, shapeOf(ids[0])->GetMediaEntry()->paused);
    EXPECT_EQ(1, shapeOf(ids[2])->GetMediaEntry()->paused);
    // The shape without a medium was not started by the pause.
    EXPECT_EQ(nullptr, shapeOf(ids[1])->GetMediaEntry());
    media.ResumeAllMedia();
    EXPECT_EQ(0, shapeOf(ids[0])->GetMediaEntry()->paused);
    EXPECT_EQ(nullptr, shapeOf(ids[1])->GetMediaEntry());

    media.StopAllMedia();
    for (int id : ids)
        EXPECT_EQ(nullptr, shapeOf(id)->GetMediaEntry());
    EXPECT_EQ(0, manager->GetEntryCount());
    // The view outlives this local page, so the pointer is cleared before the page goes. The page
    // media is destroyed after this line and then finds no page in the view.
    view.page = nullptr;
}

TEST(ShowSounds, EffectAndTransitionSoundFilesStayInTheCacheWhateverTheirName)
{
    // The engine is shared by the whole process and may already have been set up by another test,
    // so it is initialized only once.
    if (!DocEngineObject()->IsInitialized()) {
        DocEngine::Initialize(*DocEngineObject());
        StartPageTextServices();
    }
    CZorBinCacheManager* cache = GetBinaryCache();
    ASSERT_NE(nullptr, cache);
    // Just the opening bytes of a sound file. Only paths are worked out here and nothing is
    // played, so the content need not be playable.
    const BYTE bytes[] = {'R', 'I', 'F', 'F'};
    const int id = cache->Add(bytes, sizeof bytes);
    auto document = CZorDocument::Create();
    // A name whose "extension" holds a space, a separator and a sign.
    const CQelStringW hostile(u"chime.w a;v$");
    document->GetSoundList()->AddEmbeddedSound(id, hostile, false);
    document->GetSoundList()->AddLinkedSound(u"/sounds/bell.wav", false);

    const CQelStringW path = EventSoundPath(3, hostile, -1, document.get());
    ASSERT_FALSE(path.IsEmpty());
    const std::filesystem::path file(
        QelUtf16ToUtf8(std::u16string_view(path.GetString(), size_t(path.GetLength()))));
    // The file lies exactly one folder below the cache folder, so nothing in the sound's name may
    // lead out of it.
    EXPECT_EQ(std::filesystem::path(cache->GetFolder()), file.parent_path().parent_path());
    EXPECT_EQ(".wav", file.extension().string());
    // The dot is skipped, and the cast is needed because isalnum is undefined for negative char
    // values.
    for (const char c : file.extension().string().substr(1))
        EXPECT_TRUE(std::isalnum((unsigned char)c)) << file;

    // A linked sound gives back its stored path as it is, although no such file is made here.
    EXPECT_EQ(CQelStringW(u"/sounds/bell.wav"), EventSoundPath(4, u"bell.wav", -1, document.get()));
    // Kind 2 is the gallery's sound at the index (none past its end); kinds 0
    // and 1 name no file; unknown names neither.
    const CQelStringW chime = EventSoundPath(2, u"bell.wav", 0, document.get());
    EXPECT_EQ(std::filesystem::path(QelUtf16ToUtf8(std::u16string_view(chime.GetString()))).filename(),
              "Chime.wav");
    EXPECT_TRUE(EventSoundPath(2, u"bell.wav", 99, document.get()).IsEmpty());
    for (const int kind : {0, 1, 7})
        EXPECT_TRUE(EventSoundPath(kind, u"bell.wav", 0, document.get()).IsEmpty());
    EXPECT_TRUE(EventSoundPath(3, u"missing.wav", -1, document.get()).IsEmpty());

    CNextTransitionInfo transition;
    transition.SetSoundName(u"bell.wav");
    // The name alone is not enough; until the sound is switched on there is no path.
    EXPECT_TRUE(TransitionSoundPath(transition, document.get()).IsEmpty());
    transition.SetSoundOn(1);
    EXPECT_EQ(CQelStringW(u"/sounds/bell.wav"), TransitionSoundPath(transition, document.get()));
    // The name is still bell.wav, so the empty path shows that a gallery choice goes before the
    // name, and that choice 1 is the stop entry and not a sound.
    transition.SetSoundValue1(1);
    transition.SetSoundValue2(1);
    EXPECT_TRUE(TransitionSoundPath(transition, document.get()).IsEmpty());
    // Choice n is the gallery's sound n - 2.
    transition.SetSoundValue2(5);
    const CQelStringW bell = TransitionSoundPath(transition, document.get());
    EXPECT_EQ(std::filesystem::path(QelUtf16ToUtf8(std::u16string_view(bell.GetString()))).filename(),
              "Bell.wav");
    EXPECT_EQ(GallerySoundChoice(bell), 5);
    EXPECT_EQ(GallerySoundChoice(u"/elsewhere/Bell.mp3"), 5);
    EXPECT_EQ(GallerySoundChoice(u"bell.wav"), -1);
    // 99 - 2 = 97 lies past the end of the gallery, which gives an empty path.
    transition.SetSoundValue2(99);
    EXPECT_TRUE(TransitionSoundPath(transition, document.get()).IsEmpty());
}

TEST(ShowMediaFile, FoundByNameBesideTheDocumentOnlyWhenMissing)
{
    const std::string folder = QelCreateTempFolder("mediafile");
    ASSERT_FALSE(folder.empty());
    const std::string beside = folder + "/clip.avi";
    // Sound data under a movie's name is enough, because the search goes by the file's name and
    // presence and not by its content.
    ASSERT_TRUE(QelTestMedia::WriteWav(beside, 10));
    const CQelStringW document = Wide(folder + "/deck.pptx");
    // A path with backslashes must be split as well as one with slashes. A file that exists is
    // returned unchanged, and so is a path whose name is not found beside the document. The last
    // path has no file name, and must not be turned into the document's folder, which does exist.
    const struct
    {
        CQelStringW path;
        CQelStringW expected;
    } cases[] = {
        {u"C:\\media\\clip.avi", Wide(beside)}, {u"/old/place/clip.avi", Wide(beside)},
        {Wide(beside), Wide(beside)},           {u"/old/place/other.avi", u"/old/place/other.avi"},
        {u"/old/place/", u"/old/place/"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, FindShapeMediaFile(c.path, document));
    // The document's path has no folder part, so there is no place to search and the path comes
    // back unchanged.
    EXPECT_EQ(CQelStringW(u"/old/clip.avi"), FindShapeMediaFile(u"/old/clip.avi", u"deck.pptx"));
    std::filesystem::remove_all(folder);
}

} // namespace ShowMediaTest
