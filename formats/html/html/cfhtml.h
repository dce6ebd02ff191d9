// The clipboard's "HTML Format": an HTML document behind a small ASCII
// header that gives, as ten-digit byte offsets, where the document and the
// copied fragment start and end. The offsets count bytes of the whole text,
// header included, so that UTF-8 characters count with all their bytes.
#pragma once

#include <string>
#include <string_view>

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
// The same as a view into the text (no copy).
std::string_view CfHtmlDocumentView(std::string_view text);

// A clipboard payload as UTF-8: UTF-16 text (little- or big-endian after a
// byte-order mark, or little-endian without one when it starts with "<")
// converted, a UTF-8 byte-order mark dropped; other text as it is.
std::string HtmlPayloadUtf8(std::string bytes);

// The HTML as a document with a body: a fragment (what browsers on Linux
// offer as text/html, a "<meta charset>" and the copied markup) is wrapped
// in html and body elements; a document without a body gets one around what
// follows its head. A text with a body is returned as it is.
std::string HtmlWithBody(std::string html);

// The folder of the payload's own files: the folder of the file list that a
// word processor's clipboard HTML links ("<link rel=File-List href=...>",
// where it writes the pictures of a copy). Empty when the HTML links none or
// the link is not a local absolute path.
std::u16string HtmlPayloadFolder(std::string_view html);
