#pragma once
#include <string>

// How the FTP link reads a receiver path such as #:\ProgramFiles\Sub\Example.tap.

// Every "/" becomes "\".
std::string UseBackslashes(const std::string& path);
// The text after the last "\" (after "#:" when there is none); empty when the path ends with "\".
std::string ReceiverLeafName(const std::string& path);
// The text before the last "\"; "#:\" itself when that "\" directly follows the root marker.
std::string ReceiverFolderPart(const std::string& path);
// The folder part as a path from the FTP server's root: #:\ProgramFiles\Sub\Example.tap gives
// /ProgramFiles/Sub, #:\ProgramFiles gives /. Empty when the path has no folder part.
std::string FtpFolderOf(const std::string& path);
// A file in an FTP folder, without a doubled "/" in the root folder.
std::string FtpPathIn(const std::string& ftpFolder, const std::string& name);
// The name of a local file: the text after its last "\" or "/".
std::string LocalLeafName(const std::string& path);
// A name from the server that can be put below a local folder without leaving it.
bool IsSafeLocalName(const std::string& name);
