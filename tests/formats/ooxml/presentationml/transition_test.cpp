// A slide's p:transition comes in as its next-transition settings and goes
// out again: the kinds with their directions, the speed and advance, the
// sound, and the extended transitions with their standard fallback.
#include "document/model/exttransitions.h"
#include "document/pages/slidelayout.h"
#include "document/pages/slidepage.h"
#include "document/pages/slidetransition.h"
#include "formats/ooxml/presentationml/transition.h"
#include "ooxml/ooxmlids.h"
#include "ooxml/sdobject.h"
#include "platform/base/convert.h"
#include "tests/formats/ooxml/presentationml/deckfixture.h"
#include "tests/formats/testelements.h"

#include <gtest/gtest.h>

#include <climits>

using namespace FormatsTest;
namespace El = OOXML::El;
namespace At = OOXML::At;
using Stsa::CNextTransitionInfo;

namespace {

// Reads the p:transition of a p:sld text into a slide.
std::unique_ptr<CNextTransitionInfo> Read(const std::string& transition, CPartBase& part)
{
    // The wrapper element lets the test hand over just the transition text. A text that does not
    // parse ends here with a null result, and no expectation fails inside the helper.
    ElementPtr root = Parse(El::p_sld, "<p:sld>" + transition + "</p:sld>");
    if (!root) return nullptr;
    CZorSlidePage page(nullptr);
    // ImportTransition stores the settings on the page instead of returning them; the expected 1
    // is its success value. The check does not stop the helper, so a failed import still reaches
    // the cast below.
    EXPECT_EQ(ImportTransition(root->GetFirstChild(El::p_transition), part, page), 1);
    // The page hands out its transition as a more general type, so the cast picks out the
    // next-transition settings. No transition, or one of another type, gives null and is passed on
    // as null.
    const auto* settings = dynamic_cast<const CNextTransitionInfo*>(page.GetTransition());
    // The settings belong to the local page, which is gone when the helper returns. The caller
    // therefore gets a copy, not the page's pointer.
    return settings ? std::make_unique<CNextTransitionInfo>(*settings) : nullptr;
}

// Writes the settings as a slide's transition into a new p:sld.
ElementPtr Write(const CNextTransitionInfo& settings, CPartBase& part, int pageType = kPageSlide)
{
    // The writer adds its result below this element, so callers look for either p:transition or
    // mc:AlternateContent among the root's children.
    ElementPtr root = Make(El::p_sld);
    CZorSlidePage slide(nullptr);
    CZorSlideLayout layout(nullptr);
    // Both pages are built, and the reference picks one. The cast on the first arm gives the
    // conditional operator the common base type; without it the two arms would be unrelated page
    // types. Any pageType other than kPageSlide selects the layout.
    CZorActiveSlide& page = pageType == kPageSlide ? static_cast<CZorActiveSlide&>(slide) : layout;
    // The page receives a clone, so the caller's const settings can be written again, as the
    // vortex settings are further down.
    page.SetTransition(settings.Clone());
    ExportTransition(root.get(), part, page);
    return root;
}

// One row drives both directions: the element as read, the id and option it must give, then the
// child name, one attribute and that attribute's value after writing.
struct KindCase
{
    const char* element;
    int id;
    int option;
    const char* writtenName;
    DWORD attribute;
    const char* writtenValue;
};

} // namespace

