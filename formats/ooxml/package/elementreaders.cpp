/*
 * Holds one shared table of element readers and one of writers, each made on first use.
 */
#include "formats/ooxml/package/elementreaders.h"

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
