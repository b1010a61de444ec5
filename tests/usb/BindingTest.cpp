// Loading the USB access library by file name and looking its entries up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "UsbTestSupport.h"

namespace fs = std::filesystem;

using UsbBindingTest = TUsbTest;

TEST_F(UsbBindingTest, LoadsTheNamedFileWithAllEntriesWhicheverNameIsChosen) {
  for (const bool vista : {false, true}) {
    SelectUsbLibrary(vista);
    auto receiver = MakeReceiver();
    EXPECT_TRUE(receiver->LibraryLoaded()) << "Vista: " << vista;
    EXPECT_TRUE(receiver->Library().MissingEntries().empty()) << "Vista: " << vista;
  }
}

TEST_F(UsbBindingTest, WithoutTheVariableAPackagesLibraryIsNotLoaded) {
  // Both names in the package folder, as a package made for the Windows program carries them.
  fs::copy_file(RECEIVER_SIM_PATH, package->Path() / "XP.DLL");
  fs::create_symlink("XP.DLL", package->Path() / "Vista.DLL");
  unsetenv(kUsbLibraryVariable);
  for (const bool vista : {false, true}) {
    SelectUsbLibrary(vista);
    const auto library = TUsbLibrary::LoadSelected();
    if (!library->Loaded()) continue;
    // Only a library installed on this machine may have loaded, never the package's.
    const auto folders = InstalledUsbLibraryFolders();
    EXPECT_TRUE(std::any_of(folders.begin(), folders.end(),
                            [](const std::string& folder) {
                              return fs::exists(fs::path(folder) / SelectedUsbLibraryName());
                            }))
        << "Vista: " << vista;
  }
  for (const std::string& folder : InstalledUsbLibraryFolders())
    EXPECT_NE(fs::weakly_canonical(folder), fs::weakly_canonical(package->Path()));
}

TEST_F(UsbBindingTest, ANamedFileThatDoesNotLoadLeavesNoLibrary) {
  ScratchFolder other;
  other.Write("XP.DLL", "not a library");
  for (const fs::path& named :
       {other.Path() / "XP.DLL", other.Path() / "missing.so", other.Path()}) {
    setenv(kUsbLibraryVariable, named.c_str(), 1);
    EXPECT_FALSE(TUsbLibrary::LoadSelected()->Loaded()) << named;
  }
}

TEST_F(UsbBindingTest, LooksInTheFoldersInOrderAndSkipsAFileThatDoesNotLoad) {
  ScratchFolder first, second;
  first.Write("XP.DLL", "not a library");
  fs::copy_file(RECEIVER_SIM_PATH, second.Path() / "XP.DLL");
  auto library = TUsbLibrary::Load(
      "XP.DLL", {"", (package->Path() / "nowhere").string(), first.Path(), second.Path()});
  EXPECT_TRUE(library->Loaded());
}

TEST_F(UsbBindingTest, MissingLibraryCallsNothingAndRefusesNotification) {
  setenv(kUsbLibraryVariable, (package->Path() / "missing.so").c_str(), 1);
  auto receiver = TTopfieldReceiver::Create();
  events.Attach(*receiver);
  EXPECT_FALSE(receiver->LibraryLoaded());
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
  EXPECT_FALSE(receiver->CopyFile("a.tap", "#:\\ProgramFiles\\a.tap"));
}

TEST_F(UsbBindingTest, AnEntryMissingFromTheLibraryCountsAsAFailedOperation) {
  auto loaded = TUsbLibrary::LoadSelected();
  TUsbFunctions functions = loaded->Functions();
  functions.UsbTaskFileSend = nullptr;
  ASSERT_TRUE(sim.Plug());
  auto receiver = TTopfieldReceiver::Create(std::make_shared<const TUsbLibrary>(functions));
  events.Attach(*receiver);
  receiver->StartDeviceNotification();
  ASSERT_TRUE(receiver->Connected());
  const fs::path source = package->Write("Game.tap", "data");

  EXPECT_FALSE(receiver->CopyFile(source.string(), "#:\\ProgramFiles\\Game.tap"));
  EXPECT_FALSE(receiver->TransferRunning());
  EXPECT_EQ(receiver->Library().MissingEntries(), std::vector<std::string>{"UsbTaskFileSend"});
  // The locks went with the refused start: a later exchange still works.
  EXPECT_TRUE(receiver->DirectoryExists("\\ProgramFiles"));
}
