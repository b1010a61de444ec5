#pragma once
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

// The text of a profile (INI) file held as its lines, each with its own line end, so that
// changing one key leaves every other byte of the file as it was.
//
// Section and key names compare without regard to ASCII letter case; the names found in the
// file and the names asked for are both taken with blanks at their ends removed, so a key
// written as "Stored: " is found again under that name. The first section of a name and the
// first key of a name in it count; lines before the first section, comment lines (";" or "#")
// and lines without "=" are never keys.
class TProfileText {
 public:
  TProfileText() = default;
  explicit TProfileText(const std::string& text);

  // The value with blanks at both ends removed; false when the section or the key is missing.
  bool Find(const std::string& section, const std::string& key, std::string& value) const;
  // Replaces the key's line with "key=value", or adds the key at the end of its section, or
  // adds the section at the end of the text. New lines end with CR LF.
  void Set(const std::string& section, const std::string& key, const std::string& value);
  std::string Text() const;

  // Why the entry cannot be stored without breaking the line structure (a line break anywhere,
  // a key with "=" or starting like a section or comment, a section name with "]"); empty when
  // it can.
  static std::string Problem(const std::string& section, const std::string& key,
                             const std::string& value);

 private:
  struct TLine {
    std::string Content;  // without its line end
    std::string Ending;   // "\r\n", "\n" or "" for a last line without one
  };
  // Index of the section's header line, or npos.
  std::size_t FindSection(const std::string& section) const;
  // One past the section's last line (the next header or the end of the text).
  std::size_t SectionEnd(std::size_t header) const;
  std::size_t FindKey(std::size_t header, const std::string& key) const;
  void InsertLine(std::size_t at, const std::string& content);

  std::vector<TLine> lines_;
};

// The settings file as the program uses it: every read opens the file afresh and every write
// replaces it whole through a temporary file beside it, so a write that is interrupted leaves
// the previous file in place. A missing or unreadable file reads as empty: every read gives
// its default.
//
// A write returns false, and LastError() says why, when the file cannot be read back or
// replaced, or when a name or a value would break the file's line structure (line breaks, a
// "=" or leading "[" in a key, a "]" in a section name). Writes never throw.
class TProfileFile {
 public:
  explicit TProfileFile(std::filesystem::path path);

  const std::filesystem::path& Path() const { return path_; }
  bool Exists() const;

  std::string ReadString(const std::string& section, const std::string& key,
                         const std::string& defaultValue) const;
  // A value that is not a whole decimal number within the range of int gives the default.
  int ReadInteger(const std::string& section, const std::string& key, int defaultValue) const;
  // Read as an integer; any value other than 0 is true.
  bool ReadBool(const std::string& section, const std::string& key, bool defaultValue) const;

  bool WriteString(const std::string& section, const std::string& key, const std::string& value);
  bool WriteInteger(const std::string& section, const std::string& key, int value);
  // Written as "1" or "0".
  bool WriteBool(const std::string& section, const std::string& key, bool value);

  // Why the last write failed; empty after a write that succeeded.
  const std::string& LastError() const { return lastError_; }

  // Larger files are not settings files; they read as empty and are never rewritten.
  static constexpr std::size_t kMaxFileSize = 1 << 20;

 private:
  bool Load(TProfileText& text, std::string& error) const;
  bool Replace(const std::string& content, std::string& error) const;

  std::filesystem::path path_;
  std::string lastError_;
};
