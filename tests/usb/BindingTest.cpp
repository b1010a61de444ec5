// Loading the USB access library by file name and looking its entries up.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "UsbTestSupport.h"

namespace fs = std::filesystem;

using UsbBindingTest = TUsbTest;

TEST_F(UsbBindingTest, LoadsTheChosenFileFromThePackageFolderWithAllEntries) {
  auto receiver = MakeReceiver();
  EXPECT_TRUE(receiver->LibraryLoaded());
  EXPECT_TRUE(receiver->Library().MissingEntries().empty());
}

TEST_F(UsbBindingTest, VistaDriverLoadsVistaDll) {
  // The argument true selects Vista.DLL, which the package folder does not hold yet, so the first
  // receiver gets no library.
  SelectUsbLibrary(true);
  EXPECT_FALSE(MakeReceiver()->LibraryLoaded()) << "only XP.DLL is installed";
  // As installed: Vista.DLL a relative link to XP.DLL beside it.
  fs::create_symlink("XP.DLL", package->Path() / "Vista.DLL");
  EXPECT_TRUE(MakeReceiver()->LibraryLoaded());
}

TEST_F(UsbBindingTest, LooksInTheFoldersInOrderAndSkipsAFileThatDoesNotLoad) {
  // The file in the first folder has the right name but is plain text, and one folder in the list
  // does not exist. Neither may end the search before it reaches the real copy in the second
  // folder.
  ScratchFolder first, second;
  first.Write("XP.DLL", "not a library");
  fs::copy_file(package->Path() / "XP.DLL", second.Path() / "XP.DLL");
  auto library = TUsbLibrary::Load(
      "XP.DLL", {"", (package->Path() / "nowhere").string(), first.Path(), second.Path()});
  EXPECT_TRUE(library->Loaded());
}

TEST_F(UsbBindingTest, MissingLibraryCallsNothingAndRefusesNotification) {
  // An empty folder list leaves nowhere to look, so the component exists but has no library.
  auto receiver = TTopfieldReceiver::Create(std::vector<std::string>{});
  events.Attach(*receiver);
  EXPECT_FALSE(receiver->LibraryLoaded());
  // Caught by hand because both the text and the code of the error are checked.
  try {
    receiver->StartDeviceNotification();
    FAIL() << "no error";
  } catch (const EPvrError& error) {
    EXPECT_STREQ(error.what(), "TFDLL.DLL not found.");
    EXPECT_EQ(error.ErrorCode, 0xF00004u);
  }
  EXPECT_TRUE(events.Names.empty()) << "raised before any event";
  // Operations of a component without a library fail quietly.
  EXPECT_FALSE(receiver->DirectoryExists("#:\\ProgramFiles"));
  // The copy is refused by its return value; only starting notification raises an error.
  EXPECT_FALSE(receiver->CopyFile("a.tap", "#:\\ProgramFiles\\a.tap"));
}

TEST_F(UsbBindingTest, AnEntryMissingFromTheLibraryCountsAsAFailedOperation) {
  auto loaded = TUsbLibrary::Load("XP.DLL", {ReceiverRun.AppDir});
  // This is a copy of the function table, so clearing one entry leaves the loaded library as it
  // was. The other pointers still lead into that library, which is why loaded stays in scope to
  // the end of the test.
  TUsbFunctions functions = loaded->Functions();
  functions.UsbTaskFileSend = nullptr;
  ASSERT_TRUE(sim.Plug());
  auto receiver = TTopfieldReceiver::Create(std::make_shared<const TUsbLibrary>(functions));
  events.Attach(*receiver);
  // Connecting does not need the cleared entry, so the gap first shows when an upload is started.
  receiver->StartDeviceNotification();
  ASSERT_TRUE(receiver->Connected());
  const fs::path source = package->Write("Game.tap", "data");

  // The refusal comes from CopyFile itself, and no transfer is left marked as running.
  EXPECT_FALSE(receiver->CopyFile(source.string(), "#:\\ProgramFiles\\Game.tap"));
  EXPECT_FALSE(receiver->TransferRunning());
  EXPECT_EQ(receiver->Library().MissingEntries(), std::vector<std::string>{"UsbTaskFileSend"});
  // The locks went with the refused start: a later exchange still works.
  EXPECT_TRUE(receiver->DirectoryExists("\\ProgramFiles"));
}
