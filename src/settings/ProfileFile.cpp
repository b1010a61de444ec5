/*
 * Reads and changes single entries of an INI file while leaving the content of the other lines
 * alone. TProfileText splits the text into lines, finds a header and then a key below it, and
 * edits the line list, which Text() joins again. TProfileFile applies this to a path: a read runs
 * Load and then Find, and a write runs Problem, Load, Set and Replace in that order, so an entry
 * is checked before the file is opened. No parsed text is kept between calls, only the path and
 * the last write error.
 */
#include "settings/ProfileFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "settings/ReplacingWrite.h"
#include "util/TextRoutines.h"

namespace {

const std::string kLineEnd = "\r\n";
const std::string kByteOrderMark = "\xEF\xBB\xBF";

bool IsHeader(const std::string& trimmed) {
  return !trimmed.empty() && trimmed[0] == '[';
}

bool IsComment(const std::string& trimmed) {
  return !trimmed.empty() && (trimmed[0] == ';' || trimmed[0] == '#');
}

std::string HeaderName(const std::string& trimmed) {
  const std::size_t close = trimmed.find(']');
  // Text after the "]" is ignored and a missing "]" is tolerated: "[ A ] x" and "[A" both give
  // "A".
  return Trim(trimmed.substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

// Splits a key line into its name and value; false for lines that hold no key.
bool SplitKeyLine(const std::string& trimmed, std::string& key, std::string& value) {
  if (trimmed.empty() || IsHeader(trimmed) || IsComment(trimmed)) return false;
  // The first "=" divides the line, so a value may hold more of them: "a = b=c" gives key "a" and
  // value "b=c".
  const std::size_t equals = trimmed.find('=');
  if (equals == std::string::npos) return false;
  key = Trim(trimmed.substr(0, equals));
  value = Trim(trimmed.substr(equals + 1));
  return true;
}

bool HasLineBreak(const std::string& text) {
  return text.find_first_of("\r\n") != std::string::npos;
}

std::string SystemError(const std::string& what, const std::filesystem::path& path, int error) {
  return what + " " + path.string() + ": " + std::strerror(error);
}

}  // namespace

// Cuts at each LF and keeps the line end found there, so mixed line ends survive: "a\nb\r\nc"
// becomes "a" with LF, "b" with CR LF and "c" with none. Text that ends in a line break gives no
// extra empty line, and empty text gives no lines.
TProfileText::TProfileText(const std::string& text) {
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t newline = text.find('\n', start);
    if (newline == std::string::npos) {
      lines_.push_back({text.substr(start), ""});
      break;
    }
    std::string content = text.substr(start, newline - start);
    std::string ending = "\n";
    if (!content.empty() && content.back() == '\r') {
      content.pop_back();
      ending = kLineEnd;
    }
    lines_.push_back({std::move(content), std::move(ending)});
    start = newline + 1;
  }
}

std::string TProfileText::Text() const {
  std::string text;
  for (const TLine& line : lines_) text += line.Content + line.Ending;
  return text;
}

std::size_t TProfileText::FindSection(const std::string& section) const {
  const std::string wanted = AsciiLower(Trim(section));
  for (std::size_t i = 0; i < lines_.size(); ++i) {
    std::string content = lines_[i].Content;
    // A byte order mark can only stand at the very start; left in place it would hide a header on
    // the first line. It is removed from a copy, so Text() still writes it out.
    if (i == 0 && StartsWith(content, kByteOrderMark)) content.erase(0, kByteOrderMark.size());
    const std::string trimmed = Trim(content);
    if (IsHeader(trimmed) && AsciiLower(HeaderName(trimmed)) == wanted) return i;
  }
  return std::string::npos;
}

std::size_t TProfileText::SectionEnd(std::size_t header) const {
  std::size_t end = header + 1;
  while (end < lines_.size() && !IsHeader(Trim(lines_[end].Content))) ++end;
  return end;
}

// The search starts below the header and stops at the next one, so a key of the same name in
// another section is not found.
std::size_t TProfileText::FindKey(std::size_t header, const std::string& key) const {
  const std::string wanted = AsciiLower(Trim(key));
  const std::size_t end = SectionEnd(header);
  std::string name, value;
  for (std::size_t i = header + 1; i < end; ++i)
    if (SplitKeyLine(Trim(lines_[i].Content), name, value) && AsciiLower(name) == wanted) return i;
  return std::string::npos;
}

bool TProfileText::Find(const std::string& section, const std::string& key,
                        std::string& value) const {
  const std::size_t header = FindSection(section);
  if (header == std::string::npos) return false;
  const std::size_t line = FindKey(header, key);
  if (line == std::string::npos) return false;
  std::string name;
  return SplitKeyLine(Trim(lines_[line].Content), name, value);
}

void TProfileText::InsertLine(std::size_t at, const std::string& content) {
  // A last line without a line end gets one, or the new line would join it.
  if (at > 0 && lines_[at - 1].Ending.empty()) lines_[at - 1].Ending = kLineEnd;
  // Lines from index "at" onward move down by one, so indexes taken before this call are stale for
  // them.
  lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(at), TLine{content, kLineEnd});
}

