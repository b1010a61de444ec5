// The one replacement policy over a small fake link: a folder of names, answers scripted where
// a case needs a refusal or a lost answer, and a journal of every operation the policy asked
// for. Each case gives the link's habits, what the folder holds, how the transfers end, and
// what the link is asked and told.
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <string>
#include <vector>

#include "util/ReplacementName.h"
#include "util/ReplacingUpload.h"

namespace {

const std::string kTarget = "\\P\\Game.tap";
const std::string kFirst = "\\P\\Game.tap.aaaaaa.~sm";
const std::string kSecond = "\\P\\Game.tap.bbbbbb.~sm";

class TFakeLink final : public TReplaceOps {
 public:
  std::map<std::string, TLooked> Folder;  // what a look finds; absent when not there
  std::deque<TAnswer> RenameAnswers;      // then kDone
  std::deque<TAnswer> DeleteAnswers;      // then kDone
  std::vector<std::string> Journal;

  TLooked Look(const std::string& path) override {
    Journal.push_back("look " + path);
    const auto found = Folder.find(path);
    return found == Folder.end() ? TLooked::kAbsent : found->second;
  }
  TAnswer DeleteOld(const std::string& path) override {
    Journal.push_back("delete " + path);
    const TAnswer answer = Next(DeleteAnswers);
    if (answer == TAnswer::kDone) Folder.erase(path);
    return answer;
  }
  bool DeleteBeforeWrite(const std::string& path) override {
    Journal.push_back("clear " + path);
    Folder.erase(path);
    return true;
  }
  TAnswer Rename(const std::string& from, const std::string& to) override {
    Journal.push_back("rename " + from + " " + to);
    // A lost answer here is one whose rename was carried out.
    const TAnswer answer = Next(RenameAnswers);
    if (answer == TAnswer::kDone || answer == TAnswer::kLost) {
      Folder.erase(from);
      Folder[to] = TLooked::kFile;
    }
    return answer;
  }
  void DropTemporary(const std::string& path) override {
    Journal.push_back("drop " + path);
    Folder.erase(path);
  }
  bool Connected() override { return true; }

 private:
  static TAnswer Next(std::deque<TAnswer>& answers) {
    if (answers.empty()) return TAnswer::kDone;
    const TAnswer answer = answers.front();
    answers.pop_front();
    return answer;
  }
};

const TReplaceHabits kUsb{
    .RenamesOverFile = false, .ClearsBeforePlainUpload = true, .RenameAttempts = 2};
const TReplaceHabits kFtp{.RenamesOverFile = true};

struct TCase {
  const char* Name;
  TReplaceHabits Habits;
  std::map<std::string, TLooked> Folder;
  TKnownTarget Known;   // what the statement's listing says of the target
  TKnownTarget Others;  // and of every other name
  std::deque<TAnswer> Renames;
  std::deque<TAnswer> Deletes;
  std::vector<bool> Transfers;  // how each transfer the policy asks for ends
  std::vector<std::string> Sent;
  std::vector<TUploadStep> Steps;
  std::vector<std::string> Journal;
  std::string LeftBehind;
};

class ReplacingUploadTest : public ::testing::TestWithParam<TCase> {
 protected:
  void SetUp() override {
    previous_ = SetReplacementTagSource([this] { return tags_[drawn_++ % tags_.size()]; });
  }
  void TearDown() override { SetReplacementTagSource(previous_); }

