// The viewer's print commands: "Print" asks for the settings and prints the
// command's document; "PrintCommandViewer" is the command line's print road:
// it opens the file, shows it in the main frame and prints it with the
// options of the command line, without a dialog (and leaves the printed
// document to the program's exit). Both start from the
// settings value "PrintProperty" when it holds a print preset.
#include "commands/viewercommands.h"

#include "commands/actionmanager.h"
#include "commands/viewerhost.h"
#include "document/operations/leaveprinteddocument.h"
#include "document/pages/document.h"
#include "formats/marker/izormarker.h"
#include "formats/marker/izorprintproperty.h"
#include "platform/print/printdc.h"
#include "platform/registry/registry.h"

namespace ZorViewerPrintCommands {

constexpr DWORD kPrintSet = 513;
constexpr DWORD kPrintSubSet = 514;
constexpr DWORD kPdfSubSet = 517;
constexpr DWORD kItemPrintWhat = 516;
constexpr DWORD kItemNoteLines = 520;
constexpr DWORD kItemHandoutOrder = 521;
constexpr DWORD kItemColorMode = 522;

// The marker's print settings into a set, and back.
void StoreSettings(IZorPrintProperty* settings, const CQelParameterSet& set)
{
    ParamSetInt(set, kItemPrintWhat, settings->GetPrintWhat(), PARAM_INT32);
    ParamSetInt(set, kItemNoteLines, settings->GetHandoutNoteLines(), PARAM_INT32);
    ParamSetInt(set, kItemHandoutOrder, settings->GetHandoutOrder(), PARAM_INT32);
    ParamSetInt(set, kItemColorMode, settings->GetColorMode(), PARAM_INT32);
}

void LoadSettings(IZorPrintProperty* settings, const CQelParameterSet& set)
{
    if (set->HasItem(kItemPrintWhat)) settings->SetPrintWhat(int(ParamGetInt(set, kItemPrintWhat)));
    if (set->HasItem(kItemNoteLines)) settings->SetHandoutNoteLines(int(ParamGetInt(set, kItemNoteLines)));
    if (set->HasItem(kItemHandoutOrder)) settings->SetHandoutOrder(int(ParamGetInt(set, kItemHandoutOrder)));
    if (set->HasItem(kItemColorMode)) settings->SetColorMode(int(ParamGetInt(set, kItemColorMode)));
}

IZorPrintProperty* SettingsOf(IZorMarker* marker)
{
    return marker ? marker->GetPrintProperty() : nullptr;
}

class APrintViewer final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override { return FindViewerActionClass("APrintViewer"); }

protected:
    DWORD OnGetParameterSetId() override { return kPrintSet; }
    int OnGetParameters(CQelParameterSet& set) override
    {
        IZorPrintProperty* settings = SettingsOf(GetMarker());
        if (!settings) return 0;
        DWORD preset = 0;
        if (ReadPrintPresetValue(&preset)) ApplyPrintPreset(settings, preset);
        CQelParameterSet print, pdf;
        if (!ParamCreateSubSet(set, 0x200, kPrintSubSet, print) ||
            !ParamCreateSubSet(set, 0x201, kPdfSubSet, pdf))
            return 0;
        StoreSettings(settings, print);
        if (IZorPdfProperty* pdfSettings = GetMarker()->GetPdfProperty()) StoreSettings(pdfSettings, pdf);
        return 1;
    }
    int OnConfirm(CQelParameterSet& set) override
    {
        IZorViewerHost* host = GetZorViewerHost();
        if (!host || host->RunPrintDialog(GetMarker()) != 1) return 2;
        // What the dialog chose replaces what the set held before it, which
        // the print would otherwise put back.
        IZorPrintProperty* settings = SettingsOf(GetMarker());
        CQelParameterSet print;
        if (settings && ParamGetSubSet(set, 0x200, print) && print) StoreSettings(settings, print);
        return 1;
    }
    int OnExecute(CQelParameterSet& set) override
    {
        IZorPrintProperty* settings = SettingsOf(GetMarker());
        if (!settings) return 0;
        CQelParameterSet print;
        if (ParamGetSubSet(set, 0x200, print) && print) LoadSettings(settings, print);
        // A cancelled or failed job has not printed: say so.
        return GetMarker()->PrintDocument(0, 0) == 1 ? 1 : 0;
    }
};

class APrintCommandViewer final : public CZorRuzuAction
{
public:
    const QelRuntimeClass* GetRuntimeClass() const override
    {
        return FindViewerActionClass("APrintCommandViewer");
    }
    // Execute with the request beside the set.
    int ExecuteWith(IQelParameterSet* set, ZorCommandLinePrint& request)
    {
        m_request = &request;
        const int result = Execute(set);
        m_request = nullptr;
        return result;
    }

protected:
    DWORD OnGetParameterSetId() override { return ZorViewerSetId::PrintCommand; }
    int OnExecute(CQelParameterSet& set) override;

private:
    ZorCommandLinePrint* m_request = nullptr;
};

