// The settings of the shape engine that every layer of the shape library
// reads: the document resolution (units per inch) and the folder of the
// program's libraries and resources. One record per process, made on first
// use with its defaults; the shape engine (shape/form/shapeengine.h) sets it
// at initialisation and its unitsPerInch and resourceFolder are this
// record's, so the layers below the engine read them here without it.
#pragma once

#include "foundation/string/qelstring.h"
#include "shape/core/emu.h"

namespace Qel::Shape {

class ShapeEnvironment
{
public:
    // The record, made on first use. Callers use the result without testing it.
    static ShapeEnvironment* Instance();

    CQelStringW GetResourceFolder() const { return resourceFolder; }
    // The absolute path of a library of the program's library folder (the
    // resource folder, else the program's shared data).
    CQelStringW GetLibraryPath(const WCHAR* fileName) const;

    float unitsPerInch = kEmuPerInchF;
    CQelStringW resourceFolder;
};

} // namespace Qel::Shape
