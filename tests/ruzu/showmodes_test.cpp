// The presenter's modes on a page of code-built rectangles: the click
// actions and their tracker, pointer pictures and animated cursor files,
// pens and ink, the break screen, stamps, the spotlight and the hover
// emphasis, each alone and mirrored between two views of one show.
#include "commands/ruzuhyperlinkset.h"
#include "document/pages/animationrecords.h"
#include "document/shapes/hyperlinkactions.h"
#include "document/shapes/hyperlinkinfo.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/graphics.h"
#include "platform/gdiplus/image.h"
#include "platform/gdiplus/matrix.h"
#include "platform/gdiplus/path.h"
#include "platform/ui/window.h"
#include "platform/win/dc.h"
#include "platform/win/message.h"
#include "ruzu/modes/breakstateeditor.h"
#include "ruzu/modes/emphasisaction.h"
#include "ruzu/modes/inkstateeditor.h"
#include "ruzu/modes/ruzucursor.h"
#include "ruzu/modes/shapeaction.h"
#include "ruzu/modes/shapeactiontracker.h"
#include "ruzu/modes/spotlightstateeditor.h"
#include "ruzu/modes/stampstateeditor.h"
#include "ruzu/render/ruzubitmap.h"
#include "ruzu/render/ruzuoutline.h"
#include "ruzu/render/ruzushape.h"
#include "shape/style/shapesurface.h"
#include "tests/ruzu/modetestsupport.h"
#include "tests/support/tempfolder.h"

#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <unistd.h>
#include <vector>

