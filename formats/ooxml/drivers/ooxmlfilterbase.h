// CZorFilterItemOOXMLBase: what the filter items that read or write OOXML
// packages share. It keeps what the item learned of the package when it
// detected it (the document probe's record), the path the package is
// actually read from or written to (the working path: the user's file, or a
// decrypted private copy) and the private copy of an encrypted package
// that the compound file's readers read (the opened file copied, so that the
// user's file is opened once and one another program holds open is read). It offers the password step of
// encrypted packages, re-encryption on save, the export option that asks for screen-resolution pictures, the
// picture resolution of saved pictures and the size of a folder tree.
//
// Decrypted copies are private temporary files (0600 in the program's 0700
// temporary folder); a copy goes as soon as it is not needed: when a newer
// one replaces it, when a step fails, and with the item.
#pragma once

#include "foundation/string/qelstring.h"
#include "ooxml/sdinfo.h"
#include "platform/base/wintypes.h"

#include <cstdint>

class CZorDocument;
class CZorFileSource;
class IZorEngine;
class IZorMarker;
class ProgressSink;

class CZorFilterItemOOXMLBase
{
public:
    CZorFilterItemOOXMLBase();
    virtual ~CZorFilterItemOOXMLBase();
    CZorFilterItemOOXMLBase(const CZorFilterItemOOXMLBase&) = delete;
    CZorFilterItemOOXMLBase& operator=(const CZorFilterItemOOXMLBase&) = delete;

    sd::CSDInfo& GetDocInfo() { return m_docInfo; }
    const CQelStringW& GetWorkingPath() const { return m_workingPath; }
    void SetWorkingPath(const CQelStringW& path);
    const CQelStringW& GetLockedCopyPath() const { return m_lockedCopyPath; }
    // Whether the working path is a temporary copy this item made.
    bool HasTemporaryCopy() const { return m_ownsWorkingPath; }
    // Hands the temporary copy over to whoever deletes it from now on.
    void ReleaseTemporaryCopy() { m_ownsWorkingPath = false; }

    // At detection: true when the item may take the file. An encrypted package
    // that needs no password but the standard's default one, or whose
    // encryption is not supported, is refused with a message.
    bool CheckEncryptedPackage(CZorFileSource& source);
    // At import: decrypts an encrypted package into a private copy that becomes
    // the working path, with the password given or, without one, the one the
    // user enters. False ends the import (its message has been shown).
    [[nodiscard]] bool DecryptPackage(const WCHAR* sourcePath, IZorMarker* marker, const WCHAR* password);
    // A fresh private working path for the plain package that a save to an
    // encrypted file writes first (the extension kept).
    [[nodiscard]] bool PrepareEncryptedSave();
    // Writes the plain package at the working path encrypted with the
    // document's password to the destination, then deletes the plain copy.
    [[nodiscard]] bool EncryptPackage(IZorMarker* marker, const WCHAR* destination);
    // The package import the presentation items and the native item share:
    // the package at the working path (the source's path when none is set)
    // read into the marker's document, with the engine's progress (10 and
    // "reading" first, donePosition at the end). The source's file itself
    // is read through the source, not opened again; a decrypted copy is
    // read from its own path. 0 without a marker, its document or the
    // engine, or when the package cannot be read.
    [[nodiscard]] int ImportPresentation(IZorMarker* marker, CZorFileSource& source, int donePosition);
    // The package export they share: the marker's document written as a
    // package of the export mode at the path. A document with an open
    // password is written to a private plain copy first and encrypted into
    // the path; when that fails the target is left as it was and the
    // progress is not completed. 0 without a marker, its document or the
    // engine, or when the package could not be written whole.
    // screenRequest: the package is written for the screen; with
    // plainScreen false that holds only for the encrypted road (the design
    // template writes its plain packages as they are).
    [[nodiscard]] int ExportPresentation(IZorMarker* marker, const WCHAR* path, int mode, bool screenRequest,
                                         bool plainScreen = true);
    // Whether an export option text asks for screen-resolution pictures.
    static bool MatchesExportOption(const WCHAR* options);
    // The resolution saved pictures are compressed to (0: keep them).
    static float GetPictureResolution();
    // The bytes of every file in a folder tree (folders whose names start
    // with '.' are not entered); 0 for a folder that cannot be read. The
    // package exports measure their media folder with it before they save.
    static uint64_t GetFolderSize(const WCHAR* folder);
    // A name for a working folder in the private temporary folder that no
    // folder has yet (not created here); empty without a temporary folder.
    static CQelStringW MakeWorkFolderPath();

protected:
    // The document of the marker, the progress of the engine's site (null
    // when there is none), and a progress step with a string resource (0: no text).
    static CZorDocument* MarkerDocument(IZorMarker* marker);
    static ProgressSink* EngineProgress(IZorEngine* engine);
    static void ShowProgress(ProgressSink* progress, int position, int textId);
    void DropWorkingCopy();

    sd::CSDInfo m_docInfo;

private:
    // A new private temporary file "~X..." with the extension of the path.
    static CQelStringW NewCopyPath(const CQelStringW& like);
    void DropLockedCopy();

    CQelStringW m_workingPath;
    CQelStringW m_lockedCopyPath;
    bool m_ownsWorkingPath = false;
};
