// The show's click commands: "RuzuShapeAnimationLink" starts the animation a
// clicked shape triggers; "RuzuShapeHyperlink" plays or stops the link's
// sound and then follows the link: a jump in the show, a slide, a file, a
// program or an address (through the safe launcher), or media played in
// the clicked shape.
#include "commands/action.h"
#include "commands/ruzuactionids.h"
#include "commands/ruzuhost.h"
#include "commands/ruzuhyperlinkset.h"
#include "commands/ruzulinks.h"
#include "commands/ruzutools.h"
#include "commands/viewercommands.h"
#include "document/model/docengine.h"
#include "document/pages/document.h"
#include "document/pages/presentation.h"
#include "document/shapes/hyperlinkactions.h"
#include "formats/marker/izormarker.h"
#include "foundation/params/qelparameterset.h"

namespace ZorRuzuLinkCommands {

constexpr DWORD kShapeItem = ZorHyperlinkCommandKey::Shape;
constexpr DWORD kLinkItem = ZorHyperlinkCommandKey::Link;
// Page commands form one run of numbers: the slide at index i has the command kFirstDocumentPage +
// i, up to kLastDocumentPage.
constexpr UINT kFirstDocumentPage = kRuzuActionFirstDocumentPage;
constexpr UINT kLastDocumentPage = kRuzuActionLastDocumentPage;

// The show's commands for the jumps a link names, by the link's jump type
// (next, previous, first, last, last viewed, end of the show).
// The show's command of each jump, by its number (ZorRuzuJump).
constexpr UINT kJumpCommands[] = {kRuzuActionNextPage, kRuzuActionPreviousPage,    kRuzuActionFirstPage,
                                  kRuzuActionLastPage, kRuzuActionLastWorkingPage, kRuzuActionEnd};
// RunAction indexes the table with the link's jump number, so the entries must stay in the order
// of those numbers. A change on one side alone stops the build here instead of sending clicks to
// the wrong page.
static_assert(kJumpCommands[kRuzuJumpNextSlide] == kRuzuActionNextPage &&
              kJumpCommands[kRuzuJumpPreviousSlide] == kRuzuActionPreviousPage &&
              kJumpCommands[kRuzuJumpFirstSlide] == kRuzuActionFirstPage &&
              kJumpCommands[kRuzuJumpLastSlide] == kRuzuActionLastPage &&
              kJumpCommands[kRuzuJumpLastSlideViewed] == kRuzuActionLastWorkingPage &&
              kJumpCommands[kRuzuJumpEndShow] == kRuzuActionEnd);

// Cuts the document path at its last slash or backslash and drops that separator:
// "C:\docs\show.ppt" gives "C:\docs". No marker, or a path without a separator, gives an empty
// string, which ZorOpenHyperlinkTarget passes on as no folder.
CQelStringW FolderOf(IZorMarker* marker)
{
    if (!marker) return CQelStringW();
    CQelStringW path;
    marker->GetDocumentPath(path);
    const std::u16string_view view(path.GetString(), size_t(path.GetLength()));
    const size_t slash = view.find_last_of(u"/\\\\");
    if (slash == std::u16string_view::npos) return CQelStringW();
    return CQelStringW(std::u16string(view.substr(0, slash)).c_str());
}

CZorDocument* DocumentOf(IZorMarker* marker)
{
    IZorDocument* face = marker ? marker->GetDocumentInterface() : nullptr;
    return face ? face->GetDocument() : nullptr;
}

// Hands its parameter set to the views unread, with the start-animation notice. OnExecute gives 0
// in every case, so its result does not tell whether an animation started.
class ARuzuShapeAnimationLink final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuShapeAnimationLink");
    }

protected:
    int OnExecute(CQelParameterSet& set) override
    {
        NotifyViews(kRuzuNotifyStartAnimation, set.Get());
        return 0;
    }
};

// OnExecute rebuilds the link from the set, sends its sound request, then runs its action. The
// rebuilt link lives only for that call, so the helpers must not keep the sound or action they are
// handed.
class ARuzuShapeHyperlink final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("ARuzuShapeHyperlink");
    }

