// The action ids of the slide show's commands: what the show's command
// table (commands/ruzumodule.cpp) registers, what the show view, its
// shortcuts and the viewer's frame send, and what the hotkeys name. A range
// of ids is given by its first (and, where a range has one, its last) id.
#pragma once

#include "platform/base/wintypes.h"

enum ZorRuzuAction : UINT
{
    // No action (a key or click that asks for nothing).
    kRuzuActionNone = 0,
    kRuzuActionBlackScreen = 34465,
    kRuzuActionWhiteScreen = 34466,
    kRuzuActionVisibleInk = 34467,
    kRuzuActionVisibleMemo = 34468,
    kRuzuActionAddMemo = 34469,
    // Pens 1 to 4.
    kRuzuActionInkPen1 = 34470,
    kRuzuActionInkPen2 = 34471,
    kRuzuActionInkPen4 = 34473,
    kRuzuActionInkErase = 34474,
    kRuzuActionInkColor = 34475,
    kRuzuActionCursorArrow = 34476,
    // The picture cursors, one id each.
    kRuzuActionFirstImageCursor = 34477,
    kRuzuActionBulbImageCursor = 34478,
    kRuzuActionArrowImageCursor = 34479,
    kRuzuActionCircleImageCursor = 34480,
    kRuzuActionCrossImageCursor = 34481,
    kRuzuActionCatImageCursor = 34482,
    kRuzuActionMouseImageCursor = 34483,
    kRuzuActionStarImageCursor = 34484,
    kRuzuActionLastImageCursor = 34485,
    kRuzuActionSpotlighting = 34486,
    kRuzuActionSpotLaser = 34487,
    kRuzuActionUnderlineLaser = 34488,
    // The arrow's three modes.
    kRuzuActionFirstArrowMode = 34489,
    kRuzuActionLastArrowMode = 34491,
    kRuzuActionStamp1 = 34492,
    kRuzuActionStamp2 = 34493,
    kRuzuActionEraseStamp = 34494,
    kRuzuActionEmphasisOn = 34495,
    kRuzuActionEmphasisOff = 34496,
    kRuzuActionHelp = 34497,
    kRuzuActionAutoTransition = 34498,
    kRuzuActionQuit = 34499,
    kRuzuActionEnd = 34500,
    kRuzuActionNextStep = 34501,
    kRuzuActionPreviousStep = 34502,
    kRuzuActionPause = 34503,
    kRuzuActionResume = 34504,
    kRuzuActionNextPage = 34505,
    kRuzuActionPreviousPage = 34506,
    kRuzuActionFirstPage = 34507,
    kRuzuActionLastPage = 34508,
    kRuzuActionFollowingPage = 34509,
    kRuzuActionEditMemo = 34510,
    kRuzuActionCopyMemo = 34511,
    kRuzuActionRemoveMemo = 34512,
    kRuzuActionShapeTrigger = 34513,
    kRuzuActionShapeHyperlink = 34514,
    kRuzuActionSync = 34515,
    kRuzuActionTrayWindow = 34516,
    kRuzuActionPopupMenu = 34517,
    kRuzuActionArrowHide = 34518,
    kRuzuActionLastWorkingPage = 34519,
    // The next step that goes past a transition still playing.
    kRuzuActionNextStepPastTransition = 34520,
    kRuzuActionPreviewNextPage = 34592,
    kRuzuActionPreviewPreviousPage = 34593,
    kRuzuActionPreviewCopy = 34594,
    // The navigator's page list, its document list and the pages of another
    // document: one id per entry.
    kRuzuActionFirstNavigatorPage = 35073,
    // The first id with a set: the page index is in item 0x7000 (the
    // presenter's typed slide number).
    kRuzuActionGoToPage = kRuzuActionFirstNavigatorPage,
    kRuzuActionLastNavigatorPage = 35327,
    kRuzuActionFirstNavigatorDocument = 35329,
    kRuzuActionLastNavigatorDocument = 35583,
    kRuzuActionFirstDocumentPage = 35585,
    kRuzuActionLastDocumentPage = 35839,
};

// The notifications a show's views take (IZorRuzuView::Notify,
// commands/ruzuhost.h): what the show's commands, its tools and the view
// itself ask of every view of the show. The number is the one the show's
// parameter sets and tests carry.
enum ZorRuzuNotification : int
{
    // The window's size changed: lay the page, the toolbar and the memos out.
    kRuzuNotifyLayout = 1,
    // Stop the page: its animations, media and transition.
    kRuzuNotifyStopPage = 2,
    // The current page changed: stop the old one and show it.
    kRuzuNotifyShowPage = 3,
    // Compose the frame again and repaint; the set may name the dirty
    // rectangle in page units (items 0x7000 to 0x7003: left, top, right,
    // bottom; none or an empty one: the whole page).
    kRuzuNotifyRepaint = 4,
    // Repaint the dirty rectangle without composing the frame.
    kRuzuNotifyInvalidate = 5,
    // The tool changed: its pointer shows at once.
    kRuzuNotifyRefreshCursor = 6,
    kRuzuNotifyPause = 7,
    kRuzuNotifyResume = 8,
    kRuzuNotifyNextStep = 9,
    kRuzuNotifyPreviousStep = 10,
    // The next step that goes past a transition still playing.
    kRuzuNotifyNextStepPastTransition = 11,
    // The direction of the page move that comes: the transition plays
    // forward or backward.
    kRuzuNotifyMovedForward = 12,
    kRuzuNotifyMovedBackward = 13,
    // Automatic advance switched off, then on again.
    kRuzuNotifyAutoAdvanceOff = 14,
    kRuzuNotifyAutoAdvanceOn = 15,
    // A hyperlink's animation trigger (the set names the shape).
    kRuzuNotifyStartAnimation = 16,
    // A hyperlink's movie or sound (the set names the file).
    kRuzuNotifyPlayMedia = 17,
    kRuzuNotifyPlaySound = 18,
};

// The keys of the show's command sets: the page a go-to-page command names,
// and the shape whose sequence a trigger command plays (set Trigger).
namespace ZorRuzuCommandKey {
constexpr DWORD Page = 0x7000;
constexpr DWORD TriggerShape = 0x7000;
} // namespace ZorRuzuCommandKey

namespace ZorRuzuCommandSetId {
constexpr DWORD Trigger = 12457;
} // namespace ZorRuzuCommandSetId

// The sets a hyperlink's media and sound notifications carry.
namespace ZorRuzuNotifySetId {
constexpr DWORD Media = 12458;
constexpr DWORD Sound = 12459;
} // namespace ZorRuzuNotifySetId

// The keys of the notifications' sets.
namespace ZorRuzuNotifyKey {
// A repaint's dirty rectangle in page units.
constexpr DWORD DirtyLeft = 0x7000;
constexpr DWORD DirtyTop = 0x7001;
constexpr DWORD DirtyRight = 0x7002;
constexpr DWORD DirtyBottom = 0x7003;
// The shape whose animation a hyperlink starts.
constexpr DWORD TriggerShape = 0x7000;
// A hyperlink's media: its shape, media type and file.
constexpr DWORD MediaShape = 0x7000;
constexpr DWORD MediaType = 0x7001;
constexpr DWORD MediaPath = 0x7002;
// A hyperlink's sound: the flag that stops the sound playing, and its file.
constexpr DWORD SoundStop = 0x7000;
constexpr DWORD SoundPath = 0x7001;
} // namespace ZorRuzuNotifyKey
