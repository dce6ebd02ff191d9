// Connects the animation engine to the layers below it, once at start-up:
// the timelines learn which animation ids exist, the text engine records
// text for animations with the text animation container painter, and the
// timing import and export reach the catalog and the text unit counts; the
// transition catalog is built.
#pragma once

namespace Stsa {

// Idempotent; Unregister takes the services away again (those another
// owner put in their place stay).
void RegisterAnimationServices();
void UnregisterAnimationServices();

} // namespace Stsa
