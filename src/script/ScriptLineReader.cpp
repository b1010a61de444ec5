/*
 * Cuts a byte stream into lines through one fixed buffer. NextLine scans the unread bytes between
 * begin_ and end_ and calls Fill when they run out, so a line longer than the buffer is gathered
 * piece by piece.
 */
#include "script/ScriptLineReader.h"

#include <algorithm>
#include <filesystem>

TScriptLineReader::TScriptLineReader(std::streambuf& source) : source_(&source) {}

TScriptLineReader::TScriptLineReader(const std::string& path) {
  std::error_code error;
  // A folder, a missing file or an empty path leaves source_ null, which Fill then treats as the
  // end of the text.
  if (!std::filesystem::is_regular_file(path, error)) return;
  file_ = std::make_unique<std::ifstream>(path, std::ios::binary);
  if (file_->is_open()) source_ = file_->rdbuf();
}

bool TScriptLineReader::Fill() {
  if (source_ == nullptr) return false;
  const std::streamsize got = source_->sgetn(buffer_.data(), buffer_.size());
  begin_ = 0;
  end_ = got > 0 ? static_cast<std::size_t>(got) : 0;
  return end_ > 0;
}

void TScriptLineReader::SkipByteOrderMark() {
  started_ = true;
  static constexpr char kMark[] = "\xEF\xBB\xBF";
  if (begin_ == end_ && !Fill()) return;
  // The first read of a file gives at least the mark's three bytes unless the file is shorter.
  if (end_ - begin_ >= 3 && std::equal(kMark, kMark + 3, buffer_.data() + begin_)) begin_ += 3;
}

bool TScriptLineReader::NextLine(std::string& line) {
  line.clear();
  if (!started_) SkipByteOrderMark();
  bool any = false;
  for (;;) {
    if (begin_ == end_ && !Fill()) {
      if (any) ++lineNumber_;
      return any;
    }
    // A CR can be the last byte in the buffer, so its LF is looked for only here, after a refill.
    // Since any is still false, a text ending in CR LF gives no extra empty line.
    if (pendingCr_) {
      pendingCr_ = false;
      if (buffer_[begin_] == '\n') ++begin_;
      continue;
    }
    const char* start = buffer_.data() + begin_;
    const char* stop = buffer_.data() + end_;
    const char* lineEnd = std::find_if(start, stop, [](char c) { return c == '\n' || c == '\r'; });
    line.append(start, lineEnd);
    any = true;
    if (lineEnd == stop) {
      begin_ = end_;
      continue;
    }
    pendingCr_ = *lineEnd == '\r';
    begin_ = static_cast<std::size_t>(lineEnd - buffer_.data()) + 1;
    ++lineNumber_;
    return true;
  }
}
