#pragma once
#include <string>
#include <utility>

// A path on this computer as the run's statements name it, held byte for byte: messages print
// it as it is, and the local file routines turn its separators at their own boundary.
class TLocalPath {
 public:
  explicit TLocalPath(std::string text) : text_(std::move(text)) {}
  const std::string& Text() const { return text_; }
  bool operator==(const TLocalPath&) const = default;

 private:
  std::string text_;
};