// Applies the command line's print options, unless a print preset is set.
int ApplyPrintSettings(const CQelParameterSet& set, IZorMarker* marker)
{
    IZorPrintProperty* settings = SettingsOf(marker);
    if (!settings) return 0;
    DWORD preset = 0;
    if (ReadPrintPresetValue(&preset) && ApplyPrintPreset(settings, preset)) return 1;
    settings->SetPrintWhat(int(ParamGetInt(set, ZorPrintCommandKey::PrintWhat)));
    settings->SetHandoutNoteLines(int(ParamGetInt(set, ZorPrintCommandKey::HandoutNoteLines)));
    settings->SetColorMode(int(ParamGetInt(set, ZorPrintCommandKey::ColorMode)));
    return 1;
}

int APrintCommandViewer::OnExecute(CQelParameterSet& set)
{
    IZorViewerHost* host = GetZorViewerHost();
    IZorFrame* frame = host ? host->GetMainFrame() : nullptr;
    IZorDocTemplate* docTemplate = frame ? frame->GetDocTemplate() : nullptr;
    if (!GetMarker() || !docTemplate || !set || !set->HasItem(ZorPrintCommandKey::Path)) return 0;
    const WCHAR* path = ParamGetString(set, ZorPrintCommandKey::Path);
    // The document is only printed and let go: it is never shown (the frame
    // stays hidden on this road), changed or saved, so each slide may be let
    // go once its pages are printed.
    IZorDocument* document = OpenViewerDocument(path, u"", true);
    if (!document) return 0;
    // The template holds a reference of its own; this one goes when the print
    // is done, so the document lives through the job whatever the frame
    // does meanwhile.
    docTemplate->SetDocument(document);
    IZorMarker* marker = docTemplate->GetMarker();
    // A named output file is printed into by the PDF file printer for this
    // job only; the current printer stays as it is.
    PrintTarget target;
    if (m_request && !m_request->pdfOutput.empty())
        target = PrintTarget{kQelPdfPrinterName, m_request->pdfOutput.c_str()};
    PrintJobOutcome outcome = PrintJobOutcome::NotStarted;
    if (ApplyPrintSettings(set, marker)) outcome = marker->PrintDocumentTo(1, 0, target);
    if (m_request) m_request->outcome = outcome;
    // Only a delivered document has printed. The road ends the program: the
    // printed document is left to the exit.
    const int result = outcome == PrintJobOutcome::Delivered ? 1 : 0;
    if (result)
        LeavePrintedDocumentToExit(document);
    else
        document->Release();
    return result;
}

} // namespace ZorViewerPrintCommands

int ExecuteCommandLinePrint(IQelAction& action, IQelParameterSet* set, ZorCommandLinePrint& request)
{
    if (auto* print = dynamic_cast<ZorViewerPrintCommands::APrintCommandViewer*>(&action))
        return print->ExecuteWith(set, request);
    // Another action cannot be given the PDF file: run with the set alone
    // it would print on the current printer.
    if (!request.pdfOutput.empty()) return 0;
    return action.Execute(set);
}

bool ReadPrintPresetValue(DWORD* value)
{
    IZorViewerHost* host = GetZorViewerHost();
    const WCHAR* path = host ? host->GetRegPath(kZorRegRowParameters) : nullptr;
    if (!path || !value) return false;
    CQelRegistry registry(path, HKEY_CURRENT_USER);
    return registry.GetDwordValue(nullptr, u"PrintProperty", value) != FALSE;
}

bool ApplyPrintPreset(IZorPrintProperty* settings, DWORD value)
{
    if (!settings || value == 0 || value == 10 || value >= 20) return false;
    const int base = int(value % 10);
    static constexpr int kPrintWhat[10] = {0, 1, 2, 3, 4, 4, 5, 5, 6, 6};
    static constexpr int kOrder[10] = {0, 0, 0, 0, 0, 1, 0, 1, 0, 1};
    settings->SetPrintWhat(kPrintWhat[base]);
    settings->SetHandoutOrder(kOrder[base]);
    settings->SetHandoutNoteLines(value >= 11 ? 1 : 0);
    return true;
}

QelRefHolder<IQelAction> CreatePrintViewer()
{
    return QelMakeCounted<ZorViewerPrintCommands::APrintViewer>();
}

QelRefHolder<IQelAction> CreatePrintCommandViewer()
{
    return QelMakeCounted<ZorViewerPrintCommands::APrintCommandViewer>();
}
