/*
 * Builds the program's window and leaves it ready for the run's steps, which show and hide its
 * groups of controls. The constructor makes the fixed controls with their first texts and choices;
 * FormCreate then adds the FTP client and the rich-text panes, which sit in panels the constructor
 * made. Until FormCreate has run the pane pointers are null, so the message functions that write
 * to the panes must not be called before it. Those functions also reach the window through the
 * global MainForm pointer, which the constructor does not set.
 */
#include "ui/MainForm.h"

#include "toolkit/Shell.h"
#include "ui/AccessibleTexts.h"

TMainForm* MainForm = nullptr;
// Must be filled before FormCreate runs; while it is empty, FormCreate leaves FtpClient null.
std::function<std::shared_ptr<TFtpClient>()> TMainForm::FtpClientFactory;

namespace {
constexpr int kDesignClientWidth = 688;
constexpr int kDesignClientHeight = 436;

// Hands the control back with its own type, so that creating, placing and storing it fit in one
// statement.
template <class T>
T* Place(T* control, int left, int top, int width, int height, int fontPixels) {
  control->SetBounds(left, top, width, height);
  control->SetFontPixels(fontPixels);
  return control;
}

TLabel* AutoLabel(TControl* parent, const char* name, const char* caption, int left, int top,
                  int fontPixels, bool bold = false) {
  auto* label = parent->Add<TLabel>(name);
  label->SetFont("Tahoma", fontPixels, bold);
  // Only the position counts here: the zero width and height are left for autosizing to replace
  // from the caption and font.
  label->SetBounds(left, top, 0, 0);
  label->Transparent = true;
  label->SetAutoSize(true);
  label->SetCaption(caption);
  return label;
}
}  // namespace

TMainForm::TMainForm() : TForm("MainForm") {
  SetCaption("STOWMASTER B1.3c");
  SetColor(clBtnFace);
  SetBounds(0, 0, kDesignClientWidth, kDesignClientHeight);
  CreateDesignControls();
  CreateFtpSettings();
  CreateScriptChoice();
  CreateAbortPanel();
  // Off until ShowProgressMsg starts it for a message that has a hold time.
  ShowMessageTimer.SetEnabled(false);
  // In milliseconds: one minute.
  KeepAliveTimer.SetInterval(60000);
}

