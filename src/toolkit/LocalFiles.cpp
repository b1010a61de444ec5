#include "toolkit/LocalFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "toolkit/EightBitText.h"
#include "toolkit/NameCase.h"
#include "toolkit/ReplacingFile.h"

namespace {

TLocalWriter writer;

bool HasDriveLetter(const std::string& path) {
  // isalpha() is undefined for negative values, which a plain char can hold for non-ASCII bytes,
  // hence the cast.
  const unsigned char first = path.empty() ? 0 : static_cast<unsigned char>(path[0]);
  return path.size() >= 2 && std::isalpha(first) && path[1] == ':';
}

// lstat() does not follow a link, so a link that leads nowhere still counts as present.
bool Present(const std::string& path) {
  struct stat info {};
  return lstat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  if (folder.back() == '/') return folder + name;
  return folder + "/" + name;
}

std::vector<std::string> Components(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  while (start <= path.size()) {
    // At the last part find() gives npos, which min() turns into the path's length. Empty parts
    // are dropped: "/a//b" gives "a" and "b".
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (end > start) parts.push_back(path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// The entry of the folder whose name equals the given one without regard to letter case; the
// first in byte order when several do, so the choice does not depend on the folder's order.
std::optional<std::string> FindIgnoringCase(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return std::nullopt;
  return TakeEntryIgnoringCase(dir, name);
}

// Resolves one component at a time; from the first component that exists in no letter case
// on, the rest is kept as written (a file that is about to be made).
std::string ResolveIgnoringCase(const std::string& path) {
  std::string current = path.front() == '/' ? "/" : "";
  bool found = true;
  for (const std::string& part : Components(path)) {
    std::string next = Join(current, part);
    if (found && part != "." && part != ".." && !Present(next)) {
      auto match = FindIgnoringCase(current, part);
      // A script's name in the packages' 8-bit code page, for a file whose name was stored as
      // UTF-8 (an unpacked archive's, say).
      if (!match && !IsValidUtf8(part)) match = FindIgnoringCase(current, EightBitToUtf8(part));
      if (match) {
        next = Join(current, *match);
      } else {
        found = false;
      }
    }
    current = next;
  }
  return current.empty() ? "." : current;
}

// stat() follows links, so a link to a regular file counts as one; IsFolder treats links to
// folders likewise.
bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool IsFolder(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Gives "." for "a", "/" for "/a" and "/a" for "/a/b".
std::string FolderOfNative(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

ssize_t WriteSome(int fd, const void* data, std::size_t size) {
  return writer ? writer(fd, data, size) : ::write(fd, data, size);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = WriteSome(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    // A count of 0 is a failure too, since retrying without progress could loop forever. A short
    // count is normal, and the loop goes on with the rest.
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

bool CopyData(int from, int to) {
  char buffer[64 * 1024];
  for (;;) {
    const ssize_t got = ::read(from, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(to, buffer, static_cast<std::size_t>(got))) return false;
  }
}

// Writes the whole source into the open file; true only when every byte was written.
bool WriteCopy(const std::string& source, int to) {
  const int from = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
  if (from < 0) return false;
  const bool done = CopyData(from, to);
  ::close(from);
  return done;
}

bool MatchesIgnoringCase(const std::string& name, const std::string& pattern) {
  // fnmatch() would demand a dot in the name, but this pattern must also match names without one.
  if (pattern == "*.*") return true;
  std::string escaped;
  for (const char c : pattern) {
    // fnmatch() reads brackets as a character set; escaped, they stand for themselves, so
    // "a[1].txt" matches just that name.
    if (c == '[' || c == ']') escaped += '\\';
    escaped += c;
  }
  return fnmatch(escaped.c_str(), name.c_str(), FNM_CASEFOLD) == 0;
}

// Compares without regard to case, then puts the shorter name first, then falls back to byte
// order. "B" and "b" thus have a fixed order, and different names never compare as equal, which
// keeps the sorted result repeatable.
bool NameOrder(const std::string& a, const std::string& b) {
  for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
    const char x = LowerAscii(a[i]);
    const char y = LowerAscii(b[i]);
    if (x != y) return x < y;
  }
  return a.size() != b.size() ? a.size() < b.size() : a < b;
}

}  // namespace

std::optional<std::string> NativeLocalPath(const std::string& path) {
  if (path.empty() || HasDriveLetter(path)) return std::nullopt;
  std::string converted = path;
  std::replace(converted.begin(), converted.end(), '\\', '/');
  // An exact name wins over one that differs in case, and saves reading any folder.
  if (Present(converted)) return converted;
  return ResolveIgnoringCase(converted);
}

bool LocalFileExists(const std::string& path) {
  const auto native = NativeLocalPath(path);
  return native && IsRegularFile(*native);
}

bool LocalFolderExists(const std::string& path) {
  const auto native = NativeLocalPath(path);
  return native && IsFolder(*native);
}

bool MakeLocalFolder(const std::string& path) {
  const auto native = NativeLocalPath(path);
  return native && ::mkdir(native->c_str(), 0777) == 0;
}

bool RemoveLocalFolder(const std::string& path) {
  const auto native = NativeLocalPath(path);
  return native && IsFolder(*native) && ::rmdir(native->c_str()) == 0;
}

bool DeleteLocalFile(const std::string& path) {
  const auto native = NativeLocalPath(path);
  if (!native) return false;
  struct stat info {};
  // lstat() looks at the link itself, so a link to a folder can be deleted here, and what it leads
  // to stays.
  if (lstat(native->c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return false;
  return ::unlink(native->c_str()) == 0;
}

bool CopyLocalFile(const std::string& source, const std::string& target, bool keepExisting) {
  const auto from = NativeLocalPath(source);
  if (!from || !IsRegularFile(*from)) return false;
  const auto to = NativeLocalPath(target);
  if (!to || to->back() == '/' || !IsFolder(FolderOfNative(*to)) || IsFolder(*to)) return false;
  if (keepExisting && Present(*to)) return false;
  TReplacingFile file(*to, keepExisting ? TPlacing::kKeepExisting : TPlacing::kReplace);
  return file.IsOpen() && WriteCopy(*from, file.Fd()) && file.Commit();
}

std::vector<std::string> FindLocalFiles(const std::string& folder, const std::string& pattern,
                                        std::size_t limit) {
  std::vector<std::string> names;
  const auto native = NativeLocalPath(folder);
  if (!native || !IsFolder(*native)) return names;
  DIR* dir = opendir(native->c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = readdir(dir)) {
    const std::string name = entry->d_name;
    // The leading dot also rules out the "." and ".." entries.
    if (name.front() == '.' || name.find('\\') != std::string::npos) continue;
    if (MatchesIgnoringCase(name, pattern) && IsRegularFile(Join(*native, name)))
      names.push_back(name);
  }
  closedir(dir);
  // Sorting comes before the cut, so the limit keeps the first names in order and not whichever
  // the folder listed first.
  std::sort(names.begin(), names.end(), NameOrder);
  if (names.size() > limit) names.resize(limit);
  return names;
}

std::size_t LastLocalSeparator(const std::string& path) {
  return path.find_last_of("\\/");
}

void SetLocalWriter(TLocalWriter newWriter) {
  writer = std::move(newWriter);
}
void ResetLocalWriter() {
  writer = nullptr;
}
