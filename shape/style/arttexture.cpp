/*
 * Builds the texture's file name from a folder, resolves it and returns it only if it is absolute.
 */
#include "shape/style/arttexture.h"

#include "foundation/string/qelstring.h"
#include "platform/base/paths.h"

namespace Qel::Shape {

std::u16string TexturizerTexturePath(const CQelStringW& resourceFolder)
{
    std::u16string folder = resourceFolder.IsEmpty()
                                ? std::u16string(u"${SharedData}")
                                : std::u16string(resourceFolder.GetString(), resourceFolder.GetLength());
    // Stops at one character so that a root folder survives: "/res//" becomes "/res", but "/"
    // stays "/".
    while (folder.size() > 1 && (folder.back() == u'/' || folder.back() == u'\\'))
        folder.pop_back();
    const std::u16string path = QelPathToAbsolute(folder + u"/TexturizerDefault.png");
    // QelPathToAbsolute makes relative paths absolute against the program's folder.
    if (path.empty() || path[0] != u'/') return {};
    return path;
}

} // namespace Qel::Shape
