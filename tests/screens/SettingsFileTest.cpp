#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <string>

#include "ScreensTest.h"
#include "app/MainWindow.h"
#include "settings/ConnectionSettings.h"
#include "settings/RunDefaults.h"
#include "settings/SecretStore.h"
#include "toolkit/Clock.h"
#include "util/TextRoutines.h"

namespace {

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::tm At(int year, int month, int day, int hour, int minute, int second) {
  std::tm when{};
  when.tm_year = year - 1900;
  when.tm_mon = month - 1;
  when.tm_mday = day;
  when.tm_hour = hour;
  when.tm_min = minute;
  when.tm_sec = second;
  return when;
}

class SettingsFileTest : public TScreensTest {
 protected:
  std::string Ini() const { return package->Read("Stowmaster.ini"); }
  void WriteIni(const std::string& content) { PackageFile("Stowmaster.ini", content); }
  // A new window with the design values, as the next run of the program starts with.
  void NextRun() {
    form.reset();
    form = CreateMainWindow();
    SettingsRun.NoConfigScreens = false;
  }
  // The value part of the first line that starts with the key and "=".
  std::string StoredValue(const std::string& key) const {
    for (const std::string& line : CrLfLines(Ini()))
      if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
    return "<missing>";
  }
};

TEST_F(SettingsFileTest, NoFileLeavesTheDesignValues) {
  LoadSettings();
  EXPECT_EQ(form->CommsSeln->ItemIndex(), 0);
  EXPECT_EQ(form->IPA3->Text(), "  1");
  EXPECT_EQ(form->port->Text(), "  21");
  EXPECT_EQ(form->Password->Text(), "mulberry");
  EXPECT_EQ(form->ServerIDSeln->ItemIndex(), 0);
  EXPECT_FALSE(SettingsRun.NoConfigScreens);
  EXPECT_FALSE(package->Exists("Stowmaster.ini"));
}

TEST_F(SettingsFileTest, RoundTripKeepsForeignLinesAndTheChoices) {
  const std::string foreign =
      "; written by hand\r\n"
      "[Other]\r\n"
      "Colour = blue  \r\n"
      "\r\n"
      "[FTP Settings]\r\n"
      "Passive=1\r\n";
  WriteIni(foreign);
  SetWallClock([] { return At(2024, 3, 5, 14, 7, 9); });

  form->CommsSeln->SetItemIndex(2);
  form->IPA1->SetText("10");
  form->IPA4->SetText("250");
  form->ServerName->SetText("toppy.local");  // selects the host name
  form->port->SetText("2121");
  form->UserName->SetText(" admin");
  form->Password->SetText("s3cret pass");
  SaveSettings();

  const std::string ini = Ini();
  for (const char* line : {"; written by hand\r\n", "[Other]\r\nColour = blue  \r\n",
                           "[FTP Settings]\r\nPassive=1\r\n"})
    EXPECT_TRUE(Contains(ini, line)) << line << "\nin\n" << ini;
  EXPECT_EQ(StoredValue("Aim"), "This is ini file for Stowmaster");
  const std::tm when = At(2024, 3, 5, 14, 7, 9);
  EXPECT_EQ(StoredValue("Stored: "), ShortDateText(when) + " " + LongTimeText(when));
  EXPECT_EQ(StoredValue("Mode"), "2");
  EXPECT_EQ(StoredValue("IP Field 1"), "10 ");
  EXPECT_EQ(StoredValue("IP Field 3"), "  1");  // as the field holds it
  EXPECT_EQ(StoredValue("Server Name"), "toppy.local");
  EXPECT_EQ(StoredValue("IDType"), "1");
  EXPECT_EQ(StoredValue("Port"), "2121");
  EXPECT_EQ(StoredValue("NoConfigScreens"), "0");
  EXPECT_FALSE(Contains(ini, "s3cret"));

  NextRun();
  LoadSettings();
  EXPECT_EQ(form->CommsSeln->ItemIndex(), 2);
  EXPECT_EQ(Trim(form->IPA1->Text()), "10");
  EXPECT_EQ(Trim(form->IPA3->Text()), "1");
  EXPECT_EQ(Trim(form->IPA4->Text()), "250");
  EXPECT_EQ(form->ServerName->Text(), "toppy.local");
  EXPECT_EQ(form->ServerIDSeln->ItemIndex(), 1);
  EXPECT_EQ(Trim(form->port->Text()), "2121");
  EXPECT_EQ(form->UserName->Text(), "admin");  // read back trimmed
  EXPECT_EQ(form->Password->Text(), "s3cret pass");
  EXPECT_FALSE(SettingsRun.NoConfigScreens);
}

TEST_F(SettingsFileTest, StoredStampLeavesOutTheTimeAtMidnight) {
  SetWallClock([] { return At(2024, 12, 31, 0, 0, 0); });
  SaveSettings();
  EXPECT_EQ(StoredValue("Stored: "), ShortDateText(At(2024, 12, 31, 0, 0, 0)));
}

TEST_F(SettingsFileTest, StoredChoiceIsAppliedAfterTheFieldsThatSelectOne) {
  struct Case {
    const char* file;
    int idType;
  };
  const Case cases[] = {
      // The IP fields differ from the window's: their change events select the address.
      {"[FTP Settings]\nIP Field 1=10\nIP Field 2=0\nIDType=1\n", 1},
      // The host name differs: its change event selects the host name.
      {"[FTP Settings]\nServer Name=nas\nIDType=0\n", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    NextRun();
    WriteIni(c.file);
    LoadSettings();
    EXPECT_EQ(form->ServerIDSeln->ItemIndex(), c.idType);
  }
}

TEST_F(SettingsFileTest, NumbersOutOfRangeOrGarbled) {
  struct Case {
    const char* mode;
    const char* idType;
    const char* noConfig;
    int modeItem;
    int idItem;
    bool skip;
  };
  const Case cases[] = {
      {"7", "5", "1", 2, 1, true},
      {"-1", "-3", "2", -1, -1, true},
      {"x", "1.5", "yes", 0, 0, false},
      {"+1", " 1 ", "0", 1, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("Mode=") + c.mode + " IDType=" + c.idType +
                 " NoConfigScreens=" + c.noConfig);
    NextRun();
    WriteIni(std::string("[Comms Settings]\nMode=") + c.mode + "\n[FTP Settings]\nIDType=" +
             c.idType + "\n[Application Settings]\nNoConfigScreens=" + c.noConfig + "\n");
    LoadSettings();
    EXPECT_EQ(form->CommsSeln->ItemIndex(), c.modeItem);
    EXPECT_EQ(form->ServerIDSeln->ItemIndex(), c.idItem);
    EXPECT_EQ(SettingsRun.NoConfigScreens, c.skip);
  }
}

TEST_F(SettingsFileTest, NoConfigScreensIsOnlyEverRead) {
  WriteIni("[Application Settings]\r\nNoConfigScreens=1\r\n");
  LoadSettings();
  ASSERT_TRUE(SettingsRun.NoConfigScreens);
  SaveSettings();
  EXPECT_EQ(StoredValue("NoConfigScreens"), "0");
}

TEST_F(SettingsFileTest, PasswordIsStoredProtectedForThisUser) {
  form->Password->SetText("mulberry");
  SaveSettings();

  const std::string stored = StoredValue("Password");
  EXPECT_NE(stored, "mulberry");
  EXPECT_FALSE(Contains(Ini(), "mulberry"));
  const std::filesystem::path keyFolder = config->Path() / "stowmaster";
  EXPECT_TRUE(std::filesystem::exists(keyFolder / "secret.key"));
  TSecretStore sameUser(keyFolder);
  EXPECT_EQ(sameUser.Unprotect(stored), "mulberry");

  NextRun();
  form->Password->SetText("something else");
  LoadSettings();
  EXPECT_EQ(form->Password->Text(), "mulberry");
}

TEST_F(SettingsFileTest, ClearPasswordIsTakenAsClearText) {
  WriteIni("[FTP Settings]\r\nPassword=hunter2\r\n");
  LoadSettings();
  EXPECT_EQ(form->Password->Text(), "hunter2");

  // The next write stores the clear value protected.
  SaveSettings();
  EXPECT_FALSE(Contains(Ini(), "hunter2"));
  TSecretStore sameUser(config->Path() / "stowmaster");
  EXPECT_EQ(sameUser.Unprotect(StoredValue("Password")), "hunter2");
}

// Another user's value (or one whose key file was lost) is not used as the password, nor
// protected a second time: it stays as it is until a new password is typed.
TEST_F(SettingsFileTest, PasswordThisUserCannotReadIsKeptAndAskedFor) {
  TSecretStore otherUser(config->Path() / "another-user");
  const std::optional<std::string> foreign = otherUser.Protect("their secret");
  ASSERT_TRUE(foreign) << otherUser.LastError();
  WriteIni("[FTP Settings]\r\nPassword=" + *foreign + "\r\n");
  ResetRunState();  // as the run does before the settings are read

  LoadSettings();
  EXPECT_EQ(form->Password->Text(), "");
  EXPECT_EQ(DisplayRun.LogLines[DisplayRun.LogLineCount - 1],
            "The stored FTP password cannot be read by this user - please enter it again");
  SaveSettings();
  EXPECT_EQ(StoredValue("Password"), *foreign);
  EXPECT_EQ(otherUser.Unprotect(StoredValue("Password")), "their secret");

  form->Password->SetText("typed anew");
  SaveSettings();
  TSecretStore sameUser(config->Path() / "stowmaster");
  EXPECT_EQ(sameUser.Unprotect(StoredValue("Password")), "typed anew");
}

TEST_F(SettingsFileTest, PasswordThatCannotBeProtectedIsNotStoredInClear) {
  WriteIni("[FTP Settings]\r\nPassword=old value\r\n");
  // The config home is a file, so no key folder can be made in it.
  const std::filesystem::path blocked = config->Write("not-a-folder", "x");
  setenv("XDG_CONFIG_HOME", blocked.c_str(), 1);
  form->Password->SetText("new secret");

  testing::internal::CaptureStderr();
  SaveSettings();
  const std::string errors = testing::internal::GetCapturedStderr();

  EXPECT_TRUE(Contains(errors, "password was not saved")) << errors;
  EXPECT_FALSE(Contains(Ini(), "new secret"));
  EXPECT_EQ(StoredValue("Password"), "old value");
  EXPECT_EQ(StoredValue("Mode"), "0");  // the other keys are written all the same
}

TEST_F(SettingsFileTest, UnwritableFileIsReportedOnceAndTheRunGoesOn) {
  ReceiverRun.AppDir = Package("missing-folder") + "/";
  testing::internal::CaptureStderr();
  SaveSettings();
  const std::string errors = testing::internal::GetCapturedStderr();
  EXPECT_TRUE(Contains(errors, "Stowmaster.ini")) << errors;
  EXPECT_EQ(errors.find("Stowmaster.ini"), errors.rfind("Stowmaster.ini")) << errors;
}

}  // namespace

// Other tools read the settings file too: Python's profile-file reader takes ours as written.
TEST_F(SettingsFileTest, PythonsConfigParserReadsOurFile) {
  form->CommsSeln->SetItemIndex(2);
  form->ServerName->SetText("toppy-slug");
  SaveSettings();
  const std::string script =
      "import configparser, sys\n"
      "p = configparser.ConfigParser(interpolation=None)\n"
      "p.optionxform = str\n"
      "p.read(sys.argv[1])\n"
      "print(p['Comms Settings']['Mode'], p['FTP Settings']['Server Name'],"
      " p['FTP Settings']['IP Field 3'], p['Application Settings']['NoConfigScreens'],"
      " 'Stored' in p['Intro'])\n";
  package->Write("read_ini.py", script);
  const std::string command = "/usr/bin/python3 " + (package->Path() / "read_ini.py").string() +
                              " " + (package->Path() / "Stowmaster.ini").string() + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string output;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe) != nullptr) output += buffer;
  EXPECT_EQ(pclose(pipe), 0) << output;
  EXPECT_EQ(output, "2 toppy-slug 1 0 True\n");
}
