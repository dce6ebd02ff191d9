// The texture picture of the texturizer art style: "TexturizerDefault.png" in
// the shape engine's resource folder.
#pragma once

#include <string>

class CQelStringW;

namespace Qel::Shape {

// The absolute path of the texture in a resource folder. The folder may hold
// a leading folder variable; a relative folder is taken against the program's
// folder, and an empty one stands for the program's data folder. The current
// directory is never used: the shell makes the documents' folder current, and
// a picture there must not become the texture. Empty when the folder cannot be
// resolved.
std::u16string TexturizerTexturePath(const CQelStringW& resourceFolder);

} // namespace Qel::Shape
