#pragma once
#include <string>
#include <utility>

// A path on the receiver, beginning with "#:\", held byte for byte as the statement mapped it:
// messages print it, and each link turns it into its own form only when it calls the receiver.
class TReceiverPath {
 public:
  explicit TReceiverPath(std::string text) : text_(std::move(text)) {}
  const std::string& Text() const { return text_; }
  bool operator==(const TReceiverPath&) const = default;

 private:
  std::string text_;
};
