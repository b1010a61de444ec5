/*
 * Feeds each file of the stored corpus to the fuzzer's entry function, with the file name in the
 * trace of a failure.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "fuzz/ScriptFuzzEntry.h"
#include "toolkit/EventLoop.h"
#include "ui/MainForm.h"

// Replays the fuzzer's corpus through the same entry, so every run of the tests checks it.
TEST(ScriptCorpus, EveryInputReadsAndBuildsCleanly) {
  const std::filesystem::path corpus =
      std::filesystem::path(STOWMASTER_FIXTURES) / "scripts-corpus";
  int inputs = 0;
  for (const auto& entry : std::filesystem::directory_iterator(corpus)) {
    std::ifstream file(entry.path(), std::ios::binary);
    // The extra parentheses keep this from being parsed as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(file)),
                            std::istreambuf_iterator<char>());
    SCOPED_TRACE(entry.path().filename().string());
    RunScriptInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ++inputs;
  }
  // Without a minimum, an emptied corpus folder would pass unnoticed.
  EXPECT_GT(inputs, 10);
  // Both are process-wide, so they are cleared for the tests that follow.
  SetLoop(nullptr);
  MainForm = nullptr;
}
