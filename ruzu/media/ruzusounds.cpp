/*
 * Turns the sound settings of transitions and effects into file paths, from the gallery by index
 * or the document's sound list by name. An empty path covers both no sound and the request to stop
 * one, so callers must tell those apart themselves.
 */
#include "ruzu/media/ruzusounds.h"

#include "document/model/soundlist.h"
#include "document/pages/document.h"
#include "document/pages/slidetransition.h"
#include "formats/catalog/contentslist.h"

namespace Stsa {

namespace RuzuSoundsImpl {

CQelStringW DocumentSoundPath(CZorDocument* document, const CQelStringW& name)
{
    DocumentSoundList* sounds = document ? document->GetSoundList() : nullptr;
    return sounds && !name.IsEmpty() ? sounds->GetSoundFilePath(name) : CQelStringW();
}

} // namespace RuzuSoundsImpl

CQelStringW GallerySoundPath(int index)
{
    return ::GetGallerySoundPath(index);
}

int GallerySoundChoice(const CQelStringW& path)
{
    // Choices 0 and 1 are no sound and stopping the sound that plays.
    const int index = FindGallerySound(path);
    // Gallery index 3 becomes choice 5, and TransitionSoundPath takes the 2 off again.
    return index < 0 ? -1 : index + 2;
}

CQelStringW TransitionSoundPath(const CNextTransitionInfo& settings, CZorDocument* document)
{
    if (!settings.HasSound()) return CQelStringW();
    // A second value of 0 or less falls through to the document's sound by name, even with the
    // first value set.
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
