// Reading a standalone XML file (outside any package) into an element, and
// writing an element as an XML file: the scheme and style files and the
// program's own resource documents.
#pragma once

#include "platform/base/wintypes.h"

#include <cstddef>
#include <memory>

namespace OOXML {

class CSDObject;

class COOXMLSaxReader
{
public:
    // Parses a file or a block of bytes into an element made by the caller
    // (CSDObject::Create): the document element must be of the element's kind
    // (any kind for an element of no known kind); its attributes and children
    // replace the element's. FALSE on failure (GetLastError says why);
    // GetLastError is OOXML_S_NAMESDROPPED after a read that left out names.
    [[nodiscard]] BOOL ParseFile(const WCHAR* path, CSDObject* target);
    [[nodiscard]] BOOL ParseMemory(const void* data, size_t size, CSDObject* target);
    [[nodiscard]] HRESULT GetLastError() const { return m_error; }

private:
    HRESULT m_error = S_OK;
};

class COOXMLSerialize
{
public:
    // Writes an element tree as an XML file, through a temporary file renamed
    // over the target.
    [[nodiscard]] BOOL WriteFile(const CSDObject* root, const WCHAR* path);
    [[nodiscard]] HRESULT GetLastError() const { return m_error; }

private:
    HRESULT m_error = S_OK;
};

std::unique_ptr<COOXMLSaxReader> OOXMLCreateSaxReader();
std::unique_ptr<COOXMLSerialize> OOXMLCreateSerialize();

} // namespace OOXML
