#pragma once
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "FtpTestServer.h"
#include "ScratchFolder.h"
#include "ftp/PocoFtpClient.h"
#include "ftp/ToppyFTP.h"

// A served folder, the server on it, our client and the link, logged in.
class FtpLinkFixture : public ::testing::Test {
 protected:
  explicit FtpLinkFixture(std::string mode = "normal") : mode_(std::move(mode)) {}

  void SetUp() override {
    server_ = std::make_unique<TFtpTestServer>(TFtpTestServer::TOptions{mode_, root_.Path(), {}});
    ASSERT_TRUE(Open()) << client_.LastError();
  }

  bool Open(const std::string& password = TFtpTestServer::kPassword) {
    return toppy_.OpenComms("127.0.0.1", TFtpTestServer::kUser, password, server_->Port());
  }

  ScratchFolder root_;   // what the server serves
  ScratchFolder local_;  // the PC's side
  std::string mode_;
  std::unique_ptr<TFtpTestServer> server_;
  TPocoFtpClient client_{std::chrono::seconds(5)};
  TToppyFTP toppy_{client_};
};
