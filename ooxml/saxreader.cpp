/*
 * Moves a standalone XML document between a file or a block of memory and an element tree.
 * ParseFile loads the whole file and hands the bytes to ParseMemory, which builds a separate tree
 * and moves its content into the caller's element after both the parse and the kind check have
 * succeeded, so a failed read leaves that element as it was. WriteFile turns the tree into text
 * before it touches the disk. Each of these calls leaves its outcome in m_error, overwriting the
 * previous one, so GetLastError has to be asked before the next call.
 */
#include "ooxml/saxreader.h"
#include "ooxml/utf.h"

#include "ooxml/elementaccess.h"
#include "ooxml/ooxmlerror.h"
#include "platform/base/atomicfile.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace OOXML {
namespace {} // namespace

BOOL COOXMLSaxReader::ParseFile(const WCHAR* path, CSDObject* target)
{
    if (!path || !target) {
        m_error = E_INVALIDARG;
        return FALSE;
    }
    FILE* f = fopen(ToUtf8(path).c_str(), "rb");
    if (!f) {
        int err = errno;
        QelSetFileError(err);
        m_error = HRESULT_FROM_WIN32(QelWin32ErrorFromErrno(err));
        return FALSE;
    }
    COOXMLPackageLimits limits;
    std::string bytes;
    char buffer[65536];
    size_t n;
    // Reading ends as soon as the limit is passed, so an oversized file costs at most one buffer
    // more than maxXmlSize; the size check below then tells this case from a normal end of file.
    while ((n = fread(buffer, 1, sizeof buffer, f)) > 0 && bytes.size() <= limits.maxXmlSize)
        bytes.append(buffer, n);
    bool error = ferror(f) != 0;
    fclose(f);
    if (error) {
        m_error = OOXML_E_READ;
        return FALSE;
    }
    if (bytes.size() > limits.maxXmlSize) {
        m_error = OOXML_E_TOOLARGE;
        return FALSE;
    }
    return ParseMemory(bytes.data(), bytes.size(), target);
}

BOOL COOXMLSaxReader::ParseMemory(const void* data, size_t size, CSDObject* target)
{
    if (!data || !target) {
        m_error = E_INVALIDARG;
        return FALSE;
    }
    COOXMLPackageLimits limits;
    if (size > limits.maxXmlSize) {
        m_error = OOXML_E_TOOLARGE;
        return FALSE;
    }
    HRESULT hr = S_OK;
    std::unique_ptr<CSDObject> root =
        ParseElementTree(std::string_view(static_cast<const char*>(data), size), nullptr, limits, &hr);
    if (!root) {
        m_error = hr;
        return FALSE;
    }
    // The kind is compared before TakeContent, which would discard the target's old content.
    if (target->GetType() != 0 && root->GetType() != target->GetType()) {
        m_error = OOXML_E_NOTFOUND;
        return FALSE;
    }
    CElementAccess::TakeContent(target, root.get());
    m_error = hr; // S_OK, or a success that left something out
    return TRUE;
}

BOOL COOXMLSerialize::WriteFile(const CSDObject* root, const WCHAR* path)
{
    if (!root || !path) {
        m_error = E_INVALIDARG;
        return FALSE;
    }
    std::string target = ToUtf8(path);
    std::string xml = SerializeElementTree(root);
    if (const int err = QelWriteFileAtomic(target, xml.data(), xml.size())) {
        // Errors about the path or its permissions keep their own code; others, such as a full
        // disk, become OOXML_E_WRITE.
        m_error = err == ENOENT || err == ENOTDIR || err == EACCES || err == EPERM || err == EROFS
                      ? HRESULT_FROM_WIN32(QelWin32ErrorFromErrno(err))
                      : OOXML_E_WRITE;
        return FALSE;
    }
    m_error = S_OK;
    return TRUE;
}

std::unique_ptr<COOXMLSaxReader> OOXMLCreateSaxReader()
{
    return std::make_unique<COOXMLSaxReader>();
}

std::unique_ptr<COOXMLSerialize> OOXMLCreateSerialize()
{
    return std::make_unique<COOXMLSerialize>();
}

} // namespace OOXML
