#include "toolkit/LocalBounds.h"

#include <filesystem>
#include <optional>

#include "toolkit/LocalFiles.h"

namespace fs = std::filesystem;

namespace {

// The part that exists is resolved by the system, links and ".." included; what does not exist
// yet is taken as written, since nothing can stand there to lead elsewhere.
std::optional<fs::path> Resolved(const fs::path& path) {
  std::error_code error;
  fs::path resolved = fs::weakly_canonical(fs::absolute(path, error), error);
  if (error) return std::nullopt;
  return resolved;
}

bool Within(const fs::path& path, const std::string& folder) {
  const auto root = Resolved(folder);
  if (!root || root->empty()) return false;
  std::string prefix = root->string();
  if (prefix.back() != '/') prefix += '/';
  const std::string resolved = path.string() + (path.string().back() == '/' ? "" : "/");
  return resolved.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

bool LocalSourceInside(const std::string& path, const std::string& folder) {
  const auto native = NativeLocalPath(path);
  if (!native) return false;
  const auto resolved = Resolved(*native);
  return resolved && Within(*resolved, folder);
}

bool LocalTargetInside(const std::string& path, const std::string& folder) {
  const auto native = NativeLocalPath(path);
  if (!native) return false;
  const fs::path target(*native);
  const fs::path name = target.filename();
  if (name.empty() || name == "." || name == "..") return false;
  const auto holder = Resolved(target.parent_path().empty() ? fs::path(".") : target.parent_path());
  return holder && Within(*holder, folder);
}
