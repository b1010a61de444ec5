#pragma once
#include <functional>
#include <memory>

#include "toolkit/Form.h"
#include "toolkit/StandardControls.h"
#include "toolkit/Timer.h"
#include "ui/RichEditWithLinks.h"

class TFtpClient;

// The program's one window. Every screen of a run is a group of these controls made visible or
// hidden in turn; the run's steps read and write them, and front ends draw them.
class TMainForm : public TForm {
 public:
  TMainForm();
  ~TMainForm() override;

  // Builds what the design does not hold: the FTP client and the three rich-text panes.
  void FormCreate();

  TLabel* Title;
  TLabel* DemoLabel;
  TImage* Image1;
  TLabel* StartLabel;
  TLabel* FtpLabel;
  TButton* CloseButton;
  TButton* ContinueButton;
  TRadioGroup* CommsSeln;

  TGroupBox* FtpSettings;
  TRadioGroup* ServerIDSeln;
  TLabel* Label2;
  TMaskEdit* IPA1;
  TLabel* Label3;
  TMaskEdit* IPA2;
  TLabel* Label5;
  TMaskEdit* IPA3;
  TLabel* Label4;
  TMaskEdit* IPA4;
  TLabel* Label9;
  TLabel* Label10;
  TEdit* ServerName;
  TLabel* Label1;
  TMaskEdit* port;
  TLabel* Label7;
  TEdit* UserName;
  TLabel* Label6;
  TEdit* Password;

  TPanel* memoPanel;
  TRichEditWithLinks* Memo = nullptr;
  TPanel* ProgressPanel;
  TRichEditWithLinks* ProgressLabel1 = nullptr;
  TPanel* HelpPanel;
  TRichEditWithLinks* HelpLabel = nullptr;

  TButton* YesButton;
  TButton* NoButton;

  TGroupBox* CfgSeln;
  TRadioGroup* FileSelect;
  TLabel* CfgFileHelp;
  TButton* CfgButton;
  TGroupBox* ChosenOptionGroup;
  TMemo* ChosenOptionMemo;

  TPanel* AYS;
  TLabel* Label8;
  TButton* AYS_Yes;
  TButton* AYS_No;

  TPanel* InstProgressBarPanel;
  TProgressBar* InstProgressBar;

  TTimer ShowMessageTimer;
  TTimer KeepAliveTimer;

  // The panes' link handlers: each opens the clicked link's text.
  void Memo1HyperlinkClicked(TRichEditWithLinks& sender, int cpMin, int cpMax,
                             const std::string& lpstrText);
  void ProgressLabelHyperlinkClicked(TRichEditWithLinks& sender, int cpMin, int cpMax,
                                     const std::string& lpstrText);
  void HelpLabelHyperlinkClicked(TRichEditWithLinks& sender, int cpMin, int cpMax,
                                 const std::string& lpstrText);

  std::shared_ptr<TFtpClient> FtpClient;
  // Makes the FTP client when the window is created; the FTP layer installs it.
  static std::function<std::shared_ptr<TFtpClient>()> FtpClientFactory;

 private:
  void CreateDesignControls();
  void CreateFtpSettings();
  void CreateScriptChoice();
  void CreateAbortPanel();
  TRichEditWithLinks* CreatePane(TPanel* panel, const std::string& name);
};

// The process's one main window, made by the front end (or a test).
extern TMainForm* MainForm;
