// "DeleteFile:", "MkDir:" and "RmDir:" on either side and in demonstration mode.
#include <filesystem>

#include "ReceiverTestFixture.h"
#include "receiver/FileActions.h"

namespace fs = std::filesystem;

namespace {

using FolderActionsTest = TReceiverTest;

// UseUsb is not called here, so the actions run in demonstration mode. An argument that begins
// with a backslash names a receiver path, which the messages show with "#:" in front.
TEST_F(FolderActionsTest, DemonstrationChangesNothingAndReportsSuccess) {
  DoDeleteFile("\\ProgramFiles\\Old.tap");
  // DoMkDir drops the closing backslash before it reports, so "\ProgramFiles\New\" is logged as
  // "#:\ProgramFiles\New".
  DoMkDir("\\ProgramFiles\\New\\");
  DoRmDir("\\ProgramFiles\\Gone");
  // The whole log is compared, so an extra line, another order or a changed letter in a message
  // fails the test.
  EXPECT_EQ(Log(),
            (std::vector<std::string>{"Deleting: \\ProgramFiles\\Old.tap",
                                      "Successfully deleted \"#:\\ProgramFiles\\Old.tap\"",
                                      "Making directory \"#:\\ProgramFiles\\New\"",
                                      "Succesfully made directory \"#:\\ProgramFiles\\New\"",
                                      "Deleting directory \"#:\\ProgramFiles\\Gone\"",
                                      "Succesfully deleted directory \"#:\\ProgramFiles\\Gone\""}));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

// The existence test on a local folder reaches the disk even in demonstration mode. Backup is
// there and is reported as existing, while Fresh is absent and gets the success message although
// no folder appears.
TEST_F(FolderActionsTest, DemonstrationTestsLocalFoldersForReal) {
  fs::create_directory(package->Path() / "Backup");
  // An argument without a leading backslash is local, and the message shows it under AppDir().
  DoMkDir("Backup");
  DoMkDir("Fresh");
  EXPECT_TRUE(Logged("Directory \"" + AppDir() + "Backup\" already exists"));
  EXPECT_TRUE(Logged("Succesfully made directory \"" + AppDir() + "Fresh\""));
  EXPECT_FALSE(package->Exists("Fresh"));  // nothing is made in demonstration mode
}

TEST_F(FolderActionsTest, ReceiverFoldersAndFiles) {
  UseUsb();
  // The file also gives the receiver its ProgramFiles folder. DoMkDir needs that parent, since a
  // missing one makes it fail, as RefusedOperationsFailTheRun shows.
  ReceiverFile("ProgramFiles/Old.tap", "x");
  ReceiverFile("ProgramFiles/Full/Inside.tap", "x");
  DoDeleteFile("\\ProgramFiles\\Old.tap");
  DoMkDir("\\ProgramFiles\\New\\");
  // This is the same folder as above, named without the closing backslash. It is found to exist
  // before any attempt, so the log has no second "Making directory" line and the run does not
  // fail.
  DoMkDir("\\ProgramFiles\\New");
  // Unlike DoMkDir, DoRmDir keeps the closing backslash in its messages, hence the "New\" in the
  // last two log lines. The folder is removed all the same.
  DoRmDir("\\ProgramFiles\\New\\");
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "Deleting: \\ProgramFiles\\Old.tap",
                       "Successfully deleted \"#:\\ProgramFiles\\Old.tap\"",
                       "Making directory \"#:\\ProgramFiles\\New\"",
                       "Succesfully made directory \"#:\\ProgramFiles\\New\"",
                       "Directory \"#:\\ProgramFiles\\New\" already exists",
                       "Deleting directory \"#:\\ProgramFiles\\New\\\"",
                       "Succesfully deleted directory \"#:\\ProgramFiles\\New\\\""}));
  EXPECT_FALSE(receiverDisk.Exists("ProgramFiles/Old.tap"));
  EXPECT_FALSE(receiverDisk.Exists("ProgramFiles/New"));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

// Deleting what is already gone leaves things as the script wanted them, so it is logged but must
// not set InstallFailed.
TEST_F(FolderActionsTest, NothingToDoIsNotAFailure) {
  UseUsb();
  // The parent folder exists, so what is missing is the named file or folder itself and not the
  // path to it.
  fs::create_directories(receiverDisk.Path() / "ProgramFiles");
  DoDeleteFile("\\ProgramFiles\\Missing.tap");
  DoRmDir("\\ProgramFiles\\Missing");
  DoDeleteFile("Missing.ini");
  EXPECT_TRUE(Logged("\"#:\\ProgramFiles\\Missing.tap\" did not exist so unable to delete"));
  EXPECT_TRUE(Logged("Directory \"#:\\ProgramFiles\\Missing\" already deleted"));
  EXPECT_TRUE(Logged("\"" + AppDir() + "Missing.ini\" did not exist so unable to delete"));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
}

