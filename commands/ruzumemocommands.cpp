// The show's memo commands: the slides' comments shown or hidden in every
// view of the show, a new comment by the user added to the current slide
// and opened for typing, the selected comment opened, copied to the
// clipboard as text, or removed.
#include "commands/action.h"
#include "commands/ruzuactionids.h"
#include "commands/ruzuhost.h"
#include "commands/viewercommands.h"
#include "document/pages/presentation.h"
#include "document/pages/slidepage.h"
#include "document/shapes/comment.h"
#include "editing/comments/commentmanager.h"
#include "editing/services/pageviews.h"
#include "editing/shapes/shapehandler.h"
#include "editing/undo/undorecorder.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izoractors.h"
#include "formats/marker/izormarker.h"
#include "foundation/params/qelparameterset.h"
#include "platform/win/oleclipboard.h"

#include <cstring>
#include <string>
#include <vector>

namespace ZorRuzuMemoCommands {
constexpr DWORD kUserSet = 12435;
constexpr DWORD kCopySet = 12391;
constexpr DWORD kUserGroup = 0x7003;
// The author keys belong to the user set and kMemoText to the copy set, so the shared number
// 0x7000 does not clash.
constexpr DWORD kAuthorName = 0x7000;
constexpr DWORD kAuthorInitials = 0x7004;
constexpr DWORD kMemoText = 0x7000;
// The undo step of a removal.
constexpr int kRemoveUndoCode = 37;
constexpr UINT kRemoveUndoText = 231;

// What a memo command needs of the running show, gathered once per call. The pointers are
// borrowed, and each of them can be null.
struct RuzuParts
{
    IZorFrameRuzuManager* host = nullptr;
    IZorRuzuMarker* marker = nullptr;
    IZorRuzuViewContainer* views = nullptr;
    std::vector<IZorRuzuView*> list;
};

// The list is filled only when there is both a marker and a view container. A marker implies a
// host, so code that has checked the marker may use the host without a test of its own.
RuzuParts PartsOf(IZorFrameRuzuManager* host)
{
    RuzuParts parts;
    parts.host = host;
    parts.marker = host ? host->GetRuzuMarker() : nullptr;
    parts.views = host ? host->GetViewContainer() : nullptr;
    if (parts.marker && parts.views) parts.views->GetViewsOf(parts.list, parts.marker);
    return parts;
}

// Null when there is no show, no current page, or a page without a slide; callers treat all three
// alike.
CZorSlidePage* CurrentSlide(const RuzuParts& parts)
{
    IZorRuzuPage* page = parts.marker ? parts.marker->GetCurrentPage() : nullptr;
    return page ? page->GetSlide() : nullptr;
}

// Goes through the views in list order and skips null views and views without a manager.
IZorViewComment* FirstMemoManager(const RuzuParts& parts)
{
    for (IZorRuzuView* view : parts.list)
        if (IZorViewComment* memos = view ? view->GetCommentManager() : nullptr) return memos;
    return nullptr;
}

// The active view's memo manager, else the first view's that has one.
IZorViewComment* MemoManager(const RuzuParts& parts)
{
    IZorRuzuView* active = parts.host ? parts.host->GetActiveView() : nullptr;
    // Without an active view the result is null even if another view has a manager: the fallback
    // serves only an active view that lacks one.
    if (!active || !parts.views) return nullptr;
    if (IZorViewComment* memos = active->GetCommentManager()) return memos;
    return FirstMemoManager(parts);
}

// Finds the slide by identity, not by content, and gives its zero-based index, or -1 when either
// argument is null or the slide is not in the presentation.
int SlideIndex(PresentationModel* presentation, const CZorSlidePage* slide)
{
    if (!presentation || !slide) return -1;
    const auto& slides = presentation->GetSlides();
    for (size_t i = 0; i < slides.GetCount(); ++i)
        if (slides.GetAt(i).Get() == slide) return int(i);
    return -1;
}

// Enabled like the show's memo commands: a page with a slide.
class MemoCommand : public CZorRuzuAction
{
protected:
    // Collected anew on each call, so a command does not hold on to view pointers from an earlier
    // one.
    RuzuParts Parts() const { return PartsOf(GetRuzuManager()); }
};

// Shows or hides the comments by flipping each view's own flag, so views that differ before the
// command still differ after it.
class ARuzuVisibleMemo final : public MemoCommand
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuVisibleMemo");
    }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        const RuzuParts parts = Parts();
        if (!CurrentSlide(parts)) return 0;
        for (IZorRuzuView* view : parts.list) {
            IZorViewComment* memos = view ? view->GetCommentManager() : nullptr;
            if (!memos) continue;
            // Open balloons are closed before the flag changes, so none stays open over comments
            // that are being hidden.
            memos->CloseBalloons();
            memos->SetVisible(!memos->IsVisible());
            view->Notify(kRuzuNotifyRepaint, nullptr);
        }
        return 1;
    }
};

