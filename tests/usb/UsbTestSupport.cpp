#include "UsbTestSupport.h"

#include <dlfcn.h>

#include <algorithm>

#include "receiver/UsbComponentOps.h"
#include "usb/UsbLibrary.h"

namespace fs = std::filesystem;

// The handlers append to Names in the order they fire, so tests can check sequence as well as
// number. They hold a plain pointer to this log, which must outlive the receiver's last event.
void TEventLog::Attach(TTopfieldReceiver& r) {
  auto note = [this](const char* name) {
    return [this, name](TTopfieldReceiver&) { Names.push_back(name); };
  };
  r.OnBeforeNotifyDevice = note("BeforeNotify");
  r.OnTryNotifyDevice = note("TryNotify");
  r.OnAfterNotifyDevice = note("AfterNotify");
  r.OnDeviceRemoved = note("Removed");
  r.OnBeforeCopyFile = note("BeforeCopy");
  r.OnAfterCopyFile = note("AfterCopy");
  r.OnCopyFileFailed = note("CopyFailed");
  r.OnDeviceAccessDenied = note("AccessDenied");
  r.OnDeviceBusy = note("Busy");
  r.OnHandlerError = [this](TTopfieldReceiver&, const std::string& message) {
    Names.push_back("Error: " + message);
  };
}

bool TEventLog::Has(const std::string& name) const {
  return Count(name) > 0;
}

// Compares whole strings, so a handler error is found only with its "Error: " prefix and full
// message.
int TEventLog::Count(const std::string& name) const {
  return static_cast<int>(std::count(Names.begin(), Names.end(), name));
}

void TUsbTest::SetUp() {
  TRunTest::SetUp();
  // The slash is needed because file names are appended to AppDir by plain string joining.
  ReceiverRun.AppDir = package->Path().string() + "/";
  disk = package->Path() / "disk";
  fs::create_directories(disk / "ProgramFiles");
  // The library is named, never taken from the package folder.
  const fs::path installed = RECEIVER_SIM_PATH;
  setenv(kUsbLibraryVariable, installed.c_str(), 1);
  SelectUsbLibrary(false);
  // Opening a library file that is already loaded gives the same instance, so the functions looked
  // up here act on the state the component sees when it loads the same file.
  void* handle = dlopen(installed.c_str(), RTLD_NOW | RTLD_LOCAL);
  ASSERT_NE(handle, nullptr) << dlerror();
  sim.SetDisk = reinterpret_cast<int (*)(const char*)>(dlsym(handle, "SimSetDisk"));
  sim.Plug = reinterpret_cast<int (*)()>(dlsym(handle, "SimPlug"));
  sim.Unplug = reinterpret_cast<void (*)()>(dlsym(handle, "SimUnplug"));
  sim.SetFault = reinterpret_cast<int (*)(const char*)>(dlsym(handle, "SimSetFault"));
  sim.SetRate = reinterpret_cast<void (*)(uint64_t)>(dlsym(handle, "SimSetRate"));
  sim.Turbo = reinterpret_cast<int (*)()>(dlsym(handle, "SimTurbo"));
  // dlsym gives null for a name it cannot find, so the pointers are checked before the first one
  // is called.
  ASSERT_TRUE(sim.SetDisk && sim.Plug && sim.Unplug && sim.SetFault && sim.SetRate && sim.Turbo);
  ASSERT_TRUE(sim.SetDisk(disk.c_str()));
  // The handle stays open: the component's copy of the library is loaded for the process.
}

void TUsbTest::TearDown() {
  // Receivers are let go before the script is reset, so whatever their release still records
  // through the scripted entries is wiped too and does not reach the next test.
  ReleaseUsbComponent();
  made.clear();
  TScriptedReceiver::Current().Reset();
  TRunTest::TearDown();
  unsetenv(kUsbLibraryVariable);
}

void TUsbRunTest::SetUp() {
  TUsbTest::SetUp();
  loop.SetRealGrace(10);
  // NoConfigScreens=1 keeps the set-up screens from coming up in a run. A test that needs other
  // settings writes its own file over this one.
  PackageFile("Stowmaster.ini",
              "[Comms Settings]\r\nMode=0\r\n[Application Settings]\r\nNoConfigScreens=1\r\n");
}

