#pragma once
#include <array>
#include <memory>
#include <string>

class TTopfieldReceiver;
class TEventHandler;
class TToppyFTP;
class TFtpClient;

constexpr int kScriptLineCapacity = 1000;
constexpr int kStatementCapacity = 1200;
constexpr int kFileListCapacity = 50;
constexpr int kLogCapacity = 1500;

struct TUserAnswer {
  bool Answered = false;
  bool Yes = false;
};

// Everything that more than one step of the run reads or writes. One record for the whole
// process, used only on the window's thread; the flags that end a wait are set by handlers that
// run inside that wait.
struct TRunState {
  // Connection
  int CommsMode = 0;  // 0 demonstration, 1 direct USB, 2 FTP
  bool UseVistaDriver = false;
  bool LinkOpen = false;
  std::shared_ptr<TTopfieldReceiver> Receiver;
  std::shared_ptr<TEventHandler> EventHandler;
  std::shared_ptr<TToppyFTP> ToppyFtp;
  TFtpClient* FtpClient = nullptr;  // owned by the main window

  // Run control
  bool InstallFailed = false;
  bool WaitingForReceiver = false;
  bool CopyFinished = false;
  bool CopyFailed = false;
  int CopyProgress = 0;
  bool Closing = false;
  bool AbortAsked = false;
  int StartClicked = 0;
  bool FileChosen = false;
  bool SetupScreenOpen = false;
  TUserAnswer UserAnswer;
  bool F1Pressed = false;
  bool MessageTimeUp = false;

  // Script; entries count from 1, index 0 is unused.
  std::array<std::string, kScriptLineCapacity + 1> ScriptLines;
  int StatementCount = 0;
  std::array<std::string, kStatementCapacity + 1> Statements;
  std::string CurrentStatement;
  bool AllowExtraCfg = false;
  bool TestMode = false;
  std::array<std::string, kFileListCapacity> FileList;
  std::string AppDir;

  // Messages and log
  double MsgTime = 0;
  bool DisplayProgress = false;
  std::string SuccessMsg;
  std::string FailMsg;
  std::string SuccessTxtFile;
  std::string ErrorTxtFile;
  std::string LastMessage;
  std::string PreviousProgressText;
  std::string LastScriptMessage;
  std::string LogFolder;
  std::array<std::string, kLogCapacity> LogLines;
  int LogLineCount = 0;
  bool NoConfigScreens = false;
};

// The process's one run state.
extern TRunState RunState;