TEST(Transition, KindsAndDirectionsComeInAndGoOutByTheirTables)
{
    // The options are bit values shared between kinds: r is 1, l is 2, d is 4 and u is 8, while in
    // is 256 and out is 512. For a split, orient chooses the id (8 for horz, 7 for vert) and dir
    // chooses the option. The wheel differs: its option is the number of spokes itself. Rows
    // without an attribute fix the defaults, so a split without dir gives 512 and is written as
    // out, and a wipe without dir gives 2 and is written as l.
    const KindCase cases[] = {
        {"<p:split orient=\"horz\" dir=\"in\"/>", 8, 256, "split", At::orient, "horz"},
        {"<p:split orient=\"vert\"/>", 7, 512, "split", At::dir, "out"},
        {"<p:wipe dir=\"r\"/>", 4, 1, "wipe", At::dir, "r"},
        {"<p:wipe/>", 4, 2, "wipe", At::dir, "l"},
        {"<p:push dir=\"u\"/>", 1, 8, "push", At::dir, "u"},
        {"<p:strips dir=\"rd\"/>", 5, 16, "strips", At::dir, "rd"},
        {"<p:cover dir=\"ru\"/>", 3, 128, "cover", At::dir, "ru"},
        {"<p:pull dir=\"d\"/>", 2, 4, "pull", At::dir, "d"},
        {"<p:blinds dir=\"vert\"/>", 18, 2048, "blinds", At::dir, "vert"},
        {"<p:checker/>", 6, 1024, "checker", At::dir, "horz"},
        {"<p:cut thruBlk=\"0\"/>", 15, 0, "cut", At::thruBlk, ""},
        {"<p:cut thruBlk=\"1\"/>", 16, 0, "cut", At::thruBlk, "1"},
        {"<p:fade/>", 12, 0, "fade", At::thruBlk, "0"},
        {"<p:fade thruBlk=\"1\"/>", 13, 0, "fade", At::thruBlk, "1"},
        {"<p:wheel spokes=\"3\"/>", 22, 3, "wheel", At::spokes, "3"},
        {"<p:zoom dir=\"in\"/>", 24, 256, "zoom", At::dir, "in"},
        {"<p:newsflash/>", 4099, 17, "newsflash", At::dir, ""},
        {"<p:plus/>", 9, 256, "plus", At::dir, ""},
        {"<p:random/>", 100, 0, "random", At::dir, ""},
    };
    // One part serves all the rows, so the load status checked after the loop covers each read and
    // write before it.
    CSlidePart part;
    for (const KindCase& c : cases) {
        auto settings = Read(std::string("<p:transition>") + c.element + "</p:transition>", part);
        // The settings are dereferenced next, so a null result has to end the test and not merely
        // be recorded. The streamed element names the failing row.
        ASSERT_NE(settings, nullptr) << c.element;
        EXPECT_EQ(settings->transitionId, c.id) << c.element;
        EXPECT_EQ(settings->option, c.option) << c.element;
        // The values just imported are written unchanged. A wrong id or option from the reader
        // would thus show up a second time in the written element.
        ElementPtr root = Write(*settings, part);
        OOXMLElement* transition = root->GetFirstChild(El::p_transition);
        ASSERT_NE(transition, nullptr) << c.element;
        EXPECT_EQ(ChildNames(transition), c.writtenName) << c.element;
        EXPECT_EQ(Attr(transition->GetChildAt(0), c.attribute), c.writtenValue) << c.element;
    }
    EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);

    // Options the file never gives still find their direction.
    const std::pair<int, const char*> wipes[] = {{64, "d"}, {16, "r"}, {128, "u"}, {0, "l"}};
    // The values 64, 16 and 128 are diagonals: strips use 16 for rd and 128 for ru. A wipe has
    // only four directions and must still write one, so 16 becomes r and 128 becomes u. An option
    // of 0 falls back to l, the same direction a missing dir is read as.
    for (const auto& [option, dir] : wipes) {
        CNextTransitionInfo wipe;
        wipe.transitionId = 4;
        wipe.option = option;
        // The root returned by Write lives until the end of this full expression, which keeps the
        // chained element pointers valid while Attr reads them.
        EXPECT_EQ(
            Attr(Write(wipe, part)->GetFirstChild(El::p_transition)->GetFirstChild(El::p_wipe), At::dir), dir)
            << option;
    }
    // No option is set here, so the strips take their own default, the diagonal lu, where a wipe
    // would take l.
    CNextTransitionInfo strips;
    strips.transitionId = 5;
    EXPECT_EQ(
        Attr(Write(strips, part)->GetFirstChild(El::p_transition)->GetFirstChild(El::p_strips), At::dir),
        "lu");
}

