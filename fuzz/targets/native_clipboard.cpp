// The program's own clipboard package (a compound file with a "Target"
// stream holding the copy's kind and a "Package" stream holding a
// presentation package) read as a paste reads it, and the same file read as
// another program's embedded presentation. The input's first byte picks its
// form: 0, the rest is the compound file's bytes; otherwise the next four
// bytes are the "Target" stream and the rest is the package's parts as a
// list, as deck_open reads it ("@@ NAME" lines), which the target zips and
// puts in a compound file of its own. Besides not failing, a package that is
// read gives a document with a presentation and the kind it was given.
#include "../deckrun.h"
#include "../packagelist.h"

#include "formats/filter/nativeclipboard.h"
#include "platform/storage/storage.h"

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

namespace {

constexpr DWORD kNativeClipboardCreate = STGM_CREATE | STGM_SHARE_EXCLUSIVE | STGM_READWRITE;

std::vector<uint8_t> ReadWholeFile(const std::string& path)
{
    std::vector<uint8_t> bytes;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return bytes;
    uint8_t block[4096];
    size_t read = 0;
    while ((read = std::fread(block, 1, sizeof block, f)) > 0)
        bytes.insert(bytes.end(), block, block + read);
    std::fclose(f);
    return bytes;
}

// A compound file at path with the two streams; false when it could not be made.
bool WriteClipboardCompound(const std::string& path, const uint8_t* target, size_t targetSize,
                            const std::vector<uint8_t>& package)
{
    std::remove(path.c_str());
    const std::u16string name = QelUtf8ToUtf16(path);
    IStorage* storage = nullptr;
    if (FAILED(StgCreateDocfile(name.c_str(), kNativeClipboardCreate, 0, &storage)) || !storage) return false;
    bool ok = true;
    IStream* stream = nullptr;
    ULONG done = 0;
    if (SUCCEEDED(storage->CreateStream(u"Target", kNativeClipboardCreate, 0, 0, &stream)) && stream) {
        ok = targetSize == 0 || SUCCEEDED(stream->Write(target, ULONG(targetSize), &done));
        stream->Release();
    }
    stream = nullptr;
    if (ok && SUCCEEDED(storage->CreateStream(u"Package", kNativeClipboardCreate, 0, 0, &stream)) && stream) {
        ok = package.empty() || SUCCEEDED(stream->Write(package.data(), ULONG(package.size()), &done));
        stream->Release();
    }
    ok = ok && SUCCEEDED(storage->Commit(0));
    storage->Release();
    return ok;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<QelFuzz::TempFile> input, package;
    if (!input) {
        QelFuzz::StartDeckEngines();
        input = std::make_unique<QelFuzz::TempFile>(".clip");
        package = std::make_unique<QelFuzz::TempFile>(".pptx");
    }
    if (size == 0) return 0;
    if (data[0] == 0) {
        input->Write(data + 1, size - 1);
    } else {
        if (size < 5) return 0;
        if (!QelFuzz::WritePartList(package->Path(),
                                    std::string_view(reinterpret_cast<const char*>(data + 5), size - 5)))
            return 0;
        if (!WriteClipboardCompound(input->Path(), data + 1, 4, ReadWholeFile(package->Path()))) return 0;
    }
    const std::u16string path = QelUtf8ToUtf16(input->Path());
    int kind = -1;
    CZorDocumentPtr document = ZorReadNativeClipboard(path.c_str(), kind);
    if (document) {
        QEL_FUZZ_CHECK(document->GetPresentation() && ((kind >= 1 && kind <= 11) || kind == 13));
        for (const auto& slide : document->GetPresentation()->GetSlides().GetItems())
            if (slide.Get()) slide->EnsureLoaded();
    } else {
        QEL_FUZZ_CHECK(kind == -1);
    }
    document.reset();
    CZorDocumentPtr embedded = ZorReadEmbeddedPresentation(path.c_str());
    QEL_FUZZ_CHECK(!embedded || embedded->GetPresentation());
    return 0;
}
