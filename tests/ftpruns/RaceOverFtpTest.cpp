// A second writer in the package folder swaps a folder or a file for a link, as fast as it can,
// while wildcard copies run over FTP: the client reads and writes only what the run opened in
// the package, so no byte reaches or leaves the user's own files.
#include <gtest/gtest.h>

#include "FtpRunTest.h"
#include "LinkRace.h"

namespace {

class RaceOverFtpTest : public TFtpRunTest, public TLinkRace {
 protected:
  std::filesystem::path PackageFolder() const override { return package->Path(); }
  std::filesystem::path ReceiverFile(const std::string& relative) const override {
    return OnDisk(relative);
  }
  void RunScript(const std::string& script) override { Run(script); }
  std::vector<std::string> RunLog() const override { return Log(); }
};

TEST_F(RaceOverFtpTest, SwappedSourcesNeverSendTheUsersFiles) {
  SwappedSourcesNeverSendTheUsersFiles(5);
}

TEST_F(RaceOverFtpTest, SwappedDestinationFolderNeverTakesAFile) {
  SwappedDestinationFolderNeverTakesAFile(5);
}

}  // namespace