TEST_F(FolderActionsTest, RefusedOperationsFailTheRun) {
  UseUsb();
  ReceiverFile("ProgramFiles/Full/Inside.tap", "x");
  PackageFile("Blocker", "a file, not a folder");
  // Each row is an action the file system itself turns down: removing a folder that still has a
  // file in it, making a folder whose parent is missing, and making a folder where a file has the
  // name.
  const struct {
    void (*action)(const std::string&);
    const char* argument;
    // The message is a std::string because the last row builds its text from AppDir() at run time.
    std::string message;
  } cases[] = {
      {DoRmDir, "\\ProgramFiles\\Full",
       "Error: Failed to delete directory \"#:\\ProgramFiles\\Full\""},
      {DoMkDir, "\\ProgramFiles\\Missing\\Child",
       "Error: Failed to make directory \"#:\\ProgramFiles\\Missing\\Child\""},
      {DoMkDir, "Blocker", "Error: Failed to make directory \"" + AppDir() + "Blocker\""},
  };
  for (const auto& [action, argument, message] : cases) {
    SCOPED_TRACE(argument);
    // The flag is cleared for each row. Otherwise the failure of the first row would satisfy the
    // check in the later ones.
    ReceiverRun.InstallFailed = false;
    action(argument);
    EXPECT_TRUE(Logged(message));
    EXPECT_TRUE(ReceiverRun.InstallFailed);
  }
  // A refused action must leave what stood in its way untouched, both the file inside the full
  // folder and the local file named Blocker.
  EXPECT_TRUE(receiverDisk.Exists("ProgramFiles/Full/Inside.tap"));
  EXPECT_EQ(package->Read("Blocker"), "a file, not a folder");
}

TEST_F(FolderActionsTest, LocalDeleteAndFoldersOverALink) {
  UseUsb();
  PackageFile("Guide.bak", "x");
  // The local name is matched without regard to case, so "guide.BAK" removes Guide.bak.
  DoDeleteFile("guide.BAK");
  DoMkDir("Backup");
  DoRmDir("Backup");
  EXPECT_FALSE(package->Exists("Guide.bak"));
  EXPECT_FALSE(package->Exists("Backup"));
  EXPECT_TRUE(Logged("Succesfully made directory \"" + AppDir() + "Backup\""));
  EXPECT_TRUE(Logged("Succesfully deleted directory \"" + AppDir() + "Backup\""));
  EXPECT_FALSE(ReceiverRun.InstallFailed);
  // Even with a receiver connected, local paths must not cause a single call to the component.
  EXPECT_TRUE(usb->Calls.empty());
}

// A package whose "Destination" is a link to the user's folder: the local actions refuse it, and
// the user's files and folders stay.
TEST_F(FolderActionsTest, LocalActionsNeverPassALinkInThePackage) {
  UseUsb();
  ScratchFolder own;
  own.Write("Notes.txt", "the user's");
  own.Write("Empty/.keep", "");
  // Writing the file and removing it again leaves Empty as an existing folder with nothing in it,
  // so the refusal below cannot come from its contents.
  fs::remove(own.Path() / "Empty/.keep");
  fs::create_directory_symlink(own.Path(), package->Path() / "Destination");
  // With a Destination in the package, the messages name paths under it. In
  // NothingToDoIsNotAFailure, which makes none, the local path lies directly under AppDir().
  const std::string in = AppDir() + "Destination\\";
  DoDeleteFile("Notes.txt");
  DoMkDir("Made");
  DoRmDir("Empty");
  EXPECT_TRUE(Logged("Error: Failed to delete \"" + in + "Notes.txt\""));
  EXPECT_TRUE(Logged("Error: Failed to make directory \"" + in + "Made\""));
  EXPECT_TRUE(Logged("Error: Failed to delete directory \"" + in + "Empty\""));
  EXPECT_EQ(own.Read("Notes.txt"), "the user's");
  EXPECT_FALSE(own.Exists("Made"));
  EXPECT_TRUE(own.Exists("Empty"));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
}

TEST_F(FolderActionsTest, ReceiverFailureWhileDeletingIsReported) {
  TFakeUsbComponent& link = UseUsb();
  ReceiverFile("ProgramFiles/Old.tap", "x");
  // From here on the component's calls raise, so both the existence test and the delete meet an
  // exception. Neither may escape DoDeleteFile; each one becomes a log line.
  link.Throws = true;
  DoDeleteFile("\\ProgramFiles\\Old.tap");
  // The existence test's exception counts as "exists"; the delete's as "not deleted".
  EXPECT_EQ(Log(), (std::vector<std::string>{
                       "Deleting: \\ProgramFiles\\Old.tap", "FileExists exception failure",
                       "Delete file exception failure",
                       "Error: Failed to delete \"#:\\ProgramFiles\\Old.tap\""}));
  EXPECT_TRUE(ReceiverRun.InstallFailed);
}

}  // namespace
