/*
 * Picks the item that detects, imports, exports or renders a format, from lists that are built on
 * demand. Calls that need the lists first go through EnsureLoaded, which files the built-in items,
 * adds those of the filter libraries on disk and sorts; only a "newdocument" import may stop at
 * the built-in ones. Detection walks list 2, while import and export match the format name exactly
 * in list 0 or 1 once RunSetup has agreed. The lists hold bare pointers, so they are emptied
 * before the library items are destroyed. The last detected item is shared by all managers.
 */
#include "formats/filter/filtermanager.h"

#include "formats/engine/zorengine.h"
#include "formats/filter/builtinitems.h"
#include "formats/filter/dllfilteritem.h"
#include "formats/marker/izormarker.h"
#include "foundation/file/filteroption.h"
#include "foundation/params/qelparameterset.h"
#include "foundation/ui/messagebox.h"
#include "ooxml/filesource.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/paths.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <new>
#include <string>

namespace {

constexpr int kOptionsSize = kFilterOptionSize; // 260 units with the terminator

// The loop ends at the first difference or at the end of a, so the final test is true only when
// both texts end together: "RTF" against "RTFX" stops at i = 3 with 0 against 'X'. A null on
// either side, even on both, is no match.
bool SameText(const WCHAR* a, const WCHAR* b)
{
    if (!a || !b) return false;
    size_t i = 0;
    for (; a[i] && a[i] == b[i]; ++i) {}
    return a[i] == b[i];
}

// Folds only a to z, so the result does not depend on the locale; accented letters are compared as
// they stand.
WCHAR FoldAscii(WCHAR c)
{
    return c >= u'a' && c <= u'z' ? static_cast<WCHAR>(c - u'a' + u'A') : c;
}

bool SameTextNoCase(const WCHAR* a, const WCHAR* b)
{
    if (!a || !b) return false;
    size_t i = 0;
    for (; a[i] && FoldAscii(a[i]) == FoldAscii(b[i]); ++i) {}
    return FoldAscii(a[i]) == FoldAscii(b[i]);
}

// Cuts the text to capacity - 1 units and terminates it, so a capacity of 4 turns "UNICODE" into
// "UNI". A null text gives an empty result; a null target or one without room is left alone.
void CopyOut(WCHAR* out, int capacity, const WCHAR* text)
{
    if (!out || capacity <= 0) return;
    int i = 0;
    for (; text && text[i] && i + 1 < capacity; ++i)
        out[i] = text[i];
    out[i] = 0;
}

// Whether a boolean option is set: present with an empty value or "true".
bool OptionSet(const WCHAR* options, const WCHAR* key)
{
    WCHAR value[kOptionsSize] = {};
    if (!GetFilterOption(value, key, options)) return false;
    // A value such as "1" or "false" counts as not set, just like a missing key, while "TRUE"
    // counts as set.
    return value[0] == 0 || SameTextNoCase(value, u"true");
}

// The extension of a path with its dot: the text from the last '.' that
// follows the last separator; empty when there is none.
const WCHAR* ExtensionOf(const WCHAR* path)
{
    const WCHAR* dot = nullptr;
    for (const WCHAR* p = path; p && *p; ++p) {
        // A separator after a dot cancels that dot: "a.b/c" gives an empty text and "x.tar.gz"
        // gives ".gz".
        if (*p == u'.')
            dot = p;
        else if (*p == u'\\' || *p == u'/')
            dot = nullptr;
    }
    return dot ? dot : u"";
}

// Order of the lists: the key as an unsigned number, then the description
// unit by unit.
template <class Item>
bool Before(const Item* a, const Item* b, uint32_t FilterInfo::*key)
{
    if (a->info.*key != b->info.*key) return a->info.*key < b->info.*key;
    const WCHAR* da = a->info.description;
    const WCHAR* db = b->info.description;
    size_t i = 0;
    // Texts equal over 128 units, or ending together before that, compare false both ways, as a
    // strict order requires. A text that is the beginning of a longer one comes first, because its
    // 0 is the smaller unit.
    for (; i < 128 && da[i] && da[i] == db[i]; ++i) {}
    if (i == 128) return false;
    return static_cast<uint16_t>(da[i]) < static_cast<uint16_t>(db[i]);
}

} // namespace

