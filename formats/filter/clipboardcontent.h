// The content of the program's clipboard as the filter items that render it
// see it. The program's clipboard installs the content it is rendering for
// the length of the render call; the picture and text items read it.
#pragma once

#include "platform/base/wintypes.h"

#include <string>
#include <vector>

class IZorClipboardContent
{
public:
    // The content as a PNG picture; false when it has none.
    virtual bool GetPicturePng(std::vector<BYTE>& out) = 0;
    // The content's characters, paragraphs separated by CR LF; false when
    // it has no text.
    virtual bool GetPlainText(std::u16string& out) = 0;

protected:
    ~IZorClipboardContent() = default;
};

// Null when no content is being rendered.
IZorClipboardContent* GetZorClipboardContent();
void SetZorClipboardContent(IZorClipboardContent* content);
