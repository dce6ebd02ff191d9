// A presentation opened the way the viewer opens it: the package read with
// the program's own registered element readers (themes, masters, layouts,
// slides with their shape trees, text bodies, tables, diagrams, objects,
// comments, transitions, properties), every slide and notes slide read, and
// each slide drawn into a small picture.
//
// The input is the package's parts as a list, each part starting on a line
// "@@ NAME" followed by its bytes (text before the first part line is
// ignored); the target packs them into a package file. Mutations so change
// the parts' XML itself instead of breaking the compressed entries of a
// package file, whose checksums would turn nearly every change away.
// scripts/fuzz-deck-seeds.py turns presentation files into such lists.
#include "../fuzzinput.h"

#include "document/docengine.h"
#include "document/document.h"
#include "document/notesslide.h"
#include "document/presentation.h"
#include "document/slidepage.h"
#include "document/sliderender.h"
#include "formats/ooxml/base/elementreaders.h"
#include "formats/ooxml/drawingml/shape/presetcatalogsetup.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/presentationml/elementreaderssetup.h"
#include "platform/base/convert.h"
#include "platform/gdiplus/startup.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"
#include "shape/form/shapeengine.h"
#include "shape/render/surface.h"

#include <zip.h>

#include <cstdlib>
#include <memory>
#include <string_view>

namespace {

// Slides are drawn at a twentieth of their size (48 x 36 pixels for 4:3),
// enough to lay out and paint every form.
constexpr float kScale = 0.05f;
// Decks with more slides draw only the first ones: one run stays fast.
constexpr size_t kDrawnSlides = 8;

// The program's readers for one run; the replay program runs other targets
// in the same process, so they go again afterwards.
struct RegisteredReaders
{
    RegisteredReaders() { RegisterPresentationElementReaders(); }
    ~RegisteredReaders() { GetPartElementReaders() = PartElementReaders(); }
};

// Writes the parts of the list into a package file at path; false when the
// list holds no part or the file cannot be written.
bool WritePackage(const std::string& path, std::string_view list)
{
    constexpr std::string_view kMark = "\n@@ ";
    size_t at = list.rfind("@@ ", 0) == 0 ? 0 : list.find(kMark);
    if (at == std::string_view::npos) return false;
    if (at != 0) ++at; // the part line starts after the line break
    int error = 0;
    zip_t* zip = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!zip) return false;
    int parts = 0;
    while (at != std::string_view::npos) {
        const size_t nameStart = at + 3;
        const size_t nameEnd = list.find('\n', nameStart);
        if (nameEnd == std::string_view::npos) break;
        const size_t next = list.find(kMark, nameEnd);
        const size_t end = next == std::string_view::npos ? list.size() : next;
        const std::string name(list.substr(nameStart, nameEnd - nameStart));
        const std::string_view body = list.substr(nameEnd + 1, end - nameEnd - 1);
        zip_source_t* source = zip_source_buffer(zip, body.data(), body.size(), 0);
        if (source) {
            const zip_int64_t index =
                zip_file_add(zip, name.c_str(), source, ZIP_FL_OVERWRITE | ZIP_FL_ENC_UTF_8);
            if (index < 0)
                zip_source_free(source);
            else {
                zip_set_file_compression(zip, zip_uint64_t(index), ZIP_CM_STORE, 0);
                ++parts;
            }
        }
        at = next == std::string_view::npos ? next : next + 1;
    }
    if (parts == 0) {
        zip_discard(zip);
        return false;
    }
    return zip_close(zip) == 0;
}

// Reads and draws the package at path.
void OpenAndDraw(const std::string& file)
{
    CZorDocumentPtr document = CreateDocument();
    const std::u16string path = QelUtf8ToUtf16(file);
    if (!ImportPresentationPackage(path.c_str(), document.get(), nullptr)) return;
    PresentationModel* presentation = document->GetPresentation();
    if (!presentation) return;
    float width = 0.0f, height = 0.0f;
    document->GetSlideSizeF(width, height);
    size_t drawn = 0;
    for (const auto& slide : presentation->GetSlides().GetItems()) {
        if (!slide.Get()) continue;
        slide->EnsureLoaded();
        if (CZorNotesSlide* notes = slide->GetNotesSlide()) notes->EnsureLoaded();
        if (drawn++ < kDrawnSlides)
            RenderSlideToImage(Qel::Shape::SizeF{width, height}, *slide, kScale, Qel::Type::Flag());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<QelFuzz::TempFile> input;
    if (!input) {
        QelUiSetHeadless(true);
        QelLoadProgramStringTable();
        Qel::Shape::OOXml::InitializeShapeEngine(914400.0f);
        // The engines and the caches of the drawing and font layers go at
        // exit. The text engine's objects release themselves before (exit
        // handlers run in reverse order of registration): shutting the text
        // engine down here would make them again after the statics they use
        // are gone.
        std::atexit([] {
            DocEngine::Shutdown(*DocEngineObject());
            Qel::Shape::ShapeEngine::Instance()->Uninitialize();
            Qel::Gdiplus::ReleaseCaches();
        });
        input = std::make_unique<QelFuzz::TempFile>(".pptx");
    }
    if (!WritePackage(input->Path(), std::string_view(reinterpret_cast<const char*>(data), size))) return 0;
    RegisteredReaders readers;
    OpenAndDraw(input->Path());
    return 0;
}
