/*
 * Turns the sound settings of a transition or an event into a file path, or an empty string when
 * there is none. The kind or the stored values decide whether the document's sound list is
 * searched by name or a gallery index is used.
 */
#include "ruzu/actions/ruzusounds.h"

#include "document/document.h"
#include "document/slidetransition.h"
#include "document/soundlist.h"

namespace Stsa {

namespace RuzuSoundsImpl {

CQelStringW DocumentSoundPath(CZorDocument* document, const CQelStringW& name)
{
    DocumentSoundList* sounds = document ? document->GetSoundList() : nullptr;
    return sounds && !name.IsEmpty() ? sounds->GetSoundFilePath(name) : CQelStringW();
}

} // namespace RuzuSoundsImpl

CQelStringW GallerySoundPath(int)
{
    return CQelStringW();
}

int GallerySoundChoice(const CQelStringW&)
{
    return -1;
}

CQelStringW TransitionSoundPath(const CNextTransitionInfo& settings, CZorDocument* document)
{
    if (!settings.HasSound()) return CQelStringW();
    // Here the second value outranks the name: 1 gives no path, and from 2 on the gallery index is
    // the value less 2, so 5 means index 3.
    if (settings.GetSoundValue1() && settings.GetSoundValue2() > 0) {
        if (settings.GetSoundValue2() == 1) return CQelStringW();
        return GallerySoundPath(settings.GetSoundValue2() - 2);
    }
    return RuzuSoundsImpl::DocumentSoundPath(document, settings.GetSoundName());
}

CQelStringW EventSoundPath(int kind, const CQelStringW& name, int galleryIndex, CZorDocument* document)
{
    if (kind == 2) return GallerySoundPath(galleryIndex);
    if (kind == 3 || kind == 4) return RuzuSoundsImpl::DocumentSoundPath(document, name);
    return CQelStringW();
}

} // namespace Stsa
