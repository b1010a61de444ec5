#pragma once
#include <cstdint>
#include <optional>
#include <string>

// The one place where the run meets the receiver. Every operation dispatches on the connection
// mode (demonstration, USB, FTP) and never lets an exception pass: a caught one becomes a
// message, sets the failure flag and gives a fixed result.

bool CreateToppyLink();
bool OpenToppyLink();
bool CheckToppyComms();
bool CloseToppyLink();

bool ToppyDirectoryExists(const std::string& receiverPath);
// As ToppyDirectoryExists, but a caught exception (shown and flagged all the same) answers
// false: the connection check's test, where only a real answer proves the receiver is there.
bool ToppyDirectoryFound(const std::string& receiverPath);
bool ToppyFileExists(const std::string& receiverPath);
bool ToppyCreateDir(const std::string& receiverPath);
bool ToppyRemoveDir(const std::string& receiverPath);
bool ToppyDeleteFile(const std::string& receiverPath);
// Exactly one of the two paths is a receiver path; the local one is the path of a file the copy
// opened for it (/proc/self/fd/N), handed on as it is. USB: the transfer has started; FTP: it is
// done; demonstration: true.
bool ToppyCopyFile(const std::string& source, const std::string& destination);
// Percent done of the copy under way, 0 to 100.
int ToppyCopyProgress();
// The receiver's free space in bytes, over a link that can tell; nothing otherwise.
std::optional<uint64_t> ToppyFreeSpace();
// Where the last copy up left its whole new file when it could not put it in the target's place
// (the link was cut after the old file was deleted, or the plain upload after a refused rename
// failed too); empty when it did not.
std::string ToppyLeftUnderTemporaryName();
void ToppyReset();
// The file exists on its side: the receiver for a receiver path, else the local file system.
bool AnyFileExists(const std::string& path);
// Hands a firmware file to the receiver by connection mode.
void ToppyLoadFirmware(const std::string& firmwarePath);
// The keep-alive timer's handler.
void KeepFTPAlive();
// Within one statement the link may use again what the receiver told it (folders, listings);
// at its end all that is forgotten, and outside a statement every question is asked afresh.
void BeginToppyStatement();
void EndToppyStatement();

// Shows, once, what broke the link or refused the work since it was last shown: the link was
// lost, the receiver's disk is full, access was denied. Failure messages call it first, so that
// the cause stands just before the failure it led to.
void SayLinkFailure();
// A cause the run itself found, for the next SayLinkFailure.
void NoteLinkFailure(const std::string& line);
// A new link starts with no cause noted or said.
void ForgetLinkFailures();
