/*
 * Brings an Office drawing from the clipboard into a document in two steps that share one HTML
 * tree: ImportFile fills the tree, then InsertParagraphs hands its paragraphs to the installed
 * paragraph import. That import is a process-wide pointer, not owned here. Picture files noted
 * while reading are deleted with the filter, so it must live until the insertion is done.
 */
#include "formats/filter/msdofilter.h"

#include "formats/officedrawing/msdohtml.h"
#include "platform/base/convert.h"

#include <cstdio>

class IZorMarker;

namespace {

IZorHtmlParagraphImport* g_htmlParagraphImport = nullptr;

} // namespace

IZorHtmlParagraphImport* GetZorHtmlParagraphImport()
{
    return g_htmlParagraphImport;
}

void SetZorHtmlParagraphImport(IZorHtmlParagraphImport* import)
{
    g_htmlParagraphImport = import;
}

template <class Marker>
CMSDOFilter<Marker>::~CMSDOFilter()
{
    for (const std::string& file : m_pictureFiles)
        std::remove(file.c_str());
}

template <class Marker>
int CMSDOFilter<Marker>::ImportFile(const WCHAR* path)
{
    if (!path || !*path) return 0;
    CMSDODrawing drawing;
    const int read = ReadMsdoClipboardFile(QelUtf16ToUtf8(path), drawing, m_context);
    // The paths are noted whatever the read returned, so pictures of a partly read drawing are
    // removed too.
    if (drawing.group)
        for (const CMSDOBlip& blip : drawing.group->blips)
            if (!blip.path.empty()) m_pictureFiles.push_back(blip.path);
    return read;
}

template <class Marker>
int CMSDOFilter<Marker>::InsertParagraphs()
{
    const CZorHtmlNode* root = m_context.Root();
    if (!root || root->elementId != kHtmlRoot) return 1;
    IZorHtmlParagraphImport* import = g_htmlParagraphImport;
    HtmlNodePosition body = HtmlNav::FindChild(*root, kHtmlPresentationBody);
    if (body.AtEnd()) body = HtmlNav::FindChild(*root, kHtmlTextBody);
    int inserted = 0;
    for (HtmlTreeNode* n = body.node; n; n = n->next) {
        // Bodies are taken as a run of siblings; the first other element ends the walk.
        if (n->value.elementId != kHtmlPresentationBody && n->value.elementId != kHtmlTextBody) break;
        const CZorHtmlNode* value = HtmlNodePosition{n}.Value();
        const HtmlNodePosition paragraph =
            value ? HtmlNav::FindChild(*value, kHtmlParagraph) : HtmlNodePosition{};
        if (paragraph.AtEnd() || !import) continue;
        if (import->ImportParagraph(m_marker, m_context, *paragraph.Value())) inserted = 1;
    }
    return inserted;
}

template class CMSDOFilter<IZorMarker>;
