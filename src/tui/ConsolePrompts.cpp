/*
 * Turns the state of the main form into one text prompt at a time, and a typed line back into the
 * clicks and field changes a user would make in the window. Current picks the question from the
 * controls that are showing, and Answer calls it again so that the line is applied to the form as
 * it is now. Answer returns an empty string, or a message when it refuses the line, in which case
 * the form is left unchanged. The FTP panel alone needs memory here: a step counter that leads
 * through its five questions.
 */
#include "tui/ConsolePrompts.h"

#include <algorithm>
#include <cctype>

#include "ui/MainForm.h"
#include "util/TextRoutines.h"

namespace {
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// A caption as a prompt's name: without its surrounding blanks and a final colon.
std::string Name(const std::string& caption) {
  std::string name = Trim(caption);
  // A single final colon is removed and the blanks before it trimmed again, so "Port : " becomes
  // "Port".
  if (!name.empty() && name.back() == ':') name.pop_back();
  return Trim(name);
}

// A number from 1 to count, or 0.
int ChoiceNumber(const std::string& answer, int count) {
  // The limit of four digits keeps stoi from overflowing. With a count of 9, "007" gives 7, while
  // "-1", "10" and "12345" give 0.
  if (answer.empty() || answer.size() > 4) return 0;
  for (char c : answer)
    if (!std::isdigit(static_cast<unsigned char>(c))) return 0;
  const int n = std::stoi(answer);
  return n >= 1 && n <= count ? n : 0;
}

std::string Joined(const std::vector<std::string>& lines) {
  std::string key;
  for (const auto& line : lines) key += line + '\n';
  return key;
}

// None, "y" or "n".
char YesOrNo(const std::string& answer) {
  const std::string a = Lower(Trim(answer));
  if (a == "y" || a == "yes") return 'y';
  if (a == "n" || a == "no") return 'n';
  return 0;
}

std::vector<std::string> NumberedItems(const TRadioGroup& group) {
  std::vector<std::string> lines;
  const auto& items = group.Items();
  for (std::size_t i = 0; i < items.size(); ++i)
    lines.push_back("  " + std::to_string(i + 1) + ") " + items[i]);
  return lines;
}

std::string IpAddressText(const TMainForm& f) {
  std::string address;
  // The fields are padded with blanks, so each is trimmed: "192", "168", "  1" and " 77" read as
  // 192.168.1.77.
  for (const TMaskEdit* field : {f.IPA1, f.IPA2, f.IPA3, f.IPA4})
    address += (address.empty() ? "" : ".") + Trim(field->Text());
  return address;
}
}  // namespace

// The order of the checks is their priority: the abort question comes first, so it is asked
// whatever else is showing, and a plain button is offered when nothing before it applies.
std::optional<TPrompt> TPromptController::Current() {
  TMainForm& f = form_;
  // The panel's absence is noticed only when this runs while it is hidden; its next showing then
  // begins at the first question.
  if (!f.FtpSettings->Showing()) ftpShown_ = false;
  // A window that has closed asks nothing more, though its last close request showed the panel.
  if (f.Closed()) return std::nullopt;

  if (f.AYS->Showing())
    return TPrompt{TPromptKind::AbortQuestion, "abort", {}, Trim(f.Label8->Caption()) + " [y/n] "};
  if (f.StartLabel->Showing())
    return TPrompt{
        TPromptKind::Splash, "splash", {}, Trim(f.StartLabel->Caption()) + ": press Enter "};
  if (f.CfgSeln->Showing() && f.FileSelect->Showing()) {
    TPrompt p{TPromptKind::ScriptChoice, "", {Name(f.CfgSeln->Caption())}, ""};
    if (f.CfgFileHelp->Showing() && !Trim(f.CfgFileHelp->Caption()).empty())
      p.Intro.push_back("  " + Trim(f.CfgFileHelp->Caption()));
    p.Intro.push_back(Name(f.FileSelect->Caption()) + ":");
    for (auto& line : NumberedItems(*f.FileSelect)) p.Intro.push_back(line);
    if (f.ChosenOptionMemo->Showing()) {
      p.Intro.push_back(Name(f.ChosenOptionGroup->Caption()) + ":");
      for (const auto& line : f.ChosenOptionMemo->Lines()) p.Intro.push_back("  " + line);
    }
    const int count = static_cast<int>(f.FileSelect->Items().size());
    // ItemIndex -1 becomes 0, meaning nothing to offer for Enter. With three files and index 1 the
    // label reads "Enter 1-3 to see a file's details, or press Enter to use 2: ".
    const int chosen = f.FileSelect->ItemIndex() + 1;
    p.Label = "Enter 1-" + std::to_string(count) + " to see a file's details" +
              (chosen > 0 ? ", or press Enter to use " + std::to_string(chosen) : "") + ": ";
    // The key holds the details and the selection, so highlighting another file makes a different
    // prompt.
    p.Key = "cfg\n" + Joined(p.Intro) + std::to_string(chosen);
    return p;
  }
  // Tested before the connection choice, which relies on the same ContinueButton, so the panel
  // wins if both are showing.
  if (f.FtpSettings->Showing() && f.ContinueButton->Showing()) return FtpPrompt();
  if (f.CommsSeln->Showing() && f.ContinueButton->Showing()) {
    TPrompt p{TPromptKind::Connection, "", {Name(f.CommsSeln->Caption()) + ":"}, ""};
    for (auto& line : NumberedItems(*f.CommsSeln)) p.Intro.push_back(line);
    const int chosen = f.CommsSeln->ItemIndex() + 1;
    p.Label = "Choose 1-" + std::to_string(f.CommsSeln->Items().size()) +
              (chosen > 0 ? " [" + std::to_string(chosen) + "]" : "") + ": ";
    p.Key = "comms\n" + Joined(p.Intro);
    return p;
  }
  if (f.YesButton->Showing() && f.NoButton->Showing())
    return TPrompt{TPromptKind::YesNo, "yesno", {}, "[y/n] "};
  if (f.CloseButton->Showing())
    return TPrompt{TPromptKind::Close,
                   "close",
                   {},
                   "Press Enter to close Stowmaster (end of input closes the window): "};
  // Takes the first showing button among the form's direct children. Its name goes into the key,
  // from which Answer finds the button again.
  for (const auto& child : f.Children())
    if (child->Kind() == TControlKind::Button && child->Showing())
      return TPrompt{TPromptKind::Button,
                     "button " + child->Name(),
                     {},
                     Trim(child->Caption()) + ": press Enter "};
  return std::nullopt;
}

