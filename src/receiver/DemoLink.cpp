#include "receiver/DemoCopy.h"
#include "receiver/ToppyLink.h"

namespace {

// The demonstration: no receiver is contacted. A receiver's folder or file is never there, a
// change to it never happens, and a copy is simulated; the file actions' own demonstration
// rules decide what the user sees.
class TDemoLink final : public TToppyLink {
 public:
  bool Create() override { return true; }
  bool Open() override { return true; }
  // The demonstration answers without being opened.
  std::optional<TCommsCheck> BeginCheck() override {
    TCommsCheck check;
    check.Opens = false;
    return check;
  }
  bool Close() override { return true; }
  void KeepAlive() override {}

  bool FolderExists(const std::string&) override { return false; }
  bool FileExists(const std::string&) override { return false; }
  std::vector<std::string> List(const std::string&, std::size_t) override { return {}; }
  bool MakeFolder(const std::string&) override { return false; }
  bool RemoveFolder(const std::string&) override { return false; }
  bool Delete(const std::string&) override { return false; }
  bool Copy(const std::string&, const std::string&) override {
    StartDemoCopy();
    return true;
  }
  int CopyProgress() override { return DemoCopyStep(); }
  void Restart() override {}
};

}  // namespace

std::unique_ptr<TToppyLink> MakeDemoLink() {
  return std::make_unique<TDemoLink>();
}
