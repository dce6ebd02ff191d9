// The walk of the HTML formatter: it asks the tokenizer for one tag after
// the other, interprets the few elements it knows, and feeds text, style
// changes, table structure and pictures to the builders. There is no
// document tree and no look-ahead. PasteFormattedHtml runs one whole paste of
// generic HTML onto the marker's current slide.
#pragma once

#include <string>
#include <string_view>

class CHTMLFormatter;
class CZorBaseSlide;
class HtmlFormatReader;
class IZorMarker;
struct HtmlBuildContext;
struct HtmlFetchLimits;

// One formatter pass over the reader; always 1. The shapes made are in the
// context's forms.
int ParseHtml(HtmlFormatReader& reader, HtmlBuildContext& context);
// The "SourceURL" of the clipboard header in text before a top-level tag
// (a later item replaces an earlier one); current when the text has none.
std::string ReadSourceUrl(const std::string& current, std::string_view text);
// Character references of body text: numeric ones (decimal and "x"
// hexadecimal) as their Unicode character, "&nbsp;" as a plain space, and
// the named entities of HTML 4 (case-sensitive). Anything else stays as
// written.
std::u16string DecodeEntities(std::u16string_view text);

// The style defaults a paste starts from: family Gulim (the East Asian
// default face), Latin face Arial, 18 pt.
void SetHtmlFormatDefaults(HtmlBuildContext& context);

struct HtmlFormatPasteOptions
{
    // The folder of the HTML file when it was read from a file.
    std::u16string baseFolder;
    // Fetch remote pictures (the user's setting decides when null).
    const bool* allowDownloads = nullptr;
    const HtmlFetchLimits* limits = nullptr;
};

// Pastes generic HTML onto the marker's current slide: the shapes the
// formatter makes, in their order. 1 when at least one shape was placed; 0
// for HTML larger than the HTML reader takes (kHtmlMaxSourceBytes).
int PasteFormattedHtml(IZorMarker* marker, std::string_view html, const HtmlFormatPasteOptions& options = {});
// The same, the HTML given over: it is freed once read, before the shapes
// made of it are placed (a large paste holds it no longer than it needs).
int PasteOwnedFormattedHtml(IZorMarker* marker, std::string html, const HtmlFormatPasteOptions& options = {});
// Places the built shapes on the page (each given new ids of the page and
// the page's text style context); the number placed.
int PlaceFormattedShapes(CZorBaseSlide& page, HtmlBuildContext& context);
