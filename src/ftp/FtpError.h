#pragma once
#include <stdexcept>

// Raised by the FTP client for the failures its callers are told about by an exception: a
// download that failed, a folder query, listing or delete without a working connection. The
// text is the server's reply or a plain reason; it never holds the password.
class EFtpError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
