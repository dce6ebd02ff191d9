/*
 * Packs a presentation document and its kind into the bytes of a compound file, and reads such a
 * file back into a new document. Writing goes through two temporary files: the exporter's package
 * is saved to one, then copied behind the kind into the streams of the other, whose bytes are the
 * result. Reading copies the "Package" stream out to a temporary file for the presentation import.
 * Both readers share that step and differ in whether they need a valid kind and accept an unread
 * presentation.
 */
#include "formats/filter/nativeclipboard.h"

#include "document/pages/presentation.h"
#include "formats/ooxml/drivers/exportdriver.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "foundation/file/filenames.h"
#include "foundation/string/qelstring.h"
#include "ooxml/ooxmldoc.h"
#include "platform/base/convert.h"
#include "platform/storage/storage.h"
#include "platform/win/stream.h"

#include <cstdio>
#include <memory>

namespace ZorNativeClipboardImpl {

// Streams inside a storage must be opened for exclusive sharing, so each of these modes serves the
// storage and its streams alike.
constexpr DWORD kCreateMode = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr DWORD kOpenMode = STGM_SHARE_EXCLUSIVE | STGM_READWRITE;
constexpr ULONG kBlock = 2048;
// Packages above this size are not read from the clipboard.
constexpr ULONGLONG kMaxPackage = 1ull << 30;

// The kinds a clipboard package may carry (1 to 11 and 13).
bool IsCopyKind(int kind)
{
    // Writer and reader both test with this. 0 must stay outside, because the reader uses it for a
    // kind it could not read.
    return (kind >= 1 && kind <= 11) || kind == 13;
}

// Deletes its file at the end of the scope. An empty path deletes nothing, which is how
// ImportPackageStream hands its file on. Declare it before whatever holds the file open, since
// locals are destroyed in reverse order.
struct TempPath
{
    CQelStringW path;
    ~TempPath()
    {
        if (!path.IsEmpty()) std::remove(QelUtf16ToUtf8(path.GetString()).c_str());
    }
};

// A fresh temporary path with the extension (no file there).
bool MakePath(const char16_t* extension, TempPath& out)
{
    CQelStringW made;
    if (!MakeTempFilePath(CQelStringW(u"~X"), made)) return false;
    // Removed under its first name: only the name with the new extension is kept, so a file left
    // here would never be deleted.
    std::remove(QelUtf16ToUtf8(made.GetString()).c_str());
    if (extension) ReplaceFileExtension(made, CQelStringW(extension));
    out.path = made;
    return true;
}

bool ReadFile(const CQelStringW& path, std::vector<BYTE>& out)
{
    FILE* file = std::fopen(QelUtf16ToUtf8(path.GetString()).c_str(), "rb");
    if (!file) return false;
    out.clear();
    BYTE block[kBlock];
    size_t read = 0;
    while ((read = std::fread(block, 1, sizeof block, file)) > 0)
        out.insert(out.end(), block, block + read);
    // fread gives 0 both at the end and on an error, and only ferror tells them apart. An empty
    // file counts as read, with no bytes.
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

// Holds one interface reference, filled through &object by the opening call and released at the
// end of the scope; null when nothing was opened.
template <class T>
struct Released
{
    T* object = nullptr;
    ~Released()
    {
        if (object) object->Release();
    }
};

} // namespace ZorNativeClipboardImpl

bool ZorWriteNativeClipboard(CZorDocument* payload, int kind, std::vector<BYTE>& out)
{
    using namespace ZorNativeClipboardImpl;
    out.clear();
    if (!payload || !payload->GetPresentation() || !IsCopyKind(kind)) return false;
    TempPath package, compound;
    if (!MakePath(u"tolv", package) || !MakePath(nullptr, compound)) return false;

    auto document = std::make_unique<OOXML::CPresentationDoc>();
    if (!document->CreateMainPart()) return false;
    // Ownership moves to the exporter below, so this pointer is kept for Save and is used only
    // while the exporter lives.
    OOXML::CRURIRUvizeviv* raw = document.get();
    bool saved = false;
    {
        // The exporter and the package it holds go once the package is written.
        const auto exporter = QelMakeCounted<COOXMLFilter_Export>(nullptr);
        exporter->AdoptPackageDocument(std::move(document));
        const bool exported = exporter->ExportPackageForClipboard(payload);
        saved = exported && raw->Save(package.path.GetString()) != FALSE;
        exporter->FinishExport();
    }
    if (!saved) return false;

    std::vector<BYTE> bytes;
    if (!ReadFile(package.path, bytes)) return false;
    // The block closes the streams, then the storage, before the compound file is read back by its
    // path.
    bool written = false;
    {
        Released<IStorage> storage;
        if (FAILED(StgCreateDocfile(compound.path.GetString(), kCreateMode, 0, &storage.object)) ||
            !storage.object)
            return false;
        Released<IStream> target, stream;
        // Shifts fix the byte order whatever the machine's own: kind 13 is stored as 13, 0, 0, 0.
        const BYTE kindBytes[4] = {BYTE(kind), BYTE(kind >> 8), BYTE(kind >> 16), BYTE(kind >> 24)};
        ULONG done = 0;
        written = SUCCEEDED(storage.object->CreateStream(u"Target", kCreateMode, 0, 0, &target.object)) &&
                  target.object && SUCCEEDED(target.object->Write(kindBytes, 4, &done)) && done == 4 &&
                  SUCCEEDED(storage.object->CreateStream(u"Package", kCreateMode, 0, 0, &stream.object)) &&
                  stream.object;
        // A package of 5000 bytes goes out as 2048, 2048 and 904. A short write counts as a
        // failure, which also skips the commit.
        for (size_t at = 0; written && at < bytes.size(); at += kBlock) {
            const ULONG count = ULONG(std::min<size_t>(kBlock, bytes.size() - at));
            written = SUCCEEDED(stream.object->Write(bytes.data() + at, count, &done)) && done == count;
        }
        written = written && SUCCEEDED(storage.object->Commit(0));
    }
    return written && ReadFile(compound.path, out) && !out.empty();
}

namespace ZorNativeClipboardImpl {

// The presentation package in the storage's "Package" stream read into a new
// document; null when there is no such stream or it is no package. A package
// whose presentation could not be read gives an empty presentation when
// `keepUnread` is set (the paste of a clipboard copy then finds nothing to
// paste), else null.
CZorDocumentPtr ImportPackageStream(IStorage* storage, bool keepUnread)
{
    TempPath package;
    if (!storage || !MakePath(u"tolv", package)) return CZorDocumentPtr(nullptr, nullptr);
    {
        Released<IStream> stream;
        if (FAILED(storage->OpenStream(u"Package", nullptr, kOpenMode, 0, &stream.object)) || !stream.object)
            return CZorDocumentPtr(nullptr, nullptr);
        FILE* file = std::fopen(QelUtf16ToUtf8(package.path.GetString()).c_str(), "wb");
        if (!file) return CZorDocumentPtr(nullptr, nullptr);
        BYTE block[kBlock];
        ULONGLONG total = 0;
        bool ok = true;
        while (ok) {
            ULONG done = 0;
            if (FAILED(stream.object->Read(block, kBlock, &done)) || done == 0) break;
            // Counted before the block is written, so a package over the limit stops without its
            // excess block reaching the disk.
            total += done;
            ok = total <= kMaxPackage && std::fwrite(block, 1, done, file) == done;
        }
        // fclose stands first so that it runs even after a failed write; its result also reports
        // buffered data that could not be written. An empty stream is refused here.
        ok = std::fclose(file) == 0 && ok && total > 0;
        if (!ok) return CZorDocumentPtr(nullptr, nullptr);
    }
    CZorDocumentPtr made = CreateDocument();
    if (!made) return CZorDocumentPtr(nullptr, nullptr);
    // The import owns the package file from here (pending parts read it
    // later) and deletes it when it is done with it.
    const CQelStringW packagePath = package.path;
    package.path = CQelStringW();
    if (!ImportPresentationPackage(packagePath.GetString(), made.get(), nullptr, true))
        return CZorDocumentPtr(nullptr, nullptr);
    if (!made->GetPresentation()) {
        if (!keepUnread) return CZorDocumentPtr(nullptr, nullptr);
        made->SetPresentation(std::make_unique<PresentationModel>());
    }
    return made;
}

} // namespace ZorNativeClipboardImpl

CZorDocumentPtr ZorReadNativeClipboard(const WCHAR* path, int& kind)
{
    using namespace ZorNativeClipboardImpl;
    if (!path || !*path) return CZorDocumentPtr(nullptr, nullptr);
    Released<IStorage> storage;
    if (FAILED(StgOpenStorage(path, nullptr, kOpenMode, nullptr, 0, &storage.object)) || !storage.object)
        return CZorDocumentPtr(nullptr, nullptr);
    // Stays 0 when "Target" is missing or shorter than four bytes, and the kind check then refuses
    // the file before any import.
    int read = 0;
    {
        Released<IStream> target;
        BYTE kindBytes[4] = {};
        ULONG done = 0;
        if (SUCCEEDED(storage.object->OpenStream(u"Target", nullptr, kOpenMode, 0, &target.object)) &&
            target.object && SUCCEEDED(target.object->Read(kindBytes, 4, &done)) && done == 4)
            read = int(uint32_t(kindBytes[0]) | uint32_t(kindBytes[1]) << 8 | uint32_t(kindBytes[2]) << 16 |
                       uint32_t(kindBytes[3]) << 24);
    }
    if (!IsCopyKind(read)) return CZorDocumentPtr(nullptr, nullptr);
    CZorDocumentPtr made = ImportPackageStream(storage.object, true);
    // The caller's kind changes only together with a returned document.
    if (made) kind = read;
    return made;
}

CZorDocumentPtr ZorReadEmbeddedPresentation(const WCHAR* path)
{
    using namespace ZorNativeClipboardImpl;
    if (!path || !*path) return CZorDocumentPtr(nullptr, nullptr);
    Released<IStorage> storage;
    if (FAILED(StgOpenStorage(path, nullptr, kOpenMode, nullptr, 0, &storage.object)) || !storage.object)
        return CZorDocumentPtr(nullptr, nullptr);
    // "Target" is not looked at here, and a presentation that could not be read gives null instead
    // of an empty one.
    return ImportPackageStream(storage.object, false);
}
