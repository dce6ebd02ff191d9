// What the outline editor asks of the view that hosts it: the entry list
// (the slides shown in the outline, their slide texts, refreshing them and
// regrouping paragraphs into entries), the vertical scroll bar and the
// parent window that takes the outline's metrics.
#pragma once

#include "platform/base/wintypes.h"

#include <memory>
#include <vector>

class CZorTextObject;
class IZorTextPainter;

namespace Qel::Gdiplus {
class Image;
}

// The scroll information handed to the scroll bar (as the dialog framework
// takes it: size 28, a mask of 1 range, 2 page, 4 position, 8 disable an
// unneeded bar).
struct OutlineScrollInfo
{
    UINT size = 28;
    UINT mask = 0;
    int minimum = 0;
    int maximum = 0;
    UINT page = 0;
    int position = 0;
    int trackPosition = 0;
};

class IZorOutlineScrollBar
{
public:
    virtual ~IZorOutlineScrollBar() = default;
    virtual void Show(bool show) = 0;
    virtual void Move(const RECT& rect, bool repaint) = 0;
    virtual void Enable(bool enable) = 0;
    virtual void SetScrollInfo(const OutlineScrollInfo& info, bool redraw) = 0;
};

// The scroll metrics of the outline editor, in pixels.
struct OutlineMetrics
{
    // The window the metrics belong to; nothing is stored without one.
    bool hasWindow = false;
    int contentWidth = 0;
    int contentHeight = 0;
    int horizontalPosition = 0;
    int verticalPosition = 0;
    int clientWidth = 0;
    int clientHeight = 0;
    int lineStep = 0;
    int firstLineHeight = 0;
};

// The entry list of the outline view. Bodies of the outline text are
// entries; each shows the text of one slide element.
class IZorOutlineEntryList
{
public:
    virtual ~IZorOutlineEntryList() = default;
    // Whether the list has entries for the outline text.
    virtual bool HasEntries(const CZorTextObject& outline) = 0;
    // The body of the current entry; -1 when there is none.
    virtual int CurrentEntry() = 0;
    // The slide text an outline body shows; null when there is none.
    virtual CZorTextObject* SlideText(int body) = 0;
    // The slide text of a body changed: its slide is shown anew.
    virtual void RefreshSlide(int body) = 0;
    // The list's test for the slide of a body (whether paragraphs moved to
    // the body's level start a new grouping).
    virtual bool SlideTest(int body) = 0;
    // A level change over several entries begins and ends; the slides it
    // touches are handed over first (so that they can be recorded).
    virtual void BeginChange() {}
    virtual void TouchSlides(const std::vector<int>& slides) { (void)slides; }
    virtual void EndChange() {}
    // Makes room for a paragraph that leaves its entry: returns the body
    // that is to take it (a new entry after the paragraph's own), -1 when
    // the list cannot regroup.
    virtual int SplitEntry(int body, int paragraph) = 0;
    // The entry that paragraphs demoted out of a body at its first
    // paragraph join: the body before it; -1 when there is none.
    virtual int JoinTarget(int body) = 0;
    // Removes a body whose paragraphs all moved to another entry.
    virtual void RemoveEntry(int body) = 0;
    // The horizontal indentation of the entries (the column of slide
    // numbers and symbols), measured with the painter.
    virtual LONG MeasureEntryIndent(const CZorTextObject& outline, IZorTextPainter& painter)
    {
        (void)outline;
        (void)painter;
        return 0;
    }
    // Sends a message to the outline editor's parent window.
    virtual void NotifyParent(UINT message, WPARAM wParam, LPARAM lParam) = 0;

    // What the drawing of an entry shows in the margin. The kind of a body's
    // entry: 0 a slide's title, 2 its centred title, -1 a slide without a
    // title; any other kind is a text of the slide's body, drawn without a
    // header.
    virtual int EntryKind(int body)
    {
        (void)body;
        return 1;
    }
    // The index of the slide a body belongs to; 0xFFFF when there is none.
    virtual WORD EntrySlide(int body)
    {
        (void)body;
        return 0xFFFF;
    }
    // The symbol drawn beside a slide's title (selected: some paragraph of
    // the entry is in the text selection); null draws no header. The list
    // keeps the picture.
    virtual Qel::Gdiplus::Image* SlideSymbol(WORD slide, bool selected)
    {
        (void)slide;
        (void)selected;
        return nullptr;
    }
    // The number the first slide is shown with.
    virtual int NumberingBase() { return 1; }
};

// Body 0 of the source becomes the outline body (its characters, paragraphs
// and range data); the body's layout goes. False when either is missing.
bool CopyTextIntoBody(const CZorTextObject& source, CZorTextObject& outline, int body);
// The outline body becomes body 0 of the target; the target's layout and
// resolved formats go.
bool CopyBodyIntoText(const CZorTextObject& outline, int body, CZorTextObject& target);
// The symbol a hosting view shows beside a slide's title: the outline's
// slide picture from the program's icon folder (its Japanese variant under
// a Japanese interface); null when the file cannot be read.
std::unique_ptr<Qel::Gdiplus::Image> LoadOutlineSlideSymbol();
