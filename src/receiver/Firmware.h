#pragma once
#include <string>

// "LoadFw:": checks the firmware file and the download program, then hands the file over.
void DoLoadFw(const std::string& argument);

// The hand-over over each link, once the checks passed: over direct USB the link is closed and
// the user's loader started; over FTP the file goes to the receiver's firmware loader.
void HandOverFirmwareByUsb(const std::string& firmwarePath);
void HandOverFirmwareByFtp(const std::string& firmwarePath);
