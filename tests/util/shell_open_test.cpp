/*
 * Checks ShellOpen's messages and the request it passes on, first with a launcher put in by the
 * test, then by starting a real script and a missing program.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "ScratchFolder.h"
#include "toolkit/Shell.h"
#include "util/ShellOpen.h"

TEST(ShellOpen, MessageFollowsTheShellResult) {
  for (const auto& [result, expected] :
       {std::pair{42, "OK"},
        {2, "The specified file was not found."},
        {5, "The operating system denied access to the specified file."}}) {
    // The value is copied into the lambda by name because C++17 does not let it capture a
    // structured binding directly.
    SetShellLauncher([result = result](const TShellRequest&) { return result; });
    std::string message = "untouched";
    ShellOpen("x", "", "", nullptr, message);
    EXPECT_EQ(message, expected) << result;
  }
  // The result here is 9, for which the message must be left as it was.
  SetShellLauncher([](const TShellRequest&) { return 99 - 90; });
  std::string message = "untouched";
  ShellOpen("x", "", "", nullptr, message);
  EXPECT_EQ(message, "untouched");
  // The launcher outlives the test, and the later tests that start real programs need the normal
  // one back.
  ResetShellLauncher();
}

TEST(ShellOpen, ParametersOfAnyLengthArriveWhole) {
  const std::string longParameter(500, 'p');
  TShellRequest seen;
  SetShellLauncher([&](const TShellRequest& request) {
    seen = request;
    return 42;
  });
  std::string message;
  ShellOpen("prog", longParameter, "/tmp", nullptr, message);
  EXPECT_EQ(seen.Parameters, longParameter);
  ResetShellLauncher();
}

TEST(ShellOpen, StartsAProgramWithItsParameterAsOneArgument) {
  ScratchFolder folder;
  // The script writes each argument followed by "|", then its working folder, so a split argument
  // would show as an extra bar.
  const auto script =
      folder.Write("record.sh", "#!/bin/sh\nprintf '%s|' \"$@\" > \"$0.out\"\npwd >> \"$0.out\"\n");
  std::filesystem::permissions(script, std::filesystem::perms::owner_all);
  std::string message;
  ShellOpen(script.string(), "a file; with $(spaces)", folder.Path().string(), nullptr, message);
  EXPECT_EQ(message, "OK");
  // The program runs on its own, so the test polls for up to 2 seconds. The file appears before
  // pwd has added its line, hence the short wait after it.
  for (int i = 0; i < 200 && !folder.Exists("record.sh.out"); ++i) usleep(10000);
  usleep(20000);
  EXPECT_EQ(folder.Read("record.sh.out"),
            "a file; with $(spaces)|" + std::filesystem::canonical(folder.Path()).string() + "\n");
}

TEST(ShellOpen, MissingProgramIsFileNotFound) {
  std::string message;
  ShellOpen("/nonexistent/TFDN_USB.exe", "x", "", nullptr, message);
  EXPECT_EQ(message, "The specified file was not found.");
}
