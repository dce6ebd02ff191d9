/*
 * Builds tooltip records for commands from an ini settings file and keeps recently used ones in a
 * list. Find searches the list and calls Build on a miss. Build gets the command's name from the
 * command source, uses it as the section name, and follows that section's style to a second
 * section with the layout switches. Texts and pictures come from the command's own section, and
 * the shortcut is added to the title last.
 */
#include "print/dialog/tooltipcontent.h"

#include "commands/actionmanager.h"
#include "platform/base/convert.h"
#include "platform/base/inifile.h"
#include "shape/style/renderconverters.h"

namespace {

constexpr size_t kTooltipTextLimit = 260;
constexpr size_t kTooltipBodyLimit = 520;
constexpr size_t kTooltipPathLimit = 259;

class ActionTooltipCommands final : public IZorTooltipCommands
{
public:
    // The manager is not owned and must outlive this object. With a null manager both lookups
    // return empty.
    explicit ActionTooltipCommands(IQelActionManager* manager) : m_manager(manager) {}
    std::string GetCommandName(UINT command) override
    {
        char name[260] = {};
        if (!m_manager || !m_manager->GetCommandName(command, name, int(sizeof name))) return {};
        name[sizeof name - 1] = 0;
        return name;
    }
    CQelStringW GetShortcut(UINT command) override
    {
        WCHAR text[260] = {};
        // Any result other than 1 counts as no shortcut.
        if (!m_manager || m_manager->GetTooltipText(command, text, 260, 0, 1) != 1) return {};
        return CQelStringW(text);
    }

private:
    IQelActionManager* m_manager;
};

// Backslash-n becomes a blank and a line feed, in place.
CQelStringW TooltipLineBreaks(std::u16string text)
{
    // Writing the bound as i + 1 keeps an empty text from wrapping below zero. Two units replace
    // two units, so the length stays the same and indexes remain valid.
    for (size_t i = 0; i + 1 < text.size(); ++i)
        if (text[i] == u'\\' && text[i + 1] == u'n') {
            text[i] = u' ';
            text[i + 1] = u'\n';
        }
    return CQelStringW(text.c_str());
}

int TooltipAlign(const std::u16string& text)
{
    if (text == u"Left") return kTooltipAlignLeft;
    if (text == u"OcussyPlace") return kTooltipAlignPlace;
    if (text == u"TopCenter") return kTooltipAlignTopCenter;
    if (text == u"BottomCenter") return kTooltipAlignBottomCenter;
    // The comparison is exact, so a missing key or different letter case also ends up here.
    return kTooltipAlignNone;
}

} // namespace

std::unique_ptr<IZorTooltipCommands> CreateActionTooltipCommands(IQelActionManager* manager)
{
    return std::make_unique<ActionTooltipCommands>(manager);
}

CZorTooltipContent::CZorTooltipContent(std::unique_ptr<IZorTooltipCommands> commands,
                                       const std::string& settingsFile, const CQelStringW& pictureFolder)
    : m_commands(std::move(commands)), m_settingsFile(settingsFile), m_pictureFolder(pictureFolder)
{}

CZorTooltipContent::~CZorTooltipContent() = default;

const CommandTooltip* CZorTooltipContent::Find(UINT command)
{
    for (auto it = m_cache.begin(); it != m_cache.end(); ++it) {
        if (it->first != command) continue;
        // Moving the node to the end marks it as most recently used. Splicing copies nothing, so
        // record pointers handed out earlier stay valid.
        m_cache.splice(m_cache.end(), m_cache, it);
        return m_cache.back().second.get();
    }
    std::unique_ptr<CommandTooltip> built = Build(command);
    // Failures are not cached, so a command without a record reads the settings file again on each
    // request.
    if (!built) return nullptr;
    m_cache.emplace_back(command, std::move(built));
    // The front is the least recently used record. A pointer returned by Find lasts only until its
    // record is dropped here or by DropCache, so callers should not hold on to it.
    if (m_cache.size() > kCacheSize) m_cache.pop_front();
    return m_cache.back().second.get();
}

std::unique_ptr<CommandTooltip> CZorTooltipContent::Build(UINT command)
{
    const std::string name = m_commands ? m_commands->GetCommandName(command) : std::string();
    // A null command source also gives an empty name and leaves here, which is why m_commands can
    // be used unchecked further down.
    if (name.empty()) return nullptr;
    QelIniFile file;
    if (!file.Load(m_settingsFile)) return nullptr;
    const std::u16string section = QelUtf8ToUtf16(name);
    const std::u16string style = file.GetString(section, u"Style", kTooltipTextLimit);
    if (style.empty()) return nullptr;

    auto record = std::make_unique<CommandTooltip>();
    // A style named Wide is read from the section __TOOLTIP_STYLE_Wide__.
    const std::u16string styleSection = u"__TOOLTIP_STYLE_" + style + u"__";
    record->visibleTitle = file.GetInt(styleSection, u"VisibleTitle");
    record->visibleTitleSeparator = file.GetInt(styleSection, u"VisibleTitleSeparator");
    record->boldTitle = file.GetInt(styleSection, u"BoldTitle");
    record->visibleHelp = file.GetInt(styleSection, u"VisibleHelp");
    record->visibleHelpSeparator = file.GetInt(styleSection, u"VisibleHelpSeparator");
    record->bodyAlign = TooltipAlign(file.GetString(styleSection, u"BodyAlign", kTooltipTextLimit));

    const auto picture = [&](const char16_t* key) {
        std::u16string path(m_pictureFolder.GetString());
        // The length check below covers folder, slash and file name together: 200 + 1 + 60 = 261
        // units is over 259 and gives no picture.
        if (!path.empty() && path.back() != u'/') path += u'/';
        path += file.GetString(section, key, kTooltipTextLimit);
        // A path too long for the settings' limit gives no picture.
        if (path.size() > kTooltipPathLimit) return Qel::Shape::Render::ImagePtr();
        return Qel::Shape::Render::LoadImageFile(CQelStringW(path.c_str()));
    };
    std::u16string title, help;
    // Only the value 1 reads the title text and picture; any other number leaves them empty. The
    // help line works the same way, while the body has no such switch.
    if (record->visibleTitle == 1) {
        title = file.GetString(section, u"TitleText", kTooltipTextLimit);
        record->titlePicture = picture(u"TitleBitmap");
    }
    record->body = TooltipLineBreaks(file.GetString(section, u"BodyText", kTooltipBodyLimit));
    record->bodyPicture = picture(u"BodyBitmap");
    if (record->visibleHelp == 1) {
        help = file.GetString(section, u"HelpText", kTooltipTextLimit);
        record->helpPicture = picture(u"HelpBitmap");
    }
    record->helpPath = CQelStringW(file.GetString(section, u"HelpPath", kTooltipTextLimit).c_str());
    record->help = TooltipLineBreaks(help);
    record->title = TooltipLineBreaks(title);
    const CQelStringW shortcut = m_commands->GetShortcut(command);
    // Added after the line break conversion, so the shortcut text is kept as it is. "Save" with
    // Ctrl+S becomes "Save <Ctrl+S>".
    if (!shortcut.IsEmpty()) {
        record->title += u" <";
        record->title += shortcut;
        record->title += u">";
    }
    return record;
}
