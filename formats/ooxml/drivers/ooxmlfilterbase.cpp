/*
 * Prepares the files that OOXML import and export work on, with a password step on either side.
 * For an encrypted file, CheckEncryptedPackage leaves a private copy at detection, DecryptPackage
 * turns it into a plain temporary file, and ImportPresentation loads that file as the working
 * path. ExportPresentation goes the other way: when the document has an open password it runs
 * PrepareEncryptedSave, the package writer and EncryptPackage in that order. m_ownsWorkingPath
 * goes with m_workingPath and decides whether dropping the path also deletes the file.
 */
#include "formats/ooxml/drivers/ooxmlfilterbase.h"

#include "document/pages/document.h"
#include "formats/engine/optionkeys.h"
#include "formats/engine/zorengine.h"
#include "formats/marker/izormarker.h"
#include "formats/ooxml/drivers/exportdriver.h"
#include "formats/ooxml/drivers/importdriver.h"
#include "formats/ooxml/package/encryptedpackage.h"
#include "foundation/file/filenames.h"
#include "foundation/ui/messagebox.h"
#include "ooxml/filesource.h"
#include "platform/base/convert.h"
#include "platform/base/error.h"
#include "platform/base/paths.h"
#include "platform/base/tempfile.h"
#include "platform/crypto/crypto.h"
#include "platform/ui/ui.h"
#include "platform/win/resource.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace {

void SetErrorReported()
{
    if (IZorEngine* engine = GetZorEngine())
        if (IZorGlobal* global = engine->GetGlobal()) global->SetErrorReported(1);
}

// An empty path stands for no file. The result of unlink is ignored, so a file that is already
// gone is no error.
void RemoveFile(const CQelStringW& path)
{
    if (!path.IsEmpty()) ::unlink(QelUtf16ToUtf8(path.GetString()).c_str());
}

// Copies the source's opened file into an existing file.
bool CopySourceTo(CZorFileSource& source, const std::string& to)
{
    // Without O_CREAT the target must exist already, as the temporary file from NewCopyPath does.
    const int out = ::open(to.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    if (out < 0) return false;
    const bool copied = source.CopyInto(out);
    // close comes first in the condition so that the descriptor is released even when the copy
    // failed. A failing close counts as a failed copy, since a write error can surface there.
    return ::close(out) == 0 && copied;
}

// Entries are examined with lstat, so a symbolic link is neither followed nor counted. A folder
// that cannot be opened or an entry that cannot be examined adds 0 and the sum goes on.
uint64_t TreeSize(const std::string& folder, int depth)
{
    // The starting folder is depth 0, so levels 0 to 64 are read and deeper ones count as 0. This
    // bounds the recursion and the directory handles open at once.
    if (depth > 64) return 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir) return 0;
    uint64_t total = 0;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name.empty() || name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        if (lstat(path.c_str(), &st) != 0) continue;
        // Every file counts; folders whose names start with '.' are not
        // entered.
        if (S_ISDIR(st.st_mode)) {
            // A folder with a.png of 100 bytes, .b of 20 bytes and .c/d of 500 bytes gives 120.
            if (name[0] != '.') total += TreeSize(path, depth + 1);
        } else if (S_ISREG(st.st_mode)) {
            total += static_cast<uint64_t>(st.st_size);
        }
    }
    closedir(dir);
    return total;
}

} // namespace

CZorFilterItemOOXMLBase::CZorFilterItemOOXMLBase() = default;

CZorFilterItemOOXMLBase::~CZorFilterItemOOXMLBase()
{
    DropWorkingCopy();
    DropLockedCopy();
}

// The flag keeps the user's own file from being deleted here. m_workingPath keeps its text, so a
// caller that wants it empty clears it as well.
void CZorFilterItemOOXMLBase::DropWorkingCopy()
{
    if (m_ownsWorkingPath) RemoveFile(m_workingPath);
    m_ownsWorkingPath = false;
}