TEST(Transition, SpeedDurationAndAdvance)
{
    CSlidePart part;
    // spd alone sets the duration; the program's own duration wins over it.
    auto slow = Read("<p:transition spd=\"slow\"/>", part);
    // The three durations for spd are 3000 for slow, 1000 for med and 500 when the attribute is
    // missing.
    EXPECT_EQ(slow->durationMs, 3000);
    EXPECT_EQ(slow->hasAdvanceTime, 0);
    // A missing advClick counts as on, while a missing advTm leaves the timed advance off. The two
    // are independent, as the timed case below shows with one off and the other on.
    EXPECT_EQ(slow->advanceOnClick, 1);
    EXPECT_EQ(Read("<p:transition spd=\"med\"/>", part)->durationMs, 1000);
    EXPECT_EQ(Read("<p:transition/>", part)->durationMs, 500);
    EXPECT_EQ(Read("<p:transition spd=\"slow\" zp:dur=\"1250\"/>", part)->durationMs, 1250);
    auto timed = Read("<p:transition advClick=\"0\" advTm=\"4000\"/>", part);
    EXPECT_EQ(timed->advanceOnClick, 0);
    EXPECT_EQ(timed->hasAdvanceTime, 1);
    EXPECT_EQ(timed->advanceTimeMs, 4000);

    // Times beyond the int range stay the longest, never negative.
    auto huge = Read("<p:transition zp:dur=\"4294967295\" advTm=\"2147483648\"/>", part);
    // 4294967295 is 2^32 - 1 and would turn into -1 in a signed 32-bit integer; 2147483648 is 2^31
    // and would turn into the most negative one. Both have to be cut to INT_MAX before they are
    // narrowed.
    EXPECT_EQ(huge->durationMs, INT_MAX);
    EXPECT_EQ(huge->advanceTimeMs, INT_MAX);
    // 2147483647 is INT_MAX itself, the largest value that passes through without being cut.
    EXPECT_EQ(Read("<p:transition zp:dur=\"2147483647\"/>", part)->durationMs, INT_MAX);

    ElementPtr written = Write(*slow, part);
    OOXMLElement* t = written->GetFirstChild(El::p_transition);
    EXPECT_EQ(Attr(t, At::spd), "slow");
    // The exact milliseconds travel in zp:dur, because spd knows only three steps and would lose a
    // duration such as 1250.
    EXPECT_EQ(Attr(t, At::zp_dur), "3000");
    // The advance time is written only when its flag is set: slow was read without advTm and
    // writes none, while timed writes its 4000 back.
    EXPECT_EQ(Attr(t, At::advTm), "");
    EXPECT_EQ(ChildNames(t), ""); // id 0: attributes only
    EXPECT_EQ(Attr(Write(*timed, part)->GetFirstChild(El::p_transition), At::advTm), "4000");

    // The rows sit on both sides of the two limits. Durations below 1000 are fast, from 1000 up to
    // 2999 med, and from 3000 slow. Both limits belong to the slower step, so the 3000 and 1000
    // that slow and med are read as go out under the same names.
    const std::pair<int, const char*> speeds[] = {
        {999, "fast"}, {1000, "med"}, {2999, "med"}, {3000, "slow"}};
    for (const auto& [ms, speed] : speeds) {
        CNextTransitionInfo settings;
        settings.durationMs = ms;
        EXPECT_EQ(Attr(Write(settings, part)->GetFirstChild(El::p_transition), At::spd), speed) << ms;
    }
}

