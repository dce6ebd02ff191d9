// The holder of the process object "CHDCToolTipContent", the provider of
// command tooltips the dialog library asks (print/dialog/tooltipcontent.h).
// The program acquires it at start-up: an object another module registered
// first is used as it is; otherwise the holder makes the program's own
// provider and registers it. At exit the holder removes and deletes only an
// object it made.
#pragma once

#include "foundation/string/qelstring.h"
#include "frame/core/keysets.h"

class CZorTooltipContent;

// While it holds the program's own provider, the holder is the shared
// tooltip cache of the hotkey sets: a switch of sets empties the provider's
// built tooltips.
class CZorToolTipContentHolder final : public IQelTooltipCache
{
public:
    CZorToolTipContentHolder() = default;
    ~CZorToolTipContentHolder() { Release(); }
    CZorToolTipContentHolder(const CZorToolTipContentHolder&) = delete;
    CZorToolTipContentHolder& operator=(const CZorToolTipContentHolder&) = delete;

    // Looks the object up, making it when there is none; its address (null
    // when it could not be made).
    void* Acquire();
    void Release();
    void* Get() const { return m_object; }
    bool Created() const { return m_created; }
    void DropCachedTooltips() override;

    // The program's provider: tooltips of the application's commands from
    // "${App}/Help/${AppName}.ini" with its pictures beside it.
    static void* CreateProgramContent();

private:
    void* m_object = nullptr;
    CQelStringW m_name;
    bool m_created = false;
};
