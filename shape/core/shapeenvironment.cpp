#include "shape/core/shapeenvironment.h"

#include "foundation/process/qelprocessobjectgetter.h"
#include "platform/base/paths.h"
#include "shape/core/fileutil.h"

#include <string>

namespace Qel::Shape {

namespace {

// A folder the program's libraries can be loaded from: absolute, with folder
// variables resolved; relative folders are taken against the program folder
// and an empty one stands for the program's data folder, never the current
// directory.
CQelStringW AbsoluteLibraryFolder(const CQelStringW& folder)
{
    if (!folder.IsEmpty() && folder[0] == u'/') return folder;
    const std::u16string in = folder.IsEmpty() ? std::u16string(u"${SharedData}")
                                               : std::u16string(folder.GetString(), folder.GetLength());
    const std::u16string out = QelPathToAbsolute(in);
    return CQelStringW(out.data(), static_cast<int>(out.size()));
}

} // namespace

ShapeEnvironment* ShapeEnvironment::Instance()
{
    // Released at exit; the last holder destroys the record.
    static CQelProcessObjectGetter getter(u"Qel_Shape_Environment", &QelNewProcessObject<ShapeEnvironment>,
                                          &QelDeleteProcessObject<ShapeEnvironment>);
    return static_cast<ShapeEnvironment*>(getter.Get());
}

CQelStringW ShapeEnvironment::GetLibraryPath(const WCHAR* fileName) const
{
    return Qel::Util::CombinePath(AbsoluteLibraryFolder(resourceFolder), CQelStringW(fileName));
}

} // namespace Qel::Shape
