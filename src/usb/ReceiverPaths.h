#pragma once
#include <string>

// Receiver paths in the component's own form: no "#:" marker, "\" as separator, absolute from
// the root "\", with "." and ".." resolved. Relative paths are taken from currentFolder.
std::string ToInternalPath(const std::string& path, const std::string& currentFolder);
// The text up to and including the last "\"; empty when there is none.
std::string ExtractDirPart(const std::string& path);
// The text after the last "\"; the whole text when there is none.
std::string ExtractNamePart(const std::string& path);
// The pattern folders are matched with: a pattern whose extension is only stars and question
// marks ("*.*", "abc.") loses it, so that folders without an extension match too.
std::string FolderPattern(const std::string& pattern);
