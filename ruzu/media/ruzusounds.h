// The sound files a show plays for slide transitions and animation effects:
// a sound of the program's sound gallery (by its index), or a sound the
// document keeps by name (linked files as they are, embedded sounds as the
// binary cache's files). Gallery choices are the gallery index + 2: choice 0
// is no sound, choice 1 stops the sound that plays. This program installs no
// sound gallery, so gallery sounds find no file.
#pragma once

#include "foundation/string/qelstring.h"

class CZorDocument;

namespace Stsa {

class AnimationEvent;
class CNextTransitionInfo;

// The file of the gallery sound at the index; empty when there is none.
CQelStringW GallerySoundPath(int index);
// The gallery choice of a sound file by its name; -1 when the gallery has
// no sound of that name.
int GallerySoundChoice(const CQelStringW& path);
// The file a slide transition plays; empty when it plays none (no sound,
// choice 1, a name the document does not hold).
CQelStringW TransitionSoundPath(const CNextTransitionInfo& settings, CZorDocument* document);
// The file an effect's sound plays: kind 2 a gallery sound by its index,
// kinds 3 and 4 the document's sound of the name, else none.
CQelStringW EventSoundPath(int kind, const CQelStringW& name, int galleryIndex, CZorDocument* document);

} // namespace Stsa