std::shared_ptr<TTopfieldReceiver> TUsbTest::MakeReceiver() {
  auto receiver = TTopfieldReceiver::Create();
  events.Attach(*receiver);
  receiver->ReceiverAccessDenied = [] { return false; };
  // The fixture keeps a share, so the receiver lives until TearDown even if the test drops its own
  // pointer.
  made.push_back(receiver);
  return receiver;
}

std::shared_ptr<TTopfieldReceiver> TUsbTest::ConnectedReceiver() {
  // The receiver is plugged in first so that starting notification finds it and connects. EXPECT
  // is used because ASSERT cannot return from a function that has a result.
  EXPECT_TRUE(sim.Plug());
  auto receiver = MakeReceiver();
  receiver->StartDeviceNotification();
  EXPECT_TRUE(receiver->Connected());
  return receiver;
}

fs::path TUsbTest::OnDisk(const std::string& relative) const {
  return disk / relative;
}

void TUsbTest::WaitFor(const std::function<bool()>& condition) {
  loop.SetRealGrace(10);
  WaitUntil(condition);
}

// The scripted receiver's library entries.
namespace {

TScriptedReceiver& S() {
  return TScriptedReceiver::Current();
}

int Send(uint32_t command, const uint8_t* payload, uint32_t length) {
  // The command is recorded even when sendOk makes the send fail, so sent lists attempts, not
  // successes.
  S().sent.push_back({command, std::vector<uint8_t>(payload, payload + length)});
  return S().sendOk;
}
// Hands out one queued reply per call. Bytes beyond maximum are dropped, not kept for the next
// read: a 600-byte reply read with a maximum of 512 loses 88. An empty queue reads as 0 bytes.
uint32_t Read(uint8_t* buffer, uint32_t maximum) {
  if (S().replies.empty()) return 0;
  std::vector<uint8_t> reply = std::move(S().replies.front());
  S().replies.pop_front();
  const uint32_t count = std::min<uint32_t>(maximum, static_cast<uint32_t>(reply.size()));
  std::copy(reply.begin(), reply.begin() + count, buffer);
  return count;
}
int StartPnp(const StowmasterMessageWindow*) {
  // A test's own startPnp hook decides the result if set; otherwise it follows present.
  return S().startPnp ? S().startPnp() : S().present;
}
int OpenProblem() {
  return S().openProblem;
}
int Arrival(const char*) {
  return S().present;
}
int Removal(const char*) {
  ++S().deviceRemovalCalls;
  return 1;
}
int TryOpen() {
  ++S().tryDeviceOpenCalls;
  return S().present;
}
int VidPid(uint32_t* vendor, uint32_t* product) {
  // On failure the outputs stay untouched, unlike Version below, which fills its output and then
  // reports idsOk.
  if (!S().idsOk) return 0;
  *vendor = 0x11DB;
  *product = 0x1000;
  return 1;
}
int Version(uint16_t* version) {
  *version = 0x0100;
  return S().idsOk;
}
// Only notes that an upload was started. No data moves and no message goes to the window, so a
// test has to supply progress and completion itself.
int FileSend(const char* receiverPath, const char*, const StowmasterMessageWindow*, uint32_t) {
  ++S().transferStarts;
  S().uploads.push_back(receiverPath);
  return 1;
}
void Init() {}

}  // namespace

TScriptedReceiver& TScriptedReceiver::Current() {
  static TScriptedReceiver receiver;
  return receiver;
}

// Assigning a fresh object in place keeps references from Current() valid. The loaded library is
// carried over so that it is not loaded again for each test.
void TScriptedReceiver::Reset() {
  auto library = simLibrary;
  *this = TScriptedReceiver{};
  simLibrary = library;
}

const TUsbLibrary& TScriptedReceiver::Library() {
  if (!simLibrary) {
    const fs::path path = RECEIVER_SIM_PATH;
    simLibrary = TUsbLibrary::Load(path.filename().string(), {path.parent_path().string()});
  }
  return *simLibrary;
}