// Takes the author from the program's user settings, adds an empty-handed comment through the
// shape handler and opens it for typing in one view.
class ARuzuAddMemo final : public MemoCommand
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ARuzuAddMemo"); }

protected:
    DWORD OnGetParameterSetId() override { return kUserSet; }
    int OnGetParameters(CQelParameterSet& set) override
    {
        IZorEngine* engine = GetZorEngine();
        IZorGlobal* global = engine ? engine->GetGlobal() : nullptr;
        CQelParameterSet all;
        all.Attach(CreateParameterSet(0));
        CQelParameterSet user;
        // The user's group is copied into the set only if every step before it worked. If not, the
        // set stays as it came and the method still gives 1; OnExecute then uses empty strings for
        // a missing name or initials.
        if (global && all.Get() && set.Get() && global->GetParameters(all.Get()) &&
            ParamGetSubSet(all, kUserGroup, user)) {
            set->Reset(kUserSet);
            (void)set->Merge(user.Get());
        }
        return 1;
    }
    int OnExecute(CQelParameterSet& set) override
    {
        const RuzuParts parts = Parts();
        CZorSlidePage* slide = CurrentSlide(parts);
        if (!slide) return 0;
        // Hidden comments are shown in every view first, as the new one could not be seen
        // otherwise. Views that already show them are left alone.
        for (IZorRuzuView* view : parts.list)
            if (IZorViewComment* memos = view ? view->GetCommentManager() : nullptr)
                if (!memos->IsVisible()) memos->SetVisible(true);

        // The shape handler adds it as one undo step.
        IZorMarker* target = GetMarker();
        CZorShapeHandler* handler = target ? target->GetShapeHandler() : nullptr;
        // AddComment takes the slide by index, so a slide that is not in the target's presentation
        // ends the command before anything is added.
        const int slideIndex = SlideIndex(target ? target->GetPresentation() : nullptr, slide);
        if (!handler || slideIndex < 0) return 0;
        const WCHAR* name = set.Get() ? ParamGetString(set, kAuthorName) : nullptr;
        const WCHAR* initials = set.Get() ? ParamGetString(set, kAuthorInitials) : nullptr;
        const int index = handler->AddComment(CQelStringW(name ? name : u""),
                                              CQelStringW(initials ? initials : u""), slideIndex);
        // -1 means that no comment was added, and the document is then not marked as modified. The
        // repaint below happens either way, because the views may have just been made to show
        // their comments.
        if (index != -1) {
            target->SetModified(1);
            if (IZorViewComment* memos = FirstMemoManager(parts)) memos->OpenComment(index, true);
        }
        NotifyViews(kRuzuNotifyRepaint);
        return 1;
    }
};

// Opens the comment selected in the active view, or in the first view with a manager. With none
// selected it only repaints and still gives 1.
class ARuzuEditMemo final : public MemoCommand
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ARuzuEditMemo"); }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        const RuzuParts parts = Parts();
        IZorViewComment* memos = MemoManager(parts);
        if (!memos) return 0;
        const int selected = memos->GetSelectedIndex();
        if (selected >= 0) memos->OpenComment(selected, true);
        NotifyViews(kRuzuNotifyRepaint);
        return 1;
    }
};

// Works in two steps: OnGetParameters turns the selected comment into text under kMemoText, and
// OnExecute puts that text on the clipboard without looking at the comment again.
class ARuzuCopyMemo final : public MemoCommand
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("ARuzuCopyMemo"); }

protected:
    DWORD OnGetParameterSetId() override { return kCopySet; }
    int OnGetParameters(CQelParameterSet& set) override
    {
        const RuzuParts parts = Parts();
        IZorViewComment* memos = MemoManager(parts);
        const int selected = memos ? memos->GetSelectedIndex() : -1;
        if (selected < 0 || !set.Get()) return 0;
        IZorMarker* target = GetMarker();
        PresentationModel* presentation = target ? target->GetPresentation() : nullptr;
        const int index = SlideIndex(presentation, CurrentSlide(parts));
        if (index < 0) return 0;
        CZorSlidePage* slide = presentation->GetSlides().GetAt(size_t(index)).Get();
        if (!slide) return 0;
        const auto& list = slide->GetComments();
        // The selection is kept by the view and the comments by the slide, so the index is checked
        // against the list before use: with three comments, 0 to 2 pass.
        if (size_t(selected) >= list.size() || !list[size_t(selected)].Get()) return 0;
        const std::unique_ptr<Comment> memo = list[size_t(selected)]->Clone();
        ParamSetString(set, kMemoText, ZorMemoClipboardText(*memo).GetString());
        return 1;
    }
    int OnExecute(CQelParameterSet& set) override
    {
        const RuzuParts parts = Parts();
        if (!parts.marker || !parts.views || !parts.host->GetActiveView()) return 0;
        const WCHAR* text = set.Get() && set->HasItem(kMemoText) ? ParamGetString(set, kMemoText) : nullptr;
        // Once the clipboard is open, each way out below must close it, or other programs stay
        // locked out of it.
        if (!text || !OpenClipboard(nullptr)) return 0;
        if (!EmptyClipboard()) {
            CloseClipboard();
            return 0;
        }
        // The length counts 16-bit units without the terminator. The block needs two bytes for
        // each and two for the closing zero, which CF_UNICODETEXT requires: "abc" takes 2 * 3 + 2
        // = 8 bytes.
        const size_t length = std::char_traits<char16_t>::length(text);
        HGLOBAL block = GlobalAlloc(GMEM_DDESHARE, 2 * length + 2);
        if (!block) {
            CloseClipboard();
            return 0;
        }
        std::memcpy(GlobalLock(block), text, 2 * length + 2);
        GlobalUnlock(block);
        // The clipboard takes the block only when it takes the text.
        const bool copied = SetClipboardData(CF_UNICODETEXT, block) != nullptr;
        if (!copied) GlobalFree(block);
        CloseClipboard();
        return copied ? 1 : 0;
    }
};

