// The clipboard's "HTML Format": an HTML document behind a small ASCII
// header that gives, as ten-digit byte offsets, where the document and the
// copied fragment start and end. The offsets count bytes of the whole text,
// header included, so that UTF-8 characters count with all their bytes.
#pragma once

#include <string>

// The header with every offset zero ("Version:1.0" and four offset lines,
// each ended by CR LF; 105 bytes).
std::string CfHtmlBlankHeader();
constexpr size_t kCfHtmlHeaderSize = 105;

// Writes the offsets into a text that starts with the blank header:
// StartHTML at the first "<html", EndHTML the text's length, StartFragment
// and EndFragment at the first "<!--StartFrag" and "<!--EndFrag". False,
// with the text unchanged, when a header line or a marker is missing or an
// offset does not fit ten digits.
bool PatchCfHtmlOffsets(std::string& text);

// The HTML text behind the header, patched; false when patching failed.
bool WrapCfHtml(const std::string& html, std::string& out);

// Turns the comments the DOM writes for the picture fallback and the empty
// paragraph filler into the downlevel-revealed form that browsers without
// VML show ("<!--[if !vml]>" ... "<![endif]-->" become "  <![if !vml]>" ...
// "<![endif]>  "); the length stays the same. A start without an end after
// it is rewritten alone and ends that pair's rewriting.
void FixConditionalComments(std::string& text);

// The HTML document behind a CF_HTML header (from its StartHTML offset);
// the text itself when it has no valid header.
std::string CfHtmlDocument(const std::string& text);