TMainForm::~TMainForm() {
  // Clears the global only if it points to this window, so destroying another instance leaves the
  // current one reachable.
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::CreateDesignControls() {
  Title = Add<TLabel>("Title");
  Title->SetFont("Arial", 35, true);
  Title->SetAlignment(TAlignment::Center);
  Title->SetTop(23);
  Title->SetAutoSize(true);
  Title->SetCaption("Unknown TAP");

  DemoLabel = Add<TLabel>("DemoLabel");
  DemoLabel->SetFont("Tahoma", 21);
  DemoLabel->SetAlignment(TAlignment::Center);
  DemoLabel->SetColor(clRed);
  DemoLabel->SetTop(95);
  DemoLabel->SetAutoSize(true);
  DemoLabel->SetCaption("!!! In Demo Mode !!!");
  DemoLabel->Hide();

  Image1 = Add<TImage>("Image1");
  Image1->SetAutoSize(true);

  // ShowSplash centres this label from its width and height, which autosizing takes from the font
  // and caption set here.
  StartLabel = Add<TLabel>("StartLabel");
  StartLabel->SetFont("Tahoma", 21);
  StartLabel->SetAutoSize(true);
  StartLabel->SetCaption("  Start Installation  ");
  StartLabel->Hide();

  // Carries the correction message of ShowFtpScreen. In the 688 by 436 design area it leaves 8
  // pixels on the right (688 - 680) and 62 below (436 - 310 - 64); those are the margins its four
  // anchors refer to.
  FtpLabel = Place(Add<TLabel>("FtpLabel"), 0, 310, 680, 64, 16);
  FtpLabel->SetAlignment(TAlignment::Center);
  FtpLabel->Anchors = TAnchors{true, true, true, true};
  FtpLabel->WordWrap = true;
  FtpLabel->Transparent = true;
  FtpLabel->Hide();

  CloseButton = Place(Add<TButton>("CloseButton"), 0, 0, 217, 33, 16);
  CloseButton->SetCaption("Click Here to Close Stowmaster");
  CloseButton->Hide();

  ContinueButton = Place(Add<TButton>("ContinueButton"), 0, 0, 217, 31, 16);
  ContinueButton->SetCaption("Click Here To Continue");
  ContinueButton->Hide();

  CommsSeln = Place(Add<TRadioGroup>("CommsSeln"), 150, 145, 377, 89, 16);
  CommsSeln->SetCaption(" Your Configuration: ");
  // The item order fixes the selected index: 0 is XP, 1 is Vista and 2 is FTP. Reordering the
  // texts changes what an index means to code that reads it.
  CommsSeln->SetItems({"Windows XP or earlier and direct USB connection",
                       "Windows Vista and direct USB connection",
                       "FTP connection via ASUS, Slug, etc"});
  CommsSeln->SetItemIndex(0);
  CommsSeln->Hide();

  // These three panels stay empty until FormCreate puts a rich-text pane in each.
  memoPanel = Add<TPanel>("memoPanel");
  memoPanel->Hide();
  ProgressPanel = Add<TPanel>("ProgressPanel");
  ProgressPanel->Hide();
  HelpPanel = Add<TPanel>("HelpPanel");
  HelpPanel->Hide();
  // The correction message lies inside the help panel's place and must be read over it.
  FtpLabel->DrawnOver = HelpPanel;

  YesButton = Place(Add<TButton>("YesButton"), 0, 250, 48, 36, 19);
  YesButton->SetCaption("Yes");
  YesButton->Hide();
  NoButton = Place(Add<TButton>("NoButton"), 0, 250, 48, 36, 19);
  NoButton->SetCaption("No");
  NoButton->Hide();

  // The bar fills its panel exactly, so showing or hiding the panel is enough for both.
  InstProgressBarPanel = Place(Add<TPanel>("InstProgressBarPanel"), 0, 0, 200, 25, 11);
  InstProgressBar =
      Place(InstProgressBarPanel->Add<TProgressBar>("InstProgressBar"), 0, 0, 200, 25, 11);
  InstProgressBar->Min = 0;
  // With a range of 0 to 101, position 100 is still one step short of a full bar.
  InstProgressBar->Max = 101;
  InstProgressBar->Smooth = true;
  InstProgressBar->Step = 1;
  InstProgressBarPanel->Hide();
}

void TMainForm::CreateFtpSettings() {
  FtpSettings = Place(Add<TGroupBox>("FtpSettings"), 0, 0, 368, 212, 16);
  FtpSettings->SetCaption(" FTP Settings ");
  FtpSettings->Hide();
  TGroupBox* g = FtpSettings;

  // Index 0 means the IP address and index 1 the host name; UseIPAddress and UseServerName set
  // exactly these values.
  ServerIDSeln = Place(g->Add<TRadioGroup>("ServerIDSeln"), 111, 19, 24, 89, 16);
  ServerIDSeln->SetItems({"", ""});
  ServerIDSeln->SetItemIndex(0);

  // Each address part takes at most three characters. Shorter defaults are padded with blanks on
  // the left, which the check in ShowFtpScreen trims: "  1" is read as 1. That check accepts 0 to
  // 255, so 256 fits the field but is refused.
  auto ipField = [g](const char* name, int left, int width, const char* text) {
    auto* edit = Place(g->Add<TMaskEdit>(name, 3), left, 41, width, 27, 16);
    edit->MaxLength = 3;
    edit->SetText(text);
    return edit;
  };
  Label2 = AutoLabel(g, "Label2", "IP Address:", 13, 44, 16);
  IPA1 = ipField("IPA1", 141, 45, "192");
  Label3 = AutoLabel(g, "Label3", ".", 192, 39, 16, true);
  IPA2 = ipField("IPA2", 203, 45, "168");
  Label5 = AutoLabel(g, "Label5", ".", 254, 39, 16, true);
  IPA3 = ipField("IPA3", 265, 34, "  1");
  Label4 = AutoLabel(g, "Label4", ".", 305, 39, 16, true);
  IPA4 = ipField("IPA4", 316, 44, " 77");
  Label9 = AutoLabel(g, "Label9", "or", 37, 59, 16);
  Label10 = AutoLabel(g, "Label10", "Hostame:", 20, 76, 16);
  ServerName = Place(g->Add<TEdit>("ServerName"), 141, 74, 217, 27, 16);
  ServerName->SetText("slug");
  Label1 = AutoLabel(g, "Label1", "Toppy FTP Port:", 8, 106, 16);
  // Four characters at most, so the highest port that can be entered is 9999, the same limit the
  // field check uses. The padded default is trimmed to 21 there.
  port = Place(g->Add<TMaskEdit>("port", 4), 198, 106, 45, 27, 16);
  port->MaxLength = 4;
  port->SetText("  21");
  Label7 = AutoLabel(g, "Label7", "Toppy FTP User Name:", 8, 141, 16);
  UserName = Place(g->Add<TEdit>("UserName"), 201, 139, 113, 27, 16);
  UserName->SetText("anonymous");
  Label6 = AutoLabel(g, "Label6", "Toppy FTP Password:", 8, 171, 16);
  Password = Place(g->Add<TEdit>("Password"), 204, 172, 113, 27, 16);
  Password->Password = true;
  Password->SetText("mulberry");
}

void TMainForm::CreateScriptChoice() {
  CfgSeln = Place(Add<TGroupBox>("CfgSeln"), 5, 80, 680, 370, 16);
  CfgSeln->SetCaption(" Configuration File Selection ");
  CfgSeln->Hide();
  // Created without items; the files to choose from have to be added before the group is shown.
  FileSelect = Place(CfgSeln->Add<TRadioGroup>("FileSelect"), 11, 30, 350, 200, 16);
  FileSelect->SetCaption(" Select The File You Wish To Use ");
  CfgFileHelp = Place(CfgSeln->Add<TLabel>("CfgFileHelp"), 371, 30, 279, 100, 16);
  CfgFileHelp->WordWrap = true;
  CfgFileHelp->Transparent = true;
  CfgButton = Place(CfgSeln->Add<TButton>("CfgButton"), 0, 0, 233, 25, 16);
  CfgButton->SetCaption("Proceed With Selected File");
  ChosenOptionGroup = Place(CfgSeln->Add<TGroupBox>("ChosenOptionGroup"), 5, 230, 670, 108, 16);
  ChosenOptionGroup->SetCaption(" Chosen option details: ");
  ChosenOptionMemo = Place(ChosenOptionGroup->Add<TMemo>("ChosenOptionMemo"), 5, 22, 661, 83, 16);
  ChosenOptionMemo->ReadOnly = true;
  ChosenOptionMemo->Border = false;
  ChosenOptionMemo->VerticalScrollBar = true;
}

// The panel is made at the window's corner and hidden; CentreAbortPanel moves it to the middle.
// Its buttons are symmetrical: Yes starts 110 pixels from the left edge, and No ends 110 from the
// right (489 - 331 - 48), so a change of width needs new button positions.
void TMainForm::CreateAbortPanel() {
  AYS = Place(Add<TPanel>("AYS"), 0, 0, 489, 106, 19);
  AYS->Border = true;
  AYS->Hide();
  Label8 = AutoLabel(AYS, "Label8", "Are You Sure You Want To Abort the Installation?", 39, 18, 19);
  AYS_Yes = Place(AYS->Add<TButton>("AYS_Yes"), 110, 54, 48, 36, 19);
  AYS_Yes->SetCaption("Yes");
  AYS_No = Place(AYS->Add<TButton>("AYS_No"), 331, 54, 48, 36, 19);
  AYS_No->SetCaption("No");
}

// The pane is hidden on its own account as well as through its panel, so both must be shown before
// text appears; ShowProgressMsg and ShowHelpText do so.
TRichEditWithLinks* TMainForm::CreatePane(TPanel* panel, const std::string& name) {
  auto* pane = panel->Add<TRichEditWithLinks>(name);
  pane->ReadOnly = true;
  pane->Hide();
  return pane;
}

// Call this once per window: a second call would add another set of panes and point the fields at
// those.
void TMainForm::FormCreate() {
  if (FtpClientFactory) FtpClient = FtpClientFactory();

  Memo = CreatePane(memoPanel, "Memo");
  Memo->Border = true;
  Memo->SetColor(clWindow);
  Memo->OnHyperlinkClicked = [this](auto& sender, int cpMin, int cpMax, const auto& text) {
    Memo1HyperlinkClicked(sender, cpMin, cpMax, text);
  };

  // Walks over the addresses of the two fields, so that the assignment fills the form's own
  // pointers; comparing the address then picks the matching panel and name.
  for (TRichEditWithLinks** pane : {&ProgressLabel1, &HelpLabel}) {
    TPanel* panel = pane == &ProgressLabel1 ? ProgressPanel : HelpPanel;
    *pane = CreatePane(panel, pane == &ProgressLabel1 ? "ProgressLabel1" : "HelpLabel");
    (*pane)->SetAlignment(TAlignment::Center);
    (*pane)->SetColor(clBtnFace);
    (*pane)->SetFontSize(12);
    (*pane)->Border = false;
  }
  ProgressLabel1->OnHyperlinkClicked = [this](auto& sender, int cpMin, int cpMax,
                                              const auto& text) {
    ProgressLabelHyperlinkClicked(sender, cpMin, cpMax, text);
  };
  HelpLabel->OnHyperlinkClicked = [this](auto& sender, int cpMin, int cpMax, const auto& text) {
    HelpLabelHyperlinkClicked(sender, cpMin, cpMax, text);
  };
  DescribeControls(*this);
}

// The shell opens the link's text; what it answers is of no interest to the user.
void TMainForm::Memo1HyperlinkClicked(TRichEditWithLinks&, int, int, const std::string& text) {
  // The link's text is itself the target, so the sender and the character positions go unused.
  ShellOpenFile(text, "", "");
}

void TMainForm::ProgressLabelHyperlinkClicked(TRichEditWithLinks&, int, int,
                                              const std::string& text) {
  ShellOpenFile(text, "", "");
}

void TMainForm::HelpLabelHyperlinkClicked(TRichEditWithLinks&, int, int, const std::string& text) {
  ShellOpenFile(text, "", "");
}
