/*
 * Replaces the FTP client by gMock methods, so that a test can script each answer and check the
 * calls made, with no server or socket. A call without an expectation returns gMock's default:
 * false, an empty string or an empty vector.
 */
#pragma once
#include <gmock/gmock.h>

#include <string>
#include <vector>

#include "ftp/FtpClient.h"

/* Each override must match the interface, const included, so a signature changed there stops the
   build here. Connected answers false until a test says otherwise. */
class MockFtpClient : public TFtpClient {
 public:
  MOCK_METHOD(void, SetServerName, (const std::string&), (override));
  MOCK_METHOD(void, SetUserName, (const std::string&), (override));
  MOCK_METHOD(void, SetPassword, (const std::string&), (override));
  MOCK_METHOD(void, SetServerPort, (int), (override));
  MOCK_METHOD(void, Connect, (), (override));
  MOCK_METHOD(bool, Connected, (), (const, override));
  MOCK_METHOD(void, Disconnect, (), (override));
  MOCK_METHOD(bool, SendCommand, (const std::string&), (override));
  MOCK_METHOD(bool, SetCurrentDirectory, (const std::string&), (override));
  MOCK_METHOD(std::string, GetCurrentDirectory, (), (override));
  MOCK_METHOD(std::vector<std::string>, ListCurrentDirectory, (), (override));
  MOCK_METHOD(bool, CreateDirectory, (const std::string&), (override));
  MOCK_METHOD(bool, DeleteFile, (const std::string&), (override));
  MOCK_METHOD(bool, RemoveDirectory, (const std::string&), (override));
  MOCK_METHOD(bool, PutFile, (const std::string&, const std::string&), (override));
  MOCK_METHOD(bool, GetFile, (const std::string&, const std::string&), (override));
  MOCK_METHOD(std::string, LastError, (), (const, override));
};
