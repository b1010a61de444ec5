/*
 * Takes a mapped text apart once, so that later steps ask the end instead of the text: the variant
 * answers IsOnReceiver, while the cuts go by ActsOnReceiver, and the two can differ.
 */
#include "receiver/CopyEnd.h"

#include "receiver/CopyPaths.h"

TCopyEnd MakeEndOnSide(const std::string& mapped, bool onReceiver) {
  using TPath = std::variant<TLocalPath, TReceiverPath>;
  // The three flags come from the text alone; onReceiver only picks the path type.
  return TCopyEnd{onReceiver ? TPath(TReceiverPath(mapped)) : TPath(TLocalPath(mapped)),
                  IsReceiverSide(mapped), IsRoutedToReceiver(mapped),
                  mapped.find('#') != std::string::npos};
}

TCopyEnd MakeCopyEnd(const std::string& mapped) {
  return MakeEndOnSide(mapped, IsRoutedToReceiver(mapped));
}

const std::string& TextOf(const TCopyEnd& end) {
  return std::visit([](const auto& path) -> const std::string& { return path.Text(); }, end.Path);
}

bool IsOnReceiver(const TCopyEnd& end) {
  return std::holds_alternative<TReceiverPath>(end.Path);
}

std::string NameOf(const TCopyEnd& end) {
  const std::string& text = TextOf(end);
  // "#:Sub\X.tap" is cut at its backslash even when held as a local path, giving "X.tap".
  const std::size_t cut = LastSeparator(text, end.ActsOnReceiver);
  return cut == std::string::npos ? text : text.substr(cut + 1);
}

std::string FolderOf(const TCopyEnd& end) {
  const std::string& text = TextOf(end);
  const std::size_t cut = LastSeparator(text, end.ActsOnReceiver);
  return cut == std::string::npos ? std::string() : text.substr(0, cut);
}

bool EndsWithSeparator(const TCopyEnd& end) {
  const std::string& text = TextOf(end);
  // For an empty text size() - 1 would wrap to npos, the very value for no separator.
  return !text.empty() && LastSeparator(text, end.ActsOnReceiver) == text.size() - 1;
}
