// A stand-in add-in library. Its constructor ends the process, so a check
// that loaded it would never return.
#include <cstdlib>

namespace {

__attribute__((constructor)) void EndOnLoad()
{
    std::abort();
}

} // namespace

#ifdef WITH_ACTION
extern "C" __attribute__((visibility("default"))) void* QueryUserActionInterface()
{
    return nullptr;
}
#endif

#ifdef WITH_PATH_CHECK
extern "C" __attribute__((visibility("default"))) int IsAccessiblePath(const char* path)
{
    return path != nullptr;
}
#endif
