// What the terminal shows of the window model, with and without a terminal on the output.
#include "ConsoleTestSupport.h"
#include "ui/MessagePanes.h"

namespace {
void ShowMemo(TMainForm& f, const std::vector<std::string>& lines) {
  f.memoPanel->Show();
  for (const auto& line : lines) f.Memo->AddLine(line);
  f.Memo->Show();
}
}  // namespace

TEST_F(ConsoleTest, PlainOutputGivesTheTitleAndOneLinePerMessage) {
  Start();
  form->Title->SetCaption("Example TAP");
  form->DemoLabel->Show();
  ShowProgressMsg("First step", true, 0.01);
  ShowProgressMsg("Second step", true, 0.01);
  ShowHelpText("Some help");
  ShowProgressMsg("Second step", true, 0.01);  // shown again: a line again
  Draw();
  // The underline is as long as the title, 11 characters. Help text is indented by four blanks,
  // messages are not.
  EXPECT_EQ(terminal.Output,
            "Example TAP\n===========\n!!! In Demo Mode !!!\n"
            "First step\nSecond step\n    Some help\nSecond step\n");
}

TEST_F(ConsoleTest, OnATerminalEveryMessageStaysInTheScrollbackWrappedAtBlanks) {
  terminal.OutputTty = true;
  terminal.Columns = 40;
  Start();
  ShowProgressMsg("First step", true, 0.01);
  // Discards the title and first message, so the next Take shows only what the second message
  // adds: plain text, with no cursor movement over earlier lines.
  terminal.Take();
  ShowProgressMsg("Second step", true, 0.01);
  EXPECT_EQ(terminal.Take(), "Second step\n") << "the first stays above it";
  ShowHelpText("Some help that runs on for longer than the terminal is wide");
  // The first row is 37 characters with its indent; " than" would make it 42, over the 40 columns.
  // The indent is repeated on the row that follows.
  EXPECT_EQ(terminal.Take(),
            "    Some help that runs on for longer\n    than the terminal is wide\n");
  ShowProgressMsg(
      "Unable to log onto server - check your firewall is allowing access by Stowmaster", true,
      0.01);
  EXPECT_EQ(terminal.Take(),
            "Unable to log onto server - check your\nfirewall is allowing access by\n"
            "Stowmaster\n");
}

TEST_F(ConsoleTest, TheCopyPercentAndTheRunsProgressAreBars) {
  terminal.OutputTty = true;
  Start();
  form->InstProgressBarPanel->Show();
  form->InstProgressBar->SetPosition(50);
  ShowProgressMsg("Copying \"a.tap\"", true, 0.01);
  ShowHelpText("Copy 40% complete");
  const std::string shown = terminal.Take();
  // The bar has 30 cells, and 40% of them is 12. The text given to ShowHelpText is recognised as a
  // copy percentage and drawn as a bar instead of a help line.
  EXPECT_NE(shown.find("Copy [############------------------] 40% complete"), std::string::npos)
      << shown;
  EXPECT_NE(shown.find("] 49%"), std::string::npos) << shown;
  ShowHelpText("Copy 100% complete");
  const std::string next = terminal.Take();
  EXPECT_NE(next.find("Copy [##############################] 100% complete"), std::string::npos);
  EXPECT_EQ(next.find("    Copy"), std::string::npos);  // not left behind as a help line
}

TEST_F(ConsoleTest, WithoutATerminalTheCopyPercentIsAHelpLine) {
  Start();
  Draw();
  // The first Draw puts out the title; taking it here leaves only the help line to compare.
  terminal.Take();  // the title
  ShowHelpText("Copy 40% complete");
  Draw();
  EXPECT_EQ(terminal.Take(), "    Copy 40% complete\n");
}

TEST_F(ConsoleTest, LinksAreHyperlinksOnlyOnTerminalsThatTakeThem) {
  terminal.OutputTty = true;
  terminal.Hyperlinks = true;
  Start();
  ShowMemo(*form, {"Done. See http://example.org/tap"});
  MarkLinks(*form->Memo, form->Memo->Text(), 0, "http");
  Draw();
  // This is the OSC 8 form: the address inside the escape sequence, then the same address as the
  // visible text.
  EXPECT_NE(terminal.Output.find("\x1b]8;;http://example.org/tap\x1b\\http://example.org/tap"),
            std::string::npos);
}

TEST_F(ConsoleTest, TheOutcomeFileIsShownAtTheEndAsPlainText) {
  Start();
  Draw();
  terminal.Take();  // the title
  ShowProgressMsg("Completed satisfactorily", true, 5);
  ShowMemo(*form, {"Thank you for installing.", "Mail me: http://example.org"});
  MarkLinks(*form->Memo, form->Memo->Text(), 0, "http");
  Draw();
  // The link was marked, but this terminal does not take hyperlinks, so the address appears
  // without any escape sequence.
  EXPECT_EQ(terminal.Take(),
            "Completed satisfactorily\nThank you for installing.\nMail me: http://example.org\n");
}

TEST_F(ConsoleTest, PackageTextIsShownAsUtf8WithoutControlSequences) {
  Start();
  Draw();
  terminal.Take();  // the title
  ShowProgressMsg("Caf\xE9 \x1b]0;owned\x07 ok", true, 0.01);
  Draw();
  // The byte E9 is read as a Latin-1 style character and becomes the two UTF-8 bytes of "é". ESC
  // and BEL are spelt out, so the sequence that would set the window's title stays harmless text.
  EXPECT_EQ(terminal.Take(), "Caf\xC3\xA9 <0x1B>]0;owned<0x07> ok\n");
}

// The prompt wraps instead of losing its start. After the terminal narrows, the rows to erase
// are those the old prompt takes at the new width, so none of it is left above the new one.
TEST_F(ConsoleTest, APromptIsReadWholeAndDrawnAgainWholeAfterAResize) {
  terminal.OutputTty = true;
  Start();
  Draw();
  terminal.Take();  // the title
  form->CloseButton->Show();
  Draw();
  const std::string label = "Press Enter to close Stowmaster (end of input closes the window): ";
  EXPECT_EQ(terminal.Take(), label);
  terminal.Columns = 30;
  session->Resized();
  // The label has 66 characters. At 30 columns the old prompt fills three rows (30, 30 and 6), so
  // the cursor goes up two before erasing. The new one is broken after 29 characters, which leaves
  // the last column free: 29, 29 and 8.
  EXPECT_EQ(terminal.Take(), "\r\x1b[2A\x1b[J" + label.substr(0, 29) + "\n" + label.substr(29, 29) +
                                 "\n" + label.substr(58));
  terminal.Columns = 0;  // a terminal that reports no width
  session->Resized();
  const std::string narrowest = terminal.Take();
  // Only the start of the erase sequence is compared here; the number of rows to go up is left
  // open.
  EXPECT_EQ(narrowest.substr(0, 3), "\r\x1b[");
  EXPECT_NE(narrowest.find("P\nr\ne\ns"), std::string::npos) << "one character a row";
}

TEST_F(ConsoleTest, FinishLeavesTheMessagesAndDropsThePrompt) {
  terminal.OutputTty = true;
  Start();
  Draw();
  terminal.Take();  // the title
  ShowProgressMsg("Completed satisfactorily", true, 5);
  form->CloseButton->Show();
  Draw();
  EXPECT_EQ(terminal.Take().rfind("Completed satisfactorily\nPress Enter", 0), 0u);
  session->Finish();
  // The prompt fits one row at 80 columns, so the erase needs no move upwards and the message
  // above it stays.
  EXPECT_EQ(terminal.Take(), "\r\x1b[J");
}
