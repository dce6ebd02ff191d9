// The content of the program's clipboard as the filter items that render it
// see it. The program's clipboard installs the content it is rendering for
// the length of the render call; the picture and text items read it.
#pragma once

#include "document/pages/document.h"
#include "foundation/memory/shareptr.h"
#include "platform/base/wintypes.h"

class CQelStringW;
class CZorBaseSlide;
class IZorMarker;

namespace Qel::Shape::Render {
class Image;
struct ResolvedColor;
} // namespace Qel::Shape::Render

#include <string>
#include <vector>

class IZorClipboardContent
{
public:
    // The content drawn as a picture on the background colour (null: none,
    // what the content does not cover stays transparent); empty when it
    // has no picture.
    virtual Qel::Memory::SharePtr<Qel::Shape::Render::Image>
    RenderPicture(const Qel::Shape::Render::ResolvedColor* background) = 0;
    // The content's characters, paragraphs separated by CR LF; false when
    // it has no text.
    virtual bool GetPlainText(std::u16string& out) = 0;
    // The copy's private document and its kind (an outline copy's inner
    // kind); false without content.
    virtual bool GetPayload(CZorDocument*& document, int& kind) = 0;
    // The page of the payload that holds the copied shapes (for copied text,
    // its one text box); null without one.
    virtual CZorBaseSlide* GetContentPage() { return nullptr; }
    // Takes a folder of files a rendering made (the pictures of the HTML):
    // the content removes it with everything in it when it is no longer on
    // the clipboard.
    virtual void KeepRenderFolder(const std::string& folder) { (void)folder; }

protected:
    ~IZorClipboardContent() = default;
};

// Null when no content is being rendered.
IZorClipboardContent* GetZorClipboardContent();
void SetZorClipboardContent(IZorClipboardContent* content);

// What pasting another program's picture or text does to a marker's
// document: the editing layer provides it (the filter items below it only
// read the clipboard data). Each answers 1 when something was pasted.
class IZorClipboardPasteSite
{
public:
    // A picture of the file: into the one selected empty picture-like
    // placeholder, else onto the current page.
    virtual int PastePictureFile(IZorMarker* marker, const CQelStringW& path) = 0;
    // Text at the caret while text is edited, else in a new text box put
    // into editing.
    virtual int PastePlainText(IZorMarker* marker, const CQelStringW& text) = 0;
    // The document read from a clipboard package pasted as a copy of the
    // kind (the site takes the document whatever the outcome); foreign: it
    // came from another program's package (a table lands in the middle of
    // the view).
    virtual int PasteDocument(IZorMarker* marker, int kind, CZorDocumentPtr document, bool foreign) = 0;

protected:
    ~IZorClipboardPasteSite() = default;
};

// Null until the editing layer installs its site.
IZorClipboardPasteSite* GetZorClipboardPasteSite();
void SetZorClipboardPasteSite(IZorClipboardPasteSite* site);
