// The font scheme of a theme: the major (headings) and minor (body) font
// collections, each with a latin, an east-Asian and a complex-script font and
// a list of per-script fonts.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace Qel::Shape {

// One font of a collection.
struct ThemeFont
{
    CQelStringW typeface;
    uint8_t charset = 1;
    uint8_t pitchFamily = 0;
    bool hasPanose = false;
    // The ten PANOSE bytes as the file writes them (twenty hex digits).
    CQelStringW panose;

    // No panose; the import sets it when the file gives one.
    [[nodiscard]] static std::unique_ptr<ThemeFont> Create(const CQelStringW& typeface, uint8_t charset,
                                                           uint8_t pitchFamily);
    [[nodiscard]] static std::unique_ptr<ThemeFont> Clone(const ThemeFont* font);

    bool operator==(const ThemeFont& other) const;
    bool operator!=(const ThemeFont& other) const { return !(*this == other); }
    // Typeface in code-unit order, then charset, pitch family, hasPanose, panose.
    bool operator<(const ThemeFont& other) const;
};

// The typeface a collection uses for one script.
struct ScriptFont
{
    CQelStringW script;
    CQelStringW typeface;

    [[nodiscard]] static std::unique_ptr<ScriptFont> Create(const CQelStringW& script,
                                                            const CQelStringW& typeface);
    static std::unique_ptr<ScriptFont> Clone(const ScriptFont* font);

    // By script, then typeface.
    bool operator==(const ScriptFont& other) const;
    bool operator!=(const ScriptFont& other) const { return !(*this == other); }
    bool operator<(const ScriptFont& other) const;
};

class FontCollection
{
public:
    using ScriptFontList = std::vector<Memory::SharePtr<ScriptFont>>;

    // Takes the three fonts; a missing one becomes an empty typeface of
    // charset 1 and pitch family 0.
    FontCollection(std::unique_ptr<ThemeFont> latin, std::unique_ptr<ThemeFont> eastAsian,
                   std::unique_ptr<ThemeFont> complexScript);
    // Every font copied into a new record (a missing one stays missing); every
    // script font copied under a new handle, none shared with the source.
    FontCollection(const FontCollection& other);
    FontCollection& operator=(const FontCollection&) = delete;
    ~FontCollection();

    [[nodiscard]] static std::unique_ptr<FontCollection> Create(std::unique_ptr<ThemeFont> latin,
                                                                std::unique_ptr<ThemeFont> eastAsian,
                                                                std::unique_ptr<ThemeFont> complexScript);
    // A heap copy; null for null.
    [[nodiscard]] static std::unique_ptr<FontCollection> Clone(const FontCollection* collection);

    // Each may be null only in a collection copied from one that lacked it.
    const ThemeFont* GetLatin() const { return m_latin.get(); }
    const ThemeFont* GetEastAsian() const { return m_eastAsian.get(); }
    const ThemeFont* GetComplexScript() const { return m_complexScript.get(); }
    const ScriptFontList& GetScriptFonts() const { return m_scriptFonts; }
    // Appends the shared entry; an empty handle is ignored.
    void AddScriptFont(const Memory::SharePtr<ScriptFont>& scriptFont);

    // The three fonts, then the script font lists entry by entry.
    bool operator==(const FontCollection& other) const;
    bool operator!=(const FontCollection& other) const { return !(*this == other); }
    // The three fonts (a missing one first), then the script font lists
    // lexicographically.
    bool operator<(const FontCollection& other) const;

private:
    std::unique_ptr<ThemeFont> m_latin;
    std::unique_ptr<ThemeFont> m_eastAsian;
    std::unique_ptr<ThemeFont> m_complexScript;
    ScriptFontList m_scriptFonts;
};

// Latin and east-Asian "QEL_GO_B_HINT_GS", an empty complex-script typeface,
// each with charset 1 and pitch family 0; no script fonts.
[[nodiscard]] std::unique_ptr<FontCollection> CreateDefaultFontCollection();

class FontScheme
{
public:
    // Takes the two collections; either may be null.
    FontScheme(std::unique_ptr<FontCollection> major, std::unique_ptr<FontCollection> minor);
    // The name shared; both collections cloned.
    FontScheme(const FontScheme& other);
    FontScheme& operator=(const FontScheme&) = delete;
    ~FontScheme();

    // An empty name.
    [[nodiscard]] static std::unique_ptr<FontScheme> Create(std::unique_ptr<FontCollection> major,
                                                            std::unique_ptr<FontCollection> minor);
    // A heap copy; null for null.
    [[nodiscard]] static std::unique_ptr<FontScheme> Clone(const FontScheme* scheme);

    const CQelStringW& GetName() const { return m_name; }
    void SetName(const CQelStringW& name) { m_name = name; }
    // The collection; a missing one is made as the default collection first,
    // so these never answer null.
    const FontCollection* GetMajorFont() const;
    const FontCollection* GetMinorFont() const;
    // The collection as held, without filling it in; may be null.
    const FontCollection* PeekMajorFont() const { return m_major.get(); }
    const FontCollection* PeekMinorFont() const { return m_minor.get(); }

    // Names, then the major and minor collections (two missing ones equal).
    bool operator==(const FontScheme& other) const;
    bool operator!=(const FontScheme& other) const { return !(*this == other); }

private:
    CQelStringW m_name;
    // Filled in on first read.
    mutable std::unique_ptr<FontCollection> m_major;
    mutable std::unique_ptr<FontCollection> m_minor;
};

} // namespace Qel::Shape
