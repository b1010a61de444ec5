#pragma once
#include <string>

// How the file actions cut their paths. Receiver paths (first character "#") are split at "\"
// only; local paths at "\" or "/", since the program's folder is written with "/" here.

bool IsReceiverSide(const std::string& path);
// The copy routing's stricter test: the path begins with "#:\".
bool IsRoutedToReceiver(const std::string& path);
// The position of the last separator; npos when there is none.
std::size_t LastSeparator(const std::string& path);
// The same for a path whose side is known: "\" only on the receiver's.
std::size_t LastSeparator(const std::string& path, bool receiverSide);
bool EndsWithSeparator(const std::string& path);
// The text after the last separator; the whole path when it has none.
std::string NameOf(const std::string& path);
// The text before the last separator; empty when it has none.
std::string FolderOf(const std::string& path);
// A name from a receiver that may be put below a local folder without leaving it.
bool IsSafeNameForLocalFolder(const std::string& name);
