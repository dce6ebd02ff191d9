/*
 * Turns a hyperlink's target or sound into something that can be opened or played.
 * ZorOpenHyperlinkTarget handles file, program and address actions: it prepares the text, passes
 * it to the launcher with the folder and the question, and sends a failing result to
 * RuzuShellExecuteError, which picks the message by its code and shows it. GetHyperlinkSoundPath
 * stands apart and only finds a path. None of the functions keeps state between calls.
 */
#include "commands/ruzulinks.h"

#include "document/model/docengine.h"
#include "document/model/soundlist.h"
#include "document/pages/document.h"
#include "document/shapes/hyperlinkactions.h"
#include "formats/catalog/contentslist.h"
#include "foundation/text/linkdetect.h"
#include "foundation/ui/messagebox.h"
#include "platform/ui/launcher.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"

namespace ZorRuzuLinks {

// The question asked before a linked file opens.
constexpr UINT kOpenFileQuestion = 9412;

// A text shorter than the prefix is simply no match, since substr stops at the end of the text.
// The comparison is exact, so case counts.
bool StartsWith(const CQelStringW& text, const char16_t* prefix)
{
    const std::u16string_view view(text.GetString(), size_t(text.GetLength()));
    return view.substr(0, std::char_traits<char16_t>::length(prefix)) == prefix;
}

} // namespace ZorRuzuLinks

CQelStringW GetHyperlinkSoundPath(const HyperlinkSound& sound, CZorDocument* document)
{
    // A gallery sound is found by its name; one the gallery lacks has no file.
    if (sound.builtIn) return GetGallerySoundPath(FindGallerySound(sound.name));
    // The first source that applies decides: a sound of kind 1 without a cache gives an empty path
    // and does not fall through to its own path or the document's list.
    if (sound.kind == 1) {
        CZorBinCacheManager* cache = GetBinaryCache();
        return cache ? cache->GetFilePath(sound.cacheId, u"bin") : CQelStringW();
    }
    if (!sound.path.IsEmpty()) return sound.path;
    DocumentSoundList* list = document ? document->GetSoundList() : nullptr;
    return list ? list->GetSoundFilePath(sound.name, GetBinaryCache()) : CQelStringW();
}

CQelStringW ZorHyperlinkAddress(const CQelStringW& text)
{
    if (IsEmailAddress(text))
        return ZorRuzuLinks::StartsWith(text, u"mailto:") ? text : CQelStringW(u"mailto:") + text;
    // A web address typed without its scheme ("www.example.org") is opened
    // as an http address: the desktop takes URIs only.
    if (text.Find(u"://") >= 0 || (IsUrl(text) && text.Find(u":") >= 0)) return text;
    return CQelStringW(u"http://") + text;
}

// Several codes can share a message, as 2 and 3 do. All codes listed are at most 32, the range
// ZorOpenHyperlinkTarget treats as failure.
UINT ZorShellErrorStringId(int code)
{
    switch (code) {
    case 0:
    case 8:
        return 9401;
    case 2:
    case 3:
        return 9402;
    case 11:
        return 9403;
    case 5:
        return 9404;
    case 27:
        return 9405;
    case 30:
        return 9406;
    case 29:
        return 9407;
    case 28:
        return 9408;
    case 32:
        return 9409;
    case 31:
        return 9410;
    case 26:
        return 9411;
    default:
        return 0;
    }
}

void RuzuShellExecuteError(const CQelStringW& target, int code)
{
    const UINT id = ZorShellErrorStringId(code);
    if (!id) return;
    CQelStringW format;
    format.LoadShortString(QelGetProgramInstance(), id);
    // A message missing from the resources ends the report silently instead of showing an empty
    // box.
    if (format.IsEmpty()) return;
    CQelStringW message;
    if (format.Find(u"%s") >= 0)
        message.Format(format.GetString(), target.GetString());
    else
        message = format;
    if (GetPresetMessageBoxAnswer(MB_ICONHAND)) return;
    QelMessageBox(GetDialogOwnerWindow(), message.GetString(), nullptr, MB_OK | MB_ICONHAND);
}

int ZorOpenHyperlinkTarget(const IZorHyperlinkAction& action, const CQelStringW& documentFolder)
{
    const int kind = action.GetKind();
    // Only these three kinds may be cast to CZorHyperlinkTargetAction below, so this test has to
    // come first.
    if (kind != kHyperlinkActionFile && kind != kHyperlinkActionProgram && kind != kHyperlinkActionTarget)
        return 0;
    const CQelStringW& text = static_cast<const CZorHyperlinkTargetAction&>(action).target;
    CQelStringW question;
    question.LoadShortString(QelGetProgramInstance(), ZorRuzuLinks::kOpenFileQuestion);
    const CQelStringW target = kind == kHyperlinkActionTarget ? ZorHyperlinkAddress(text) : text;
    const QelLinkKind launch = kind == kHyperlinkActionFile      ? QelLinkKind::File
                               : kind == kHyperlinkActionProgram ? QelLinkKind::Program
                                                                 : QelLinkKind::Address;
    const int result = QelOpenLinkTarget(GetDialogOwnerWindow(), launch, target.GetString(),
                                         documentFolder.IsEmpty() ? nullptr : documentFolder.GetString(),
                                         question.IsEmpty() ? nullptr : question.GetString());
    if (result != QEL_LINK_DECLINED && result <= 32) RuzuShellExecuteError(target, result);
    return result;
}
