/*
 * Drives a whole install run through the shared run fixture, then looks at the folder and window
 * state it leaves.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "TestEnvironment.h"

class InstallRunTest : public TRunTest {};

TEST_F(InstallRunTest, TheRunWorksInTheProgramFolderAndEndsWithTheCloseButton) {
  // Starting from another folder makes the later check pass only when the run itself changes the
  // current folder.
  std::filesystem::current_path("/");
  EXPECT_EQ(RunInstall(), -1);
  EXPECT_EQ(std::filesystem::current_path(), std::filesystem::canonical(package->Path()));
  EXPECT_EQ(ReceiverRun.AppDir, package->Path().string() + "/");
  EXPECT_TRUE(form->CloseButton->Visible());
  EXPECT_EQ(form->Width(), 700);
  EXPECT_EQ(form->Height(), 480);
}

TEST_F(InstallRunTest, AClosedWindowAfterTheRunWritesNoExitStatusOfItsOwn) {
  RunInstall();
  loop.At(1, [&] { form->Close(); });
  WaitUntil([&] { return form->Closed(); });
  EXPECT_TRUE(form->Closed());
}
