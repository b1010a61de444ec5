/*
 * Fills in the accessible names and descriptions of the window's controls from two tables, each
 * row pairing a control with its texts. The tables are local and take their pointers from the form
 * at the time of the call, so a pane created later is not reached by an earlier run. The FTP
 * settings get more than texts: names for the two choices of the selector and a tab order for the
 * fields.
 */
#include "ui/AccessibleTexts.h"

#include <string>

#include "ui/MainForm.h"

namespace {
// One row of a table. It points to a control of the form without owning it, and its texts are
// string literals that outlive the table.
struct TSpoken {
  TControl* Control;
  const char* Name;  // empty: the caption says it
  const char* Description;
};

// Names of fields hold their labels' words, so that a user who speaks a label's text to a voice
// control reaches the field beside it.
void DescribeFtpSettings(TMainForm& f) {
  // The same description serves all four number fields; what tells them apart for the listener is
  // the name, from "first number" to "fourth number".
  const char* ipDescription = "Part of the FTP server's IP address, a number from 0 to 255";
  const char* dot = "Separates the numbers of the IP address";
  const TSpoken spoken[] = {
      {f.FtpSettings, "", "Where and how to log on to the receiver's FTP server"},
      {f.ServerIDSeln, "IP address or host name",
       "Whether the IP address or the host name is used to reach the server"},
      {f.Label2, "", "Label of the four numbers of the IP address"},
      {f.IPA1, "IP Address: first number", ipDescription},
      {f.Label3, "Dot", dot},
      {f.IPA2, "IP Address: second number", ipDescription},
      {f.Label5, "Dot", dot},
      {f.IPA3, "IP Address: third number", ipDescription},
      {f.Label4, "Dot", dot},
      {f.IPA4, "IP Address: fourth number", ipDescription},
      {f.Label9, "", "Either the IP address or the host name is used"},
      {f.Label10, "", "Label of the host name field"},
      {f.ServerName, "Hostame: host name", "Host name of the receiver's FTP server"},
      {f.Label1, "", "Label of the port field"},
      {f.port, "Toppy FTP Port", "Port number of the FTP server, usually 21"},
      {f.Label7, "", "Label of the user name field"},
      {f.UserName, "Toppy FTP User Name", "User name for logging on to the FTP server"},
      {f.Label6, "", "Label of the password field"},
      {f.Password, "Toppy FTP Password",
       "Password for logging on to the FTP server; the characters typed are hidden"},
  };
  // Every control in this table must exist by now, since the loop uses each pointer without a
  // test.
  for (const TSpoken& s : spoken) {
    s.Control->AccessibleName = s.Name;
    s.Control->AccessibleDescription = s.Description;
  }
  // The selector's own name covers the pair as a whole; these two name the single choices in it.
  f.ServerIDSeln->ItemAccessibleNames = {"Use the IP address", "Use the host name"};
  // Focus follows the list below, not the rows of the table: the selector gets 0, the four address
  // numbers 1 to 4, ServerName 5, port 6, Password 7 and UserName 8. A field added in the middle
  // moves all later ones up by one.
  int place = 0;
  for (TControl* c :
       std::initializer_list<TControl*>{f.ServerIDSeln, f.IPA1, f.IPA2, f.IPA3, f.IPA4,
                                        f.ServerName, f.port, f.Password, f.UserName})
    c->TabOrder = place++;
}

void DescribeScreens(TMainForm& f) {
  // The first row is the form itself, so the window is described like any control in it. The FTP
  // group and its fields are left to DescribeFtpSettings, while FtpLabel, which tells the user
  // what to correct there, has its row here.
  const TSpoken spoken[] = {
      {&f, "", "Installs a package of files onto a Topfield receiver"},
      {f.Title, "", "What this package installs"},
      {f.DemoLabel, "", "The run contacts no receiver, or installs into the test folder"},
      {f.Image1, "Splash picture", "The package's picture, shown before the installation"},
      {f.StartLabel, "", "Any key or a click begins the installation"},
      {f.FtpLabel, "FTP settings correction", "Says what to correct in the FTP settings"},
      {f.CloseButton, "", "Closes Stowmaster; the log file is written"},
      {f.ContinueButton, "", "Confirms this screen and goes on"},
      {f.CommsSeln, "", "How the receiver is connected to this computer"},
      {f.memoPanel, "Outcome text area", "Holds the package's closing text"},
      {f.ProgressPanel, "Progress area", "Holds the progress message"},
      {f.HelpPanel, "Help area", "Holds the help text"},
      {f.YesButton, "", "Answers Yes to the question"},
      {f.NoButton, "", "Answers No to the question"},
      {f.CfgSeln, "", "The choice among the package's installation scripts"},
      {f.FileSelect, "", "The installation scripts this package offers"},
      {f.CfgFileHelp, "Script choice help", "How to choose an installation script"},
      {f.CfgButton, "", "Installs with the script selected above"},
      {f.ChosenOptionGroup, "", "Details of the selected script"},
      {f.ChosenOptionMemo, "Chosen option details", "What the selected script installs"},
      {f.AYS, "Abort question", "Asks whether to stop the installation"},
      {f.Label8, "", "The question whether to stop the installation"},
      {f.AYS_Yes, "", "Stops the installation"},
      {f.AYS_No, "", "Goes on with the installation"},
      {f.InstProgressBarPanel, "Installation progress", "Holds the progress bar"},
      {f.InstProgressBar, "Installation progress", "How much of the script has been carried out"},
      {f.Memo, "Outcome text", "The package's closing text; its links open with a click"},
      {f.ProgressLabel1, "Progress message", "What the installation is doing now"},
      {f.HelpLabel, "Help text", "Explains the current step or question"},
  };
  for (const TSpoken& s : spoken) {
    // The panes exist only once the window has been created.
    if (s.Control == nullptr) continue;
    // An empty name is assigned too and replaces whatever name was set before, so a row must carry
    // its own name wherever the caption does not say enough.
    s.Control->AccessibleName = s.Name;
    s.Control->AccessibleDescription = s.Description;
  }
}
}  // namespace

// The two tables have no control in common, so neither call overwrites the other's texts and their
// order does not matter.
void DescribeControls(TMainForm& f) {
  DescribeScreens(f);
  DescribeFtpSettings(f);
}
