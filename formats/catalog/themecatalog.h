// The theme catalogue: two process-wide objects that say which themes exist
// and what their names are called on screen.
//
// The external theme manager keeps the lists of theme entries (the built-in
// theme first), knows the program's presentation documents of the style
// folder and finds the user's default document theme file. The theme name
// mapping turns the stored English name of a built-in theme or scheme into
// its display name; theme parts and the default theme pass every theme and
// scheme name through it.
#pragma once

#include "formats/catalog/themeentry.h"

#include <memory>
#include <vector>

class ExternThemeManager
{
public:
    // Both lists empty but for the built-in entry; the style folder scanned.
    ExternThemeManager();
    ExternThemeManager(const ExternThemeManager&) = delete;
    ExternThemeManager& operator=(const ExternThemeManager&) = delete;
    ~ExternThemeManager();

    std::vector<ThemeEntry>& GetThemeList() { return m_themeList; }
    std::vector<ThemeEntry>& GetBuiltInThemes() { return m_builtInThemes; }
    // The program's presentation documents of the style folder; null when
    // the scan found none.
    const std::vector<CQelStringW>* GetStyleDocuments() const { return m_styleDocuments.get(); }
    int current = -1;

    // The user's default document theme file ("Default Theme.ztheme" wins
    // over "Default Theme.thmx"); empty when there is none.
    CQelStringW GetDefaultThemePath();
    // Empties both entry lists (the engine's shut-down).
    void ClearLists();

private:
    void ScanStyleFolder();

    std::vector<ThemeEntry> m_themeList;
    std::vector<ThemeEntry> m_builtInThemes;
    std::unique_ptr<std::vector<CQelStringW>> m_styleDocuments;
};

// The manager, made on first call and released at exit.
ExternThemeManager* GetExternThemeManager();
void ReleaseExternThemeManager();

// The mapping object, made on first call and released at exit.
class ThemeNameMappingManager
{
public:
    // The display name of a theme or scheme name: the shape interface's own
    // translation first, then the built-in theme name table (the first equal
    // row's string); the name itself when neither knows it.
    CQelStringW MapThemeName(const CQelStringW& name) const;
};
ThemeNameMappingManager* GetThemeNameMappingManager();

// The shape interface's own translation of scheme gallery names (empty when
// it does not know the name); the shape editor services register it.
using ThemeNameTranslator = CQelStringW (*)(const CQelStringW& name);
void SetThemeNameTranslator(ThemeNameTranslator translator);

// The same through the process-wide mapping object.
CQelStringW MapThemeName(const CQelStringW& name);

// The string id of the first row of the built-in theme name table with the
// name; 0 when no row has it.
UINT BuiltInThemeNameId(const CQelStringW& name);
