// A file on the open road, opened once: the format detection, the document
// probe, the preparation and the import all read through the one source, so
// a deck's file is opened a single time however many readers look at it.
//
// The file is opened on the first read (read-only, close-on-exec) and stays
// open while the source lives. The source reads only with positioned reads
// (pread), so the one stream it hands out for the zip archive (or for the
// compound-file reader) keeps the file position to itself. The zip archive
// and the probe record are made on first use and kept: a package that
// opens from the source shares the archive, and a second probe answers the
// first one's record.
//
// Everything reads the file that was opened: a file renamed over the path
// or removed after the first read does not change what is read. A file
// written in place since it was opened is told by IsUnchanged (its size
// or modification time differ), and the import refuses it.
#pragma once

#include "foundation/string/qelstring.h"
#include "ooxml/sdinfo.h"
#include "platform/base/wintypes.h"

#include <cstdint>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>

namespace OOXML {
class COOXMLPackage;
class CZipFile;
} // namespace OOXML

class CZorFileSource
{
public:
    // A source for the path (null: a source that reads nothing).
    explicit CZorFileSource(const WCHAR* path);
    ~CZorFileSource();
    CZorFileSource(const CZorFileSource&) = delete;
    CZorFileSource& operator=(const CZorFileSource&) = delete;

    // The path as given ("" for none), for messages and for readers outside
    // the program that can only take a name.
    const WCHAR* GetPath() const { return m_path.GetString(); }
    bool HasPath() const { return !m_path.IsEmpty(); }

    // Opens the file on the first call; later calls answer the first one's
    // result without trying again. False when the file cannot be opened (or
    // is not a regular file); GetOpenError then gives the errno.
    bool Open();
    int GetOpenError() const { return m_openError; }
    // The size of the file when it was opened (0 when it is not open).
    uint64_t GetSize() const { return m_size; }
    // Reads up to count bytes at the offset (opening the file first); the
    // number of bytes read, 0 at the end or on an error.
    size_t ReadAt(uint64_t offset, void* out, size_t count);
    // Copies the whole file into an open descriptor (written from its
    // current offset); false when a read or a write failed.
    bool CopyInto(int fd);
    // Whether the opened file still has the size and modification time it
    // had when it was opened (false when it is not open).
    bool IsUnchanged() const;
    // A new stdio stream on the opened file for a reader that takes one
    // (the caller closes it); null when the file is not open. At most one
    // stream may read at a time: streams share the file position.
    FILE* NewStream();

    // The zip archive of the file, read on the first call and shared by
    // every package that opens from this source; null with the result and
    // a text when the file is no readable archive (the failure is kept).
    std::shared_ptr<OOXML::CZipFile> GetZip(HRESULT* hr, std::string* text);

    // The document probe's record, kept by GetSDDocInfo (ooxml/sdinfo.h).
    struct ProbeRecord
    {
        bool done = false;
        BOOL result = FALSE;
        DWORD error = 0; // the error state the probe left
        sd::CSDInfo info;
    };
    ProbeRecord& GetProbeRecord() { return m_probe; }

    // The package the probe opened from this source, kept for the first
    // package that opens from the source, which takes it over instead of
    // reading the package index again (COOXMLPackage::Open). Taking it
    // leaves the source without one.
    void KeepProbedPackage(std::unique_ptr<OOXML::COOXMLPackage> package);
    std::unique_ptr<OOXML::COOXMLPackage> TakeProbedPackage();

private:
    CQelStringW m_path;
    int m_fd = -1;
    bool m_tried = false;
    int m_openError = 0;
    uint64_t m_size = 0;
    timespec m_modified{};

    bool m_zipTried = false;
    std::shared_ptr<OOXML::CZipFile> m_zip;
    HRESULT m_zipResult = 0;
    std::string m_zipText;

    ProbeRecord m_probe;
    std::unique_ptr<OOXML::COOXMLPackage> m_probedPackage;
};