namespace RuzuShowModesTest {

using namespace RuzuModeTest;
using namespace Qel::Gdiplus;

bool Same(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The centre of rectangle i of a ModeSlide at x inches: page pixels.
POINT Centre(float xInches)
{
    return POINT{LONG(xInches * 96.0f + 48.0f), 96 + 48};
}

void AddTrigger(ModeSlide& s, int index)
{
    auto timeline = std::make_unique<AnimationTimeline>();
    timeline->AddGroup()->SetShapeTrigger(s.ids[size_t(index)]);
    s.slide->SetTimeline(std::move(timeline));
}

void AddLink(ModeSlide& s, int index, const char16_t* url, bool highlight, const char16_t* tip = nullptr)
{
    auto link = std::make_unique<HyperlinkInfo>();
    link->SetAction(std::make_unique<CZorHyperlinkTargetAction>(CQelStringW(url)));
    link->highlightClick = highlight ? 1 : 0;
    if (tip) link->SetTooltip(CQelStringW(tip));
    s.Form(index)->SetHyperlink(std::move(link));
    // The show's shapes are made for the page as it is now (a shape reads
    // its own link's highlight when it is made).
    s.page->SetRuzuShapes(BuildRuzuShapeContainer(s.page.get()));
    s.buffers.RenderPage(s.page.get(), 0);
}

TEST(RuzuClickActions, TriggerWinsOverHyperlinkAndIsFoundUnderOtherShapes)
{
    // Rectangle 1 at 1.5 inches covers the right half of rectangle 0.
    ModeSlide s({1.0f, 1.5f});
    AddTrigger(s, 0);
    AddLink(s, 0, u"https://example.org/", false);
    FakeView view(&s.buffers);
    CZorRuzuShapeActionTracker tracker(&view, &s.buffers);
    // On the part that only rectangle 0 covers: the trigger runs, not the
    // link.
    tracker.ActAt(POINT{110, 144});
    ASSERT_EQ(view.commands, std::vector<int>{kRuzuActionShapeTrigger});
    EXPECT_EQ(view.sets[0], s.ids[0]);
    // Where rectangle 1 lies over it the trigger is still found (triggers
    // go by the timeline, not by drawing order) ...
    EXPECT_EQ(tracker.FindShapeAt(POINT{180, 144}), s.Shape(0));
    // ... but a link under a shape without a link is not.
    CZorRuzuShapeHyperlinkAction links(&s.buffers, &view);
    std::unique_ptr<Qel::Shape::Surface> surface = MakeRuzuHitSurface(s.page.get());
    RuzuActionContext context{surface.get(), 1.0f};
    EXPECT_EQ(links.FindShapeAt(context, POINT{180, 144}), nullptr);
    EXPECT_EQ(links.FindShapeAt(context, POINT{110, 144}), s.Shape(0));
    // Hidden shapes (before their entrance) never answer.
    s.Shape(0)->SetVisible(0);
    EXPECT_EQ(tracker.FindShapeAt(POINT{110, 144}), nullptr);
    EXPECT_EQ(tracker.CanActAt(POINT{110, 144}), 0);
}

TEST(RuzuClickActions, HyperlinkCommandCarriesTheLinkAndItsTooltip)
{
    ModeSlide s({1.0f});
    AddLink(s, 0, u"MailTo:someone@example.org", false);
    FakeView view(&s.buffers);
    CZorRuzuShapeActionTracker tracker(&view, &s.buffers);
    tracker.ActAt(Centre(1.0f));
    ASSERT_EQ(view.commands, std::vector<int>{kRuzuActionShapeHyperlink});
    EXPECT_EQ(view.sets[0], s.ids[0]);
    // The link set: URL target kind 7 with the mail flag and the target.
    const CQelParameterSet link = BuildHyperlinkParameterSet(s.Form(0)->GetHyperlink());
    EXPECT_EQ(ParamGetInt(link, ZorHyperlinkSetKey::ActionKind), 7);
    CQelParameterSet target;
    ASSERT_TRUE(ParamGetSubSet(link, ZorHyperlinkSetKey::TargetSet, target));
    EXPECT_EQ(ParamGetInt(target, ZorHyperlinkActionKey::Value), 1);
    EXPECT_EQ(std::u16string(ParamGetString(target, ZorHyperlinkActionKey::Target)),
              u"MailTo:someone@example.org");
    // Without a tooltip text the target is the tooltip; leaving the shape
    // hides it.
    tracker.RuzuTipAt(Centre(1.0f));
    EXPECT_EQ(view.tip, u"MailTo:someone@example.org");
    tracker.RuzuTipAt(POINT{700, 600});
    EXPECT_EQ(view.tip, u"");
    // Each action travels in its own set; what the set cannot carry is not
    // sent at all.
    struct Kind
    {
        std::unique_ptr<IZorHyperlinkAction> action;
        int kind;
        DWORD item, setId;
        LONG first;
    };
    Kind kinds[] = {
        {nullptr, 0, 0, 0, 0},
        {std::make_unique<CZorHyperlinkRuzuJumpAction>(3), 1, ZorHyperlinkSetKey::JumpSet, 12420, 3},
        {std::make_unique<CZorHyperlinkCustomRuzuAction>(7, 1), 3, ZorHyperlinkSetKey::CustomRuzuSet, 12421,
         7},
        {std::make_unique<CZorHyperlinkProgramAction>(CQelStringW(u"/bin/x")), 6,
         ZorHyperlinkSetKey::ProgramSet, 12423, 0},
        {std::make_unique<CZorHyperlinkAudioFileAction>(CQelStringW(u"/tmp/a.wav")), 10,
         ZorHyperlinkSetKey::MediaSet, 12424, 3},
    };
    for (Kind& k : kinds) {
        HyperlinkInfo info;
        if (k.action) info.SetAction(std::move(k.action));
        const CQelParameterSet made = BuildHyperlinkParameterSet(&info);
        ASSERT_TRUE(made) << k.kind;
        EXPECT_EQ(ParamGetInt(made, ZorHyperlinkSetKey::ActionKind), k.kind);
        CQelParameterSet sub;
        EXPECT_EQ(k.item != 0, bool(ParamGetSubSet(made, k.item ? k.item : ZorHyperlinkSetKey::FileSet, sub)))
            << k.kind;
        if (k.item) {
            EXPECT_EQ(sub->GetSetId(), k.setId);
            EXPECT_EQ(ParamGetInt(sub, ZorHyperlinkActionKey::Value), k.first) << k.kind;
        }
    }
    HyperlinkInfo plain;
    plain.SetAction(std::make_unique<CZorHyperlinkMediaFileAction>(CQelStringW(u"/tmp/m.avi")));
    EXPECT_FALSE(BuildHyperlinkParameterSet(&plain));
    // A sound the shape keeps travels with its name and the sound itself,
    // and the command rebuilds the same action from the set; without its
    // sound there is nothing to send.
    HyperlinkInfo wav;
    auto kept = std::make_unique<CZorHyperlinkWavAudioFileAction>(
        std::make_unique<HyperlinkSound>(7, CQelStringW(u"chime.wav"), 0));
    kept->name = u"chime.wav";
    wav.SetAction(std::move(kept));
    const CQelParameterSet wavSet = BuildHyperlinkParameterSet(&wav);
    ASSERT_TRUE(wavSet);
    EXPECT_EQ(ParamGetInt(wavSet, ZorHyperlinkSetKey::ActionKind), 10);
    const std::unique_ptr<HyperlinkInfo> rebuilt = ReadHyperlinkFromParameterSet(wavSet);
    ASSERT_TRUE(rebuilt);
    const auto* back = dynamic_cast<const CZorHyperlinkWavAudioFileAction*>(rebuilt->GetAction());
    ASSERT_TRUE(back);
    EXPECT_TRUE(back->IsEqual(*wav.GetAction()));
    ASSERT_TRUE(back->sound.Get());
    EXPECT_EQ(back->sound->kind, 1);
    EXPECT_EQ(back->sound->cacheId, 7);
    HyperlinkInfo silent;
    silent.SetAction(std::make_unique<CZorHyperlinkWavAudioFileAction>(nullptr));
    EXPECT_FALSE(BuildHyperlinkParameterSet(&silent));

    // A link that does nothing on a click is no click action.
    s.Form(0)->SetHyperlink(std::make_unique<HyperlinkInfo>());
    EXPECT_EQ(tracker.CanActAt(Centre(1.0f)), 0);
}

TEST(RuzuClickActions, PressedHighlightFollowsTheHeldButton)
{
    ModeSlide s({1.0f});
    AddLink(s, 0, u"https://example.org/", true);
    FakeView view(&s.buffers);
    CZorRuzuShapeActionTracker tracker(&view, &s.buffers);
    // With the button up nothing is marked.
    tracker.UpdatePressedHighlight(Centre(1.0f));
    EXPECT_EQ(s.Shape(0)->IsHighlighted(), 0);
    // Pressed on it: marked and its box repainted.
    tracker.SetArmed(1);
    tracker.UpdatePressedHighlight(Centre(1.0f));
    EXPECT_EQ(s.Shape(0)->IsHighlighted(), 1);
    // Moved off while pressed: the mark goes, its box grown by a pixel is
    // repainted.
    view.redrawn.clear();
    tracker.UpdatePressedHighlight(POINT{700, 600});
    EXPECT_EQ(s.Shape(0)->IsHighlighted(), 0);
    const RECT& start = s.Shape(0)->GetStartBounds();
    ASSERT_EQ(view.redrawn.size(), 1u);
    EXPECT_EQ(view.redrawn[0].left, start.left - 1);
    EXPECT_EQ(view.redrawn[0].bottom, start.bottom + 1);
    // Released outside any shape: acts on nothing, but it was armed.
    EXPECT_EQ(tracker.ClickAt(POINT{700, 600}), 1);
    EXPECT_TRUE(view.commands.empty());
    EXPECT_EQ(tracker.ClickAt(POINT{700, 600}), 0);
}

// A picture (40 x 40 unless told) with an opaque red square of 20 x 20 in
// its top-left corner, in a format of its own.
struct PictureFile
{
    explicit PictureFile(int width = 40, int height = 40, const WCHAR* mime = u"image/png")
    {
        path = folder + "/picture";
        Bitmap picture(width, height);
        for (int y = 0; y < std::min(20, height); ++y)
            for (int x = 0; x < std::min(20, width); ++x)
                picture.SetPixel(x, y, 0xFFFF0000u);
        CLSID encoder{};
        FindEncoderByMimeType(mime, &encoder);
        picture.Save(path.c_str(), &encoder);
    }
    // A file of the bytes.
    explicit PictureFile(const std::vector<BYTE>& bytes)
    {
        path = folder + "/picture";
        FILE* file = std::fopen(path.c_str(), "wb");
        if (file) {
            std::fwrite(bytes.data(), 1, bytes.size(), file);
            std::fclose(file);
        }
    }
    ~PictureFile() { std::remove(path.c_str()); }
    CQelStringW Path() const
    {
        std::u16string wide(path.begin(), path.end());
        return CQelStringW(wide.c_str());
    }
    QelTest::TempFolder temp{"ruzumodes"};
    std::string folder = temp.Path(), path;
};

TEST(RuzuCursors, PicturePointersScaleWithTheZoomAndTheirHotSpotRounds)
{
    PictureFile file;
    struct Case
    {
        float zoom;
        UINT hotX, hotY;
        LONG side, wantX, wantY;
    } cases[] = {
        {1.0f, 20, 10, 40, 20, 10},
        {0.5f, 20, 10, 20, 10, 5},
        // 2.5 rounds away from zero.
        {0.5f, 5, 5, 20, 3, 3},
        {1.5f, 3, 1, 60, 5, 2},
    };
    for (const Case& c : cases) {
        std::unique_ptr<CZorRuzuZoomImageCursor> cursor =
            MakeZoomImageCursor(file.Path(), c.hotX, c.hotY, c.zoom);
        SIZE size{};
        POINT hot{};
        ASSERT_TRUE(QelGetCursorInfo(cursor->GetCursor(), &size, &hot)) << c.zoom;
        EXPECT_EQ(size.cx, c.side) << c.zoom;
        EXPECT_EQ(hot.x, c.wantX) << c.zoom << " " << c.hotX;
        EXPECT_EQ(hot.y, c.wantY) << c.zoom << " " << c.hotY;
    }
    // Sized to the stamp's size, then remade for a new zoom at that size.
    std::unique_ptr<CZorRuzuZoomImageCursor> sized =
        MakeSizedZoomImageCursor(file.Path(), 40, 10, 80, 20, 1.0f);
    std::unique_ptr<CZorRuzuZoomImageCursor> twice = RemakeZoomImageCursor(*sized, 2.0f);
    SIZE size{};
    POINT hot{};
    ASSERT_TRUE(QelGetCursorInfo(twice->GetCursor(), &size, &hot));
    EXPECT_EQ(size.cx, 160);
    EXPECT_EQ(size.cy, 40);
    EXPECT_EQ(hot.x, 80);
    // A missing picture makes a pointer without a handle.
    EXPECT_EQ(MakeZoomImageCursor(CQelStringW(u"/nonexistent/x.png"), 1, 1, 1.0f)->GetCursor(), nullptr);
}

// A pointer is at most 1024 pixels a side, at the picture's own size and at
// the show's zoom: a picture that cannot make one is refused by the size its
// header declares, before it is decoded, in every format. A GIF file of 100
// bytes declaring a frame of 2816 x 4352 once took most of a minute and a
// gigabyte at zoom 2.
TEST(RuzuCursors, APictureTooLargeForAPointerIsRefusedByItsSize)
{
    auto pointerWidth = [](const CZorRuzuZoomImageCursor& cursor) {
        SIZE size{};
        POINT hot{};
        return QelGetCursorInfo(cursor.GetCursor(), &size, &hot) ? size.cx : LONG(0);
    };
    const struct
    {
        int width;
        const WCHAR* mime;
        float zoom;
        LONG made; // the pointer's width; 0: none
    } cases[] = {
        {1024, u"image/png", 1.0f, 1024}, {1025, u"image/png", 1.0f, 0},  {512, u"image/gif", 2.0f, 1024},
        {513, u"image/gif", 2.0f, 0},     {600, u"image/bmp", 2.0f, 0},   {2000, u"image/jpeg", 0.25f, 0},
        {1000, u"image/jpeg", 0.5f, 500}, {1100, u"image/tiff", 0.5f, 0}, {700, u"image/tiff", 1.0f, 700},
    };
    for (const auto& c : cases) {
        PictureFile file(c.width, 8, c.mime);
        const auto cursor = MakeZoomImageCursor(file.Path(), 0, 0, c.zoom);
        EXPECT_EQ(pointerWidth(*cursor), c.made)
            << QelUtf16ToUtf8(c.mime) << " " << c.width << " at " << c.zoom;
        EXPECT_EQ(cursor->GetPicture() != nullptr, c.made != 0) << c.width;
    }

    // The small file with the huge frame, at both ends of the zooms.
    std::vector<BYTE> gif = {
        'G',  'I', 'F', '8',  '9',  'a',  16,   0,    16,   0,    0, 0,   0, // a 16 x 16 screen
        0x2C, 0,   0,   0,    0,    0x00, 0x0B, 0x00, 0x11, 0x80,            // a frame of 2816 x 4352
        0,    0,   0,   0xFF, 0xFF, 0xFF, 2,    2,    0x84, 0x51, 0, 0x3B};
    gif.resize(100, 0);
    PictureFile huge(gif);
    for (float zoom : {0.25f, 1.0f, 2.0f}) {
        const auto cursor = MakeZoomImageCursor(huge.Path(), 0, 0, zoom);
        EXPECT_EQ(cursor->GetCursor(), nullptr) << zoom;
        EXPECT_EQ(cursor->GetPicture(), nullptr) << zoom;
    }

    // A pointer of a stamp's size: the size it is made at counts.
    PictureFile small;
    EXPECT_EQ(pointerWidth(*MakeSizedZoomImageCursor(small.Path(), 0, 0, 512, 100, 2.0f)), 1024);
    EXPECT_EQ(MakeSizedZoomImageCursor(small.Path(), 0, 0, 600, 100, 2.0f)->GetCursor(), nullptr);
}

// An animated cursor file: RIFF "ACON", a "fram" list whose first "icon"
// is a cursor file of one 2 x 2 picture (hot spot 1, 0).
std::vector<BYTE> AniFile(int bits)
{
    auto u16 = [](std::vector<BYTE>& v, unsigned x) {
        v.push_back(BYTE(x));
        v.push_back(BYTE(x >> 8));
    };
    auto u32 = [&](std::vector<BYTE>& v, unsigned x) {
        u16(v, x & 0xFFFF);
        u16(v, x >> 16);
    };
    std::vector<BYTE> dib;
    u32(dib, 40);
    u32(dib, 2);
    u32(dib, 4); // twice the height: colours and mask
    u16(dib, 1);
    u16(dib, unsigned(bits));
    for (int i = 0; i < 6; ++i)
        u32(dib, 0);
    if (bits == 32) {
        // Bottom row first: blue opaque, half-transparent green; top row
        // red opaque, transparent.
        for (DWORD p : {0xFF0000FFu, 0x8000FF00u, 0xFFFF0000u, 0x00000000u})
            u32(dib, p);
    } else {
        // One bit: palette black and white; rows of 4 bytes.
        u32(dib, 0x000000);
        u32(dib, 0xFFFFFF);
        for (BYTE row : {BYTE(0x40), BYTE(0x80)}) {
            dib.push_back(row);
            dib.insert(dib.end(), 3, 0);
        }
    }
    // The mask: bottom row's right pixel transparent.
    for (BYTE row : {BYTE(0x40), BYTE(0x00)}) {
        dib.push_back(row);
        dib.insert(dib.end(), 3, 0);
    }
    std::vector<BYTE> cur;
    u16(cur, 0);
    u16(cur, 2);
    u16(cur, 1);
    cur.push_back(2);
    cur.push_back(2);
    cur.push_back(0);
    cur.push_back(0);
    u16(cur, 1);
    u16(cur, 0);
    u32(cur, unsigned(dib.size()));
    u32(cur, 22);
    cur.insert(cur.end(), dib.begin(), dib.end());
    std::vector<BYTE> list{'f', 'r', 'a', 'm', 'i', 'c', 'o', 'n'};
    u32(list, unsigned(cur.size()));
    list.insert(list.end(), cur.begin(), cur.end());
    std::vector<BYTE> body{'A', 'C', 'O', 'N', 'a', 'n', 'i', 'h'};
    u32(body, 4);
    u32(body, 0);
    body.insert(body.end(), {'L', 'I', 'S', 'T'});
    u32(body, unsigned(list.size()));
    body.insert(body.end(), list.begin(), list.end());
    std::vector<BYTE> file{'R', 'I', 'F', 'F'};
    u32(file, unsigned(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(RuzuCursors, AnimatedCursorFilesShowTheirFirstPicture)
{
    RuzuCursorPicture picture;
    const std::vector<BYTE> colour = AniFile(32);
    ASSERT_TRUE(ReadFirstCursorPicture(colour.data(), colour.size(), &picture));
    EXPECT_EQ(picture.width, 2);
    EXPECT_EQ(picture.height, 2);
    EXPECT_EQ(picture.hotSpot.x, 1);
    EXPECT_EQ(picture.hotSpot.y, 0);
    // Rows top-down, the picture's own alpha kept.
    EXPECT_EQ(picture.argb, (std::vector<DWORD>{0xFFFF0000u, 0x00000000u, 0xFF0000FFu, 0x8000FF00u}));
    // Without alpha of its own the mask cuts the transparent pixel out.
    const std::vector<BYTE> mono = AniFile(1);
    ASSERT_TRUE(ReadFirstCursorPicture(mono.data(), mono.size(), &picture));
    EXPECT_EQ(picture.argb, (std::vector<DWORD>{0xFFFFFFFFu, 0xFF000000u, 0xFF000000u, 0x00000000u}));

    // Cut short anywhere, or with a size that reaches past the bytes, a
    // file gives nothing (and reads nothing outside its bytes).
    for (size_t cut : {size_t(4), size_t(12), size_t(30), size_t(60), colour.size() - 1}) {
        std::vector<BYTE> shorter(colour.begin(), colour.begin() + long(cut));
        EXPECT_FALSE(ReadFirstCursorPicture(shorter.data(), shorter.size(), &picture)) << cut;
    }
    std::vector<BYTE> lying = colour;
    // The cursor file starts 44 bytes in; its entry's length 14 bytes later.
    lying[58] = 0xFF;
    lying[59] = 0xFF;
    EXPECT_FALSE(ReadFirstCursorPicture(lying.data(), lying.size(), &picture));
}

// An animated cursor of the two pictures above (the colour one, then the
// one-bit one) with its header's rate, a rate per step and a sequence.
std::vector<BYTE> TwoFrameAniFile(unsigned headerRate, const std::vector<unsigned>& rates,
                                  const std::vector<unsigned>& sequence)
{
    auto u32 = [](std::vector<BYTE>& v, unsigned x) {
        for (int i = 0; i < 4; ++i)
            v.push_back(BYTE(x >> (8 * i)));
    };
    // Each single-picture file holds its cursor file 44 bytes in.
    const std::vector<BYTE> first = AniFile(32), second = AniFile(1);
    std::vector<BYTE> list{'f', 'r', 'a', 'm'};
    for (const std::vector<BYTE>* file : {&first, &second}) {
        list.insert(list.end(), {'i', 'c', 'o', 'n'});
        u32(list, unsigned(file->size() - 44));
        list.insert(list.end(), file->begin() + 44, file->end());
    }
    std::vector<BYTE> body{'A', 'C', 'O', 'N', 'a', 'n', 'i', 'h'};
    u32(body, 36);
    for (unsigned word : {36u, 2u, unsigned(sequence.size()), 0u, 0u, 0u, 0u, headerRate, 3u})
        u32(body, word);
    auto chunk = [&](const char* id, const std::vector<unsigned>& words) {
        if (words.empty()) return;
        body.insert(body.end(), id, id + 4);
        u32(body, unsigned(words.size() * 4));
        for (unsigned word : words)
            u32(body, word);
    };
    chunk("rate", rates);
    chunk("seq ", sequence);
    body.insert(body.end(), {'L', 'I', 'S', 'T'});
    u32(body, unsigned(list.size()));
    body.insert(body.end(), list.begin(), list.end());
    std::vector<BYTE> file{'R', 'I', 'F', 'F'};
    u32(file, unsigned(body.size()));
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

TEST(RuzuCursors, AnimatedCursorFilesStepThroughTheirSequence)
{
    using Steps = std::vector<std::pair<int, uint32_t>>;
    auto stepsOf = [](const std::vector<BYTE>& file) {
        RuzuAniCursorFrames frames;
        Steps steps;
        if (!ReadCursorFrames(file.data(), file.size(), &frames)) return steps;
        for (const RuzuAniCursorStep& step : frames.steps)
            steps.emplace_back(step.frame, step.milliseconds);
        return steps;
    };
    // Rates in jiffies of 1/60 s; a step's 0 takes the header's rate, a
    // header's 0 100 ms, a tiny rate 16 ms; a sequence entry naming no
    // frame is dropped; without a sequence the frames show in order.
    EXPECT_EQ(stepsOf(TwoFrameAniFile(6, {0, 12, 3, 0}, {0, 1, 1, 7})), (Steps{{0, 100}, {1, 200}, {1, 50}}));
    EXPECT_EQ(stepsOf(TwoFrameAniFile(0, {}, {})), (Steps{{0, 100}, {1, 100}}));
    EXPECT_EQ(stepsOf(TwoFrameAniFile(30, {}, {1, 0})), (Steps{{1, 500}, {0, 500}}));
    EXPECT_EQ(stepsOf(TwoFrameAniFile(0, {1}, {1})), (Steps{{1, 16}}));
    // A single picture's file: one step that stays; the first picture of
    // the two-frame file is the colour one.
    const std::vector<BYTE> single = AniFile(32);
    EXPECT_EQ(stepsOf(single), (Steps{{0, 100}}));
    RuzuAniCursorFrames frames;
    const std::vector<BYTE> two = TwoFrameAniFile(6, {}, {});
    ASSERT_TRUE(ReadCursorFrames(two.data(), two.size(), &frames));
    ASSERT_EQ(frames.frames.size(), 2u);
    EXPECT_EQ(frames.frames[0].argb[0], 0xFFFF0000u);
    EXPECT_EQ(frames.frames[1].argb[0], 0xFFFFFFFFu);
    // Cut short, the frames read before the cut stay; no frame, nothing.
    for (size_t cut : {size_t(12), size_t(80), two.size() - 1}) {
        std::vector<BYTE> shorter(two.begin(), two.begin() + long(cut));
        RuzuAniCursorFrames read;
        const bool ok = ReadCursorFrames(shorter.data(), shorter.size(), &read);
        EXPECT_EQ(ok, cut == two.size() - 1) << cut;
        EXPECT_EQ(read.frames.size(), ok ? 1u : 0u) << cut;
    }

    // The pointer shows the step's picture and moves on step by step; it
    // animates only over a window and with two steps or more.
    const DWORD red = 0xFFFF0000u, blue = 0xFF0000FFu;
    const HCURSOR a = QelCreateCursorFromPixels(1, 1, &red, 0, 0);
    const HCURSOR b = QelCreateCursorFromPixels(1, 1, &blue, 0, 0);
    ASSERT_TRUE(a && b);
    CZorRuzuAniCursor cursor({a, b}, {{0, 100}, {1, 100}, {1, 50}, {4, 10}});
    EXPECT_EQ(cursor.GetStepCount(), 3u);
    const HCURSOR expected[] = {a, b, b, a, b};
    for (HCURSOR shown : expected) {
        EXPECT_EQ(cursor.GetCursor(), shown) << cursor.GetStepIndex();
        cursor.Step();
    }
    cursor.Animate(nullptr);
    EXPECT_FALSE(cursor.IsAnimating());
    CZorRuzuAniCursor still({QelCreateCursorFromPixels(1, 1, &red, 0, 0)}, {{0, 100}});
    EXPECT_NE(still.GetCursor(), nullptr);
    still.Step();
    EXPECT_EQ(still.GetStepIndex(), 0u);
}

// Draws on a bitmap of the colour through a page surface at zoom 1.
template <class Body>
DWORD DrawOver(ARGB background, POINT probe, Body&& body)
{
    Bitmap bitmap(400, 300);
    {
        std::unique_ptr<Graphics> g(Graphics::FromImage(&bitmap));
        g->Clear(background);
        RuzuGraphicsDcGuard dc(*g);
        Qel::Shape::Surface surface(dc.dc, Qel::Shape::PointF{0, 0}, 1.0f, nullptr, nullptr);
        body(surface);
    }
    ARGB pixel = 0;
    bitmap.GetPixel(probe.x, probe.y, &pixel);
    return pixel & 0xFFFFFF;
}

TEST(RuzuInk, HighlighterMasksAndPenCovers)
{
    struct Case
    {
        int preset;
        ARGB background;
        DWORD want;
    } cases[] = {
        {3, 0xFFFFFFFFu, 0xFFFF00}, // yellow over white stays yellow
        {3, 0xFF000000u, 0x000000}, // and leaves black black
        {3, 0xFF8080FFu, 0x808000}, // and tints what lies below
        {1, 0xFF000000u, 0xFF0000}, // the red pen covers
    };
    for (const Case& c : cases) {
        std::unique_ptr<CZorRuzuInk> stroke = MakeRuzuPenStroke(c.preset);
        stroke->AddPoint(POINT{20, 100});
        stroke->AddPoint(POINT{180, 100});
        EXPECT_EQ(DrawOver(c.background, POINT{100, 100}, [&](auto& surface) { stroke->Draw(surface, 1); }),
                  c.want)
            << c.preset << " over " << std::hex << c.background;
    }
    // A highlighter given a colour of half channels keeps of each pixel the
    // bits that colour has (which no blend of the two colours gives).
    const ZorInkPenPreset before = GetInkPenPreset(3);
    SetInkPenColorAndAlpha(3, RGB(0x80, 0xC0, 0x40), before.alpha);
    std::unique_ptr<CZorRuzuInk> mid = MakeRuzuPenStroke(3);
    SetInkPenColorAndAlpha(3, before.color, before.alpha);
    mid->AddPoint(POINT{20, 100});
    mid->AddPoint(POINT{180, 100});
    EXPECT_EQ(DrawOver(0xFFC0A060u, POINT{100, 100}, [&](auto& surface) { mid->Draw(surface, 1); }),
              0x808040u);
    // Hidden ink draws nothing.
    std::unique_ptr<CZorRuzuInk> stroke = MakeRuzuPenStroke(1);
    stroke->AddPoint(POINT{20, 100});
    stroke->AddPoint(POINT{180, 100});
    EXPECT_EQ(DrawOver(0xFF000000u, POINT{100, 100}, [&](auto& surface) { stroke->Draw(surface, 0); }), 0u);
}

// The pen in use draws in its preset's colour as it is at each press: a
// colour chosen while the pen is in use draws from the next stroke on.
TEST(RuzuInk, TheNextStrokeTakesThePresetsNewColour)
{
    RuzuTest::SlideSet slides(3);
    ModeSlide s;
    auto marker = MakeShow(slides);
    FakeView one(&s.buffers, marker), two(&s.buffers, marker);
    one.others = {&two};
    ASSERT_EQ(one.holder.SetInkTool(34470, 0), 1);
    ASSERT_EQ(two.holder.SetInkTool(34470, 0), 1);
    auto* ink = dynamic_cast<CZorRuzuInkStateEditor*>(one.holder.GetEditor());
    auto* mirror = dynamic_cast<CZorRuzuInkStateEditor*>(two.holder.GetEditor());
    ASSERT_TRUE(ink && mirror);
    const ZorInkPenPreset before = GetInkPenPreset(0);
    one.holder.OnLButtonDown(nullptr, POINT{100, 100});
    one.holder.OnLButtonUp(nullptr, POINT{120, 100});
    EXPECT_EQ(ink->GetLocalStroke().GetColor(), before.color);
    SetInkPenColorAndAlpha(0, RGB(0, 0, 0xFF), 1.0f);
    one.holder.OnLButtonDown(nullptr, POINT{100, 200});
    EXPECT_EQ(ink->GetLocalStroke().GetColor(), RGB(0, 0, 0xFF));
    EXPECT_EQ(mirror->GetMirroredStroke().GetColor(), RGB(0, 0, 0xFF));
    one.holder.OnLButtonUp(nullptr, POINT{120, 200});
    SetInkPenColorAndAlpha(0, before.color, before.alpha);
}

TEST(RuzuInk, StrokesGoToThePageAndAreMirrored)
{
    RuzuTest::SlideSet slides(3);
    ModeSlide s;
    auto marker = MakeShow(slides);
    FakeView one(&s.buffers, marker), two(&s.buffers, marker);
    one.others = {&two};
    two.others = {&one};
    ASSERT_EQ(one.holder.SetInkTool(34471, 1), 1);
    ASSERT_EQ(two.holder.SetInkTool(34471, 1), 1);
    auto* ink = dynamic_cast<CZorRuzuInkStateEditor*>(one.holder.GetEditor());
    auto* mirror = dynamic_cast<CZorRuzuInkStateEditor*>(two.holder.GetEditor());
    ASSERT_TRUE(ink && mirror);
    EXPECT_EQ(one.holder.GetCursor(), QelStandardCursor(32515));

    // Moves without a pressed button draw nothing.
    EXPECT_EQ(one.holder.OnMouseMove(nullptr, POINT{50, 50}), 0);
    // A click without moving leaves a dot: here one unit down and right,
    // in the other view one unit right.
    one.holder.OnLButtonDown(nullptr, POINT{100, 100});
    EXPECT_TRUE(one.capture);
    one.holder.OnLButtonUp(nullptr, POINT{100, 100});
    EXPECT_FALSE(one.capture);
    EXPECT_EQ(ink->GetLocalStroke().GetPoints().size(), 2u);
    EXPECT_EQ(ink->GetLocalStroke().GetPoints()[1].x, 101);
    EXPECT_EQ(ink->GetLocalStroke().GetPoints()[1].y, 101);
    ASSERT_EQ(mirror->GetMirroredStroke().GetPoints().size(), 2u);
    EXPECT_EQ(mirror->GetMirroredStroke().GetPoints()[1].x, 101);
    EXPECT_EQ(mirror->GetMirroredStroke().GetPoints()[1].y, 100);
    EXPECT_EQ(s.page->CountDrawings(1), 1);

    // A drawn stroke: a move back onto the last point adds nothing.
    one.holder.OnLButtonDown(nullptr, POINT{10, 10});
    one.holder.OnMouseMove(nullptr, POINT{20, 10});
    one.holder.OnMouseMove(nullptr, POINT{20, 10});
    one.holder.OnMouseMove(nullptr, POINT{30, 15});
    one.holder.OnLButtonUp(nullptr, POINT{30, 15});
    EXPECT_EQ(ink->GetLocalStroke().GetPoints().size(), 3u);
    EXPECT_EQ(mirror->GetMirroredStroke().GetPoints().size(), 3u);
    EXPECT_EQ(s.page->CountDrawings(1), 2);
    // Both views compose the stroke's area into their frames.
    EXPECT_FALSE(one.redrawn.empty());
    EXPECT_FALSE(two.redrawn.empty());

    // Drawing on a page whose ink is hidden shows the ink again.
    s.page->SetInkVisible(0);
    one.notifications.clear();
    one.holder.OnLButtonDown(nullptr, POINT{300, 300});
    one.holder.OnLButtonUp(nullptr, POINT{310, 300});
    EXPECT_EQ(one.notifications, std::vector<int>{4});
}

TEST(RuzuModes, EscapeLeavesATemporaryModeInEveryView)
{
    PictureFile file;
    RuzuTest::SlideSet slides(3);
    ModeSlide s;
    auto marker = MakeShow(slides);
    const std::u16string path(file.path.begin(), file.path.end());
    using Install = int (*)(CZorRuzuStateEditorHolder&, const std::u16string&);
    const struct
    {
        const char* name;
        Install install;
        int key;
    } cases[] = {
        {"ink", [](CZorRuzuStateEditorHolder& h, const std::u16string&) { return h.SetInkTool(34470, 0); },
         VK_ESCAPE},
        {"stamp",
         [](CZorRuzuStateEditorHolder& h, const std::u16string& p) {
             return h.SetStampTool(34492, p.c_str(), SIZE{48, 48});
         },
         VK_ESCAPE},
        {"spotlight",
         [](CZorRuzuStateEditorHolder& h, const std::u16string&) { return h.SetSpotlightTool(34486); },
         VK_ESCAPE},
        {"black",
         [](CZorRuzuStateEditorHolder& h, const std::u16string&) { return h.SetBreakTool(34465, 1, 0); },
         VK_ESCAPE},
        {"white space",
         [](CZorRuzuStateEditorHolder& h, const std::u16string&) {
             return h.SetBreakTool(34466, 1, 0xFFFFFF);
         },
         VK_SPACE},
    };
    for (const auto& c : cases) {
        FakeView one(&s.buffers, marker), two(&s.buffers, marker);
        one.others = {&two};
        two.others = {&one};
        one.holder.SetArrowTool(34476, nullptr, 1, 1);
        two.holder.SetPointerTool(0, nullptr);
        ASSERT_EQ(c.install(one.holder, path), 1) << c.name;
        ASSERT_EQ(c.install(two.holder, path), 1) << c.name;
        // Another key leaves the mode alone.
        one.holder.OnKeyDown('Q', 1, 0);
        EXPECT_GT(one.holder.GetMode(), kRuzuModeArrow) << c.name;
        one.holder.OnKeyDown(c.key, 1, 0);
        EXPECT_EQ(one.holder.GetMode(), kRuzuModeArrow) << c.name;
        EXPECT_EQ(two.holder.GetMode(), kRuzuModeDefault) << c.name;
        EXPECT_TRUE(one.commands.empty()) << c.name << ": the key does not reach the pointer";
    }
}

TEST(RuzuBreakScreen, FillsTheWindowAndAClickEndsItEverywhere)
{
    RuzuTest::SlideSet slides(3);
    ModeSlide s;
    auto marker = MakeShow(slides);
    FakeView one(&s.buffers, marker), two(&s.buffers, marker);
    one.others = {&two};
    two.others = {&one};
    one.holder.SetPointerTool(0, nullptr);
    two.holder.SetPointerTool(0, nullptr);
    marker->Pause();
    one.holder.SetBreakTool(34466, 2, 0xFFFFFF);
    two.holder.SetBreakTool(34466, 2, 0xFFFFFF);
    // Pointer mode 2: no toolbar and no pointer.
    EXPECT_EQ(one.toolbar, 0);
    EXPECT_EQ(one.holder.GetCursor(), nullptr);
    EXPECT_EQ(DrawOver(0xFF102030u, POINT{100, 100},
                       [&](Qel::Shape::Surface& surface) {
                           HDC dc = surface.GetDC();
                           one.holder.Draw(dc, RECT{0, 0, 200, 200});
                           surface.ReleaseDC(dc);
                       }),
              0xFFFFFFu);
    // The click resumes the paused show and ends the break in both views.
    one.holder.OnLButtonDown(nullptr, POINT{5, 5});
    one.holder.OnLButtonUp(nullptr, POINT{5, 5});
    EXPECT_EQ(one.commands, std::vector<int>{kRuzuActionResume});
    EXPECT_EQ(one.holder.GetMode(), kRuzuModeDefault);
    EXPECT_EQ(two.holder.GetMode(), kRuzuModeDefault);
    EXPECT_TRUE(two.commands.empty());
}

TEST(RuzuStamps, SizesPlacingAndDrawing)
{
    PictureFile file;
    // A side of -1 takes the picture's size within 32 to 320.
    const QelTest::TempFolder temp("ruzustamps");
    const std::string& folder = temp.Path();
    ASSERT_FALSE(folder.empty());
    struct Case
    {
        int width, height;
        SIZE configured, want;
    } cases[] = {
        {16, 16, {-1, 60}, {32, 32}},
        {500, 100, {-1, -1}, {320, 100}},
        {500, 100, {50, 60}, {50, 60}},
    };
    for (const Case& c : cases) {
        const std::string path = folder + "/stamp.png";
        Bitmap picture(c.width, c.height);
        CLSID png{};
        FindEncoderByMimeType(u"image/png", &png);
        picture.Save(path.c_str(), &png);
        const std::u16string wide(path.begin(), path.end());
        const SIZE size = RuzuStampSize(CQelStringW(wide.c_str()), c.configured);
        EXPECT_EQ(size.cx, c.want.cx) << c.width;
        EXPECT_EQ(size.cy, c.want.cy) << c.width;
        std::remove(path.c_str());
    }
    EXPECT_EQ(RuzuStampSize(CQelStringW(u"/nonexistent.png"), SIZE{-1, 40}).cx, -1);

    RuzuTest::SlideSet slides(3);
    ModeSlide s;
    auto marker = MakeShow(slides);
    FakeView one(&s.buffers, marker), two(&s.buffers, marker);
    one.others = {&two};
    one.toolbar = 1;
    const std::u16string path(file.path.begin(), file.path.end());
    ASSERT_EQ(one.holder.SetStampTool(34492, path.c_str(), SIZE{40, 40}), 1);
    EXPECT_EQ(one.toolbar, 0);
    auto* stamps = dynamic_cast<CZorRuzuStampStateEditor*>(one.holder.GetEditor());
    ASSERT_NE(stamps, nullptr);
    SIZE size{};
    POINT hot{};
    ASSERT_TRUE(QelGetCursorInfo(one.holder.GetCursor(), &size, &hot));
    EXPECT_EQ(hot.x, 20);
    // A click places a stamp centred on the pointer; the page keeps it.
    one.holder.OnLButtonDown(nullptr, POINT{300, 200});
    ASSERT_EQ(s.page->CountDrawings(2), 1);
    const RECT bounds = s.page->GetDrawings().back()->GetBounds();
    EXPECT_EQ(bounds.left, 280);
    EXPECT_EQ(bounds.top, 180);
    EXPECT_EQ(bounds.right, 320);
    EXPECT_EQ(one.mirrored, std::vector<int>{kRuzuMirrorPress});
    // Stamps draw also while the page's ink is hidden: the red quarter of
    // the picture lands up and left of the centre.
    const auto stampAt = [&](POINT probe) {
        return DrawOver(0xFFFFFFFFu, probe, [&](Qel::Shape::Surface& surface) {
            s.page->GetDrawings().back()->Draw(surface, 0);
        });
    };
    EXPECT_EQ(stampAt(POINT{285, 185}), 0xFF0000u);
    EXPECT_EQ(stampAt(POINT{310, 210}), 0xFFFFFFu);
    // The black end page keeps its stamps too.
    CZorRuzuPage end(SharePtr<CZorSlidePage>(), 9144000.0f, 6858000.0f);
    s.buffers.RenderPage(&end, 0);
    one.holder.OnLButtonDown(nullptr, POINT{300, 200});
    EXPECT_EQ(end.CountDrawings(2), 1);
    EXPECT_EQ(end.GetStampCount(), 1);
    s.buffers.RenderPage(s.page.get(), 0);
}

struct HeadlessProc final : IQelWindowProc
{
    LRESULT WindowProc(HWND, UINT, WPARAM, LPARAM) override { return 0; }
};

TEST(RuzuSpotlight, SpotSizeZoomStepsAndRecordedPositions)
{
    RuzuTest::SlideSet slides(3);
    ModeSlide s;
    auto marker = MakeShow(slides);
    HeadlessProc proc;
    QelWindowCreate create;
    create.rect = RECT{0, 0, 960, 720};
    create.proc = &proc;
    const HWND window = QelCreateWindow(create);
    ASSERT_NE(window, nullptr);
    FakeView view(&s.buffers, marker);
    view.window = window;
    view.toolbar = 1;
    ASSERT_EQ(view.holder.SetSpotlightTool(34486), 1);
    auto* spot = dynamic_cast<CZorRuzuSpotlightStateEditor*>(view.holder.GetEditor());
    ASSERT_NE(spot, nullptr);
    EXPECT_EQ(view.toolbar, 0);
    EXPECT_EQ(view.holder.GetCursor(), nullptr);

    // The wheel: 25 at a time, never below 25 nor above 250.
    for (int i = 0; i < 6; ++i)
        view.holder.OnMouseWheel(nullptr, POINT{100, 100}, 0, -120);
    EXPECT_EQ(spot->GetSpotWidth(), 25);
    for (int i = 0; i < 12; ++i)
        view.holder.OnMouseWheel(nullptr, POINT{100, 100}, 0, 120);
    EXPECT_EQ(spot->GetSpotWidth(), 250);
    EXPECT_EQ(spot->GetSpotHeight(), 250);

    // A position outside the client area is neither recorded nor mirrored.
    view.mirrored.clear();
    view.holder.OnMouseMove(nullptr, POINT{400, 300});
    view.holder.OnMouseMove(nullptr, POINT{2000, 300});
    view.holder.OnMouseMove(nullptr, POINT{-5, 300});
    EXPECT_EQ(view.mirrored, std::vector<int>{kRuzuMirrorMove});
    EXPECT_EQ(spot->GetLastSpotPosition().x, 400);

    // A click zooms in (the animation starts), the next zooms out.
    view.holder.OnLButtonDown(nullptr, POINT{400, 300});
    EXPECT_TRUE(spot->IsZoomedIn());
    EXPECT_EQ(spot->GetZoomStep(), 1);
    view.holder.OnLButtonDown(nullptr, POINT{10, 10});
    EXPECT_FALSE(spot->IsZoomedIn());
    view.holder.Exit();
    DestroyWindow(window);

    // The zoom steps: the last step in is the spot, the last step out the
    // whole snapshot, halfway halfway; a spot past the left edge reaches
    // outside the snapshot.
    const RECT area = RuzuSpotRect(POINT{400, 300}, 100, 100, 1.0f);
    EXPECT_EQ(area.left, 350);
    EXPECT_EQ(area.bottom, 350);
    const RECT in = RuzuSpotZoomSource(960, 720, area, 30, true);
    EXPECT_TRUE(Same(in, area));
    const RECT out = RuzuSpotZoomSource(960, 720, area, 30, false);
    EXPECT_TRUE(Same(out, RECT{0, 0, 960, 720}));
    const RECT half = RuzuSpotZoomSource(960, 720, area, 15, true);
    EXPECT_EQ(half.left, 175);
    EXPECT_EQ(half.right, 705);
    const RECT edge = RuzuSpotZoomSource(960, 720, RuzuSpotRect(POINT{10, 300}, 100, 100, 1.0f), 30, true);
    EXPECT_LT(edge.left, 0);
}

TEST(RuzuEmphasis, FollowsThePointerOverShownShapes)
{
    ModeSlide s({1.0f, 3.0f});
    FakeView view(&s.buffers);
    auto settings = std::make_shared<RuzuToolSettings>();
    CZorRuzuEmphasisAction emphasis(&view, &s.buffers, settings);
    // Switched off: nothing happens.
    emphasis.UpdateEmphasis(Centre(1.0f));
    EXPECT_EQ(emphasis.GetShape(), nullptr);
    EXPECT_TRUE(view.invalidated.empty());
    settings->values[2] = 1;
    emphasis.UpdateEmphasis(Centre(1.0f));
    EXPECT_EQ(emphasis.GetShape(), s.Shape(0));
    // The area: the drawn bounds grown by the width (10) and 5.
    ASSERT_EQ(view.invalidated.size(), 1u);
    EXPECT_EQ(view.invalidated[0].left, 96 - 15);
    // Within the same shape nothing more is repainted.
    emphasis.UpdateEmphasis(POINT{Centre(1.0f).x + 10, Centre(1.0f).y});
    EXPECT_EQ(view.invalidated.size(), 1u);
    // A shape not shown yet blocks what lies below and keeps the emphasis.
    s.Shape(1)->SetVisible(0);
    emphasis.UpdateEmphasis(Centre(3.0f));
    EXPECT_EQ(emphasis.GetShape(), s.Shape(0));
    // Leaving every shape wipes the last emphasis.
    emphasis.UpdateEmphasis(POINT{900, 700});
    EXPECT_EQ(emphasis.GetShape(), nullptr);
    EXPECT_EQ(view.invalidated.size(), 2u);
    EXPECT_EQ(view.invalidated[1].left, 96 - 15);
}

// While an effect plays on a shape the emphasis passes over it to the shape
// below; once the effect ends the shape on top is emphasised again.
TEST(RuzuEmphasis, AShapeAnEffectPlaysOnLetsThePointerThrough)
{
    ModeSlide s({1.0f, 1.0f});
    FakeView view(&s.buffers);
    auto settings = std::make_shared<RuzuToolSettings>();
    settings->values[2] = 1;
    CZorRuzuEmphasisAction emphasis(&view, &s.buffers, settings);
    int paragraph = 0;
    EXPECT_EQ(emphasis.EmphasisHitTest(Centre(1.0f), &paragraph), s.Shape(1));
    s.Shape(1)->SetPlaying(1);
    EXPECT_EQ(s.Shape(1)->IsHitTestSuppressed(), 1);
    EXPECT_EQ(emphasis.EmphasisHitTest(Centre(1.0f), &paragraph), s.Shape(0));
    emphasis.UpdateEmphasis(Centre(1.0f));
    EXPECT_EQ(emphasis.GetShape(), s.Shape(0));
    // Nothing is hit while both play.
    s.Shape(0)->SetPlaying(1);
    EXPECT_EQ(emphasis.EmphasisHitTest(Centre(1.0f), &paragraph), nullptr);
    s.Shape(0)->SetPlaying(0);
    s.Shape(1)->SetPlaying(0);
    emphasis.UpdateEmphasis(Centre(1.0f));
    EXPECT_EQ(emphasis.GetShape(), s.Shape(1));
}

// A page's shapes are made anew on each visit of the page. What the hover
// emphasis and the pressed mark hold of the old shapes goes with them, also
// where a new shape lies at the address of an old one (the allocator hands
// freed memory out again at once unless a sanitizer holds it back).
TEST(RuzuEmphasis, AndThePressedMarkForgetTheShapesOfAnEarlierVisit)
{
    ModeSlide s({1.0f, 3.0f});
    AddLink(s, 0, u"https://example.org/a", true);
    AddLink(s, 1, u"https://example.org/b", true);
    FakeView view(&s.buffers);
    auto settings = std::make_shared<RuzuToolSettings>();
    settings->values[2] = 1;
    CZorRuzuEmphasisAction emphasis(&view, &s.buffers, settings);
    CZorRuzuShapeActionTracker tracker(&view, &s.buffers);
    for (int index : {0, 1}) {
        SCOPED_TRACE(index);
        const POINT over = Centre(index == 0 ? 1.0f : 3.0f);
        emphasis.UpdateEmphasis(over);
        tracker.SetArmed(1);
        tracker.UpdatePressedHighlight(over);
        ASSERT_EQ(emphasis.GetShape(), s.Shape(index));
        ASSERT_EQ(s.Shape(index)->IsHighlighted(), 1);

        // The page comes back: its old shapes go before the new ones are
        // made, as when the show returns to a page.
        s.page->SetRuzuShapes(nullptr);
        s.page->SetRuzuShapes(BuildRuzuShapeContainer(s.page.get()));
        s.buffers.RenderPage(s.page.get(), 0);
        EXPECT_EQ(emphasis.GetShape(), nullptr);
        // No outline is drawn round any new shape.
        cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 960, 720);
        cairo_t* cr = cairo_create(image);
        HDC dc = QelCreateDeviceContext(cr, 960, 720);
        s.buffers.BlitFrame(dc, RECT{0, 0, 960, 720});
        emphasis.DrawEmphasis(dc);
        QelDeleteDeviceContext(dc);
        cairo_destroy(cr);
        cairo_surface_flush(image);
        int red = 0;
        const unsigned char* data = cairo_image_surface_get_data(image);
        for (int y = 0; y < 720; ++y)
            for (int x = 0; x < 960; ++x)
                red +=
                    (reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(image))[x] &
                     0xFFFFFF) == 0xFF0000u;
        cairo_surface_destroy(image);
        EXPECT_EQ(red, 0);
        // Each new shape is marked when pressed on (a mark remembered from
        // the old shapes does not stand for it), and unmarked when left.
        for (int other : {0, 1}) {
            const POINT at = Centre(other == 0 ? 1.0f : 3.0f);
            tracker.UpdatePressedHighlight(at);
            EXPECT_EQ(s.Shape(other)->IsHighlighted(), 1) << other;
            EXPECT_EQ(s.Shape(1 - other)->IsHighlighted(), 0) << other;
            tracker.UpdatePressedHighlight(POINT{700, 600});
            EXPECT_EQ(s.Shape(other)->IsHighlighted(), 0) << other;
        }
        tracker.SetArmed(0);
        tracker.UpdatePressedHighlight(POINT{700, 600});
        emphasis.UpdateEmphasis(POINT{700, 600});
    }
}

// The emphasis outline follows the shape's own outline, centred on its
// edge with the outline's width, where the animations left the shape.
TEST(RuzuEmphasis, TheOutlineFollowsTheShapesOwnPathWhereItStands)
{
    ModeSlide s({1.0f, 3.0f});
    CZorRuzuShape* shape = s.Shape(0);
    ASSERT_NE(shape, nullptr);
    // The rectangle's outline path: its four corners in page pixels.
    const std::unique_ptr<GraphicsPath> path = RuzuShapeOutlinePath(*shape);
    ASSERT_NE(path, nullptr);
    RectF bounds;
    ASSERT_EQ(path->GetBounds(&bounds), Status::Ok);
    EXPECT_NEAR(bounds.X, 96.0f, 0.5f);
    EXPECT_NEAR(bounds.Y, 96.0f, 0.5f);
    EXPECT_NEAR(bounds.Width, 96.0f, 0.5f);
    // Moved by the animations 20 pixels right and 10 down, at zoom 2 with
    // the page 30 pixels in: a page point p lands on 2 p + (40 + 30, 20).
    const RECT start = shape->GetStartBounds();
    shape->SetCurrentRect(RECT{start.left + 20, start.top + 10, start.right + 20, start.bottom + 10});
    const Matrix device = RuzuShapeDeviceMatrix(*shape, 2.0f, 30.0f, 0.0f);
    PointF corner{96.0f, 96.0f};
    device.TransformPoints(&corner);
    EXPECT_NEAR(corner.X, 2 * 96 + 40 + 30, 0.01);
    EXPECT_NEAR(corner.Y, 2 * 96 + 20, 0.01);
    shape->SetCurrentRect(start);

    // Drawn at the window: the pen (10 pixels) straddles the shape's left
    // edge at x = 96; nothing is drawn 8 pixels outside it, where an outline
    // round the bounds once stood, nor inside the shape.
    FakeView view(&s.buffers);
    auto settings = std::make_shared<RuzuToolSettings>();
    settings->values[0] = 0x0000FF; // red
    settings->values[1] = 10;
    settings->values[2] = 1;
    CZorRuzuEmphasisAction emphasis(&view, &s.buffers, settings);
    emphasis.UpdateEmphasis(Centre(1.0f));
    ASSERT_EQ(emphasis.GetShape(), shape);
    cairo_surface_t* image = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 960, 720);
    cairo_t* cr = cairo_create(image);
    HDC dc = QelCreateDeviceContext(cr, 960, 720);
    s.buffers.BlitFrame(dc, RECT{0, 0, 960, 720});
    emphasis.DrawEmphasis(dc);
    QelDeleteDeviceContext(dc);
    cairo_destroy(cr);
    cairo_surface_flush(image);
    auto at = [&](int x, int y) {
        const unsigned char* data = cairo_image_surface_get_data(image);
        return reinterpret_cast<const uint32_t*>(data + y * cairo_image_surface_get_stride(image))[x] &
               0xFFFFFF;
    };
    const int middle = 96 + 48;
    EXPECT_EQ(at(96, middle), 0xFF0000u);
    EXPECT_EQ(at(93, middle), 0xFF0000u);
    EXPECT_EQ(at(99, middle), 0xFF0000u);
    EXPECT_NE(at(88, middle), 0xFF0000u);
    EXPECT_NE(at(110, middle), 0xFF0000u);
    EXPECT_EQ(at(middle, 96 + 96), 0xFF0000u);
    cairo_surface_destroy(image);
}

} // namespace RuzuShowModesTest