TEST(Transition, ExtendedTransitionsTravelWithAStandardFallback)
{
    CSlidePart part;
    // Read from the extension element (the choice the reader takes).
    auto vortex =
        Read("<p:transition><zp:qelExtTransition type=\"vortex\" attr=\"l\"/></p:transition>", part);
    ASSERT_NE(vortex, nullptr);
    EXPECT_EQ(vortex->transitionId, 25);
    // The attr value l gives option 2, the same bit a wipe uses for l, so extended and standard
    // transitions share one set of direction values.
    EXPECT_EQ(vortex->option, 2);

    ElementPtr root = Write(*vortex, part);
    // For an extended transition the wrapper takes the place of p:transition directly under the
    // root. The two p:transition elements are found one level deeper, in the choice and in the
    // fallback.
    EXPECT_EQ(ChildNames(root.get()), "AlternateContent");
    OOXMLElement* alternate = root->GetFirstChild(El::mc_AlternateContent);
    EXPECT_EQ(ChildNames(alternate), "Choice Fallback");
    OOXMLElement* choice = alternate->GetFirstChild(El::mc_Choice);
    // Requires holds a namespace prefix. A reader that does not understand that namespace skips
    // the choice and takes the fallback, so the extension element must stay inside the choice.
    EXPECT_EQ(Attr(choice, At::Requires), "zp");
    OOXMLElement* extension = choice->GetFirstChild(El::p_transition)->GetFirstChild(El::zp_qelExtTransition);
    ASSERT_NE(extension, nullptr);
    EXPECT_EQ(Attr(extension, At::type), "vortex");
    EXPECT_EQ(Attr(extension, At::attr), "l");
    OOXMLElement* fallback = alternate->GetFirstChild(El::mc_Fallback)->GetFirstChild(El::p_transition);
    // The fallback has to be a transition from the standard set; for the vortex it is a fade that
    // does not pass through black, hence thruBlk 0.
    EXPECT_EQ(ChildNames(fallback), "fade");
    EXPECT_EQ(Attr(fallback->GetFirstChild(El::p_fade), At::thruBlk), "0");

    // The stand-ins of the wipe- and clock-like transitions.
    CNextTransitionInfo soft;
    soft.transitionId = 10;
    soft.option = 4;
    OOXMLElement* softFallback = Write(soft, part)
                                     ->GetFirstChild(El::mc_AlternateContent)
                                     ->GetFirstChild(El::mc_Fallback)
                                     ->GetFirstChild(El::p_transition);
    EXPECT_EQ(Attr(softFallback->GetFirstChild(El::p_wipe), At::dir), "d");
    // The clock-like transition falls back to a wheel with one spoke, even though its option is
    // left unset here.
    CNextTransitionInfo clock;
    clock.transitionId = 11;
    EXPECT_EQ(Attr(Write(clock, part)
                       ->GetFirstChild(El::mc_AlternateContent)
                       ->GetFirstChild(El::mc_Fallback)
                       ->GetFirstChild(El::p_transition)
                       ->GetFirstChild(El::p_wheel),
                   At::spokes),
              "1");

    // A layout writes the plain form.
    EXPECT_EQ(ChildNames(Write(*vortex, part, kPageLayout).get()), "transition");

    // Without the extended table a slide keeps its transition in the plain form.
    const ExtendedTransitionTable* installed = GetExtendedTransitionTable();
    // The table is replaced for a single write and put back before anything is checked. The writes
    // further down expect the AlternateContent form again, so the restoring call must stay ahead
    // of them.
    SetExtendedTransitionTable(nullptr);
    ElementPtr plain = Write(*vortex, part);
    SetExtendedTransitionTable(installed);
    EXPECT_EQ(ChildNames(plain.get()), "transition");
    // The vortex text gave neither spd nor zp:dur, so its duration is the default 500, and the
    // plain form carries it as well.
    EXPECT_EQ(Attr(plain->GetFirstChild(El::p_transition), At::zp_dur), "500");

    // An extension this program cannot play is kept and written back as read.
    auto unknown =
        Read("<p:transition><zp:qelExtTransition type=\"sparkle\" attr=\"x7\"/></p:transition>", part);
    ASSERT_NE(unknown, nullptr);
    // The type name is kept as text because no id stands for it. The export below needs this text
    // to write the same element again.
    EXPECT_EQ(QelUtf16ToUtf8(unknown->extensionType.GetString()), "sparkle");
    ElementPtr kept = Write(*unknown, part);
    OOXMLElement* keptExtension = kept->GetFirstChild(El::mc_AlternateContent)
                                      ->GetFirstChild(El::mc_Choice)
                                      ->GetFirstChild(El::p_transition)
                                      ->GetFirstChild(El::zp_qelExtTransition);
    ASSERT_NE(keptExtension, nullptr);
    EXPECT_EQ(Attr(keptExtension, At::type), "sparkle");
    EXPECT_EQ(Attr(keptExtension, At::attr), "x7");
    // An unknown extension is not a load failure: after all these reads and writes the shared part
    // still reports a clean status.
    EXPECT_EQ(part.GetLoadStatus(), PartLoadClean);
}