// Expects an entry that Problem has accepted, because section, key and value go into the text
// exactly as given.
void TProfileText::Set(const std::string& section, const std::string& key,
                       const std::string& value) {
  const std::string line = key + "=" + value;
  const std::size_t header = FindSection(section);
  if (header == std::string::npos) {
    // Sets the new section apart with one blank line unless the text is empty or already ends with
    // one. Adding y=2 in section B to "[A]\r\nx=1" gives "[A]\r\nx=1\r\n\r\n[B]\r\ny=2\r\n".
    if (!lines_.empty() && !Trim(lines_.back().Content).empty()) InsertLine(lines_.size(), "");
    InsertLine(lines_.size(), "[" + section + "]");
    InsertLine(lines_.size(), line);
    return;
  }
  const std::size_t existing = FindKey(header, key);
  if (existing != std::string::npos) {
    // The whole line is replaced, so the key takes the caller's spelling and letter case, and
    // blanks around the old "=" are gone.
    lines_[existing] = {line, kLineEnd};
    return;
  }
  // After the section's last non-blank line, so blank lines before the next section stay there.
  std::size_t at = header + 1;
  // With "[A]", "x=1", "" and "[B]" at indexes 0 to 3, end is 3 and "at" becomes 2, so the new key
  // lands right below "x=1". A section without content gets it directly below its header.
  const std::size_t end = SectionEnd(header);
  for (std::size_t i = header + 1; i < end; ++i)
    if (!Trim(lines_[i].Content).empty()) at = i + 1;
  InsertLine(at, line);
}

std::string TProfileText::Problem(const std::string& section, const std::string& key,
                                  const std::string& value) {
  const std::string name = Trim(section);
  // Line breaks are looked for in the untrimmed name, since that is the text Set writes.
  if (name.empty() || name.find(']') != std::string::npos || HasLineBreak(section))
    return "the section name \"" + section + "\" cannot be stored";
  const std::string keyName = Trim(key);
  // A key that starts with "[", ";" or "#" would be written but then read back as a header or a
  // comment and never be found again.
  if (keyName.empty() || keyName.find('=') != std::string::npos || IsHeader(keyName) ||
      IsComment(keyName) || HasLineBreak(key))
    return "the key name \"" + key + "\" cannot be stored";
  if (HasLineBreak(value)) return "the value of \"" + key + "\" holds a line break";
  return "";
}

TProfileFile::TProfileFile(std::filesystem::path path) : path_(std::move(path)) {}

bool TProfileFile::Exists() const {
  std::error_code ignored;
  return std::filesystem::is_regular_file(path_, ignored);
}

std::string TProfileFile::ReadString(const std::string& section, const std::string& key,
                                     const std::string& defaultValue) const {
  TProfileText text;
  std::string error, value;
  // The reason for a failed load is dropped here: callers see the default, and LastError() keeps
  // telling of the last write.
  if (!Load(text, error) || !text.Find(section, key, value)) return defaultValue;
  return value;
}

int TProfileFile::ReadInteger(const std::string& section, const std::string& key,
                              int defaultValue) const {
  const std::string text = ReadString(section, key, "");
  const char* first = text.data();
  const char* last = text.data() + text.size();
  // from_chars takes a minus sign but no plus sign.
  if (first != last && *first == '+') {
    ++first;
    // A digit must follow the plus sign, or "+-5" would pass as -5.
    if (first == last || *first < '0' || *first > '9') return defaultValue;
  }
  int value = 0;
  const auto [end, error] = std::from_chars(first, last, value);
  // The number must fill the whole text: "12x" stops early, "3000000000" is out of range and a
  // missing entry gives empty text, so all three yield the default.
  if (error != std::errc() || end != last) return defaultValue;
  return value;
}

bool TProfileFile::ReadBool(const std::string& section, const std::string& key,
                            bool defaultValue) const {
  // Words are not understood: "true" is no number and gives the default, while "2" or "-1" is
  // true.
  return ReadInteger(section, key, defaultValue ? 1 : 0) != 0;
}

bool TProfileFile::WriteString(const std::string& section, const std::string& key,
                               const std::string& value) {
  lastError_ = TProfileText::Problem(section, key, value);
  if (!lastError_.empty()) {
    lastError_ = "Cannot write " + path_.string() + ": " + lastError_;
    return false;
  }
  TProfileText text;
  // Stopping here keeps a file that could not be read from being replaced by one that holds just
  // this entry.
  if (!Load(text, lastError_)) return false;
  text.Set(section, key, value);
  return Replace(text.Text(), lastError_);
}

bool TProfileFile::WriteInteger(const std::string& section, const std::string& key, int value) {
  return WriteString(section, key, std::to_string(value));
}

bool TProfileFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  return WriteString(section, key, value ? "1" : "0");
}

// A missing file is an empty one; a file that exists but cannot be read is an error, so that
// a write never replaces content it could not see.
bool TProfileFile::Load(TProfileText& text, std::string& error) const {
  const int fd = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    // The caller's text stays empty, so a first write builds the file from nothing.
    if (errno == ENOENT) return true;
    error = SystemError("Cannot read", path_, errno);
    return false;
  }
  struct stat info {};
  std::string content;
  bool ok = fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (!ok) error = "Cannot read " + path_.string() + ": it is not a regular file";
  // Turns an oversized file down before any of it is read. Exactly 1048576 bytes still pass.
  if (ok && static_cast<std::size_t>(info.st_size) > kMaxFileSize) {
    error = "Cannot read " + path_.string() + ": it is too large for a settings file";
    ok = false;
  }
  char buffer[8192];
  while (ok) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0 && errno == EINTR) continue;
    // The size is checked again as data arrives, because the file may have grown since fstat.
    if (got < 0 || content.size() + static_cast<std::size_t>(got) > kMaxFileSize) {
      error = got < 0 ? SystemError("Cannot read", path_, errno)
                      : "Cannot read " + path_.string() + ": it is too large for a settings file";
      ok = false;
      break;
    }
    content.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  // The caller's text is only touched once the whole file has been read, so half a file is never
  // parsed.
  if (ok) text = TProfileText(content);
  return ok;
}

bool TProfileFile::Replace(const std::string& content, std::string& error) const {
  return WriteFileReplacing(path_.string(), content, error);
}