// Asks by step: 0 the way to connect, 1 the address or name, 2 the port, 3 the user name, 4 the
// password. Values in brackets are the present ones, which an empty answer keeps.
std::optional<TPrompt> TPromptController::FtpPrompt() {
  TMainForm& f = form_;
  if (!ftpShown_) {
    ftpShown_ = true;
    ftpStep_ = 0;
  }
  TPrompt p{TPromptKind::FtpSettings, "", {}, ""};
  // The round number keeps keys distinct when the questions are asked over again: step 0 is "ftp 0
  // 0" in round 0 and "ftp 1 0" in the next.
  p.Key = "ftp " + std::to_string(ftpRound_) + " " + std::to_string(ftpStep_);
  if (ftpStep_ == 0) {
    p.Intro.push_back(Name(f.FtpSettings->Caption()) + ":");
    if (f.FtpLabel->Showing() && !Trim(f.FtpLabel->Caption()).empty())
      p.Intro.push_back(Trim(f.FtpLabel->Caption()));
    p.Intro.push_back("  1) " + Name(f.Label2->Caption()) + ": " + IpAddressText(f));
    p.Intro.push_back("  2) " + Name(f.Label10->Caption()) + ": " + f.ServerName->Text());
    const int chosen = f.ServerIDSeln->ItemIndex() + 1;
    p.Label = "Connect by 1-2" + (chosen > 0 ? " [" + std::to_string(chosen) + "]" : "") + ": ";
  } else if (ftpStep_ == 1 && f.ServerIDSeln->ItemIndex() != 1) {
    // Index 0 and no selection both ask for the address; index 1 asks for the name. AnswerFtp
    // makes the same test, and the two must agree.
    p.Label = Name(f.Label2->Caption()) + " [" + IpAddressText(f) + "]: ";
  } else if (ftpStep_ == 1) {
    p.Label = Name(f.Label10->Caption()) + " [" + f.ServerName->Text() + "]: ";
  } else if (ftpStep_ == 2) {
    p.Label = Name(f.Label1->Caption()) + " [" + Trim(f.port->Text()) + "]: ";
  } else if (ftpStep_ == 3) {
    p.Label = Name(f.Label7->Caption()) + " [" + f.UserName->Text() + "]: ";
  } else {
    p.Label = Name(f.Label6->Caption()) + " (Enter keeps the one set): ";
    p.Secret = true;
  }
  return p;
}

