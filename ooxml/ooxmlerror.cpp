/*
 * Turns result codes of the OOXML layer into fixed English texts, which are string literals that
 * the caller must not free.
 */
#include "ooxml/ooxmlerror.h"

const char* OOXMLErrorText(HRESULT hr)
{
    switch (hr) {
    case S_OK:
        return "no error";
    case OOXML_E_NOTZIP:
        return "the file is not a zip archive, or it is damaged";
    case OOXML_E_NOCONTENTTYPES:
        return "the package has no [Content_Types].xml";
    case OOXML_E_DUPCONTENTTYPES:
        return "the package holds [Content_Types].xml more than once";
    case OOXML_E_BADCONTENTTYPES:
        return "[Content_Types].xml cannot be read";
    case OOXML_E_TOOLARGE:
        return "the data exceeds a size limit";
    case OOXML_E_UNSAFENAME:
        return "an entry name leads outside the package";
    case OOXML_E_BADXML:
        return "the part is not well-formed XML";
    case OOXML_E_TOODEEP:
        return "the part's XML is nested too deeply";
    case OOXML_E_NOTFOUND:
        return "the part or relationship does not exist";
    case OOXML_E_BADRELS:
        return "the relationships cannot be read";
    case OOXML_E_READ:
        return "the data cannot be read";
    case OOXML_E_WRITE:
        return "the package cannot be written";
    case OOXML_E_NOTXML:
        return "the part holds no XML element";
    case OOXML_E_BADNAME:
        return "the part name is invalid or already taken";
    // A success code with a loss; without its own case the default branch would report it as "no
    // error".
    case OOXML_S_NAMESDROPPED:
        return "elements or attributes with invalid names were left out";
    default:
        // Codes without a case are told apart by their sign bit alone: 0x80070002 gives "the
        // operation failed", while S_FALSE (1) gives "no error".
        return FAILED(hr) ? "the operation failed" : "no error";
    }
}