template <class Marker>
CQelFilterManager<Marker>::CQelFilterManager() = default;

template <class Marker>
CQelFilterManager<Marker>::~CQelFilterManager()
{
    m_password.Wipe();
    // When a derived destructor has already released the items, kReleased makes this call return
    // at once.
    ReleaseItems();
}

template <class Marker>
HRESULT CQelFilterManager<Marker>::QueryInterface(REFIID, void** out)
{
    if (out) *out = nullptr;
    return E_NOINTERFACE;
}

template <class Marker>
void CQelFilterManager<Marker>::AddToLists(Item* item)
{
    // A list that cannot grow leaves the item out of it.
    auto append = [](std::vector<Item*>& list, Item* it) {
        try {
            list.push_back(it);
        } catch (const std::bad_alloc&) {}
    };
    if (item->info.clipboardFormat) {
        append(m_lists[1], item);
        append(m_lists[3], item);
    }
    // The clipboard lists are settled above by the clipboard format alone; from here on the flags
    // decide about the file and detection lists.
    if (item->info.flags & FILTER_CLIPBOARD_ONLY) return;
    if (!(item->info.flags & FILTER_NOT_IN_FILE_LIST)) append(m_lists[0], item);
    if (!(item->info.flags & FILTER_NOT_DETECTED)) append(m_lists[2], item);
}

// A partial call leaves kBuiltInListed, a full one kLoaded. A full call after a partial one keeps
// the built-in items already filed and only adds the libraries and sorts, since filing them again
// would enter each twice. Once loaded, either kind of call returns without work.
template <class Marker>
void CQelFilterManager<Marker>::EnsureLoaded(bool partial)
{
    m_state &= ~kReleased;
    if (!(m_state & (kBuiltInListed | kLoaded))) {
        for (Item* item = Item::Head(); item; item = item->next) {
            item->Init();
            AddToLists(item);
        }
        if (partial) {
            m_state |= kBuiltInListed;
            return;
        }
    } else if ((m_state & kBuiltInListed) && partial) {
        return;
    }
    if (m_state & kLoaded) return;
    LoadFilterLibraries();
    auto sortBy = [](std::vector<Item*>& list, uint32_t FilterInfo::*key) {
        std::stable_sort(list.begin(), list.end(),
                         [key](const Item* a, const Item* b) { return Before(a, b, key); });
    };
    // The stable sort keeps the filing order where key and description are equal. Lists 1 and 3
    // get the same order here; the exchange in list 3 has to follow, or the sort would undo it.
    sortBy(m_lists[0], &FilterInfo::fileOrder);
    sortBy(m_lists[1], &FilterInfo::clipboardOrder);
    sortBy(m_lists[3], &FilterInfo::clipboardOrder);
    sortBy(m_lists[2], &FilterInfo::detectOrder);
    SwapRtfAndXhtml();
    // Set even when no library was found, so the folder is not read again until ReleaseItems has
    // run.
    m_state = (m_state & ~kBuiltInListed) | kLoaded;
}

