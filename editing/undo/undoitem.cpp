/*
 * Carries out a recorded step and supplies the helpers its Apply can draw on. Undo and Redo both
 * end in Run, which resolves the marker through MarkerEdits, calls the BeforeApply hook and then
 * the class's Apply with the direction flag. View switches turn a mode into a command number and
 * leave through one process-wide runner, so they do nothing until one is registered.
 */
#include "editing/undo/undoitem.h"

#include "document/pages/document.h"
#include "editing/services/markeredits.h"
#include "editing/services/pageviews.h"
#include "editing/undo/pageundoitems.h"
#include "formats/marker/markersite.h"

#include <cstring>

namespace {

CZorUndoItem::ViewCommandRunner g_undoItemViewCommandRunner = nullptr;

bool UndoItemSameIid(REFIID a, REFIID b)
{
    return std::memcmp(&a, &b, sizeof(IID)) == 0;
}

} // namespace

HRESULT CZorUndoItem::QueryInterface(REFIID iid, void** out)
{
    if (!out) return E_POINTER;
    *out = nullptr;
    if (!UndoItemSameIid(iid, IID_IUnknown) && !UndoItemSameIid(iid, IID_IZorUndoItem)) return E_NOINTERFACE;
    *out = static_cast<IZorUndoItem*>(this);
    // The pointer handed out carries its own reference, which the caller must release.
    AddRef();
    return S_OK;
}

int CZorUndoItem::Merge(IZorDocument* owner, IZorUndoItem* item)
{
    if (!owner || !item) return 0;
    CZorDocument* document = owner->GetDocument();
    // An item of another class arrives in MergeWith as null, so an override has to test for that.
    return MergeWith(document, dynamic_cast<CZorUndoItem*>(item));
}

int CZorUndoItem::Run(IZorMarker* marker, int undo)
{
    auto* own = MarkerEdits(marker);
    if (!own) return 0;
    BeforeApply(own, undo);
    return Apply(own, undo) ? 1 : 0;
}

int CZorUndoItem::ViewCommandOf(int mode)
{
    // Indexed by mode - 1 and not in ascending order: mode 1 gives 53315, mode 4 gives 53312.
    static constexpr int kCommands[] = {53315, 53316, 53317, 53312, 53313, 53314};
    return mode >= 1 && mode <= 6 ? kCommands[mode - 1] : 0;
}

void CZorUndoItem::SetViewCommandRunner(ViewCommandRunner runner)
{
    g_undoItemViewCommandRunner = runner;
}

void CZorUndoItem::EnsureViewMode(IZorMarker* marker, int mode)
{
    if (!marker) return;
    IZorMarkerSite* site = marker->GetSite();
    const int shown = site ? site->GetViewMode() : 0;
    const int command = ViewCommandOf(mode);
    // Without a site, shown is 0, which equals no mode that has a command, so the command still
    // runs.
    if (shown == mode || !command) return;
    RunViewCommand(command, marker);
}

void CZorUndoItem::RunViewCommand(int command, IZorMarker* marker)
{
    if (g_undoItemViewCommandRunner) g_undoItemViewCommandRunner(command, marker);
}

int CZorUndoItem::CopyDescription(const CQelStringW& text, WCHAR* buffer, int capacity)
{
    if (!buffer || capacity <= 0) return 0;
    const int length = text.GetLength();
    // The terminator needs a unit too: 4 characters fit a capacity of 5, but with 4 the buffer
    // gets an empty text, not a cut one.
    if (length + 1 > capacity) {
        buffer[0] = 0;
        return 0;
    }
    if (length) std::memcpy(buffer, text.GetString(), sizeof(WCHAR) * size_t(length));
    buffer[length] = 0;
    return 1;
}

QelRefHolder<CZorUndoItemNull> CZorUndoItemNull::Create(int code, const CQelStringW& description)
{
    QelRefHolder<CZorUndoItemNull> item(new CZorUndoItemNull);
    item->m_code = code;
    item->m_description = description;
    return item;
}

int CZorUndoItemNull::GetDescription(WCHAR* buffer, int capacity)
{
    CopyDescription(m_description, buffer, capacity);
    // The result is 0 even when the text was copied, so it cannot tell whether the buffer was
    // filled.
    return 0;
}

int CZorUndoItemNull::Apply(IZorMarker* marker, int)
{
    if (!marker) return 0;
    // Code 114 stands for a change of the pages' look: the marker gathers
    // its page state again, and every page and view follows.
    if (m_code == 114) {
        ZorMarkPageStateChanged(*marker);
        RefreshAllPages(*marker, false);
        UpdateAllViews(*marker, 1);
    }
    return 1;
}
