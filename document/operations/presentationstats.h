// Statistics of a presentation (hidden slides, paragraphs and words of the
// slides' text, comments, media shapes, notes pages, the masters' theme
// names), the document summary's accessors, and the completion of the
// summary before a document is saved.
#pragma once

#include "foundation/string/qelstring.h"
#include "platform/base/wintypes.h"

#include <memory>
#include <vector>

class CZorBaseSlide;
class CZorDocument;

// What CZorDocument::GetStatistics fills.
struct PresentationStatistics
{
    // Counts the document's presentation when one is given.
    explicit PresentationStatistics(CZorDocument* document = nullptr);
    void Collect();

    CZorDocument* document = nullptr;
    int hiddenSlides = 0;
    int words = 0;
    int paragraphs = 0;
    int comments = 0;
    int mediaShapes = 0;
    int notesPages = 0;
    std::vector<CQelStringW> themeNames;
    std::vector<CQelStringW> secondList;
    // The first four words of the document's content-licence marking; 0, 0,
    // 0, 2 when it has none.
    DWORD format[4] = {0, 0, 0, 2};
};

// Copies of the summary's texts; empty without a summary.
CQelStringW GetDocumentTitle(const CZorDocument& document);
CQelStringW GetDocumentAuthor(const CZorDocument& document);
CQelStringW GetDocumentSubject(const CZorDocument& document);
CQelStringW GetDocumentKeywords(const CZorDocument& document);
CQelStringW GetDocumentLastModifiedBy(const CZorDocument& document);
// Replaces the summary's created time (nothing without a summary).
void SetDocumentCreated(CZorDocument& document, std::unique_ptr<SYSTEMTIME> time);
// Before a save: the summary is stamped (modified time, revision, last
// author), and a summary without a title (of a document without its own
// title text) takes the text of the first slide's title placeholder.
void CompleteSummaryForSave(CZorDocument& document);
