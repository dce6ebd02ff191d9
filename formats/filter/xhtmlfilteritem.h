// The filter item of "HTML Format": it renders the program's copies as HTML
// (CZorBuiltInFilterItem) and pastes HTML that other programs put on the
// clipboard. HTML written by the word processors, spreadsheets and
// presentation programs the import knows (told by the namespace
// declarations of its first tag) goes through the HTML document model into
// shapes on the current slide, or into the edited text at the caret; other
// HTML goes through the HTML formatter into shapes, or, while a text is
// edited, the clipboard's plain text goes in at the caret.
#pragma once

#include "formats/filter/builtinitems.h"

#include <string>
#include <string_view>

class CXHTMLImport;
class IZorMarker;
class IZorTextEditController;

// The step the editing's history keeps for a paste into the edited text:
// the pair the marker's insert-text command records.
constexpr int kTextInsertUndoCode = 148;
constexpr UINT kTextInsertUndoText = 276;

// Program strings of the HTML paste's notices, and of a paste that placed
// nothing.
constexpr UINT kStringPasteFailed = 13290;
constexpr UINT kStringHtmlTooLarge = 13291;
constexpr UINT kStringHtmlNothingPlaced = 13292;
constexpr UINT kStringHtmlUnreadable = 13293;
constexpr UINT kStringHtmlPicturesRefused = 13294;
// The title of the panel of a long paste.
constexpr UINT kStringPastingClipboard = 13296;

// What the user should be told about the last HTML paste: why it placed
// nothing, or which local pictures it left out (one line each; empty when
// there is nothing to tell). Taking it clears it.
std::u16string TakeXhtmlPasteNotice();

// The program an HTML text says it comes from (the numbers are those the
// import has always counted them by).
enum class XhtmlSource : int
{
    Unknown = -1, // none of these, or no first tag
    MakerWordProcessor = 0,
    MakerSpreadsheet = 1,
    WordProcessor = 3,
    Spreadsheet = 4,
    Presentation = 5,
};

// The source a text's first tag declares. The first tag is the text from
// the first "<" up to the first ">", when the "<" comes first.
XhtmlSource XhtmlDetectSource(std::string_view text);

class CZorFilterItemXHTML final : public CZorBuiltInFilterItem
{
public:
    CZorFilterItemXHTML();
    void Init() override;
    // Non-zero when the file's first tag declares a known source.
    [[nodiscard]] int Detect(CZorFileSource& source) override;
    // Pastes the HTML file into the marker's document (the clipboard's
    // header, when it has one, skipped); 1 when something was pasted.
    [[nodiscard]] int ImportEx(IZorMarker* marker, CZorFileSource& source, WCHAR* options,
                               int capacity) override;
    // The source of the last detection that found a first tag.
    XhtmlSource GetSource() const { return m_source; }

private:
    // Pastes the document (with its body) by the detected source; the
    // document is freed as soon as it has been read.
    int Paste(IZorMarker* marker, std::string document);
    // The clipboard's plain text inserted at the caret of the edited text;
    // 0 when the clipboard has none.
    int PasteClipboardText(IZorMarker* marker);
    // The read model's text at the caret of the text the marker's view
    // edits; 1 when it went in.
    int PasteIntoEditedText(CXHTMLImport& import, IZorTextEditController& editing);

    XhtmlSource m_source = XhtmlSource::Unknown;
};

CZorFilterItem* CreateXhtmlFilterItem();
// Installs the paragraph import that the Office drawing item uses.
void InstallXhtmlParagraphImport();
