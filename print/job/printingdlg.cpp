/*
 * Shows print progress in a platform panel: page numbers and range become a text from the string
 * table and a percentage, and the panel's cancel callback only raises the shared abort flag,
 * leaving the print loop to stop itself.
 */
#include "print/job/printingdlg.h"

#include "platform/ui/progresspanel.h"
#include "platform/win/resource.h"

namespace {

constexpr UINT kStringProgress = 13058;
constexpr UINT kStringPanelTitle = 13080;

HMODULE ProgramStrings()
{
    QelLoadProgramStringTable();
    return QelGetProgramInstance();
}

void OnCancel(void*)
{
    SetPrintAbort(true);
}

} // namespace

CQelStringW PrintProgressText(int first, int last, int current)
{
    // Pages count from 0 inside the job and from 1 in the text.
    CQelStringW text;
    (void)text.FormatResource(ProgramStrings(), kStringProgress, first + 1, last + 1, current + 1);
    if (text.GetLength() > 260) text = text.Left(260);
    return text;
}

int PrintProgressPosition(int first, int last, int current)
{
    // A single page would otherwise divide by zero.
    if (last == first) return 100;
    // For pages 0 to 3, page 1 gives 33 and page 3 gives 100.
    return int(double(current - first) / double(last - first) * 100.0);
}

CPrintingDlg::CPrintingDlg()
{
    CQelStringW title;
    title.LoadShortString(ProgramStrings(), kStringPanelTitle);
    m_panel = QelCreateProgressPanel(title, OnCancel, nullptr);
}

CPrintingDlg::~CPrintingDlg()
{
    QelDestroyProgressPanel(m_panel);
}

void CPrintingDlg::Ruzu()
{
    QelShowProgressPanel(m_panel, true);
}

void CPrintingDlg::Update(int first, int last, int current)
{
    if (!m_panel) return;
    QelSetProgressPanelText(m_panel, PrintProgressText(first, last, current));
    QelSetProgressPanelPosition(m_panel, PrintProgressPosition(first, last, current));
}

void CPrintingDlg::Hide()
{
    QelShowProgressPanel(m_panel, false);
}
