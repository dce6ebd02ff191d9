/*
 * Builds and reads the clipboard form of HTML, a fixed-width header followed by the document.
 * WrapCfHtml puts the blank header in front and PatchCfHtmlOffsets then measures the joined text
 * and overwrites the zeros, so the measuring must come after the joining. Every replacement here
 * keeps the text's length, which is what keeps measured positions valid while later ones are
 * written. CfHtmlDocument goes the other way and cuts the header off.
 */
#include "formats/html/cfhtml.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace {

// Writes the ten digits behind the line's name.
bool CfHtmlPatchLine(std::string& text, std::string_view name, size_t value)
{
    const size_t line = text.find(name);
    if (line == std::string::npos || line + name.size() + 10 > text.size() || value > 4294967295u)
        return false;
    // Ten digits and the terminating null; the limit tested above is the largest value whose cast
    // to unsigned loses nothing.
    char digits[11];
    std::snprintf(digits, sizeof digits, "%010u", unsigned(value));
    text.replace(line + name.size(), 10, digits, 10);
    return true;
}

// Each replacement must be as long as what it replaces: the searches step on by the sizes of the
// old strings after the new ones are in place.
void CfHtmlReplacePairs(std::string& text, std::string_view start, std::string_view startBy,
                        std::string_view end, std::string_view endBy)
{
    size_t at = text.find(start);
    while (at != std::string::npos) {
        text.replace(at, start.size(), startBy);
        const size_t close = text.find(end, at + start.size());
        if (close == std::string::npos) return;
        text.replace(close, end.size(), endBy);
        at = text.find(start, close + end.size());
    }
}

} // namespace

std::string CfHtmlBlankHeader()
{
    return "Version:1.0\r\n"
           "StartHTML:0000000000\r\n"
           "EndHTML:0000000000\r\n"
           "StartFragment:0000000000\r\n"
           "EndFragment:0000000000\r\n";
}

bool PatchCfHtmlOffsets(std::string& text)
{
    const size_t html = text.find("<html");
    const size_t fragmentStart = text.find("<!--StartFrag");
    const size_t fragmentEnd = text.find("<!--EndFrag");
    if (html == std::string::npos || fragmentStart == std::string::npos || fragmentEnd == std::string::npos)
        return false;
    // The work is done on a copy, so a failure at the third line cannot leave two offsets already
    // written in the caller's text.
    std::string patched = text;
    if (!CfHtmlPatchLine(patched, "StartHTML:", html) ||
        !CfHtmlPatchLine(patched, "EndHTML:", patched.size()) ||
        !CfHtmlPatchLine(patched, "StartFragment:", fragmentStart) ||
        !CfHtmlPatchLine(patched, "EndFragment:", fragmentEnd))
        return false;
    text.swap(patched);
    return true;
}

bool WrapCfHtml(const std::string& html, std::string& out)
{
    std::string text = CfHtmlBlankHeader() + html;
    if (!PatchCfHtmlOffsets(text)) return false;
    out.swap(text);
    return true;
}

void FixConditionalComments(std::string& text)
{
    CfHtmlReplacePairs(text, "<!--[if !vml]>", "  <![if !vml]>", "<![endif]-->", "<![endif]>  ");
    CfHtmlReplacePairs(text, "<!--[if !supportEmptyParas]>", "  <![if !supportEmptyParas]>", "<![endif]-->",
                       "<![endif]>  ");
}

std::string CfHtmlDocument(const std::string& text)
{
    const std::string_view name = "StartHTML:";
    const size_t line = text.find(name);
    if (text.compare(0, 8, "Version:") != 0 || line == std::string::npos ||
        line + name.size() + 10 > text.size())
        return text;
    const std::string digits = text.substr(line + name.size(), 10);
    for (char c : digits)
        if (c < '0' || c > '9') return text;
    const unsigned long start = std::strtoul(digits.c_str(), nullptr, 10);
    // Zero is what an unpatched blank header holds, so such a text comes back whole, header
    // included.
    if (start == 0 || start > text.size()) return text;
    return text.substr(start);
}
