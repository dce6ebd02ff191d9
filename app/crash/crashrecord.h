// The crash record: when the program dies of a fatal signal (a bad memory
// access, an illegal instruction, an arithmetic fault, an abort), a handler
// running on its own signal stack writes a small text record into the
// user's state folder ($XDG_STATE_HOME/pellimore-viewer/crash, else
// ~/.local/state/pellimore-viewer/crash): the signal, the faulting address
// and module, the time, the recovery label, the presentations opened in the
// run and a backtrace. A picture of the program's window is kept beside it
// (see app/crash/crashpicture.h). It may then start the crash reporter, and the
// process ends with the same signal: it is never resumed.
//
// The record is named
//   USERID-PROGRAM_VERSION_MODULE_YYYYMMDD_HHMMSS.crash
// (user id from the program's settings, program file name, program version,
// file name of the faulting module without folder and extension, local
// time). Everything the handler needs is prepared when the handler is
// installed; the handler itself only makes async-signal-safe calls.
//
// Execute option 7 turns the record on, option 3 the reporter
// ("${Common}/QelReporter", an outside program that is started with
// "1 PRODUCT_CODE FOLDER/" when it exists). The next start tells the user
// about records it has not told of yet.
#pragma once

#include <string>
#include <vector>

struct ZorCrashRecordSetup
{
    // The folder the records go into (made when missing, both levels).
    std::string folder;
    std::string userId;
    std::string program = "pellimore-viewer";
    std::string version;
    // Whether to write a record (execute option 7) and to start the
    // reporter after it (execute option 3).
    bool writeRecord = true;
    bool startReporter = false;
    // The reporter program (it is started only when it is executable).
    std::string reporter;
    // The program that keeps a picture of the crashed process's window
    // beside the record (the record's name with ".bmp" appended), started
    // with "PID PATH" and awaited for at most a few seconds before the
    // reporter starts; none when empty or not executable.
    std::string picturer;
};

// $XDG_STATE_HOME/pellimore-viewer/crash, else $HOME/.local/state/...;
// empty when neither is known.
std::string DefaultCrashRecordFolder();
// The setup for this process: the folder above, the user id ("UserGUID" of
// the program's settings), the program's name and version, and the execute
// options.
ZorCrashRecordSetup CurrentCrashRecordSetup();

// Installs the handlers on an alternate signal stack of this thread; false
// (and nothing installed) when the stack or the folder cannot be had.
// Installing again replaces the setup.
[[nodiscard]] bool InstallCrashRecord(const ZorCrashRecordSetup& setup);
// Puts the handlers that were there before back; the stack stays.
void UninstallCrashRecord();
bool IsCrashRecordInstalled();

// The presentation opened in the run (the most recent ones are kept).
void NoteCrashRecordDocument(const std::u16string& path);
void ClearCrashRecordDocuments();

// Writes a record now, outside a signal (an exception that ends the
// program); the record's path, empty when none was written. It starts the
// reporter as a crash does.
std::string WriteCrashRecordNow(const char* reason);

// Product codes of the reporter by program file name: "Dru" 0, "Parnok" or
// "Trelk" 1, "Wimbrel" or "Vintu" 2, "DruDic80" 3, any other 4.
int CrashProductCode(const std::string& program);
// The record's file name; the date and time as local calendar values.
std::string MakeCrashRecordName(const std::string& userId, const std::string& program,
                                const std::string& version, const std::string& module, int year, int month,
                                int day, int hour, int minute, int second);

// The records of the folder that the user has not been told of (sorted);
// each is marked as told (renamed to NAME.reported).
std::vector<std::string> TakeUnreportedCrashRecords(const std::string& folder);
// The message for them: the count, the folder and the presentations that
// were open; empty when there are none.
std::u16string CrashRecordNotice(const std::string& folder, const std::vector<std::string>& records);
