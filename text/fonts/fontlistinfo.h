// What the font picker of the toolbars offers besides the installed faces:
// the current document's four theme faces (major and minor, East Asian and
// Latin), each with a caption, and no further faces. The font commands set
// the theme source and clear the flags each time they hand the object to a
// picker, so the list follows the current document.
#pragma once

#include "platform/base/wintypes.h"

#include <vector>

namespace Qel::Shape {
class Theme;
}

// Gives the picker's object the current document's theme.
class FontPickerThemeSource
{
public:
    virtual ~FontPickerThemeSource() = default;
    // The current document's theme, or null.
    virtual const Qel::Shape::Theme* GetTheme() = 0;
};

// A face entry of the picker's own list: the face name (zero-filled) and a
// value.
struct FontListFaceEntry
{
    WCHAR face[64];
    WORD value;
};

// A theme face entry: the face name, a value (0) and its caption.
struct FontListThemeEntry
{
    WCHAR face[64];
    WORD value;
    WCHAR caption[64];
};

// The questions the font picker asks the program.
class IQelFontListInfo
{
public:
    virtual ~IQelFontListInfo() = default;
    virtual int GetFaceCount() = 0;
    virtual const FontListFaceEntry* GetFaceEntry(int index) = 0;
    virtual int GetThemeFaceCount() = 0;
    virtual const FontListThemeEntry* GetThemeFaceEntry(int index) = 0;
    // The picker's kind of list: writes and answers 6.
    virtual int GetListKind(int* out) = 0;
};

// Whether the application engine is ready (its site's answer); unset: not
// ready.
using FontListReadyQuery = int (*)();
void SetFontListReadyQuery(FontListReadyQuery query);

class CZorFontListInfo final : public IQelFontListInfo
{
public:
    enum Flags : DWORD
    {
        kFacesPrepared = 1,
        kThemeListBuilt = 2,
    };

    int GetFaceCount() override;
    const FontListFaceEntry* GetFaceEntry(int index) override;
    int GetThemeFaceCount() override;
    const FontListThemeEntry* GetThemeFaceEntry(int index) override;
    int GetListKind(int* out) override;

    // Set by the font commands before the object goes to a picker.
    FontPickerThemeSource* themeSource = nullptr;
    DWORD flags = 0;

private:
    void PrepareFaces();
    void BuildThemeList();

    std::vector<FontListFaceEntry> m_faces;
    std::vector<FontListThemeEntry> m_themeFaces;
};

// The program's one instance, made on first use.
CZorFontListInfo* FontListInfoObject();
