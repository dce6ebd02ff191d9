// The pages a print run lends the document. Notes pages need a notes master
// and a notes slide for every printed slide, handouts and the outline a
// handout master; a presentation without them gets them for the run only:
// whatever was added is taken out again when the run's renderer goes, so
// printing never changes the document (nor marks it modified).
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/type/uncopyable.h"

#include <cstdint>
#include <memory>
#include <vector>

class CZorDocument;
class CZorHandoutMaster;
class CZorNotesMaster;
class CZorSlidePage;
class PresentationModel;

namespace Qel::Shape {
class Theme;
}

// A notes master of the notes page's size with a slide-image placeholder
// in its upper half and a body placeholder below it, on the theme.
Qel::Memory::SharePtr<CZorNotesMaster>
CreateDefaultNotesMaster(const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme, float notesWidth,
                         float notesHeight);
// A handout master without placeholders, on the theme.
Qel::Memory::SharePtr<CZorHandoutMaster>
CreateDefaultHandoutMaster(const Qel::Memory::SharePtr<Qel::Shape::Theme>& theme);

class CZorPrintAdditions : Qel::Type::Uncopyable
{
public:
    explicit CZorPrintAdditions(CZorDocument* document) : m_document(document) {}
    // Takes out everything added, notes slides first.
    ~CZorPrintAdditions();

    // 0 without document or presentation, else 1; a presentation without
    // notes masters gets the default one.
    int EnsureNotesMaster();
    // 1 when the slide at the index has a notes slide afterwards: a slide
    // without one gets a notes slide made from notes master 0 that shows the
    // slide's number.
    int EnsureNotesSlide(uint32_t index);
    // 0 without document or presentation, else 1; a presentation without
    // handout masters gets the default one.
    int EnsureHandoutMaster();

    // What was added so far (for tests).
    bool AddedNotesMaster() const { return m_notesMaster.Get() != nullptr; }
    bool AddedHandoutMaster() const { return m_handoutMaster.Get() != nullptr; }
    size_t AddedNotesSlides() const { return m_notesSlides.size(); }

private:
    PresentationModel* Presentation() const;
    // The theme of new masters: the first slide master's, else the engine's
    // default theme.
    Qel::Memory::SharePtr<Qel::Shape::Theme> ThemeForMasters() const;

    CZorDocument* m_document;
    Qel::Memory::SharePtr<CZorNotesMaster> m_notesMaster;
    Qel::Memory::SharePtr<CZorHandoutMaster> m_handoutMaster;
    std::vector<Qel::Memory::SharePtr<CZorSlidePage>> m_notesSlides;
};
