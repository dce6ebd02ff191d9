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
#include "../deckrun.h"
#include "../packagelist.h"

#include <memory>
#include <string_view>

namespace {

// Decks with more slides draw only the first ones: one run stays fast.
constexpr size_t kDrawnSlides = 8;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static std::unique_ptr<QelFuzz::TempFile> input;
    if (!input) {
        QelFuzz::StartDeckEngines();
        input = std::make_unique<QelFuzz::TempFile>(".pptx");
    }
    if (!QelFuzz::WritePartList(input->Path(), std::string_view(reinterpret_cast<const char*>(data), size)))
        return 0;
    QelFuzz::RegisteredReaders readers;
    QelFuzz::OpenAndDrawDeck(input->Path(), kDrawnSlides);
    return 0;
}
