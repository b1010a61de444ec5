#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreensTest.h"
#include "settings/OutcomeFile.h"
#include "toolkit/Shell.h"

namespace {

class OutcomeFileTest : public TScreensTest {
 protected:
  // The text of each link range in the pane.
  std::vector<std::string> Links() const {
    std::vector<std::string> links;
    const std::string text = form->Memo->Text();
    for (const TTextFormat& format : form->Memo->Formats())
      if (format.Link) links.push_back(text.substr(format.Start, format.End - format.Start));
    return links;
  }
};

TEST_F(OutcomeFileTest, ShowsTheFileWithWebAndMailLinksMarked) {
  PackageFile("Install Success.txt",
              "All done.\r\n"
              "See http://example.com/tap/help.html for help\r\n"
              "Updates: https://updates.example.org/latest\r\n"
              "Write to mailto:author@example.com if it fails\n"
              "Last line without a break http://end.example.net");
  form->ProgressPanel->Show();
  ShowTextFile("Install Success.txt");

  const std::vector<std::string> expectedLines = {
      "All done.", "See http://example.com/tap/help.html for help",
      "Updates: https://updates.example.org/latest",
      "Write to mailto:author@example.com if it fails",
      "Last line without a break http://end.example.net"};
  EXPECT_EQ(form->Memo->Lines(), expectedLines);
  const std::vector<std::string> expectedLinks = {
      "http://example.com/tap/help.html", "https://updates.example.org/latest",
      "mailto:author@example.com", "http://end.example.net"};
  EXPECT_EQ(Links(), expectedLinks);
  EXPECT_TRUE(form->Memo->Showing());
  EXPECT_TRUE(form->Memo->VerticalScrollBar);
  EXPECT_FALSE(form->ProgressPanel->Visible());
  EXPECT_EQ(form->memoPanel->Width(), form->Width() - 6);
  EXPECT_EQ(form->memoPanel->Height(), form->Height() - 80);
}

TEST_F(OutcomeFileTest, ClickedLinkGoesToTheSystem) {
  std::vector<std::string> opened;
  SetShellLauncher([&](const TShellRequest& request) {
    opened.push_back(request.File);
    return 42;
  });
  PackageFile("Install Error.txt", "Ask mailto:help@example.com now\r\n");
  ShowTextFile("Install Error.txt");
  form->Memo->Mouse(TMouseAction::LeftPress, form->Memo->PositionOf(0, 8));
  EXPECT_EQ(opened, std::vector<std::string>{"mailto:help@example.com"});
}

TEST_F(OutcomeFileTest, NamesAsAWindowsAuthorWritesThem) {
  PackageFile("Docs/Install Success.txt", "found\r\n");
  ShowTextFile("docs\\INSTALL SUCCESS.TXT");
  EXPECT_EQ(form->Memo->Lines(), std::vector<std::string>{"found"});
}

TEST_F(OutcomeFileTest, MissingFileChangesNothing) {
  form->ProgressPanel->Show();
  for (const char* name : {"Install Success.txt", "", "no/such/file.txt"}) {
    SCOPED_TRACE(name);
    ShowTextFile(name);
    EXPECT_FALSE(form->memoPanel->Visible());
    EXPECT_TRUE(form->ProgressPanel->Visible());
    EXPECT_TRUE(form->Memo->Lines().empty());
  }
}

}  // namespace
