/*
 * Opens a file through ShellOpenFile and turns the numeric result into a message for the caller.
 * The codes follow the Win32 ShellExecute convention, in which values above 32 mean success and
 * the rest are errors.
 */
#include "util/ShellOpen.h"

#include "toolkit/Shell.h"

const char* ShellResultMessage(int result) {
  if (result > 32) return "OK";
  switch (result) {
    case 0:
      return "The operating system is out of memory or resources.";
    case 2:
      return "The specified file was not found.";
    case 3:
      return "The specified path was not found.";
    case 5:
      return "The operating system denied access to the specified file.";
    case 8:
      return "There was not enough memory to complete the operation.";
    case 11:
      // The byte 0xAE is the registered sign in Windows-1252, so this text is not valid UTF-8 and
      // needs converting for a UTF-8 display. The blank after it also ends the hex escape.
      return "The .exe file is invalid (non-Microsoft Win32\xAE .exe or error in .exe image).";
    case 26:
      return "A sharing violation occurred.";
    case 27:
      return "The file name association is incomplete or invalid.";
    case 28:
      return "The DDE transaction could not be completed because the request timed out.";
    case 29:
      return "The DDE transaction failed.";
    case 30:
      return "The Dynamic Data Exchange (DDE) transaction could not be completed because other "
             "DDE transactions were being processed.";
    case 31:
      return "There is no application associated with the given file name extension. This error "
             "will also be returned if you attempt to print a file that is not printable.";
    case 32:
      return "The specified dynamic-link library (DLL) was not found.";
    // Codes without a text, such as 1, end here; null lets the caller tell them from a named
    // failure.
    default:
      return nullptr;
  }
}

void ShellOpen(const std::string& file, const std::string& parameters, const std::string& folder,
               TControl* /*owner*/, std::string& message) {
  // Texts of any length are passed whole: nothing is cut to a fixed buffer.
  const int result = ShellOpenFile(file, parameters, folder);
  // Because an unnamed code leaves message alone, a caller must set it beforehand to notice that
  // case.
  if (const char* text = ShellResultMessage(result)) message = text;
}
