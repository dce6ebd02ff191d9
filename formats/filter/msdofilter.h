// The import of the Office drawing clipboard format: the clipboard file read
// into an HTML document (the shapes as drawing elements of one paragraph,
// formats/officedrawing/msdohtml.h), whose paragraphs the HTML paragraph
// import then inserts into the marker's document.
#pragma once

#include "formats/html/htmlnode.h"
#include "platform/base/wintypes.h"

#include <string>
#include <vector>

class IZorMarker;

// The paragraph import of the HTML document model: inserts the content of a
// paragraph element (P) into the marker's document; 1 on success. The
// XHTML import installs it.
class IZorHtmlParagraphImport
{
public:
    virtual int ImportParagraph(IZorMarker* marker, HtmlContext& document, const CZorHtmlNode& paragraph) = 0;

protected:
    ~IZorHtmlParagraphImport() = default;
};

// Null until the XHTML import installs its paragraph import.
IZorHtmlParagraphImport* GetZorHtmlParagraphImport();
void SetZorHtmlParagraphImport(IZorHtmlParagraphImport* import);

template <class Marker>
class CMSDOFilter
{
public:
    explicit CMSDOFilter(Marker* marker) : m_marker(marker) {}
    // The picture files the drawing made go with the filter: the paragraph
    // import has taken its own copies of them by then.
    ~CMSDOFilter();
    CMSDOFilter(const CMSDOFilter&) = delete;
    CMSDOFilter& operator=(const CMSDOFilter&) = delete;

    // Reads the clipboard file (the drawing's records live only for the
    // read); 0 when it cannot be read.
    [[nodiscard]] int ImportFile(const WCHAR* path);
    // Runs the paragraph import on the first paragraph of each body of the
    // document: 1 when one of them was inserted, and 1 without inserting for
    // a document whose root is not an HTML element; 0 otherwise.
    [[nodiscard]] int InsertParagraphs();

    HtmlContext& Context() { return m_context; }

private:
    Marker* m_marker;
    HtmlContext m_context;
    std::vector<std::string> m_pictureFiles;
};