// Scans the folder without descending into subfolders; ZorLoadFilterLibrary calls back with the
// records of a library. A missing or unreadable folder only means that no library items are added:
// EnsureLoaded still sorts the built-in ones and marks the load done.
template <class Marker>
void CQelFilterManager<Marker>::LoadFilterLibraries()
{
    EnsureFilterDllCache();
    WCHAR folder[260];
    if (!GetFilterFolderEx(folder, 260) || !folder[0]) return;
    const std::string dir = QelUtf16ToUtf8(folder);
    DIR* d = opendir(dir.c_str());
    if (!d) return;
    while (dirent* entry = readdir(d)) {
        const std::string name = entry->d_name;
        // At least one character must precede the extension: ".dft" alone is passed over, as are
        // "." and "..", while "a.dft" and "A.Dft" both fold to ".DFT" and are taken.
        if (name.size() <= 4) continue;
        std::string ext = name.substr(name.size() - 4);
        for (char& c : ext)
            c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        if (ext != ".DFT") continue;
        const std::u16string path = QelUtf8ToUtf16(dir + "/" + name);
        ZorLoadFilterLibrary(path, [this, &path](const FilterInfo& record) {
            std::unique_ptr<Item> made = CreateLibraryItem(path.c_str());
            if (!made) return false;
            // The pointer is taken before the move empties made. It stays valid when the vector
            // grows, because only the owning pointers move, not the item.
            Item* item = made.get();
            try {
                m_libraryItems.push_back(std::move(made));
            } catch (const std::bad_alloc&) {
                return false;
            }
            // The record must be in place before AddToLists, which reads the flags and the
            // clipboard format from it to choose the lists.
            item->info = record;
            // Library formats follow the built-in ones in the file and
            // clipboard lists.
            if (item->info.fileOrder < 0x10000000) item->info.fileOrder |= 0x10000000;
            // An order of 5 becomes 0x10000005; orders already at or above 0x10000000 are kept.
            // detectOrder is not raised, so a library item can be asked before a built-in one
            // during detection.
            if (item->info.clipboardOrder < 0x10000000) item->info.clipboardOrder |= 0x10000000;
            AddToLists(item);
            return true;
        });
    }
    closedir(d);
}

// The base supplies no library items: the null makes the load callback turn down each record. A
// derived manager overrides this to take part.
template <class Marker>
std::unique_ptr<typename CQelFilterManager<Marker>::Item>
CQelFilterManager<Marker>::CreateLibraryItem(const WCHAR*)
{
    return nullptr;
}

// Only the two positions are exchanged, so the formats between them keep their places, and list 1
// keeps its sorted order. When either name is missing nothing changes.
template <class Marker>
void CQelFilterManager<Marker>::SwapRtfAndXhtml()
{
    std::vector<Item*>& list = m_lists[3];
    int rtf = -1, xhtml = -1;
    for (size_t i = 0; i < list.size(); ++i) {
        if (SameText(list[i]->info.name, u"RTF")) rtf = static_cast<int>(i);
        if (SameText(list[i]->info.name, u"XHTML")) xhtml = static_cast<int>(i);
    }
    if (rtf >= 0 && xhtml >= 0) std::swap(list[rtf], list[xhtml]);
}

// Returns the manager to the unloaded state, so a later EnsureLoaded files everything again. Only
// the library items are destroyed; the built-in ones stay in the process-wide list that other
// managers walk too.
template <class Marker>
void CQelFilterManager<Marker>::ReleaseItems()
{
    if (m_state & kReleased) return;
    // The last detection (remembered for every manager) may name an item
    // that goes now. The lists go first: they point at the items.
    for (std::vector<Item*>& list : m_lists)
        list.clear();
    for (const std::unique_ptr<Item>& item : m_libraryItems)
        if (LastDetectedFilter() == item.get()) LastDetectedFilter() = nullptr;
    m_libraryItems.clear();
    m_state &= ~(kBuiltInListed | kLoaded);
    m_state |= kReleased;
}

template <class Marker>
bool CQelFilterManager<Marker>::IsHiddenName(const WCHAR* name) const
{
    // Bit 4 is also the initial value of m_hiddenNames, so nothing is hidden until SetHiddenNames
    // replaces it; a value of 3 then hides all four names.
    if (m_hiddenNames & 4) return false;
    if ((m_hiddenNames & 1) && (SameText(name, u"BMP") || SameText(name, u"WMF"))) return true;
    if ((m_hiddenNames & 2) && (SameText(name, u"TEXT") || SameText(name, u"UNICODE"))) return true;
    return false;
}

template <class Marker>
int CQelFilterManager<Marker>::GetCount(DWORD mask)
{
    EnsureLoaded(false);
    const std::vector<Item*>& list = m_lists[(mask & FILTER_ENUM_CLIPBOARD) ? 1 : 0];
    // The & 3 keeps only the import and export bits, so FILTER_ENUM_CLIPBOARD chooses the list but
    // never matches an item. With mask 3 an item that does both is counted once. Hidden names are
    // counted as well.
    return static_cast<int>(std::count_if(
        list.begin(), list.end(), [mask](const Item* item) { return (item->info.flags & mask & 3) != 0; }));
}

