#include "formats/ooxml/base/elementreaders.h"

PartElementReaders& GetPartElementReaders()
{
    static PartElementReaders readers;
    return readers;
}

PartElementWriters& GetPartElementWriters()
{
    static PartElementWriters writers;
    return writers;
}
