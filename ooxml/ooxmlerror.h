// Results of the OOXML layer: HRESULTs of facility ITF with a text for each.
#pragma once

#include "platform/base/wintypes.h"

constexpr HRESULT OOXML_E_NOTZIP = static_cast<HRESULT>(0x80040A01u);         // not a zip archive, or damaged
constexpr HRESULT OOXML_E_NOCONTENTTYPES = static_cast<HRESULT>(0x80040A02u); // no [Content_Types].xml
constexpr HRESULT OOXML_E_DUPCONTENTTYPES = static_cast<HRESULT>(0x80040A03u); // [Content_Types].xml twice
constexpr HRESULT OOXML_E_BADCONTENTTYPES =
    static_cast<HRESULT>(0x80040A04u);                                    // [Content_Types].xml unreadable
constexpr HRESULT OOXML_E_TOOLARGE = static_cast<HRESULT>(0x80040A05u);   // a size limit was exceeded
constexpr HRESULT OOXML_E_UNSAFENAME = static_cast<HRESULT>(0x80040A06u); // entry name escapes the package
constexpr HRESULT OOXML_E_BADXML = static_cast<HRESULT>(0x80040A07u);     // malformed XML
constexpr HRESULT OOXML_E_TOODEEP = static_cast<HRESULT>(0x80040A08u);    // XML nested too deeply
constexpr HRESULT OOXML_E_NOTFOUND = static_cast<HRESULT>(0x80040A09u);   // part or relationship missing
constexpr HRESULT OOXML_E_BADRELS = static_cast<HRESULT>(0x80040A0Au);    // relationships unreadable
constexpr HRESULT OOXML_E_READ = static_cast<HRESULT>(0x80040A0Bu);       // entry data unreadable
constexpr HRESULT OOXML_E_WRITE = static_cast<HRESULT>(0x80040A0Cu);      // package could not be written
constexpr HRESULT OOXML_E_NOTXML = static_cast<HRESULT>(0x80040A0Du);     // the part holds no XML
constexpr HRESULT OOXML_E_BADNAME = static_cast<HRESULT>(0x80040A0Eu);    // invalid or duplicate part name
// Success with a loss: the part was read, but elements or attributes whose
// names are not namespace-well-formed (or that repeat an attribute) were left out.
constexpr HRESULT OOXML_S_NAMESDROPPED = static_cast<HRESULT>(0x00040A0Fu);

// A short English description of a result of this layer (or of a file error).
const char* OOXMLErrorText(HRESULT hr);
