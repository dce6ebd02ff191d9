// A holder of a compound file (structured storage) on disk.
#pragma once

#include "platform/base/wintypes.h"

struct IStorage;

class CQelCompoundFile
{
public:
    CQelCompoundFile() = default;
    ~CQelCompoundFile();
    CQelCompoundFile(const CQelCompoundFile&) = delete;
    CQelCompoundFile& operator=(const CQelCompoundFile&) = delete;

    // Opens the file share-exclusive for reading and writing (a storage held
    // before is released). FALSE with the failure's HRESULT as the base
    // library's error.
    [[nodiscard]] BOOL Open(const WCHAR* path);
    // Makes a compound file with the storage mode (null path: a temporary
    // file). FALSE on failure; an access denial is recorded as a file error
    // of access, a sharing conflict as a file error of sharing, each with the
    // path (QelGetErrorPath).
    [[nodiscard]] BOOL Create(DWORD mode, const WCHAR* path);
    void Close();

    // The storage, without a reference of its own; null when closed.
    IStorage* GetStorage() const { return m_storage; }

private:
    IStorage* m_storage = nullptr;
};