// Removes the selected comment from the current slide, after the undo recorder has been given the
// list as it stood.
class ARuzuRemoveMeno final : public MemoCommand
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuRemoveMeno");
    }

protected:
    int OnExecute(CQelParameterSet&) override
    {
        const RuzuParts parts = Parts();
        IZorViewComment* memos = MemoManager(parts);
        if (!memos) return 0;
        memos->CloseBalloons();
        IZorMarker* target = GetMarker();
        PresentationModel* presentation = target ? target->GetPresentation() : nullptr;
        CZorSlidePage* slide = CurrentSlide(parts);
        // The undo step names the slide by its index, so a slide outside the presentation is
        // turned away before anything is recorded.
        if (!presentation || !slide || SlideIndex(presentation, slide) < 0) return 0;
        auto& list = slide->GetComments();
        // The list as it was is one undo step, whether a memo goes or not.
        if (CZorUndoRecorder* recorder = target->GetUndoRecorder())
            recorder->RecordComments(SlideIndex(presentation, slide), list, kRemoveUndoCode, kRemoveUndoText);
        const int selected = memos->GetSelectedIndex();
        if (!list.empty() && selected >= 0 && size_t(selected) < list.size()) {
            slide->RemoveCommentAt(selected);
            // The comments after the removed one move down by one, so the old index would now name
            // a different comment or lie past the end.
            memos->SetSelectedIndex(-1);
            target->SetModified(1);
        }
        // This notice reaches the views of the show only; the editing views are handled by the
        // call after it.
        NotifyViews(kRuzuNotifyRepaint);
        // Every editing view of the document draws the slide again.
        InvalidateViewsArea(*target, Qel::Shape::OptRectF());
        return 1;
    }
};

} // namespace ZorRuzuMemoCommands

// Builds the author's name, a space, the date, a line break and the comment's text. Without an
// author the result starts with the space.
CQelStringW ZorMemoClipboardText(const Comment& memo)
{
    std::u16string text;
    if (memo.author) text.append(memo.author->name.GetString(), size_t(memo.author->name.GetLength()));
    text += u' ';
    const CQelStringW date = memo.GetDateText();
    text.append(date.GetString(), size_t(date.GetLength()));
    text += u'\n';
    text.append(memo.text.GetString(), size_t(memo.text.GetLength()));
    // Every line break becomes a carriage return and line feed, once.
    std::u16string out;
    for (size_t i = 0; i < text.size(); ++i) {
        // The carriage return of an existing pair is skipped, because the line feed after it
        // writes its own: "a\r\nb" stays as it is and "a\nb" becomes "a\r\nb". A carriage return
        // with no line feed after it is copied unchanged.
        if (text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;
        if (text[i] == u'\n') out += u'\r';
        out += text[i];
    }
    return CQelStringW(out.c_str(), int(out.size()));
}

// The command classes are defined in this source file, so other code gets them through these
// functions, as counted IQelAction references.
QelRefHolder<IQelAction> CreateRuzuVisibleMemo()
{
    return QelMakeCounted<ZorRuzuMemoCommands::ARuzuVisibleMemo>();
}

QelRefHolder<IQelAction> CreateRuzuAddMemo()
{
    return QelMakeCounted<ZorRuzuMemoCommands::ARuzuAddMemo>();
}

QelRefHolder<IQelAction> CreateRuzuEditMemo()
{
    return QelMakeCounted<ZorRuzuMemoCommands::ARuzuEditMemo>();
}

QelRefHolder<IQelAction> CreateRuzuCopyMemo()
{
    return QelMakeCounted<ZorRuzuMemoCommands::ARuzuCopyMemo>();
}

QelRefHolder<IQelAction> CreateRuzuRemoveMeno()
{
    return QelMakeCounted<ZorRuzuMemoCommands::ARuzuRemoveMeno>();
}