// This copy needs no ownership flag: a path that is not empty means a file to delete. Clearing it
// makes a second call harmless.
void CZorFilterItemOOXMLBase::DropLockedCopy()
{
    RemoveFile(m_lockedCopyPath);
    m_lockedCopyPath = CQelStringW();
}

// The old copy is dropped while its name is still known. The flag is false afterwards, so a caller
// that passes a temporary file sets m_ownsWorkingPath after this call.
void CZorFilterItemOOXMLBase::SetWorkingPath(const CQelStringW& path)
{
    DropWorkingCopy();
    m_workingPath = path;
}

CQelStringW CZorFilterItemOOXMLBase::NewCopyPath(const CQelStringW& like)
{
    const std::string path =
        QelCreateTempFile("~X", PathExtension(std::string_view(QelUtf16ToUtf8(like.GetString()))));
    return CQelStringW(QelUtf8ToUtf16(path).c_str());
}

// On success with an encrypted file the private copy stays behind in m_lockedCopyPath for
// DecryptPackage. Any probe result other than kProbeNeedsPassword is a refusal.
bool CZorFilterItemOOXMLBase::CheckEncryptedPackage(CZorFileSource& source)
{
    if (!m_docInfo.encrypted) return true;
    // The compound file's readers take a name: they read a private copy of
    // the opened file, which is also what a file another program holds open
    // needs. Without a copy the file is read by its own name.
    CQelStringW probed(source.GetPath());
    DropLockedCopy();
    m_lockedCopyPath = NewCopyPath(probed);
    // A copy that broke off must not be probed. Dropping it also empties the path, which makes
    // DecryptPackage fall back to the source path.
    if (m_lockedCopyPath.IsEmpty() || !CopySourceTo(source, QelUtf16ToUtf8(m_lockedCopyPath.GetString())))
        DropLockedCopy();
    else
        probed = m_lockedCopyPath;
    if (ProbeEncryptedPackage(probed.GetString()) == kProbeNeedsPassword) return true;
    // The message names the file: it may be one of several being opened.
    CQelStringW format, text;
    format.LoadShortString(QelProgramStringModule(), 280);
    text.Format(format.GetString(), source.GetPath() ? source.GetPath() : u"");
    RuzuMessageBox(MB_OK | MB_ICONEXCLAMATION, text.GetString(), nullptr);
    SetErrorReported();
    // The detection stops here: no other filter tries the file (and says
    // the same again).
    QelSetError(ERROR_ACCESS_DENIED);
    return false;
}

// Returns true without touching the working path when there is nothing to decrypt. Otherwise the
// password passes through the document, whether it was given or entered, and the decrypted file
// replaces the working path.
bool CZorFilterItemOOXMLBase::DecryptPackage(const WCHAR* sourcePath, IZorMarker* marker,
                                             const WCHAR* password)
{
    if (!m_docInfo.encrypted) return true;
    const CQelStringW source = m_lockedCopyPath.IsEmpty() ? CQelStringW(sourcePath) : m_lockedCopyPath;
    if (ProbeEncryptedPackage(source.GetString()) != kProbeNeedsPassword) return true;

    IZorDocument* face = marker ? marker->GetDocumentInterface() : nullptr;
    CZorDocument* document = face ? face->GetDocument() : nullptr;
    // Stays 0 when there is no password and no engine or site to ask, which ends the import below
    // just as a refused prompt does.
    int answer = 0;
    if (password && *password) {
        if (document) document->SetOpenPassword(password);
        answer = 1;
    } else if (IZorEngine* engine = GetZorEngine()) {
        if (IZorEngineSite* site = engine->GetSite()) {
            // The variable carries the command number in and the answer out; an answer of 1 lets
            // the decryption go on.
            int command = kZorOpenPasswordCommand;
            site->RunFrameCommand(&command);
            answer = command;
        }
    }
    if (answer != 1 || !document) {
        DropLockedCopy();
        SetErrorReported();
        return false;
    }
    CQelStringW stored = document->GetOpenPassword();
    SetWorkingPath(NewCopyPath(CQelStringW(sourcePath)));
    // Set only now because SetWorkingPath clears the flag. Without it the decrypted file would
    // never be deleted.
    m_ownsWorkingPath = !m_workingPath.IsEmpty();
    const int result =
        m_workingPath.IsEmpty()
            ? kCodecFailed
            : DecryptPackageFile(source.GetString(), m_workingPath.GetString(), stored.GetString());
    // GetLength counts characters and QelWipe takes bytes: 8 characters are 16 bytes.
    QelWipe(stored.GetBuffer(stored.GetLength()), static_cast<size_t>(stored.GetLength()) * sizeof(WCHAR));
    // The encrypted copy has been read: only the decrypted one is needed now.
    DropLockedCopy();
    if (result == kCodecOk) return true;
    // The output file existed before decryption began, so a failure has to remove it. With the
    // path emptied, no later step takes the deleted file for a package.
    DropWorkingCopy();
    m_workingPath = CQelStringW();
    RuzuResourceMessageBox(MB_OK | MB_ICONHAND, QelProgramStringModule(), 449);
    SetErrorReported();
    return false;
}

