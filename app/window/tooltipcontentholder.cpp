/*
 * Finds or makes the tooltip provider registered for the process under kTooltipContentKey. Acquire
 * uses an object already there, or registers one from CreateProgramContent; only in the second
 * case does the holder own it and become the shared tooltip cache, which Release undoes. The
 * provider asks for command names and shortcuts through an adapter that looks up the current
 * action manager on each call.
 */
#include "app/window/tooltipcontentholder.h"

#include "app/settings/viewerservices.h"
#include "platform/base/convert.h"
#include "platform/base/paths.h"
#include "platform/base/processobject.h"
#include "print/dialog/tooltipcontent.h"

#include <memory>
#include <new>

namespace ZorToolTipHolderImpl {

// The application's commands, asked of the action manager of the moment
// (the provider is made before the manager exists).
class CurrentActionCommands final : public IZorTooltipCommands
{
public:
    std::string GetCommandName(UINT command) override
    {
        IZorTooltipCommands* commands = Current();
        return commands ? commands->GetCommandName(command) : std::string();
    }
    CQelStringW GetShortcut(UINT command) override
    {
        IZorTooltipCommands* commands = Current();
        return commands ? commands->GetShortcut(command) : CQelStringW();
    }

private:
    // The wrapper is rebuilt only when the manager's address changes. Without a manager it is null
    // and callers answer with empty strings. The result belongs to this object and lasts until the
    // next change.
    IZorTooltipCommands* Current()
    {
        IQelActionManager* manager = GetAppActionManager();
        if (manager != m_manager) {
            m_manager = manager;
            m_commands = manager ? CreateActionTooltipCommands(manager) : nullptr;
        }
        return m_commands.get();
    }
    IQelActionManager* m_manager = nullptr;
    std::unique_ptr<IZorTooltipCommands> m_commands;
};

} // namespace ZorToolTipHolderImpl

void* CZorToolTipContentHolder::CreateProgramContent()
{
    // "${AppName}" resolves to a path; only its name is wanted.
    std::u16string name = QelPathToAbsolute(std::u16string(u"${AppName}"));
    // "/opt/x/viewer" gives "viewer"; without a slash npos + 1 wraps to 0 and the whole string
    // stays.
    name = name.substr(name.find_last_of(u'/') + 1);
    // The settings file of the user's language where there is one.
    const std::string settings = QelUtf16ToUtf8(
        QelPathToLangFilePath(QelPathToAbsolute(std::u16string(u"${App}/Help")) + u"/" + name + u".ini"));
    const CQelStringW pictures(QelPathToAbsolute(std::u16string(u"${App}/Help")).c_str());
    // The registry keeps the content from here on (Release() destroys it).
    try {
        return std::make_unique<CZorTooltipContent>(
                   std::make_unique<ZorToolTipHolderImpl::CurrentActionCommands>(), settings, pictures)
            .release();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void* CZorToolTipContentHolder::Acquire()
{
    if (m_object) return m_object;
    m_name = kTooltipContentKey;
    m_object = QelGetProcessObject(kTooltipContentKey);
    if (m_object) return m_object;
    m_object = QelCreateProcessObject(kTooltipContentKey, &CreateProgramContent);
    // Stays false for an object found above, which keeps Release from deleting it.
    m_created = m_object != nullptr;
    if (m_created) QelSetSharedTooltipCache(this);
    return m_object;
}

void CZorToolTipContentHolder::DropCachedTooltips()
{
    // The cast holds only for an object made here; the type of a found one is not known.
    if (m_created && m_object) static_cast<CZorTooltipContent*>(m_object)->DropCache();
}

void CZorToolTipContentHolder::Release()
{
    if (QelGetSharedTooltipCache() == this) QelSetSharedTooltipCache(nullptr);
    if (m_created && m_object) {
        // Unregistered before it is deleted, so that no lookup can return a dead pointer.
        QelRemoveProcessObject(kTooltipContentKey);
        delete static_cast<CZorTooltipContent*>(m_object);
    }
    // Cleared so that the destructor's Release does nothing after an explicit one, and Acquire can
    // start afresh.
    m_object = nullptr;
    m_created = false;
    m_name = CQelStringW();
}
