// A show stand-in for the engine's tests: shapes that keep what the
// animations set, a clip path and a transform that record their calls, a
// show text of paragraphs with word and letter counts, a view site, a notify
// site that logs, and a clock the test moves by hand.
#pragma once

#include "animation/core/animationsite.h"
#include "animation/core/shapeanimation.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace AnimTest {

using namespace Stsa;

// The kind tells which field counts: rectangles and ellipses fill rect and leave points empty,
// polygons fill points and leave rect at zero.
struct Figure
{
    char kind; // 'r' rectangle, 'e' ellipse, 'p' polygon
    RECT rect;
    std::vector<POINT> points;
};

inline bool operator==(const RECT& a, const RECT& b)
{
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Keeps the figures in the order they were added. Clear empties the list but raises clears, so a
// test can tell a path that was cleared from one that was never touched.
class FakeClipPath final : public IClipPolyPolygon
{
public:
    void AddRect(int l, int t, int r, int b) override { figures.push_back({'r', RECT{l, t, r, b}, {}}); }
    void AddEllipse(int l, int t, int r, int b) override { figures.push_back({'e', RECT{l, t, r, b}, {}}); }
    // Copies the points, so the caller's array may go after the call. A null array or a count of 0
    // or less is still recorded, as a polygon without points.
    void AddPolygon(const POINT* points, int count) override
    {
        figures.push_back(
            {'p', RECT{},
             points && count > 0 ? std::vector<POINT>(points, points + count) : std::vector<POINT>()});
    }
    void Clear() override
    {
        figures.clear();
        ++clears;
    }

    std::vector<Figure> figures;
    int clears = 0;
};

// Writes the calls into one string in their order, each ended by a semicolon: Translate(5, -3)
// gives "T5,-3;". Scale, Rotate and Shear note only that they were called, not their values.
class FakeTransform final : public ITransform
{
public:
    void Translate(int dx, int dy) override
    {
        log += "T" + std::to_string(dx) + "," + std::to_string(dy) + ";";
    }
    void Scale(float, float) override { log += "S;"; }
    void Rotate(float) override { log += "R;"; }
    void RotateAt(float degrees, int x, int y) override
    {
        // The angle is cut to a whole number towards zero, so 89.9 degrees is logged as 89.
        log += "RA" + std::to_string(int(degrees)) + "@" + std::to_string(x) + "," + std::to_string(y) + ";";
    }
    void Shear(float, float) override { log += "H;"; }
    // Adds a mark instead of emptying the log, so the calls before a reset can still be checked.
    void Reset() override { log += "0;"; }
    std::string log;
};

// Setters store what they are given and do nothing else, so a test reads the fields to see the
// last value an animation left. The original rectangle is never changed by the methods; only
// current moves.
class FakeShape final : public IAnimationShape
{
public:
    FakeShape(int shapeId, RECT rect) : id(shapeId), original(rect), current(rect) {}

    int GetId(int* out) const override
    {
        *out = id;
        return 1;
    }
    int GetOriginalRect(RECT* r) const override
    {
        *r = original;
        return 1;
    }
    int GetCurrentRect(RECT* r) const override
    {
        *r = current;
        return 1;
    }
    void SetCurrentRect(const RECT& r) override { current = r; }
    int GetPosition(int* l, int* t) const override
    {
        *l = current.left;
        *t = current.top;
        return 1;
    }
    void MoveTo(int l, int t) override
    {
        // Keeps the size and moves the corner: from {10, 10, 110, 60}, MoveTo(200, 20) gives {200,
        // 20, 300, 70}. The new rectangle is complete before it is assigned, so the old edges are
        // still there for the sums.
        current = RECT{l, t, l + current.right - current.left, t + current.bottom - current.top};
    }
    // The drawn bounds are simply the current rectangle; the recorded clip and transform don't
    // affect them.
    int GetDrawnBounds(RECT* r) const override
    {
        *r = current;
        return 1;
    }
    int IsVisible() const override { return visible; }
    void SetVisible(int v) override { visible = v; }
    IClipPolyPolygon* GetClipPath() override { return &clip; }
    ITransform* GetTransform() override { return &transform; }
    // The base colour stays as it was when an override is set, because overrides go to a field of
    // their own.
    COLORREF GetBaseFillColor(int) const override { return fill; }
    void SetFillColorOverride(COLORREF c) override { fillOverride = c; }
    float GetOpacity() const override { return opacity; }
    void SetOpacity(float o) override { opacity = o; }
    void SetPlaying(int p) override { playing = p; }
    int IsMediaShape() const override { return 0; }
    int HasText() const override { return hasText; }
    void SetBuildKey(int key) override { buildKey = key; }
    void SetTextUnit(int kind) override { textUnit = kind; }
    int IsStaticShape() const override { return 0; }
    void SetColorfillMark(int mark) override { colorfillMark = mark; }
    int HasNoFill() const override { return noFill; }
    int HasNoLine() const override { return noLine; }
    COLORREF GetBaseLineColor() const override { return line; }
    void SetLineColorOverride(COLORREF c) override { lineOverride = c; }
    COLORREF GetTextStyleColor() const override { return textColor; }
    void SetTextColorMark(int mark) override { textColorMark = mark; }
    void SetFontSizeMark(int mark) override { fontSizeMark = mark; }

    int id;
    RECT original;
    RECT current;
    // A shape starts hidden, so a test that needs a visible one sets this first.
    int visible = 0;
    float opacity = 1.0f;
    int playing = 0;
    int hasText = 0;
    // -1 stands for never set, which keeps an explicit 0 from an animation recognisable.
    int buildKey = -1;
    int textUnit = -1;
    COLORREF fill = 0x336699;
    COLORREF fillOverride = 0;
    COLORREF line = 0x203040;
    COLORREF lineOverride = 0;
    COLORREF textColor = 0x000000;
    int noFill = 0;
    int noLine = 0;
    int colorfillMark = 0;
    int textColorMark = 0;
    int fontSizeMark = 0;
    FakeClipPath clip;
    FakeTransform transform;
};

// A text of paragraphs, each with a rectangle and word and letter counts;
// a part is a paragraph (or all of them).
class FakeText final : public IRuzuText
{
public:
    struct Paragraph
    {
        RECT rect; // as laid out
        int words;
        int letters;
        FakeClipPath clip;
        int visible = 1;
        float opacity = 1.0f;
        RECT current; // as last moved or placed
    };

    void AddParagraph(RECT rect, int words, int letters)
    {
        // The braces fill the members in the order they are declared, so a new member in Paragraph
        // has to be added here in the same place. The last value makes the current rectangle start
        // as the laid-out one.
        paragraphs.push_back(std::make_unique<Paragraph>(Paragraph{rect, words, letters, {}, 1, 1.0f, rect}));
    }

    int GetParagraphCount() const override { return int(paragraphs.size()); }
    // Kind 0 is the whole part and counts as 1, kind 1 counts words and kind 2 letters. A negative
    // paragraph adds up all of them: paragraphs of 14 and 9 letters give 23. An unknown kind or a
    // paragraph past the end returns 0 and leaves the count untouched.
    int CountTextUnits(int paragraph, int kind, int* count) const override
    {
        // Assigns and returns in one step: the 1 is both the count and the sign of success.
        if (kind == 0) return *count = 1;
        if (kind != 1 && kind != 2) return 0;
        if (paragraph >= int(paragraphs.size())) return 0;
        *count = 0;
        for (int i = 0; i < int(paragraphs.size()); ++i)
            if (paragraph < 0 || paragraph == i)
                *count += kind == 1 ? paragraphs[size_t(i)]->words : paragraphs[size_t(i)]->letters;
        return 1;
    }
    // Returns the number of calls so far, which is never 0 and so also reads as success.
    int TagPieces(int, int) override { return ++tags; }
    // A negative paragraph gives the smallest rectangle around all paragraphs: {10, 10, 110, 30}
    // and {10, 30, 110, 50} give {10, 10, 110, 50}. The union starts from the first paragraph,
    // since starting from zeros would stretch it to the origin. With no paragraphs, or an index
    // past the end, it returns 0 and doesn't write the rectangle.
    int GetPartRect(const TextPart& part, int asLaidOut, RECT* rect) const override
    {
        if (part.paragraph >= int(paragraphs.size()) || paragraphs.empty()) return 0;
        auto of = [asLaidOut](const Paragraph& p) { return asLaidOut ? p.rect : p.current; };
        if (part.paragraph >= 0) {
            *rect = of(*paragraphs[size_t(part.paragraph)]);
            return 1;
        }
        *rect = of(*paragraphs.front());
        for (const auto& p : paragraphs) {
            rect->left = std::min(rect->left, of(*p).left);
            rect->top = std::min(rect->top, of(*p).top);
            rect->right = std::max(rect->right, of(*p).right);
            rect->bottom = std::max(rect->bottom, of(*p).bottom);
        }
        return 1;
    }
    // Writes six values, so the caller's array must have room for them. The answer is the identity
    // whatever moves or turns were made before.
    int GetPartTransform(const TextPart&, double* m) const override
    {
        const double identity[6] = {1, 0, 0, 1, 0, 0};
        std::copy(identity, identity + 6, m);
        return 1;
    }
    float GetRotation() const override { return 0.0f; }
    // Covers all paragraphs only as long as a default TextPart has a negative paragraph.
    int GetAllParagraphsRect(RECT* rect) const override { return GetPartRect(TextPart{}, 1, rect); }
    // Moves add up, as each one starts from the current rectangle; the laid-out one stays. An
    // index past the end matches no paragraph and still returns 1.
    int MovePart(const TextPart& part, int dx, int dy) override
    {
        for (int i = 0; i < int(paragraphs.size()); ++i)
            if (part.paragraph < 0 || part.paragraph == i) {
                RECT& r = paragraphs[size_t(i)]->current;
                r = RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
            }
        return 1;
    }
    // Keeps every call in placed, as later placements overwrite current. A part with a negative
    // paragraph gives each paragraph the full rectangle, without dividing it among them.
    int PlacePart(const TextPart& part, const RECT& rect, int) override
    {
        placed.push_back({part.paragraph, rect});
        for (int i = 0; i < int(paragraphs.size()); ++i)
            if (part.paragraph < 0 || part.paragraph == i) paragraphs[size_t(i)]->current = rect;
        return 1;
    }
    // Only logs the turn, as "R90@own;" around the part's own centre or "R90@50,20;" around a
    // given point; the rectangles stay as they are.
    int RotatePart(const TextPart&, float degrees, int ownCentre, int x, int y) override
    {
        rotations += "R" + std::to_string(int(degrees)) +
                     (ownCentre ? "@own;" : "@" + std::to_string(x) + "," + std::to_string(y) + ";");
        return 1;
    }
    int ShearPart(const TextPart&, float, float, int) override { return 1; }
    int TranslatePart(const TextPart&, int, int) override { return 1; }
    int SetPartVisible(const TextPart& part, int v) override
    {
        for (int i = 0; i < int(paragraphs.size()); ++i)
            if (part.paragraph < 0 || part.paragraph == i) paragraphs[size_t(i)]->visible = v;
        return 1;
    }
    // An index out of range, negative or too large, answers for the first paragraph, and a text
    // without paragraphs counts as hidden.
    int IsPartVisible(const TextPart& part) const override
    {
        return part.paragraph >= 0 && part.paragraph < int(paragraphs.size())
                   ? paragraphs[size_t(part.paragraph)]->visible
               : paragraphs.empty() ? 0
                                    : paragraphs.front()->visible;
    }
    int SetPartOpacity(const TextPart& part, float o) override
    {
        for (int i = 0; i < int(paragraphs.size()); ++i)
            if (part.paragraph < 0 || part.paragraph == i) paragraphs[size_t(i)]->opacity = o;
        return 1;
    }
    int GetPartOpacity(const TextPart& part, float* o) const override
    {
        if (part.paragraph >= int(paragraphs.size()) || paragraphs.empty()) return 0;
        *o = paragraphs[size_t(std::max(part.paragraph, 0))]->opacity;
        return 1;
    }
    DWORD GetPartColor(const TextPart&) const override { return color; }
    int SetPartColor(const TextPart&, DWORD c) override
    {
        color = c;
        return 1;
    }
    int SetPartFontName(const TextPart&, const CQelStringW& name) override
    {
        fontName = name;
        return 1;
    }
    // The comma stores the flag and then returns 1. Returning the assignment itself would report
    // failure whenever the flag is switched off.
    int SetPartBold(const TextPart&, int on) override { return bold = on, 1; }
    int SetPartItalic(const TextPart&, int on) override { return italic = on, 1; }
    int SetPartUnderline(const TextPart&, int on) override { return underline = on, 1; }
    // Clears the font name and counts the call; bold, italic, underline and the colour keep their
    // values.
    int ResetPartFont(const TextPart&) override
    {
        fontName = CQelStringW();
        return ++fontResets, 1;
    }
    // The whole text has a clip path of its own, apart from those of the paragraphs. The
    // paragraphs are held by pointer, so a path handed out here stays valid when more are added.
    IClipPolyPolygon* GetParagraphClipPath(int paragraph) override
    {
        if (paragraph < 0) return &wholeClip;
        return paragraph < int(paragraphs.size()) ? &paragraphs[size_t(paragraph)]->clip : nullptr;
    }

    std::vector<std::unique_ptr<Paragraph>> paragraphs;
    FakeClipPath wholeClip;
    std::vector<std::pair<int, RECT>> placed;
    int tags = 0;
    // The text's format as the text animations leave it (one state for
    // every part), and the turns given to its parts.
    DWORD color = 0xFF000000u;
    CQelStringW fontName;
    int bold = 0, italic = 0, underline = 0, fontResets = 0;
    std::string rotations;
};

// One object plays the view, both containers and the notify site. Timer calls and notifications
// therefore share one log, and a test can check their order against each other.
class FakeShow final : public IShapeAnimationViewSite,
                       public IShapeContainer,
                       public IRuzuTextContainer,
                       public IShapeAnimationEngineNotifySite
{
public:
    FakeShape& AddShape(int id, RECT rect)
    {
        // Adding an id again destroys the earlier shape, and references to it go with it. Adding
        // other ids leaves references valid.
        shapes[id] = std::make_unique<FakeShape>(id, rect);
        return *shapes[id];
    }
    // Leaves the shape of the same id alone: a test that wants the shape to report text sets its
    // hasText itself.
    FakeText& AddText(int id)
    {
        texts[id] = std::make_unique<FakeText>();
        return *texts[id];
    }

    // View site.
    int GetPageViewRect(RECT* r) override
    {
        *r = view;
        return 1;
    }
    int GetPageRect(RECT* r) override
    {
        *r = page;
        return 1;
    }
    // No timer runs; the request is only logged, for example as "SetTimer400/10;", and the test
    // makes the ticks.
    int SetTimer(UINT id, UINT ms) override
    {
        log += "SetTimer" + std::to_string(id) + "/" + std::to_string(ms) + ";";
        return 1;
    }
    int KillTimer(UINT id) override
    {
        log += "KillTimer" + std::to_string(id) + ";";
        return 1;
    }
    IShapeContainer* GetShapeContainer() override { return this; }
    IShapeDrawer* GetShapeDrawer() override { return nullptr; }
    int PlayMedia(int, int) override { return 0; }
    int ToggleMediaPause(int, int) override { return 0; }
    int StopMedia(int) override { return 0; }
    int MoveMediaWindow(int) override { return 0; }
    int AddDirtyRect(const RECT& r) override
    {
        dirty.push_back(r);
        return 1;
    }
    // Counts the flush but keeps the dirty rectangles, so the list covers the whole run.
    int FlushDirtyRect() override
    {
        ++flushes;
        return 1;
    }
    IRuzuTextContainer* GetRuzuTextContainer() override { return this; }
    const ShapeBuildList* GetBuildList() override { return buildList; }

    // Shapes and texts.
    IAnimationShape* FindShape(int id, int) override
    {
        // Looks up with find because operator[] would add an empty entry for an unknown id.
        auto it = shapes.find(id);
        return it == shapes.end() ? nullptr : it->second.get();
    }
    IRuzuText* FindRuzuText(int id) override
    {
        auto it = texts.find(id);
        return it == texts.end() ? nullptr : it->second.get();
    }

    // Notify site.
    int OnGroupStarted(AnimationGroup* group) override
    {
        // Logged before the callback runs, so whatever the callback sets off appears after this
        // entry.
        Note("GroupStarted");
        if (onGroupStarted) onGroupStarted(group);
        return 1;
    }
    int OnGroupFinished(AnimationGroup*) override { return Note("GroupFinished"); }
    int OnGroupStopped(AnimationGroup*) override { return Note("GroupStopped"); }
    // Only counted: an entry on every tick would bury the others and break the tests that compare
    // the whole log.
    int OnGroupProgress(AnimationGroup*, DWORD) override
    {
        ++progressNotes;
        return 1;
    }
    int OnEventStarted(AnimationGroup*, AnimationEvent* e) override
    {
        return Note("EventStarted" + std::to_string(e->shapeId));
    }
    int OnEventFinished(AnimationGroup* group, AnimationEvent* e) override
    {
        Note("EventFinished" + std::to_string(e->shapeId));
        if (onEventFinished) onEventFinished(group);
        return 1;
    }
    int Note(const std::string& text)
    {
        log += text + ";";
        return 1;
    }

    // The page is one unit smaller than the view at the right and bottom, so results based on one
    // differ from results based on the other.
    RECT page{0, 0, 959, 539};
    RECT view{0, 0, 960, 540};
    std::map<int, std::unique_ptr<FakeShape>> shapes;
    std::map<int, std::unique_ptr<FakeText>> texts;
    const ShapeBuildList* buildList = nullptr;
    std::vector<RECT> dirty;
    int flushes = 0;
    int progressNotes = 0;
    std::string log;
    // What the show does when an event ends (it may stop the group).
    std::function<void(AnimationGroup*)> onEventFinished;
    // What the show does when a group starts (it may stop another).
    std::function<void(AnimationGroup*)> onGroupStarted;
};

// An event as an animation sees it, over the fake show.
class FakeEvent final : public IPlayAnimationEvent
{
public:
    // Holds the show by reference, so the show has to outlive the event.
    FakeEvent(FakeShow& show, int shapeId) : m_show(show), m_shapeId(shapeId) {}
    int GetShapeId(int* id) const override
    {
        *id = m_shapeId;
        return 1;
    }
    IShapeAnimationViewSite* GetViewSite() const override { return &m_show; }
    IAnimationPropertyBag* GetProperties() const override { return &bag; }
    // Returns 1 without writing any of the five outputs, so the caller's variables keep the values
    // they had.
    int GetRepeatInfo(int*, int*, int*, int*, int*) const override { return 1; }

    // Open to the tests, which set the properties an animation is to read; mutable because
    // GetProperties is const but hands out a bag that can be changed.
    mutable AnimationEventProperty bag;

private:
    FakeShow& m_show;
    int m_shapeId;
};

// A clock the test sets.
struct FakeClock
{
    // Static with an untyped argument so that it can be passed as a plain function together with
    // the clock's address; the pointer must really be a FakeClock.
    static DWORD Read(void* self) { return static_cast<FakeClock*>(self)->now; }
    DWORD now = 0;
};

} // namespace AnimTest
