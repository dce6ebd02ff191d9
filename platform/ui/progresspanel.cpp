#include "platform/ui/progresspanel.h"

#include "platform/ui/toolkit.h"

// A panel exists only where the toolkit made it.

QelProgressPanel* QelCreateProgressPanel(const WCHAR* title, QelProgressCancelFn onCancel, void* data)
{
    IQelUiToolkit* toolkit = QelUiToolkit();
    return toolkit ? toolkit->CreateProgressPanel(title, onCancel, data) : nullptr;
}

void QelDestroyProgressPanel(QelProgressPanel* panel)
{
    if (panel) QelUiWidgetToolkit()->DestroyProgressPanel(panel);
}

void QelShowProgressPanel(QelProgressPanel* panel, bool show)
{
    if (panel) QelUiWidgetToolkit()->ShowProgressPanel(panel, show);
}

void QelSetProgressPanelText(QelProgressPanel* panel, const WCHAR* text)
{
    if (panel) QelUiWidgetToolkit()->SetProgressPanelText(panel, text);
}

void QelSetProgressPanelPosition(QelProgressPanel* panel, int position)
{
    if (panel) QelUiWidgetToolkit()->SetProgressPanelPosition(panel, position);
}

void QelPumpUiEvents()
{
    if (IQelUiToolkit* toolkit = QelUiToolkit()) toolkit->PumpEvents();
}