bool CZorFilterItemOOXMLBase::PrepareEncryptedSave()
{
    // The previous working path supplies the extension for the new temporary name.
    const CQelStringW like = m_workingPath;
    DropWorkingCopy();
    m_workingPath = NewCopyPath(like);
    m_ownsWorkingPath = !m_workingPath.IsEmpty();
    return m_ownsWorkingPath;
}

// The plain copy is deleted whether or not the encryption succeeded, so callers have no cleanup of
// their own. Without a document the method returns earlier and the copy stays with the item.
bool CZorFilterItemOOXMLBase::EncryptPackage(IZorMarker* marker, const WCHAR* destination)
{
    IZorDocument* face = marker ? marker->GetDocumentInterface() : nullptr;
    CZorDocument* document = face ? face->GetDocument() : nullptr;
    if (!document) return false;
    CQelStringW password = document->GetOpenPassword();
    const int result = EncryptPackageFile(destination, password.GetString(), m_workingPath.GetString());
    QelWipe(password.GetBuffer(password.GetLength()),
            static_cast<size_t>(password.GetLength()) * sizeof(WCHAR));
    // The plain package is not kept.
    DropWorkingCopy();
    return result == kCodecOk;
}

// The text must equal string resource 427 exactly. If that resource is missing or empty, nothing
// matches, not even an empty option.
bool CZorFilterItemOOXMLBase::MatchesExportOption(const WCHAR* options)
{
    CQelStringW text;
    text.LoadShortString(QelProgramStringModule(), 427);
    return !text.IsEmpty() && options && text.Compare(options) == 0;
}

// Compression must be switched on by a nonzero Resolution option before the index counts. With
// Resolution 1 and no stored ResolutionValue, the index stays 1 and the result is 200.
float CZorFilterItemOOXMLBase::GetPictureResolution()
{
    IZorEngine* engine = GetZorEngine();
    IZorGlobal* global = engine ? engine->GetGlobal() : nullptr;
    LONG compress = 0;
    if (!global || !global->GetOption(kOptionGroupFile, ZorFileOption::Resolution, &compress) || !compress)
        return 0.0f;
    LONG index = 1;
    if (!global->GetOption(kOptionGroupFile, ZorFileOption::ResolutionValue, &index)) index = 1;
    switch (index) {
    case 0:
        return 300.0f;
    case 1:
        return 200.0f;
    case 2:
        return 150.0f;
    case 3:
        return 96.0f;
    default:
        return 0.0f;
    }
}

uint64_t CZorFilterItemOOXMLBase::GetFolderSize(const WCHAR* folder)
{
    return folder ? TreeSize(QelUtf16ToUtf8(folder), 0) : 0;
}

