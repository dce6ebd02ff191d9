/*
 * Holds the fonts of a theme as a tree: a scheme owns a major and a minor collection, and a
 * collection owns three theme fonts and a list of shared script fonts. Copies go down the whole
 * tree, so that a copied scheme shares no font record with its source. Equality and order also
 * work downwards, with helpers that give missing parts a fixed place. The scheme's getters create
 * a missing collection on first read, while copying and comparing take the members as they are.
 */
#include "shape/style/fontscheme.h"

#include <algorithm>
#include <new>
#include <tuple>

namespace Qel::Shape {

namespace {

// Two fonts that may be missing: equal when both are missing or both equal.
bool FontsEqual(const ThemeFont* a, const ThemeFont* b)
{
    // Once either is missing, the two are equal only if the other is missing too, so the
    // dereference below never meets null.
    if (!a || !b) return !a && !b;
    return a == b || *a == *b;
}

// -1, 0 or 1; a missing font comes first.
int CompareFonts(const ThemeFont* a, const ThemeFont* b)
{
    // The presence flags are subtracted: missing against present gives 0 - 1 = -1, present against
    // missing 1, and two missing fonts 0.
    if (!a || !b) return (a ? 1 : 0) - (b ? 1 : 0);
    if (*a < *b) return -1;
    if (*b < *a) return 1;
    return 0;
}

bool ScriptFontsEqual(const Memory::SharePtr<ScriptFont>& a, const Memory::SharePtr<ScriptFont>& b)
{
    if (!a.Get() || !b.Get()) return !a.Get() && !b.Get();
    return *a == *b;
}

bool ScriptFontLess(const Memory::SharePtr<ScriptFont>& a, const Memory::SharePtr<ScriptFont>& b)
{
    // A missing entry sorts before a present one. Two missing entries give false both ways round,
    // which a strict ordering needs to treat them as equivalent.
    if (!a.Get() || !b.Get()) return !a.Get() && b.Get();
    return *a < *b;
}

bool CollectionsEqual(const FontCollection* a, const FontCollection* b)
{
    if (!a || !b) return !a && !b;
    // The pointer test spares a walk through all fonts when a collection is compared with itself.
    return a == b || *a == *b;
}

} // namespace

// ---- ThemeFont ----

std::unique_ptr<ThemeFont> ThemeFont::Create(const CQelStringW& typeface, uint8_t charset,
                                             uint8_t pitchFamily)
{
    auto font = std::make_unique<ThemeFont>();
    font->typeface = typeface;
    font->charset = charset;
    font->pitchFamily = pitchFamily;
    return font;
}

std::unique_ptr<ThemeFont> ThemeFont::Clone(const ThemeFont* font)
{
    return font ? std::make_unique<ThemeFont>(*font) : nullptr;
}

bool ThemeFont::operator==(const ThemeFont& other) const
{
    // Looks at the same five fields as operator<. A field added to one must be added to the other,
    // or two unequal fonts could count as equivalent in sorted containers.
    return typeface == other.typeface && charset == other.charset && pitchFamily == other.pitchFamily &&
           hasPanose == other.hasPanose && panose == other.panose;
}

bool ThemeFont::operator<(const ThemeFont& other) const
{
    const int c = typeface.Compare(other.typeface);
    if (c != 0) return c < 0;
    // Reached only with equal typefaces, so the same face with charset 0 comes before the one with
    // charset 1, whatever their pitch families. The panose strings decide last.
    if (std::tie(charset, pitchFamily, hasPanose) !=
        std::tie(other.charset, other.pitchFamily, other.hasPanose))
        return std::tie(charset, pitchFamily, hasPanose) <
               std::tie(other.charset, other.pitchFamily, other.hasPanose);
    return panose.Compare(other.panose) < 0;
}

// ---- ScriptFont ----

std::unique_ptr<ScriptFont> ScriptFont::Create(const CQelStringW& script, const CQelStringW& typeface)
{
    auto font = std::make_unique<ScriptFont>();
    font->script = script;
    font->typeface = typeface;
    return font;
}

std::unique_ptr<ScriptFont> ScriptFont::Clone(const ScriptFont* font)
{
    return font ? std::make_unique<ScriptFont>(*font) : nullptr;
}

bool ScriptFont::operator==(const ScriptFont& other) const
{
    return script == other.script && typeface == other.typeface;
}

bool ScriptFont::operator<(const ScriptFont& other) const
{
    const int c = script.Compare(other.script);
    if (c != 0) return c < 0;
    return typeface.Compare(other.typeface) < 0;
}

// ---- FontCollection ----

FontCollection::FontCollection(std::unique_ptr<ThemeFont> latin, std::unique_ptr<ThemeFont> eastAsian,
                               std::unique_ptr<ThemeFont> complexScript)
    : m_latin(std::move(latin)), m_eastAsian(std::move(eastAsian)), m_complexScript(std::move(complexScript))
{
    // Fills the gaps, so a collection built from parts has all three fonts. The copy constructor
    // does not pass through here and keeps a gap as a gap.
    for (std::unique_ptr<ThemeFont>* font : {&m_latin, &m_eastAsian, &m_complexScript})
        if (!*font) *font = ThemeFont::Create(CQelStringW(), 1, 0);
    // Only sets memory aside; the list starts empty and can grow past 20.
    m_scriptFonts.reserve(20);
}

FontCollection::FontCollection(const FontCollection& other)
    : m_latin(ThemeFont::Clone(other.m_latin.get())), m_eastAsian(ThemeFont::Clone(other.m_eastAsian.get())),
      m_complexScript(ThemeFont::Clone(other.m_complexScript.get()))
{
    m_scriptFonts.reserve(other.m_scriptFonts.size());
    for (const Memory::SharePtr<ScriptFont>& entry : other.m_scriptFonts) {
        // An entry that cannot be wrapped is released here and the copy ends.
        Memory::SharePtr<ScriptFont> copy =
            Memory::SharePtr<ScriptFont>::Adopt(ScriptFont::Clone(entry.Get()));
        // A present entry whose copy came out empty ends the construction with an exception, since
        // going on would quietly drop a script font. An empty source entry is copied as empty.
        if (entry.Get() && copy.IsEmpty()) throw std::bad_alloc();
        m_scriptFonts.push_back(std::move(copy));
    }
}

FontCollection::~FontCollection() = default;

std::unique_ptr<FontCollection> FontCollection::Create(std::unique_ptr<ThemeFont> latin,
                                                       std::unique_ptr<ThemeFont> eastAsian,
                                                       std::unique_ptr<ThemeFont> complexScript)
{
    return std::make_unique<FontCollection>(std::move(latin), std::move(eastAsian), std::move(complexScript));
}

std::unique_ptr<FontCollection> FontCollection::Clone(const FontCollection* collection)
{
    return collection ? std::make_unique<FontCollection>(*collection) : nullptr;
}

void FontCollection::AddScriptFont(const Memory::SharePtr<ScriptFont>& scriptFont)
{
    // Keeps empty handles out of the list. Duplicates are not looked for, so adding the same
    // script twice leaves two entries.
    if (scriptFont.IsEmpty()) return;
    m_scriptFonts.push_back(scriptFont);
}

bool FontCollection::operator==(const FontCollection& other) const
{
    // The four-iterator form of std::equal also compares the lengths. The order of the list
    // counts: the same script fonts added in another order make an unequal collection.
    return FontsEqual(m_latin.get(), other.m_latin.get()) &&
           FontsEqual(m_eastAsian.get(), other.m_eastAsian.get()) &&
           FontsEqual(m_complexScript.get(), other.m_complexScript.get()) &&
           std::equal(m_scriptFonts.begin(), m_scriptFonts.end(), other.m_scriptFonts.begin(),
                      other.m_scriptFonts.end(), ScriptFontsEqual);
}

bool FontCollection::operator<(const FontCollection& other) const
{
    // The first font pair that differs decides; a result of 0 is false in the condition and passes
    // on to the next pair.
    if (int c = CompareFonts(m_latin.get(), other.m_latin.get())) return c < 0;
    if (int c = CompareFonts(m_eastAsian.get(), other.m_eastAsian.get())) return c < 0;
    if (int c = CompareFonts(m_complexScript.get(), other.m_complexScript.get())) return c < 0;
    // When one list is the beginning of the other, the shorter one comes first.
    return std::lexicographical_compare(m_scriptFonts.begin(), m_scriptFonts.end(),
                                        other.m_scriptFonts.begin(), other.m_scriptFonts.end(),
                                        ScriptFontLess);
}

std::unique_ptr<FontCollection> CreateDefaultFontCollection()
{
    const CQelStringW face(u"QEL_GO_B_HINT_GS");
    return FontCollection::Create(ThemeFont::Create(face, 1, 0), ThemeFont::Create(face, 1, 0),
                                  ThemeFont::Create(CQelStringW(), 1, 0));
}

// ---- FontScheme ----

FontScheme::FontScheme(std::unique_ptr<FontCollection> major, std::unique_ptr<FontCollection> minor)
    : m_major(std::move(major)), m_minor(std::move(minor))
{}

// A missing collection stays missing in the copy, which then makes its own default on first read.
FontScheme::FontScheme(const FontScheme& other)
    : m_name(other.m_name), m_major(FontCollection::Clone(other.m_major.get())),
      m_minor(FontCollection::Clone(other.m_minor.get()))
{}

FontScheme::~FontScheme() = default;

std::unique_ptr<FontScheme> FontScheme::Create(std::unique_ptr<FontCollection> major,
                                               std::unique_ptr<FontCollection> minor)
{
    return std::make_unique<FontScheme>(std::move(major), std::move(minor));
}

std::unique_ptr<FontScheme> FontScheme::Clone(const FontScheme* scheme)
{
    return scheme ? std::make_unique<FontScheme>(*scheme) : nullptr;
}

const FontCollection* FontScheme::GetMajorFont() const
{
    // Writes a mutable member, so this const call can change the scheme. The scheme keeps
    // ownership, and later calls return the same pointer, valid as long as the scheme lives.
    if (!m_major) m_major = CreateDefaultFontCollection();
    return m_major.get();
}

const FontCollection* FontScheme::GetMinorFont() const
{
    if (!m_minor) m_minor = CreateDefaultFontCollection();
    return m_minor.get();
}

bool FontScheme::operator==(const FontScheme& other) const
{
    // Does not fill anything in: a missing collection differs from a present one, even if that one
    // holds just the default fonts.
    return m_name == other.m_name && CollectionsEqual(m_major.get(), other.m_major.get()) &&
           CollectionsEqual(m_minor.get(), other.m_minor.get());
}

} // namespace Qel::Shape
