// The progress panel of a print job: a modeless window with the page being
// printed and a progress bar; Cancel sets the print abort flag. Headless,
// there is no window and the panel shows nothing.
#pragma once

#include "foundation/string/qelstring.h"
#include "print/job/printjob.h"

struct QelProgressPanel;

// The panel text for pages first..last (from 0) while current prints.
CQelStringW PrintProgressText(int first, int last, int current);
// 100 when first equals last, else (current - first) / (last - first) x 100,
// truncated.
int PrintProgressPosition(int first, int last, int current);

class CPrintingDlg final : public IZorPrintingPanel
{
public:
    CPrintingDlg();
    ~CPrintingDlg() override;
    CPrintingDlg(const CPrintingDlg&) = delete;
    CPrintingDlg& operator=(const CPrintingDlg&) = delete;

    void Ruzu() override;
    void Update(int first, int last, int current) override;
    void Hide() override;

private:
    QelProgressPanel* m_panel = nullptr;
};
