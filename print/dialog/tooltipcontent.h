// The content of command tooltips: title (with the command's shortcut),
// body, help line, their pictures and layout switches, read from the help
// settings file. A command's section names its style, whose section holds
// the switches; the last 100 commands asked for are kept, the least recently
// used going first. The program registers one provider as the process object
// "CHDCToolTipContent" for the dialog library's tooltips.
#pragma once

#include "foundation/string/qelstring.h"
#include "shape/render/surface.h"

#include <list>
#include <memory>
#include <string>
#include <utility>

class IQelActionManager;

enum TooltipBodyAlign : int
{
    kTooltipAlignNone = 0,
    kTooltipAlignLeft = 1,
    kTooltipAlignPlace = 2,
    kTooltipAlignTopCenter = 4,
    kTooltipAlignBottomCenter = 8,
};

struct CommandTooltip
{
    CQelStringW title;
    Qel::Shape::Render::ImagePtr titlePicture;
    int visibleTitle = 0;
    int visibleTitleSeparator = 0;
    int boldTitle = 0;
    CQelStringW body;
    Qel::Shape::Render::ImagePtr bodyPicture;
    int bodyAlign = kTooltipAlignNone;
    CQelStringW help;
    Qel::Shape::Render::ImagePtr helpPicture;
    int visibleHelp = 0;
    int visibleHelpSeparator = 0;
    CQelStringW helpPath;
};

// Where command names and shortcuts come from.
class IZorTooltipCommands
{
public:
    virtual ~IZorTooltipCommands() = default;
    // The command's name (its settings section); empty for none.
    virtual std::string GetCommandName(UINT command) = 0;
    // The shortcut text; empty without one.
    virtual CQelStringW GetShortcut(UINT command) = 0;
};
// Names and shortcuts of the application's action manager.
[[nodiscard]] std::unique_ptr<IZorTooltipCommands> CreateActionTooltipCommands(IQelActionManager* manager);

class CZorTooltipContent
{
public:
    // The settings file and the folder of its pictures.
    CZorTooltipContent(std::unique_ptr<IZorTooltipCommands> commands, const std::string& settingsFile,
                       const CQelStringW& pictureFolder);
    ~CZorTooltipContent();
    CZorTooltipContent(const CZorTooltipContent&) = delete;
    CZorTooltipContent& operator=(const CZorTooltipContent&) = delete;

    // The command's record (built on first use); null when the command has no
    // section or no style.
    const CommandTooltip* Find(UINT command);
    size_t CachedCount() const { return m_cache.size(); }
    // Lets every built record go (the shortcuts they show changed).
    void DropCache() { m_cache.clear(); }

    static constexpr size_t kCacheSize = 100;

private:
    [[nodiscard]] std::unique_ptr<CommandTooltip> Build(UINT command);

    std::unique_ptr<IZorTooltipCommands> m_commands;
    std::string m_settingsFile;
    CQelStringW m_pictureFolder;
    std::list<std::pair<UINT, std::unique_ptr<CommandTooltip>>> m_cache;
};

// The process object's key.
inline constexpr const WCHAR* kTooltipContentKey = u"CHDCToolTipContent";
