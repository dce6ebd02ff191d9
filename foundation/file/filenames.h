// File names, folders and file kinds on CQelStringW paths.
//
// Paths are taken apart at both '\' and '/'; a path that starts with '/' or
// holds a ':' from its second unit on (a drive or a scheme) is absolute. The
// program's folders come from the folder variables ("${UserData}",
// "${SharedData}", "${Temp}", "${Trelk}") and are joined with '/'.
#pragma once

#include "foundation/string/qelstring.h"

#include <string>
#include <string_view>

// out = the first (last) count units of source; a negative count is 0, a
// count beyond the length copies all. out may be source.
void AssignLeft(CQelStringW& out, const CQelStringW& source, int count);
void AssignRight(CQelStringW& out, const CQelStringW& source, int count);

// The text after the last '.' of the file name: false (out emptied) for an
// empty path, a name without '.', or a name whose only '.' is the path's
// first unit.
bool GetFileExtension(const CQelStringW& path, CQelStringW& out);
// The extension of a path's file name (after its last '\' or '/') without
// its dot, as written: the text after the name's last '.'. Empty for a name
// without a '.', one whose only '.' is its first character (".profile") and
// one that ends in '.'.
std::u16string PathExtension(std::u16string_view path);
std::string PathExtension(std::string_view path);
// The same, lower-cased (ASCII letters only).
std::u16string LowerPathExtension(std::u16string_view path);
std::string LowerPathExtension(std::string_view path);
// From the file name's last '.' to the end, the dot included (all of a name
// that starts with its only '.'); empty for a name without a '.'.
std::u16string PathDotExtension(std::u16string_view path);
// The text up to and including the last separator; empty without one.
std::u16string PathFolder(std::u16string_view path);
// Keeps the text after the last separator (unchanged without one).
void StripToFileName(CQelStringW& path);
// Keeps the text up to and including the last separator (unchanged without).
void GetFolderPart(CQelStringW& path);
// Replaces the extension after the file name's last '.' (not the path's first
// unit), or appends '.' and the extension.
void ReplaceFileExtension(CQelStringW& path, const CQelStringW& extension);
// Appends relative to base with one separator between ('/' when either
// holds one, else '\'); an absolute relative path replaces base.
void JoinPath(CQelStringW& base, const CQelStringW& relative);
// The last folder name of the path (between the last two separators, or from
// the start when there is one); empty without a separator.
void GetContainingFolderName(const CQelStringW& path, CQelStringW& name);
// head = the text before the first separator character, s = the text after
// it (or head = s and s empty without one); false for an empty s.
bool SplitFirstToken(CQelStringW& s, CQelStringW& head, WCHAR separator);
bool SplitFirstTokenA(CQelStringA& s, CQelStringA& head, char separator);

// Whether a file (not a folder) exists at the path, given in the ANSI code page.
bool FileExistsA(const char* path);
// Whether another opening holds the file so that one admitting no other
// sharing would fail; false for a folder or a missing file.
bool IsFileLocked(const CQelStringW& path);
// Makes the folder and, when that fails, every folder on its way first. True
// when the first attempt made it; else whether the last attempt did (so an
// existing folder gives false).
bool CreateDirectoryTree(const CQelStringW& path);
// Bytes available to the user on the disk of the folder.
bool GetFreeDiskSpace(const CQelStringW& folder, ULONGLONG& available);
// Whether the disk of the file's folder has room for required bytes and,
// unless the disk is removable, a margin of 3 MiB.
bool HasEnoughDiskSpace(const CQelStringW& path, DWORD required);
// The decision of HasEnoughDiskSpace from the disk's answers.
bool DiskSpaceSuffices(ULONGLONG available, DWORD required, bool removable);

// Folders into buffers of MAX_PATH units (cut to fit) or strings.
void GetMyDocumentsFolder(WCHAR* buffer);     // left alone when there is no home
void GetUserFolder(WCHAR* buffer);            // "${UserData}/USER", made when missing
void GetUserSharedFolder(WCHAR* buffer);      // the user folder and "/Shared80", made when missing
void GetStyleTemplateFolder(WCHAR* buffer);   // "${SharedData}/RuzuTemplate/Style/" + language suffix
void GetDocThemeFolder(CQelStringW& out);     // "${SharedData}/DocTheme/" + language suffix
void GetUserDocThemeFolder(CQelStringW& out); // the user shared folder and "/DocTheme/"
void ResolveTempFolder(CQelStringW& out);     // "${Temp}"
// The resolved "${Temp}" folder with its separator, resolved once; null when
// it cannot be had.
const WCHAR* GetTempFolder();
// Makes a new empty file in the private temporary folder whose name starts
// with the prefix; out = its path. False (out empty) on failure.
bool MakeTempFilePath(const CQelStringW& prefix, CQelStringW& out);
// Whether the path's folder lies in the system temporary folder or in the
// user's cache folder.
bool IsTempOrCachePath(const CQelStringW& path);
// "${Trelk}/QelExtRuzu.dll": the name under which the extended transitions
// are looked up among the built-in modules.
void GetExtRuzuDllPath(CQelStringW& out);
// The file path of the program's resource module.
void GetResourceModulePath(CQelStringW& out);
// "Kor", "Enu" or "Jpn" when the lower-cased resource module path holds
// ".kor", ".enu" or ".jpn" (in this order); else empty.
void GetLanguageSuffix(CQelStringW& out);
// The icon under "ICONS/kr" when it exists and the language is Korean, else
// the one under "ICONS/en" ('\' in the relative path taken as '/'). ICONS is
// "${Trelk}/Icons" when that folder exists, else "${SharedData}/Icons" (the
// program's data folder, where the installation puts the icons).
void GetLocalizedIconPath(const CQelStringW& relative, CQelStringW& out);

// The picture kind of the path's extension (case-insensitive): 1 hif, 2 bmp,
// 4 jpg/jpeg, 5 gif, 7 tga, 8 pcx, 9 tif/tiff, 10 xbm, 11 xpm, 12 png, 13 pbm,
// 14 pgm, 15 ppm, 16 mng, 19 wmf/emf, 30 eps, 31 pct, 32 wpg, 33 svg; else -1.
int GetImageFormatId(const CQelStringW& path);

// Extension tests (the extension without its dot, case-insensitive).
bool IsNativeDocExtension(const CQelStringW& ext); // "tolv" or "kxp"
bool IsSlideExtension(const CQelStringW& ext);
bool IsThemeExtension(const CQelStringW& ext); // "ztheme" or "thmx"
bool IsZthemeExtension(const CQelStringW& ext);
bool IsDesignTemplateExtension(const CQelStringW& ext);
bool IsPptxExtension(const CQelStringW& ext);
bool IsThmxExtension(const CQelStringW& ext);
bool IsPotxExtension(const CQelStringW& ext);
bool IsPpsxExtension(const CQelStringW& ext);
bool IsOldTemplateExtension(const CQelStringW& ext);
bool IsPptExtension(const CQelStringW& ext);
bool IsPpsExtension(const CQelStringW& ext);
bool IsOdpExtension(const CQelStringW& ext);
bool IsVmaExtension(const CQelStringW& ext);
bool IsVmbkExtension(const CQelStringW& ext);
bool IsPdfExtension(const CQelStringW& ext);