// Gives up with an empty path after 1000 names that are already folders, or as soon as random
// bytes are not available.
CQelStringW CZorFilterItemOOXMLBase::MakeWorkFolderPath()
{
    const std::string temp = QelTempFolder();
    if (temp.empty()) return CQelStringW();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        BYTE random[2];
        if (!QelRandomBytes(random, sizeof random)) return CQelStringW();
        char name[8];
        // Two bytes give four hex digits: 0x0a and 0x3f become "0a3f".
        std::snprintf(name, sizeof name, "%04x", static_cast<unsigned>(random[0] << 8 | random[1]));
        const std::string path = temp + "/" + name;
        struct stat st;
        if (::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) continue;
        return CQelStringW(QelUtf8ToUtf16(path).c_str());
    }
    return CQelStringW();
}

CZorDocument* CZorFilterItemOOXMLBase::MarkerDocument(IZorMarker* marker)
{
    IZorDocument* face = marker ? marker->GetDocumentInterface() : nullptr;
    return face ? face->GetDocument() : nullptr;
}

ProgressSink* CZorFilterItemOOXMLBase::EngineProgress(IZorEngine* engine)
{
    IZorEngineSite* site = engine ? engine->GetSite() : nullptr;
    return site ? site->GetProgress() : nullptr;
}

void CZorFilterItemOOXMLBase::ShowProgress(ProgressSink* progress, int position, int textId)
{
    if (!progress) return;
    CQelStringW text;
    if (textId) text.LoadShortString(QelProgramStringModule(), static_cast<UINT>(textId));
    progress->SetProgress(position, 100, textId ? text.GetString() : nullptr);
}

// A working path set earlier, such as a decrypted copy, takes precedence over the source's own
// path. Progress reaches donePosition even when the read fails, so callers go by the return value.
int CZorFilterItemOOXMLBase::ImportPresentation(IZorMarker* marker, CZorFileSource& source, int donePosition)
{
    if (m_workingPath.IsEmpty() && source.HasPath()) SetWorkingPath(CQelStringW(source.GetPath()));
    CZorDocument* document = MarkerDocument(marker);
    IZorEngine* engine = marker ? marker->GetEngine() : nullptr;
    if (!document || !engine || m_workingPath.IsEmpty()) return 0;
    ProgressSink* progress = EngineProgress(engine);
    ShowProgress(progress, 10, 319);
    // A decrypted copy goes with the package that reads from it.
    const bool copy = m_ownsWorkingPath;
    // Cleared before the read, because the package now answers for deleting the file. If the flag
    // stayed set, this item could delete it while the package still needs it.
    m_ownsWorkingPath = false;
    const bool read = m_workingPath.Compare(source.GetPath()) == 0
                          ? ImportPresentationPackage(source, document, progress, copy)
                          : ImportPresentationPackage(m_workingPath.GetString(), document, progress, copy);
    ShowProgress(progress, donePosition, donePosition < 100 ? 319 : 0);
    return read ? 1 : 0;
}

// With screenRequest true and plainScreen false, a document with a password is written for the
// screen and one without is not. The early returns leave the progress at 10.
int CZorFilterItemOOXMLBase::ExportPresentation(IZorMarker* marker, const WCHAR* path, int mode,
                                                bool screenRequest, bool plainScreen)
{
    CZorDocument* document = MarkerDocument(marker);
    IZorEngine* engine = marker ? marker->GetEngine() : nullptr;
    if (!document || !engine || !path) return 0;
    ProgressSink* progress = EngineProgress(engine);
    ShowProgress(progress, 10, 320);
    const float resolution = GetPictureResolution();
    if (document->HasOpenPassword()) {
        // The plain package goes to a private copy, which the encryption
        // writes beside the target and renames over it, then deletes.
        if (!PrepareEncryptedSave()) return 0;
        const bool written = WritePresentationPackage(document, m_workingPath.GetString(), mode,
                                                      screenRequest, resolution, progress);
        if (!written) {
            DropWorkingCopy();
            return 0;
        }
        if (!EncryptPackage(marker, path)) return 0;
    } else if (!WritePresentationPackage(document, path, mode, screenRequest && plainScreen, resolution,
                                         progress)) {
        return 0;
    }
    ShowProgress(progress, 100, 0);
    return 1;
}
