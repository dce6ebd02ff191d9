/*
 * Owns one reference to a structured storage, gained by opening or creating a file and given up in
 * Close, which the destructor also runs. Either way of gaining one first releases the storage held
 * before, so a failed call leaves the holder empty.
 */
#include "foundation/file/compoundfile.h"

#include "platform/base/error.h"
#include "platform/storage/storage.h"

#include <cerrno>

CQelCompoundFile::~CQelCompoundFile()
{
    Close();
}

BOOL CQelCompoundFile::Open(const WCHAR* path)
{
    Close();
    const HRESULT hr =
        StgOpenStorage(path, nullptr, STGM_SHARE_EXCLUSIVE | STGM_READWRITE, nullptr, 0, &m_storage);
    if (FAILED(hr)) {
        m_storage = nullptr;
        QelSetError(static_cast<DWORD>(hr));
        return FALSE;
    }
    return TRUE;
}

BOOL CQelCompoundFile::Create(DWORD mode, const WCHAR* path)
{
    Close();
    const HRESULT hr = StgCreateDocfile(path, mode, 0, &m_storage);
    if (FAILED(hr)) {
        m_storage = nullptr;
        if (hr == STG_E_ACCESSDENIED) QelSetFileError(EACCES, path);
        if (hr == STG_E_SHAREVIOLATION) QelSetFileError(EBUSY, path);
        return FALSE;
    }
    return TRUE;
}

void CQelCompoundFile::Close()
{
    if (m_storage) m_storage->Release();
    // Cleared so that a second Close releases nothing.
    m_storage = nullptr;
}