std::string TPromptController::Answer(const std::string& line) {
  const std::optional<TPrompt> prompt = Current();
  if (!prompt) return "";
  TMainForm& f = form_;
  const std::string answer = Trim(line);
  switch (prompt->Kind) {
    case TPromptKind::AbortQuestion:
    case TPromptKind::YesNo: {
      const char yn = YesOrNo(answer);
      // Nothing is clicked for an unclear answer, so the same question stands.
      if (yn == 0) return "Please answer y or n.";
      const bool abort = prompt->Kind == TPromptKind::AbortQuestion;
      (yn == 'y' ? (abort ? f.AYS_Yes : f.YesButton) : (abort ? f.AYS_No : f.NoButton))->Click();
      return "";
    }
    case TPromptKind::Splash:
      f.StartLabel->Click();
      return "";
    case TPromptKind::ScriptChoice:
    case TPromptKind::Connection:
      return AnswerChoice(answer);
    case TPromptKind::FtpSettings:
      // A password is passed on untrimmed, as blanks may belong to it.
      return AnswerFtp(prompt->Secret ? line : answer);
    case TPromptKind::Close:
      f.CloseButton->Click();
      return "";
    case TPromptKind::Button:
      // The 7 is the length of "button ", the prefix Current puts before the control's name.
      if (TControl* button = f.Find(prompt->Key.substr(7))) button->Click();
      return "";
  }
  return "";
}

std::string TPromptController::AnswerChoice(const std::string& answer) {
  TMainForm& f = form_;
  const bool script = f.CfgSeln->Showing();
  TRadioGroup* group = script ? f.FileSelect : f.CommsSeln;
  TButton* proceed = script ? f.CfgButton : f.ContinueButton;
  const int count = static_cast<int>(group->Items().size());
  if (answer.empty()) {
    // Enter means "use the selected one", so with no script file selected it is refused.
    if (script && group->ItemIndex() < 0)
      return "Please enter a number from 1 to " + std::to_string(count) + ".";
    proceed->Click();
    return "";
  }
  const int n = ChoiceNumber(answer, count);
  if (n == 0) return "Please enter a number from 1 to " + std::to_string(count) + ".";
  // The list is numbered from 1 but indexed from 0: answer 3 chooses index 2.
  group->Choose(n - 1);
  // A script file is only highlighted, so that its details can be read before going on.
  if (!script) proceed->Click();
  return "";
}

// Applies the answer to the current step. An empty one keeps the present value and moves on; a
// refusal returns before the step advances, so the same question is asked again.
std::string TPromptController::AnswerFtp(const std::string& answer) {
  TMainForm& f = form_;
  switch (ftpStep_) {
    case 0: {
      if (!answer.empty()) {
        const int n = ChoiceNumber(answer, 2);
        if (n == 0) return "Please enter 1 or 2.";
        f.ServerIDSeln->Choose(n - 1);
      }
      break;
    }
    case 1:
      if (answer.empty()) break;
      if (f.ServerIDSeln->ItemIndex() == 1) {
        f.ServerName->SetText(answer);
      } else {
        std::vector<std::string> parts{""};
        for (char c : answer) {
          if (c == '.')
            parts.emplace_back();
          else
            parts.back() += c;
        }
        if (parts.size() != 4)
          return "Please enter four numbers separated by dots, such as 192.168.1.77.";
        // This check must stay ahead of the padding below, where 3 - part.size() is unsigned and
        // would wrap to a huge length for a longer part.
        for (const auto& part : parts)
          if (Trim(part).size() > 3) return "Each number of the address has at most 3 digits.";
        TMaskEdit* fields[] = {f.IPA1, f.IPA2, f.IPA3, f.IPA4};
        for (int i = 0; i < 4; ++i) {
          // Right-aligned in the field, as the window's design values are.
          std::string part = Trim(parts[static_cast<std::size_t>(i)]);
          fields[i]->SetText(std::string(3 - part.size(), ' ') + part);
        }
      }
      break;
    case 2:
      if (answer.empty()) break;
      if (answer.size() > 4) return "The port has at most 4 digits.";
      // Right-aligned to four positions, so "21" gets two blanks in front; the length check above
      // keeps the unsigned subtraction from wrapping.
      f.port->SetText(std::string(4 - answer.size(), ' ') + answer);
      break;
    case 3:
      if (!answer.empty()) f.UserName->SetText(answer);
      break;
    default:
      if (!answer.empty()) f.Password->SetText(answer);
      // The screen checks the fields when Continue is clicked; a failed check shows it again.
      ftpStep_ = 0;
      // The step and round are set before the click, so a prompt asked for after it already starts
      // from the first question under a new key.
      ++ftpRound_;
      f.ContinueButton->Click();
      return "";
  }
  // Reached by accepted answers to steps 0 to 3; the password step resets the counter instead.
  ++ftpStep_;
  return "";
}