// A found position is never 0, because m has a bit set whenever an item matches: index 0 of list 0
// for import gives 0x00010000. Mask 0x22 selects list 3, where index 4 gives 0x03020004. The index
// has 16 bits, hence the bound of 0xFFFF.
template <class Marker>
DWORD CQelFilterManager<Marker>::GetFirst(DWORD mask)
{
    EnsureLoaded(false);
    const DWORD list = !(mask & FILTER_ENUM_CLIPBOARD) ? 0 : ((mask & 2) ? 3 : 1);
    const DWORD m = mask & 3;
    const std::vector<Item*>& items = m_lists[list];
    for (size_t i = 0; i < items.size() && i <= 0xFFFF; ++i)
        if (items[i]->info.flags & m) return list << 24 | m << 16 | static_cast<DWORD>(i);
    return 0;
}

// Returns the record at the position and looks ahead for the next one, so a position of 0
// afterwards tells the caller that this record was the last. The hiding rules act in the
// look-ahead. The record stays inside its item, so the pointer must not be used after the items
// are released.
template <class Marker>
const FilterInfo* CQelFilterManager<Marker>::GetNext(DWORD* position)
{
    if (!position || *position == 0) return nullptr;
    EnsureLoaded(false);
    const DWORD list = *position >> 24;
    const DWORD m = (*position >> 16) & 0xFF;
    size_t index = *position & 0xFFFF;
    if (list > 3 || index >= m_lists[list].size()) {
        *position = 0;
        return nullptr;
    }
    const std::vector<Item*>& items = m_lists[list];
    const FilterInfo* result = &items[index]->info;
    *position = 0;
    for (++index; index < items.size() && index <= 0xFFFF; ++index) {
        const Item* item = items[index];
        if (!(item->info.flags & m)) continue;
        if (IsHiddenName(item->info.name)) continue;
        // These flags count only when walking for import alone or export alone; with m = 3 neither
        // test applies.
        if (m == 1 && (item->info.flags & FILTER_HIDE_ON_IMPORT)) continue;
        if (m == 2 && (item->info.flags & FILTER_HIDE_ON_EXPORT)) continue;
        *position = list << 24 | m << 16 | static_cast<DWORD>(index);
        break;
    }
    return result;
}

template <class Marker>
int CQelFilterManager<Marker>::DetectFormat(const WCHAR* path, WCHAR* name, int capacity)
{
    return DetectFormatEx(path, name, capacity);
}

template <class Marker>
int CQelFilterManager<Marker>::DetectFormatEx(const WCHAR* path, WCHAR* name, int capacity)
{
    if (!path) {
        if (name && capacity > 0) name[0] = 0;
        EnsureLoaded(false);
        QelSetError(0);
        return 0;
    }
    CZorFileSource source(path);
    return DetectFormatEx(source, name, capacity);
}

