// A link works with what it was handed when it was made: its settings and the run's context.
// The window's fields hold other values throughout, so that a link that read them would show.
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "FakeFtpClient.h"
#include "FakeUsbComponent.h"
#include "ReceiverTestFixture.h"
#include "receiver/ToppyLink.h"
#include "receiver/UsbComponentOps.h"

namespace {

// Keeps what a link tells the run, in order, one entry a call.
class TRecordingContext final : public TLinkContext {
 public:
  // The flags and the number passed along are not kept. Text from Say, SayHelp and Log goes into
  // Lines, and changes of state go into Events, so each can be compared as a sequence of its own.
  void Say(const std::string& line, bool) override { Lines.push_back(line); }
  void Say(const std::string& line, bool, double) override { Lines.push_back(line); }
  void SayHelp(const std::string& line) override { Lines.push_back(line); }
  bool ShowsProgress() const override { return true; }
  void Log(const std::string& line) override { Lines.push_back(line); }
  void Busy(bool busy) override { Events.push_back(busy ? "busy" : "idle"); }
  void Opened(bool keepAlive) override {
    Events.push_back(keepAlive ? "opened, kept alive" : "opened");
  }
  void CopyEnded(bool failed) override { Events.push_back(failed ? "copy failed" : "copy done"); }
  void ListingsMayHaveChanged() override { Events.push_back("listings stale"); }

  std::vector<std::string> Lines;
  std::vector<std::string> Events;
};

// A component whose transfer end the test gives by hand.
class TEndByHandUsbComponent final : public TFakeUsbComponent {
 public:
  using TFakeUsbComponent::TFakeUsbComponent;
  // Keeps the handler and does nothing else with it, so a transfer ends when the test calls End
  // and at no other moment.
  void WhenTransferEnds(std::function<void(bool failed)> handler) override {
    End = std::move(handler);
  }
  std::function<void(bool failed)> End;
};

class TLinkContextTest : public TReceiverTest {
 protected:
  void SetUp() override {
    TReceiverTest::SetUp();
    form->IPA1->SetText("10");
    form->UserName->SetText("window-user");
    form->Password->SetText("window-password");
    form->port->SetText("9999");
    settings.FtpServer = "192.168.1.7";
    settings.FtpUserName = "toppy";
    settings.FtpPassword = "s3cret-Pa55";
    // The leading space is deliberate test data: the port is still read as 2121, while the log
    // shows the text as given, hence the two spaces in "port  2121".
    settings.FtpPort = " 2121";
    settings.UsbLibraryName = "Vista.DLL";
    client.Folders.insert("/ProgramFiles");
  }

  // Builds the link from the settings as they stand, so a test that wants other values must change
  // them before calling this. EXPECT_TRUE is used because the fatal ASSERT macros cannot stand in
  // a function that returns a value.
  std::unique_ptr<TToppyLink> FtpLink() {
    auto link = MakeFtpReceiverLink(settings, context, &client);
    EXPECT_TRUE(link->Create());
    return link;
  }

  // The links are locals of the tests and are handed this context and a plain pointer to the
  // client. As fixture members, these outlive them.
  TLinkSettings settings;
  TRecordingContext context;
  TFakeFtpClient client;
};

TEST_F(TLinkContextTest, TheFtpLinkLogsOnWithItsSettingsAndTellsOnlyItsContext) {
  auto link = FtpLink();
  EXPECT_TRUE(link->Open());
  EXPECT_EQ(client.Server, "192.168.1.7");
  EXPECT_EQ(client.User, "toppy");
  EXPECT_EQ(client.Password, "s3cret-Pa55");
  EXPECT_EQ(client.Port, 2121);
  EXPECT_EQ(context.Lines, (std::vector<std::string>{
                               "Trying to open FTP connection to server: \"192.168.1.7\", User: "
                               "\"toppy\", and port  2121",
                               "Trying to open connection to ftp server",
                               "Attempts will continue for 15-20 seconds if necessary"}));
  // The user name may be logged, but no line may contain the password.
  for (const auto& line : context.Lines) EXPECT_EQ(line.find("s3cret"), std::string::npos);
  // The order matters: held listings are declared stale before the link counts as opened, and the
  // window goes idle last.
  EXPECT_EQ(context.Events,
            (std::vector<std::string>{"busy", "listings stale", "opened, kept alive", "idle"}));
  EXPECT_TRUE(Log().empty()) << "the run's own log is the context's to write";
  EXPECT_FALSE(ReceiverRun.LinkOpen) << "the context, not the link, keeps the run's state";
}

TEST_F(TLinkContextTest, APortThatIsNoNumberFailsTheOpeningAndLeavesTheWindowIdle) {
  // The text begins with a digit, so a reader that stopped at the first bad character would accept
  // it as port 2. It must be refused as a whole.
  settings.FtpPort = "2-1";
  auto link = FtpLink();
  EXPECT_THROW(link->Open(), std::invalid_argument);
  // The busy state has to be undone on the way out of the exception too, or the window would stay
  // busy.
  EXPECT_EQ(context.Events, (std::vector<std::string>{"busy", "idle"}));
  EXPECT_TRUE(client.Server.empty()) << "nothing was sent to the client";
}

TEST_F(TLinkContextTest, AnFtpCopyEndsThroughTheContextAlsoWhenItRaises) {
  auto link = FtpLink();
  ASSERT_TRUE(link->Open());
  // Drops the events of the opening, so that whatever is found below comes from the copy.
  context.Events.clear();
  client.Throws = true;
  EXPECT_ANY_THROW(link->Copy("#:\\ProgramFiles\\A.tap", AppDir() + "A.tap"));
  ASSERT_FALSE(context.Events.empty());
  // The context is told that the copy is over with failed as false, even though it raised. The
  // caller learns of the failure from the exception.
  EXPECT_EQ(context.Events.back(), "copy done");
}

TEST_F(TLinkContextTest, TheUsbLinkHandsItsSettingsToTheFactoryAndTransferEndsToTheContext) {
  auto component = std::make_shared<TEndByHandUsbComponent>(receiverDisk.Path());
  std::string libraryAsked;
  // The component is captured by reference, so the factory itself adds no owner to it. The use
  // count at the end relies on this.
  SetUsbComponentFactory([&](const TLinkSettings& given) {
    libraryAsked = given.UsbLibraryName;
    return component;
  });
  auto link = MakeUsbReceiverLink(settings, context);
  ASSERT_TRUE(link->Create());
  EXPECT_EQ(libraryAsked, "Vista.DLL");
  // Calling an empty std::function would throw, so the test stops here if no handler was set.
  ASSERT_TRUE(component->End) << "the link hands the component its transfer end";
  EXPECT_TRUE(link->Open());
  component->End(true);
  component->End(false);
  // USB reports its opening without keep-alive, unlike FTP, and each transfer end reaches the
  // context with its own result.
  EXPECT_EQ(context.Events, (std::vector<std::string>{"opened", "copy failed", "copy done"}));

  // Once the component is released, a copy still waited on cannot end well.
  EXPECT_TRUE(link->Close());
  EXPECT_FALSE(link->Reachable());
  context.Events.clear();
  // Asking for progress after Close returns 0 and reports a failed copy, so a caller that waits
  // for the end is not left waiting.
  EXPECT_EQ(link->CopyProgress(), 0);
  EXPECT_EQ(context.Events, std::vector<std::string>{"copy failed"});
  // The one owner left is the test's own pointer, which shows that Close gave up the link's share.
  EXPECT_EQ(component.use_count(), 1) << "the link held the component, and nothing else did";
}

}  // namespace
