// Galleries: named lists of content files the program ships in a folder of
// its shared data (sounds for transitions and hyperlinks, backgrounds,
// palettes), described by a list file in that folder. CZorContentsList reads
// a list file and keeps one entry per item; CZorSound is the gallery of
// sounds, one process-wide object reached through GetSoundListManager.
//
// List files are 8-bit text in the system's code page. A line ends at LF, or
// at CR, which also takes the next byte; a line is cut after 260 bytes and
// its rest read as the next line; a last line without a line end is not
// read.
#pragma once

#include "foundation/memory/shareptr.h"
#include "foundation/string/qelstring.h"

#include <memory>
#include <vector>

namespace Qel::Shape::Render {
class Image;
}

// Whatever a gallery hangs on an entry.
struct ContentsEntryObject
{
    virtual ~ContentsEntryObject() = default;
};

struct ContentsEntry
{
    CQelStringW name;
    CQelStringW file;    // relative to the gallery folder, or as written
    CQelStringW text;    // empty
    CQelStringW picture; // the item's picture file
    int tag = 0;
    std::unique_ptr<ContentsEntryObject> object; // null after loading
};

class CZorContentsList
{
public:
    // extension: the items' lower-case extension without its dot ("wav";
    // "pal" marks a palette gallery, "rbk" a background gallery).
    CZorContentsList(const CQelStringW& folder, const CQelStringW& extension);
    virtual ~CZorContentsList();
    CZorContentsList(const CZorContentsList&) = delete;
    CZorContentsList& operator=(const CZorContentsList&) = delete;

    // Reads the gallery's list file (the folder joined with the name). A
    // file that cannot be opened sets the base library's error and leaves
    // the gallery as it was.
    void LoadList(const CQelStringW& listName);
    virtual void ParseLine(const CQelStringW& line) { (void)line; }
    virtual void ParseUserLine(const CQelStringW& line) { (void)line; }
    // Whether the path's extension (after its last "." past the last
    // separator, lower-cased) is the gallery's; every file when it has none.
    virtual bool AcceptFile(const CQelStringW& path);
    // An entry for a file: the path without its extension as the name, the
    // path with the extension "png" as the picture.
    virtual void AddFile(const CQelStringW& path);
    // The picture of the entry at the index (the folder joined with its
    // picture file; for palettes and backgrounds the user folder's file when
    // the shared one is missing), loaded at the picture's own size; the
    // requested size is what the caller draws it at. An entry without a
    // picture file gets CreateImage (width, height, 1); null for an index
    // outside the list.
    virtual Qel::Memory::SharePtr<Qel::Shape::Render::Image> GetImage(int index, int width, int height);
    // An image for an entry that has no picture file; the galleries of this
    // program make none (null).
    virtual Qel::Memory::SharePtr<Qel::Shape::Render::Image> CreateImage(int index, int width, int height,
                                                                         int flag);

    const CQelStringW& GetFolder() const { return m_folder; }
    const CQelStringW& GetUserFolder() const { return m_userFolder; }
    void SetUserFolder(const CQelStringW& folder) { m_userFolder = folder; }
    const CQelStringW& GetExtension() const { return m_extension; }
    size_t GetCount() const { return m_entries.size(); }
    ContentsEntry* GetEntry(int index);
    // The interface language whose section a sectioned list reads ("Kor",
    // "Enu", "Jpn").
    void SetLanguage(const CQelStringW& language) { m_language = language; }

protected:
    std::vector<std::unique_ptr<ContentsEntry>>& Entries() { return m_entries; }

private:
    CQelStringW m_folder;
    CQelStringW m_userFolder;
    CQelStringW m_extension;
    CQelStringW m_note;
    std::vector<std::unique_ptr<ContentsEntry>> m_entries;
    int m_state = 0;
    CQelStringW m_language;
};

class CZorSound final : public CZorContentsList
{
public:
    // The gallery of "wav" items over the folder, its list read at once in
    // the language (empty: the program's interface language).
    CZorSound(const CQelStringW& folder, const CQelStringW& listName, const CQelStringW& language = {});

    // "name = file", both trimmed; a line without "=" past its first
    // character is ignored.
    void ParseLine(const CQelStringW& line) override;

    // The first entry's name; the "no sound" text when the gallery is empty.
    CQelStringW GetFirstSoundName();
    // The first entry whose file has the path's file name without folder
    // and extension (exact comparison); -1 when none.
    int FindSoundIndex(const CQelStringW& path);
    ContentsEntry* FindSoundByName(const CQelStringW& name);
    // -1 (path empty) for an empty or unknown name; else 1 and the folder
    // joined with the entry's file (a file with a drive colon is taken whole).
    int GetSoundPathByName(const CQelStringW& name, CQelStringW& path);
    // 1 and the folder joined with the entry's file; 0 and an empty path for
    // an index outside the gallery.
    int GetSoundPath(int index, CQelStringW& path);
};

// The holder of the process-wide sound gallery over
// "${SharedData}/RuzuTemplate/Media/Sound" with the list "soundlist80",
// made and read on the first call.
struct ZorSoundListHolder
{
    std::unique_ptr<CZorSound> sounds;
};
// The gallery is read once, on the first call, and kept until
// ReleaseSoundListManager: later changes of its folder are not seen.
ZorSoundListHolder* GetSoundListManager();
// Gives back the process's hold, at exit; the gallery is deleted.
void ReleaseSoundListManager();

// Look-ups in the process-wide sound gallery.
// The sound whose file name without folder and extension is the name; -1
// when none.
int FindGallerySound(const CQelStringW& name);
// The full path of the gallery's sound at the index; empty outside it.
CQelStringW GetGallerySoundPath(int index);
// The gallery's first sound: its full path and its file name (the text after
// the last separator). When it has no file (or the gallery is empty) the path
// is empty and the name is the first sound's name ("no sound" text for an
// empty gallery).
void GetFirstGallerySound(CQelStringW& path, CQelStringW& fileName);