template <class Marker>
int CQelFilterManager<Marker>::DetectFormatEx(CZorFileSource& source, WCHAR* name, int capacity)
{
    if (name && capacity > 0) name[0] = 0;
    EnsureLoaded(false);
    // Cleared so that an error left by earlier work does not end the search below, which stops on
    // any error it finds.
    QelSetError(0);
    if (!source.HasPath()) return 0;
    const WCHAR* ext = ExtensionOf(source.GetPath());

    std::vector<Item*> candidates;
    // The last detected item is asked first and may be asked again at its own place in list 2. The
    // two text items get no such head start, since it would put them before items that detectOrder
    // places ahead of them.
    Item* last = LastDetectedFilter();
    if (last && !SameTextNoCase(last->info.name, u"UNICODE") && !SameTextNoCase(last->info.name, u"TEXT"))
        candidates.push_back(last);
    candidates.insert(candidates.end(), m_lists[2].begin(), m_lists[2].end());

    Item* fallback = nullptr;
    for (Item* item : candidates) {
        if (!(item->info.flags & FILTER_IMPORT)) continue;
        // An item that detects by extension takes a file of its extension
        // at once; a file of another extension it may still recognise by
        // what it holds.
        const bool accepted = ((item->info.flags & FILTER_DETECT_BY_EXTENSION) &&
                               SameTextNoCase(ext, item->info.defaultExtension)) ||
                              item->Detect(source) != 0;
        if (accepted) {
            CopyOut(name, capacity, item->info.name);
            LastDetectedFilter() = item;
            return 1;
        }
        // A "TEXT" item that did not accept the file is kept as the answer in case no other item
        // does. That answer leaves LastDetectedFilter unchanged.
        if (SameTextNoCase(item->info.name, u"TEXT")) fallback = item;
        // An error raised while an item looked at the file ends the search with 0, even if the
        // text fallback is already known.
        if (QelGetError() != 0) return 0;
    }
    if (!fallback) return 0;
    CopyOut(name, capacity, fallback->info.name);
    return 1;
}

// Gives the item a chance to stop the operation; 0 means stop. The item is asked only when "code"
// is present and not "undefined", "clipboard" is not set, and the item has FILTER_HAS_SETUP; in
// other cases the answer is 1. The caller must have loaded the lists, as list 2 is searched here.
// "mail" wins when "browser" is set too.
template <class Marker>
int CQelFilterManager<Marker>::RunSetup(int flags, const WCHAR* path, const WCHAR* format,
                                        const WCHAR* options)
{
    if (OptionSet(options, u"mail"))
        flags |= FILTER_SETUP_MAIL;
    else if (OptionSet(options, u"browser"))
        flags |= FILTER_SETUP_BROWSER;
    WCHAR code[kOptionsSize] = {};
    if (!GetFilterOption(code, u"code", options)) CopyOut(code, kOptionsSize, u"undefined");
    if (OptionSet(options, u"clipboard") || SameText(code, u"undefined")) return 1;
    for (Item* item : m_lists[2]) {
        if (!SameText(item->info.name, format)) continue;
        return (item->info.flags & FILTER_HAS_SETUP) ? item->Setup(flags, path) : 1;
    }
    return 1;
}

// Tests bit 0x2 of the little-endian 32-bit value at offset 236: the bytes 06 00 00 00 give 6, and
// 6 & 2 is not zero, so the answer is true. A short read answers false. So does a failed open,
// after recording the file error, and ImportEx then goes on to the item.
template <class Marker>
bool CQelFilterManager<Marker>::IsProtectedTemplate(CZorFileSource& source)
{
    if (!source.Open()) {
        QelSetFileError(source.GetOpenError());
        return false;
    }
    unsigned char word[4] = {};
    const bool read = source.ReadAt(236, word, 4) == 4;
    const uint32_t value = static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                           static_cast<uint32_t>(word[2]) << 16 | static_cast<uint32_t>(word[3]) << 24;
    return read && (value & 0x2);
}

// The parameter set carries the path in and the password out. Success needs both a command result
// of 1 and a password entry in the set; on failure the caller's password stays unchanged.
template <class Marker>
bool CQelFilterManager<Marker>::AskTemplatePassword(Marker* marker, const WCHAR* path, CQelStringW& password)
{
    IZorEngine* engine = GetZorEngine();
    if (!engine) return false;
    CQelParameterSet set;
    set.Attach(CreateParameterSet(0x3095));
    if (!set) return false;
    ParamSetString(set, 0x4000, u"");
    ParamSetString(set, ZorPasswordSetKey::Path, path);
    if (engine->ConfirmCommand(kZorOpenPasswordCommand, marker, set) != 1 ||
        !set->HasItem(ZorPasswordSetKey::Password))
        return false;
    const WCHAR* text = ParamGetString(set, ZorPasswordSetKey::Password);
    password = text ? text : u"";
    return true;
}