protected:
    int OnExecute(CQelParameterSet& set) override
    {
        if (!set.Get() || !set->HasItem(kLinkItem)) return 0;
        // A set without the shape still works: the id falls back to 0, and only media actions use
        // it.
        const LONG shapeId = set->HasItem(kShapeItem) ? ParamGetInt(set, kShapeItem) : 0;
        CQelParameterSet sub;
        if (!ParamGetSubSet(set, kLinkItem, sub)) return 0;
        // The presentation turns a slide jump's index into a slide. Without a marker it is null,
        // the jump comes back without a slide, and RunAction skips it.
        const std::unique_ptr<HyperlinkInfo> link =
            ReadHyperlinkFromParameterSet(sub, GetMarker() ? GetMarker()->GetPresentation() : nullptr);
        if (!link) return 0;

        // The stop flag alone is enough: a link with endSound set and no sound sends the flag with
        // an empty path.
        if (link->endSound || link->GetSound()) PlaySound(*link);
        if (const IZorHyperlinkAction* action = link->GetAction()) RunAction(*action, shapeId);
        // 1 means that a link was read, not that its action succeeded: a declined file ends here
        // too.
        return 1;
    }

private:
    // True while the host has a show marker; without one, neither the link's sound nor its action
    // is carried out.
    bool HasRuzu() const
    {
        IZorFrameRuzuManager* host = GetRuzuManager();
        return host && host->GetRuzuMarker();
    }

    void PlaySound(const HyperlinkInfo& link) const
    {
        if (!HasRuzu()) return;
        CQelParameterSet request;
        request.Attach(CreateParameterSet(ZorRuzuNotifySetId::Sound));
        if (!request.Get()) return;
        ParamSetInt(request, ZorRuzuNotifyKey::SoundStop, link.endSound, PARAM_INT32);
        const HyperlinkSound* sound = link.GetSound();
        const CQelStringW path =
            sound ? GetHyperlinkSoundPath(*sound, DocumentOf(GetMarker())) : CQelStringW();
        ParamSetString(request, ZorRuzuNotifyKey::SoundPath, path.GetString());
        NotifyViews(kRuzuNotifyPlaySound, request.Get());
    }

    void PlayShapeMedia(LONG shapeId, int mode, const CQelStringW& path) const
    {
        CQelParameterSet request;
        request.Attach(CreateParameterSet(ZorRuzuNotifySetId::Media));
        if (!request.Get()) return;
        ParamSetInt(request, ZorRuzuNotifyKey::MediaShape, shapeId, PARAM_INT32);
        ParamSetInt(request, ZorRuzuNotifyKey::MediaType, mode, PARAM_INT32);
        ParamSetString(request, ZorRuzuNotifyKey::MediaPath, path.GetString());
        NotifyViews(kRuzuNotifyPlayMedia, request.Get());
    }

    // The kind decides which class the action is cast to, and static_cast checks nothing at run
    // time, so each case must name the class that reports its kind.
    void RunAction(const IZorHyperlinkAction& action, LONG shapeId) const
    {
        switch (action.GetKind()) {
        case kHyperlinkActionRuzuJump: {
            // The jump number comes from the parameter set, so both ends are checked before it
            // indexes the table: with six entries, 0 to 5 pass.
            const int jump = static_cast<const CZorHyperlinkRuzuJumpAction&>(action).jumpType;
            if (HasRuzu() && jump >= 0 && jump < int(std::size(kJumpCommands)))
                RunCommand(kJumpCommands[jump]);
            break;
        }
        // The action holds a slide but the page command needs an index, so the slide is searched
        // by identity. The fourth slide is found at i = 3 and runs kFirstDocumentPage + 3; a slide
        // that is not in the presentation runs nothing.
        case kHyperlinkActionSlideJump: {
            const CZorSlidePage* slide = static_cast<const CZorHyperlinkSlideJumpAction&>(action).slide;
            PresentationModel* presentation = GetMarker() ? GetMarker()->GetPresentation() : nullptr;
            if (!HasRuzu() || !slide || !presentation) break;
            const auto& slides = presentation->GetSlides();
            for (size_t i = 0; i < slides.GetCount(); ++i) {
                if (slides.GetAt(i).Get() != slide) continue;
                if (kFirstDocumentPage + i <= kLastDocumentPage) RunCommand(UINT(kFirstDocumentPage + i));
                break;
            }
            break;
        }
        case kHyperlinkActionFile:
        case kHyperlinkActionProgram:
        case kHyperlinkActionTarget:
            if (HasRuzu()) ZorOpenHyperlinkTarget(action, FolderOf(GetMarker()));
            break;
        case kHyperlinkActionMedia:
            if (HasRuzu()) PlayMedia(static_cast<const IZorHyperlinkMediaAction&>(action), shapeId);
            break;
        case kHyperlinkActionCustomRuzu:
            if (HasRuzu())
                StartCustomRuzu(static_cast<const CZorHyperlinkCustomRuzuAction&>(action).customRuzuId);
            break;
        default:
            // Other presentations are not followed.
            break;
        }
    }

    // The views stop their page, the show goes on as the custom show with a
    // new default plain arrow in every view (whatever pointer was chosen),
    // and the views show its first page.
    void StartCustomRuzu(int customRuzuId) const
    {
        IZorFrameRuzuManager* host = GetRuzuManager();
        IZorRuzuMarker* marker = host ? host->GetRuzuMarker() : nullptr;
        if (!marker) return;
        // Sent before the marker changes shows, so that the views stop the old page while it is
        // still the current one.
        NotifyViews(kRuzuNotifyStopPage);
        if (!marker->StartCustomRuzu(customRuzuId)) {
            // No such custom show: the page the show was on comes back.
            NotifyViews(kRuzuNotifyShowPage);
            return;
        }
        if (IZorRuzuViewContainer* container = host->GetViewContainer()) {
            std::vector<IZorRuzuView*> views;
            container->GetViewsOf(views, marker);
            // A null view, or one whose holder is not a tool holder, is passed over. Where
            // SetArrowTool gives 0, the default tool is restored instead.
            for (IZorRuzuView* view : views)
                if (auto* tools =
                        dynamic_cast<IZorRuzuToolHolder*>(view ? view->GetStateEditorHolder() : nullptr))
                    if (!tools->SetArrowTool(kRuzuActionCursorArrow, nullptr, marker->GetArrowMode(), 1))
                        tools->RestoreDefaultTool();
        }
        NotifyViews(kRuzuNotifyShowPage);
    }

    void PlayMedia(const IZorHyperlinkMediaAction& media, LONG shapeId) const
    {
        const int kind = media.GetMediaKind();
        if (kind == kHyperlinkMediaWavAudio) {
            const auto& wav = static_cast<const CZorHyperlinkWavAudioFileAction&>(media);
            const CQelStringW path =
                wav.sound.Get() ? GetHyperlinkSoundPath(*wav.sound, DocumentOf(GetMarker())) : CQelStringW();
            PlayShapeMedia(shapeId, 2, path);
            return;
        }
        // The cast below holds only for the file kinds, which are numbered in a row from sound
        // file to Flash.
        if (kind < kHyperlinkMediaAudioFile || kind > kHyperlinkMediaFlash) return;
        const auto& file = static_cast<const CZorHyperlinkMediaFileAction&>(media);
        CQelStringW path = file.path;
        // A stored file is found by its cache id alone: without a cache the path becomes empty,
        // and the linked path is not tried.
        if (file.stored) {
            CZorBinCacheManager* cache = GetBinaryCache();
            path = cache ? cache->GetFilePath(file.cacheId, u"bin") : CQelStringW();
        }
        // Sound files share mode 2 with the WAV branch above, Flash gets 3, and the kinds between
        // them, movie and QuickTime, get 1.
        const int mode = kind == kHyperlinkMediaAudioFile ? 2 : kind == kHyperlinkMediaFlash ? 3 : 1;
        PlayShapeMedia(shapeId, mode, path);
    }
};

} // namespace ZorRuzuLinkCommands

QelRefHolder<IQelAction> CreateRuzuShapeAnimationLink()
{
    return QelMakeCounted<ZorRuzuLinkCommands::ARuzuShapeAnimationLink>();
}

QelRefHolder<IQelAction> CreateRuzuShapeHyperlink()
{
    return QelMakeCounted<ZorRuzuLinkCommands::ARuzuShapeHyperlink>();
}