  std::vector<std::string> tags_{"aaaaaa", "bbbbbb"};
  std::size_t drawn_ = 0;
  TReplacementTagSource previous_;
};

TEST_P(ReplacingUploadTest, AsksTheLinkAndAnswersAsItsHabitsHaveIt) {
  const TCase& c = GetParam();
  TFakeLink link;
  link.Folder = c.Folder;
  link.RenameAnswers = c.Renames;
  link.DeleteAnswers = c.Deletes;
  TReplacingUpload upload(link, c.Habits);
  const std::string first = upload.Begin(
      kTarget, [&](const std::string& path) { return path == kTarget ? c.Known : c.Others; });
  std::vector<std::string> sent;
  std::vector<TUploadStep> steps;
  if (!first.empty()) sent.push_back(first);
  for (std::size_t at = 0; !first.empty() && at < c.Transfers.size(); ++at) {
    const TUploadStep step = upload.Ended(c.Transfers[at]);
    steps.push_back(step);
    if (step != TUploadStep::kSendAgain) break;
    sent.push_back(upload.Target());
  }
  EXPECT_EQ(sent, c.Sent);
  EXPECT_EQ(steps, c.Steps);
  EXPECT_EQ(link.Journal, c.Journal);
  EXPECT_EQ(upload.LeftBehind(), c.LeftBehind);
}

using enum TUploadStep;
using enum TLooked;
const TKnownTarget kUnknown = TKnownTarget::kUnknown;
const TKnownTarget kKnownFile = TKnownTarget::kFile;
const TKnownTarget kKnownAbsent = TKnownTarget::kAbsent;

INSTANTIATE_TEST_SUITE_P(
    Outcomes, ReplacingUploadTest,
    ::testing::Values(
        // Deleting first, as over USB.
        TCase{"DeleteFirstReplacesAListedFile",
              kUsb,
              {{kTarget, kFile}},
              kKnownFile,
              kUnknown,
              {},
              {},
              {true},
              {kFirst},
              {kSucceeded},
              {"look " + kFirst, "delete " + kTarget, "rename " + kFirst + " " + kTarget},
              ""},
        TCase{"DeleteFirstLooksForANewFile",
              kUsb,
              {},
              kUnknown,
              kUnknown,
              {},
              {},
              {true},
              {kFirst},
              {kSucceeded},
              {"look " + kFirst, "look " + kTarget, "rename " + kFirst + " " + kTarget},
              ""},
        TCase{"ATakenNameIsDrawnAgain",
              kUsb,
              {{kFirst, kFile}},
              kUnknown,
              kUnknown,
              {},
              {},
              {true},
              {kSecond},
              {kSucceeded},
              {"look " + kFirst, "look " + kSecond, "look " + kTarget,
               "rename " + kSecond + " " + kTarget},
              ""},
        TCase{"AFolderThatCannotBeListedStartsNothing",
              kUsb,
              {{kFirst, kUnlisted}},
              kUnknown,
              kUnknown,
              {},
              {},
              {},
              {},
              {},
              {"look " + kFirst},
              ""},
        TCase{"ACutTransferDropsItsTemporary",
              kUsb,
              {{kTarget, kFile}},
              kKnownFile,
              kUnknown,
              {},
              {},
              {false},
              {kFirst},
              {kFailed},
              {"look " + kFirst, "drop " + kFirst},
              ""},
        TCase{"AFolderOfTheTargetsNameIsKept",
              kUsb,
              {{kTarget, kFolder}},
              kUnknown,
              kUnknown,
              {},
              {},
              {true},
              {kFirst},
              {kFailed},
              {"look " + kFirst, "look " + kTarget, "drop " + kFirst},
              ""},
        TCase{"ADeleteWhoseAnswerIsLostAndNoListingLeavesTheFile",
              kUsb,
              {{kTarget, kUnlisted}},
              kKnownFile,
              kUnknown,
              {},
              {TAnswer::kLost},
              {true},
              {kFirst},
              {kLeftBehind},
              {"look " + kFirst, "delete " + kTarget, "look " + kTarget},
              kFirst},
        TCase{"ALostRenameThatWasCarriedOutIsDone",
              kUsb,
              {},
              kUnknown,
              kUnknown,
              {TAnswer::kLost},
              {},
              {true},
              {kFirst},
              {kSucceeded},
              {"look " + kFirst, "look " + kTarget, "rename " + kFirst + " " + kTarget,
               "look " + kFirst, "look " + kTarget},
              ""},
        TCase{"ARefusalAfterAListedTargetLooksAfreshThenSendsPlainly",
              kUsb,
              {{kTarget, kFile}},
              kKnownFile,
              kUnknown,
              {TAnswer::kRefused, TAnswer::kRefused},
              {},
              {true, true},
              {kFirst, kTarget},
              {kSendAgain, kSucceeded},
              {"look " + kFirst, "delete " + kTarget, "rename " + kFirst + " " + kTarget,
               "look " + kTarget, "rename " + kFirst + " " + kTarget, "look " + kTarget,
               "drop " + kFirst},
              ""},
        TCase{"APlainUploadAfterARefusalThatFailsLeavesTheTemporary",
              kUsb,
              {},
              kUnknown,
              kUnknown,
              {TAnswer::kRefused},
              {},
              {true, false},
              {kFirst, kTarget},
              {kSendAgain, kFailed},
              {"look " + kFirst, "look " + kTarget, "rename " + kFirst + " " + kTarget,
               "look " + kTarget},
              kFirst},
        // Renaming over the old file, as over FTP.
        TCase{"RenameOverReplacesWithoutADelete",
              kFtp,
              {{kTarget, kFile}},
              kKnownFile,
              kKnownAbsent,
              {},
              {},
              {true},
              {kFirst},
              {kSucceeded},
              {"rename " + kFirst + " " + kTarget},
              ""},
        TCase{"ARenameInTheWayDeletesTheOldFileFirst",
              kFtp,
              {{kTarget, kFile}},
              kKnownFile,
              kKnownAbsent,
              {TAnswer::kInTheWay},
              {},
              {true},
              {kFirst},
              {kSucceeded},
              {"rename " + kFirst + " " + kTarget, "delete " + kTarget,
               "rename " + kFirst + " " + kTarget},
              ""},
        TCase{"ALinkThatDoesNotRenameGetsTheFileAgain",
              kFtp,
              {{kTarget, kFile}},
              kKnownFile,
              kKnownAbsent,
              {TAnswer::kRefused},
              {},
              {true, true},
              {kFirst, kTarget},
              {kSendAgain, kSucceeded},
              {"rename " + kFirst + " " + kTarget, "drop " + kFirst},
              ""},
        TCase{"ARefusedDeleteOfAFileStillThereKeepsIt",
              kFtp,
              {{kTarget, kFile}},
              kKnownFile,
              kKnownAbsent,
              {TAnswer::kInTheWay},
              {TAnswer::kRefused},
              {true},
              {kFirst},
              {kFailed},
              {"rename " + kFirst + " " + kTarget, "delete " + kTarget, "look " + kTarget,
               "drop " + kFirst},
              ""},
        TCase{"ALostDeleteLeavesTheNewFileUnderItsTemporaryName",
              kFtp,
              {{kTarget, kFile}},
              kKnownFile,
              kKnownAbsent,
              {TAnswer::kInTheWay},
              {TAnswer::kLost},
              {true},
              {kFirst},
              {kLeftBehind},
              {"rename " + kFirst + " " + kTarget, "delete " + kTarget},
              kFirst}),
    [](const auto& info) { return std::string(info.param.Name); });

// A target whose name leaves no room for a temporary one is sent to straight; a link whose
// receiver keeps an overwritten file's tail has the old file deleted first, a folder never.
TEST(ReplacingUpload, ANameWithoutRoomForATemporaryOneIsSentStraight) {
  const std::string target = "\\" + std::string(85, 'F') + "\\Game.tap";
  ASSERT_FALSE(HasReplacementName(target));
  for (const TLooked there : {TLooked::kAbsent, TLooked::kFile, TLooked::kFolder}) {
    for (const TReplaceHabits& habits : {kUsb, kFtp}) {
      TFakeLink link;
      if (there != TLooked::kAbsent) link.Folder[target] = there;
      TReplacingUpload upload(link, habits);
      const bool refused = habits.ClearsBeforePlainUpload && there == TLooked::kFolder;
      EXPECT_EQ(upload.Begin(target, {}), refused ? "" : target);
      std::vector<std::string> asked;
      if (habits.ClearsBeforePlainUpload) asked.push_back("look " + target);
      if (habits.ClearsBeforePlainUpload && there == TLooked::kFile)
        asked.push_back("clear " + target);
      EXPECT_EQ(link.Journal, asked);
      if (refused) continue;
      EXPECT_EQ(upload.Ended(false), TUploadStep::kFailed);
      EXPECT_TRUE(upload.LeftBehind().empty());
    }
  }
}

}  // namespace