template <class Marker>
void CQelFilterManager<Marker>::ReportOpenError(const WCHAR* path)
{
    CQelStringW format;
    format.LoadShortString(QelProgramStringModule(), 291);
    CQelStringW text;
    text.Format(format.GetString(), path ? path : u"");
    RuzuMessageBox(MB_ICONHAND, text.GetString(), nullptr);
}

template <class Marker>
int CQelFilterManager<Marker>::ImportEx(Marker* marker, const WCHAR* path, const WCHAR* format,
                                        const WCHAR* options, int optionsLimit)
{
    CZorFileSource source(path);
    return ImportEx(marker, source, format, options, optionsLimit);
}

// The order matters: the lists must be loaded before RunSetup searches them, and set-up and
// preparation can refuse before the item's import starts. Such a refusal returns 0 without a
// message from here, while an unknown format or a failed import reaches the report at the end.
template <class Marker>
int CQelFilterManager<Marker>::ImportEx(Marker* marker, CZorFileSource& source, const WCHAR* format,
                                        const WCHAR* options, int optionsLimit)
{
    if (!format) return 0;
    const WCHAR* path = source.HasPath() ? source.GetPath() : nullptr;
    WCHAR buffer[kOptionsSize] = {};
    // At most 259 units are copied, so the zeroed buffer keeps its terminator; the limit of 260
    // that Import passes is reduced to 259.
    const int limit = std::min(optionsLimit, kOptionsSize - 1);
    for (int i = 0; options && i < limit && options[i]; ++i)
        buffer[i] = options[i];

    EnsureLoaded(OptionSet(buffer, u"newdocument"));
    if (!RunSetup(FILTER_SETUP_IMPORT, path, format, buffer)) {
        explicit_bzero(buffer, sizeof buffer);
        return 0;
    }
    const bool clipboard = OptionSet(buffer, u"clipboard");
    Item* chosen = nullptr;
    for (Item* item : m_lists[clipboard ? 1 : 0])
        if ((item->info.flags & FILTER_IMPORT) && SameText(item->info.name, format)) {
            chosen = item;
            break;
        }

    int result = 0;
    bool legacy = false;
    if (chosen) {
        legacy = SameText(chosen->info.name, u"VQT") || SameText(chosen->info.name, u"PPT");
        // Undo recording is suspended only for a file import with a marker. Each way out of this
        // block has to call resume, or recording would stay off.
        IZorUndoManager* undo = (!clipboard && marker) ? marker->GetUndoManager() : nullptr;
        if (undo) undo->SuspendRecording(1);
        auto resume = [&] {
            if (undo) undo->SuspendRecording(0);
        };
        // Items other than "VQT" receive the stored password through PrepareImport and may refuse
        // there; "VQT" receives it through the option text instead.
        if (!SameText(chosen->info.name, u"VQT")) {
            const CQelStringW password = m_password.Get();
            if (!chosen->PrepareImport(marker, source, password.GetString())) {
                resume();
                explicit_bzero(buffer, sizeof buffer);
                return 0;
            }
        } else if (IsProtectedTemplate(source)) {
            CQelStringW password = m_password.Get();
            // A password stored beforehand with SetDocumentPassword spares the user the question.
            if (password.IsEmpty() && !AskTemplatePassword(marker, path, password)) {
                resume();
                return 0;
            }
            // Added only when the text stays below 260 units: a password
            // that does not fit is asked for again by the import.
            (void)SetPasswordOption(password.GetString(), buffer);
        }
        result = chosen->ImportEx(marker, source, buffer, kOptionsSize);
        resume();
    }
    // The buffer may hold the password by now. explicit_bzero is used because a plain memset on
    // memory that is not read again may be optimised away.
    explicit_bzero(buffer, sizeof buffer);

    IZorEngine* engine = GetZorEngine();
    IZorGlobal* global = engine ? engine->GetGlobal() : nullptr;
    const bool reported = global && global->IsErrorReported();
    // "VQT" and "PPT" imports fail without this message, as clipboard imports do. Without an
    // engine nothing counts as reported, so the message appears.
    if (!reported && !clipboard && !legacy && result == 0) ReportOpenError(path);
    return result;
}