// Builds a packet with high bytes first: length, check, command, payload. The length counts the 8
// header bytes, so an 8-byte payload gives 16, stored as 0x00 0x10. It has two bytes, which limits
// the payload to 65527.
std::vector<uint8_t> TScriptedReceiver::Packet(uint32_t command,
                                               const std::vector<uint8_t>& payload) {
  const uint32_t length = static_cast<uint32_t>(8 + payload.size());
  std::vector<uint8_t> packet(length);
  packet[0] = static_cast<uint8_t>(length >> 8);
  packet[1] = static_cast<uint8_t>(length);
  for (int i = 0; i < 4; ++i) packet[4 + i] = static_cast<uint8_t>(command >> (24 - 8 * i));
  for (std::size_t i = 0; i < payload.size(); ++i) packet[8 + i] = payload[i];
  // The check covers the command and payload, so it is computed after both are in place; the
  // length and the check itself lie outside it.
  const uint16_t check = Library().GetCrc16(packet.data() + 4, length - 4);
  packet[2] = static_cast<uint8_t>(check >> 8);
  packet[3] = static_cast<uint8_t>(check);
  return packet;
}

std::vector<uint8_t> TScriptedReceiver::Entries(const std::vector<TEntry>& entries) {
  std::vector<uint8_t> bytes;
  for (const TEntry& e : entries) {
    // Zero filling ends a short name with NULs, while a name of 96 bytes fills its field with no
    // NUL. Numbers go high byte first: day 60369 becomes 0xEB 0xD1.
    TEntryBytes b{};
    b[0] = static_cast<uint8_t>(e.Mjd >> 8);
    b[1] = static_cast<uint8_t>(e.Mjd);
    b[2] = e.Hour;
    b[3] = e.Minute;
    b[4] = e.Second;
    b[5] = e.Type;
    for (int i = 0; i < 8; ++i) b[6 + i] = static_cast<uint8_t>(e.Size >> (56 - 8 * i));
    std::copy_n(e.Name.begin(), std::min<std::size_t>(e.Name.size(), 96), b.begin() + 14);
    b[110] = static_cast<uint8_t>(e.Attr);
    bytes.insert(bytes.end(), b.begin(), b.end());
  }
  return bytes;
}

// The entries go in one packet, followed by the end packet; an empty list still sends both.
void TScriptedReceiver::QueueListing(const std::vector<TEntry>& entries) {
  Queue(Packet(UsbCommand::kListEntries, Entries(entries)));
  Queue(Packet(UsbCommand::kListEnd));
}

std::shared_ptr<TTopfieldReceiver> TScriptedReceiver::MakeReceiver(bool isPresent) {
  // Starts from the simulator's table, so entries not replaced below keep the library's own
  // functions.
  TUsbFunctions f = Library().Functions();
  f.InitDevice = &Init;
  f.StartPnpNotice = &StartPnp;
  f.DeviceArrival = &Arrival;
  f.DeviceRemoval = &Removal;
  f.TryDeviceOpen = &TryOpen;
  f.UsbOpenProblem = &OpenProblem;
  f.GetDeviceVidPid = &VidPid;
  f.GetDeviceVersion = &Version;
  f.UsbCommandSend = &Send;
  f.UsbRead = &Read;
  f.UsbTaskFileSend = &FileSend;
  present = isPresent;
  auto receiver = TTopfieldReceiver::Create(std::make_shared<const TUsbLibrary>(f));
  receiver->ReceiverAccessDenied = [] { return false; };
  // With isPresent false the receiver is not started and no reply is queued; the caller does both
  // if it wants a connection.
  if (isPresent) {
    // The connect step's turbo request is answered.
    Queue(Packet(UsbCommand::kReplyOk));
    receiver->StartDeviceNotification();
    // Forgets the connect traffic, so a test's first request is sent.at(0).
    sent.clear();
  }
  return receiver;
}

// Stops at the first NUL or at the end of the payload; a start past the end gives an empty string.
std::string PayloadText(const std::vector<uint8_t>& payload, std::size_t from) {
  std::string text;
  for (std::size_t i = from; i < payload.size() && payload[i] != 0; ++i)
    text += static_cast<char>(payload[i]);
  return text;
}