TEST(Transition, SoundsComeFromTheGalleryOrThePackageAndGoBackAsWaveParts)
{
    DeckFixture deck;
    // The fake services work in the deck's directory, so the deck must exist first. Being declared
    // second, they are also destroyed before it.
    FakeMediaServices media(deck.dir.File(""));
    CSlidePart& part = deck.Reading(1);
    OOXML::COOXMLPart* package = part.GetPackagePart();
    ASSERT_NE(package, nullptr);

    // A gallery sound: its gallery position plus 2, looping.
    auto gallery = Read("<p:transition><p:sndAc><p:stSnd loop=\"1\"><p:snd r:embed=\"rId99\" "
                        "name=\"Applause\" builtIn=\"1\"/></p:stSnd></p:sndAc></p:transition>",
                        part);
    ASSERT_NE(gallery, nullptr);
    EXPECT_TRUE(gallery->HasSound());
    // In soundValue1 a 1 stands for a gallery sound and a 0 for one stored in the file, as the
    // last import of this test shows. The 2 in soundValue2 is gallery position 0 plus 2; the value
    // 1 is used for the stop entry below.
    EXPECT_EQ(gallery->soundValue1, 1);
    EXPECT_EQ(gallery->soundValue2, 2);
    EXPECT_EQ(gallery->loopSound, 1);

    // p:endSnd: the gallery entry without a file, the sound that stops the
    // one playing (the show stops it), written back as it came.
    auto stop = Read("<p:transition><p:sndAc><p:endSnd/></p:sndAc></p:transition>", part);
    EXPECT_TRUE(stop->HasSound());
    EXPECT_EQ(stop->soundValue1, 1);
    EXPECT_EQ(stop->soundValue2, 1);
    ElementPtr quiet = Write(*stop, part);
    EXPECT_EQ(ChildNames(quiet->GetFirstChild(El::p_transition)), "sndAc");
    EXPECT_EQ(ChildNames(quiet->GetFirstChild(El::p_transition)->GetFirstChild(El::p_sndAc)), "endSnd");

    // Written into the slide part: p:snd (the schema's element) under
    // p:stSnd, stored as a new sound part of the package.
    ElementPtr parsed = Parse(El::p_sld, "<p:sld/>");
    // The new p:sld is hung into the root of the real package part, so the export works on a tree
    // that belongs to the package. The move gives up the test's ownership, and only the returned
    // pointer is used from here on.
    OOXMLElement* root = package->GetRootElement()->AppendChild(std::move(parsed));
    ASSERT_NE(root, nullptr);
    CZorSlidePage page(nullptr);
    page.SetTransition(gallery->Clone());
    EXPECT_EQ(ExportTransition(root, part, page), 1);
    OOXMLElement* start =
        root->GetFirstChild(El::p_transition)->GetFirstChild(El::p_sndAc)->GetFirstChild(El::p_stSnd);
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(Attr(start, At::loop), "1");
    OOXMLElement* sound = start->GetFirstChild(El::p_snd);
    ASSERT_NE(sound, nullptr);
    EXPECT_EQ(Attr(sound, At::builtIn), "1");
    EXPECT_EQ(Attr(sound, At::name), "applause.wav"); // the file name, extension included
    // Looking the written id up in the package part proves that the export also made the
    // relationship and did not just fill in an attribute.
    OOXML::COOXMLPart* wave = package->GetPartByID(sound->GetString(At::r_embed).GetString());
    ASSERT_NE(wave, nullptr);
    std::string bytes;
    ASSERT_EQ(wave->ReadData(bytes), S_OK);
    EXPECT_EQ(bytes, "RIFF gallery");

    // Read back from the written element: a stored sound through the cache,
    // recorded in the document's sound list under its name.
    sound->SetBool(At::builtIn, FALSE);
    sound->SetString(At::name, u"Cheer");
    auto stored = std::make_unique<CNextTransitionInfo>();
    // The importer is run directly on the written element, since the Read helper would parse a new
    // tree of its own.
    CZOR_SlideTransition importer(root->GetFirstChild(El::p_transition), &part, *stored);
    EXPECT_EQ(importer.ImportWithAttributes(), 1);
    EXPECT_TRUE(stored->HasSound());
    EXPECT_EQ(stored->soundValue1, 0);
    EXPECT_EQ(QelUtf16ToUtf8(stored->soundName.GetString()), "Cheer");
    EXPECT_EQ(media.registered.count("Cheer"), 1u);

    // Without the cache a stored sound cannot be read: the part says so.
    media.cache = false;
    // A second part starts with its own load status, so the failure cannot be mixed up with
    // earlier results. It shares the package part, which keeps the relationship id resolvable and
    // leaves the cache as the only difference.
    CSlidePart other;
    other.SetPackagePart(package);
    auto lost = std::make_unique<CNextTransitionInfo>();
    CZOR_SlideTransition again(root->GetFirstChild(El::p_transition), &other, *lost);
    again.ImportWithAttributes();
    EXPECT_EQ(other.GetLoadStatus(), PartLoadPartFailed);
}