// Works on a copy of the options cut to 259 units. The first item with the export flag and the
// exact name does the work; 0 stands for a refused set-up, an unknown name and an item that
// returned 0 alike.
template <class Marker>
int CQelFilterManager<Marker>::Export(Marker* marker, const WCHAR* path, const WCHAR* format,
                                      const WCHAR* options)
{
    if (!format) return 0;
    WCHAR buffer[kOptionsSize] = {};
    CopyOut(buffer, kOptionsSize, options);
    EnsureLoaded(false);
    int result = 0;
    if (RunSetup(FILTER_SETUP_EXPORT, path, format, buffer)) {
        const bool clipboard = OptionSet(buffer, u"clipboard");
        for (Item* item : m_lists[clipboard ? 1 : 0])
            if ((item->info.flags & FILTER_EXPORT) && SameText(item->info.name, format)) {
                result = item->Export(marker, path, buffer);
                break;
            }
    }
    explicit_bzero(buffer, sizeof buffer);
    return result;
}

// Searches only the file list, so the name of a clipboard-only format gets ".TMP". The result is 1
// either way.
template <class Marker>
int CQelFilterManager<Marker>::GetDefaultExtensionEx(const WCHAR* format, WCHAR* out, int capacity)
{
    EnsureLoaded(false);
    for (Item* item : m_lists[0])
        if (SameText(item->info.name, format)) {
            CopyOut(out, capacity, item->info.defaultExtension);
            return 1;
        }
    CopyOut(out, capacity, u".TMP");
    return 1;
}

template <class Marker>
int CQelFilterManager<Marker>::GetFilterFolderEx(WCHAR* out, int capacity)
{
    if (!out || capacity <= 0) return 0;
    std::u16string folder = QelPathToAbsolute(u"${Trelk}");
    // The loader adds "/" and the file name itself, so one trailing separator is dropped. A folder
    // of just "/" becomes empty, which the loader takes as no folder.
    if (!folder.empty() && (folder.back() == u'/' || folder.back() == u'\\')) folder.pop_back();
    CopyOut(out, std::min(capacity, 260), folder.c_str());
    return 1;
}

// The first item that matches decides, even when it returns 0; later ones of the same name are not
// tried. CanRenderClipboard selects its item in the same way, so a change to the selection belongs
// in both.
template <class Marker>
int CQelFilterManager<Marker>::RenderClipboard(const WCHAR* format, STGMEDIUM* medium)
{
    EnsureLoaded(false);
    for (Item* item : m_lists[1]) {
        if (!(item->info.flags & FILTER_EXPORT) || !SameText(item->info.name, format)) continue;
        // Library items do not render.
        auto* builtIn = dynamic_cast<CZorFilterItem*>(item);
        return builtIn ? builtIn->RenderClipboard(medium) : 0;
    }
    return 0;
}

template <class Marker>
int CQelFilterManager<Marker>::CanRenderClipboard(const WCHAR* format)
{
    EnsureLoaded(false);
    for (Item* item : m_lists[1]) {
        if (!(item->info.flags & FILTER_EXPORT) || !SameText(item->info.name, format)) continue;
        auto* builtIn = dynamic_cast<CZorFilterItem*>(item);
        return builtIn ? builtIn->CanRenderClipboard() : 0;
    }
    return 0;
}

// The member templates are defined in this source file, so this instantiation provides their code
// to the other users of the header.
template class CQelFilterManager<IZorMarker>;

CZorFilterManager::CZorFilterManager()
{
    LinkBuiltInFilterItems();
}

CZorFilterManager::~CZorFilterManager()
{
    // Releases the items before the library cache is emptied; left to the base destructor, the
    // release would come after it.
    ReleaseItems();
    EmptyFilterDllCache();
}

// The item is given this manager, which also owns it through m_libraryItems, so the item does not
// outlive it.
std::unique_ptr<CZorFilterManager::Item> CZorFilterManager::CreateLibraryItem(const WCHAR* libraryPath)
{
    if (!libraryPath) return nullptr;
    return std::make_unique<CZorDllFilterItem>(libraryPath, this);
}
