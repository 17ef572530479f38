// The serial port, as MakePort makes it, against a real pseudo-terminal: the
// test holds the master side, where the unit would be.
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>
#include <algorithm>
#include <functional>
#include <memory>

#include "session/com_port.h"
#include "session/guarded.h"
#include "session/line_lease.h"
#include "session/port_maker.h"
#include "session/session.h"
#include "sim/pseudo_terminal.h"
#include "tests/session/notifier_activations.h"
#include "tests/session/try_pseudo_terminal.h"
#include "tests/support/qt_bytes.h"

namespace kvx {
namespace {

// Pseudo-terminal I/O is real time: wait for a condition, generously.
constexpr int kPatienceMs = 5000;

QString PathOf(const sim::PseudoTerminal& pty) { return QString::fromStdString(pty.device_path()); }

// Turns the outcome of Open into text, so a test compares one string. "opened" matches none of the
// expected messages, so a port that opens against expectation shows up as a mismatch. An exception
// that is no ComPortError passes through and fails the test.
std::string OpenFailureOf(ComPort& port) {
  try {
    port.Open();
  } catch (const ComPortError& failure) {
    return failure.what();
  }
  return "opened";
}

// Each test gets a fresh terminal and a port on it that is made but not yet open, so a test can
// act on the line before it calls Open.
class SerialComPortTest : public testing::Test {
 protected:
  void SetUp() override {
    std::string why_not;
    pty_ = TryPseudoTerminal(why_not);
    // The skip returns from SetUp with port_ still null; gtest then leaves the test body out, so
    // no test meets the null pointer.
    if (!pty_) GTEST_SKIP() << why_not;
    port_ = MakePort(PathOf(*pty_));
    QObject::connect(port_.get(), &ComPort::Received, [this](const QByteArray& bytes) {
      // depth_ is the number of handlers running at this moment. A push from inside a running
      // handler would raise it to 2, and deepest_ keeps that peak after the handlers have
      // returned.
      deepest_ = std::max(deepest_, ++depth_);
      ++rx_events_;
      received_ += bytes;
      // Runs after the bytes are counted and kept: during the first push the hook sees rx_events_
      // == 1, and a throw from it loses none of received_ but skips the decrement below.
      if (inside_handler_) inside_handler_();
      --depth_;
    });
    QObject::connect(port_.get(), &ComPort::Lost, [this](const QString& message) { lost_ << message; });
  }

  // Everything the master reads, until want bytes came or patience ran out.
  Bytes MasterReads(size_t want) {
    Bytes got;
    // qWaitFor runs the event loop between the short reads, which lets the port send what it has
    // buffered. The result may hold more than want bytes, so callers compare the whole of it.
    const bool complete = QTest::qWaitFor(
        [&] {
          const Bytes chunk = pty_->Read(std::chrono::milliseconds(10));
          got.insert(got.end(), chunk.begin(), chunk.end());
          return got.size() >= want;
        },
        kPatienceMs);
    EXPECT_TRUE(complete) << "the master got only " << ToHex(got);
    return got;
  }

  // At least, because the line may split or join chunks as it likes. False means that the patience
  // ran out.
  bool ReceivedAtLeast(qsizetype count) {
    return QTest::qWaitFor([&] { return received_.size() >= count; }, kPatienceMs);
  }

  // Declared before port_, so destroyed after it: the port is let go while its terminal still
  // exists.
  std::unique_ptr<sim::PseudoTerminal> pty_;
  std::unique_ptr<ComPort> port_;
  QByteArray received_;
  int rx_events_ = 0;
  int depth_ = 0;
  int deepest_ = 0;
  std::function<void()> inside_handler_;
  QStringList lost_;
};

TEST_F(SerialComPortTest, OpensAndClosesTheNamedPort) {
  EXPECT_FALSE(port_->IsOpen());
  EXPECT_EQ(port_->PortName(), PathOf(*pty_));
  port_->Open();
  EXPECT_TRUE(port_->IsOpen());
  port_->Open();  // already open: nothing happens
  EXPECT_TRUE(port_->IsOpen());
  port_->Close();
  EXPECT_FALSE(port_->IsOpen());
  port_->Close();
  port_->Open();
  EXPECT_TRUE(port_->IsOpen());
  EXPECT_TRUE(lost_.isEmpty());
}

TEST_F(SerialComPortTest, AppliesTheFixedLineSettings) {
  // Start from settings that differ in every respect, so that each one must be set.
  termios before{};
  // On Linux the termios calls on the master descriptor act on the settings of the slave side, the
  // one the port opens.
  ASSERT_EQ(tcgetattr(pty_->master_fd(), &before), 0);
  // The size is a field of several bits, so it is cleared first: in octal, CS8 is 060 and CS7 is
  // 040, and or-ing CS7 into CS8 would leave CS8.
  before.c_cflag = (before.c_cflag & ~CSIZE) | CS7 | PARENB | PARODD | CSTOPB | CRTSCTS;
  before.c_iflag |= IXON | IXOFF;
  cfsetispeed(&before, B9600);
  cfsetospeed(&before, B9600);
  ASSERT_EQ(tcsetattr(pty_->master_fd(), TCSANOW, &before), 0);

  port_->Open();

  termios after{};
  ASSERT_EQ(tcgetattr(pty_->master_fd(), &after), 0);
  EXPECT_EQ(cfgetispeed(&after), speed_t{B115200});
  EXPECT_EQ(cfgetospeed(&after), speed_t{B115200});
  EXPECT_EQ(after.c_cflag & CSIZE, tcflag_t{CS8});
  EXPECT_EQ(after.c_cflag & PARENB, 0u) << "parity";
  EXPECT_EQ(after.c_cflag & CSTOPB, 0u) << "two stop bits";
  EXPECT_EQ(after.c_cflag & CRTSCTS, 0u) << "hardware flow control";
  EXPECT_EQ(after.c_iflag & (IXON | IXOFF), 0u) << "XON/XOFF";
}

struct Payload {
  const char* name;
  Bytes bytes;
};

// Bytes that a terminal left in its usual mode would change or act on: 0D and 0A are line ends, 11
// and 13 are XON and XOFF, and 03, 1A and 7F are by default interrupt, suspend and erase.
std::vector<Payload> Payloads() {
  Bytes every_value(256);
  // The counter is wider than a byte: a uint8_t would wrap from 255 to 0 and never reach 256.
  for (size_t i = 0; i < every_value.size(); ++i) every_value[i] = static_cast<uint8_t>(i);
  return {
      {"request frame", FromHex("01 03 00 64 00 01 C5 D5")},
      {"zero bytes and line ends", FromHex("00 00 0D 0A 11 13 00 1A 03 7F 00")},
      {"every byte value", every_value},
  };
}

TEST_F(SerialComPortTest, WritesBytesToTheLineUnchanged) {
  port_->Open();
  for (const Payload& payload : Payloads()) {
    SCOPED_TRACE(payload.name);
    port_->Write(ToQByteArray(payload.bytes));
    EXPECT_EQ(ToHex(MasterReads(payload.bytes.size())), ToHex(payload.bytes));
  }
}

TEST_F(SerialComPortTest, ReadsBytesFromTheLineUnchanged) {
  port_->Open();
  for (const Payload& payload : Payloads()) {
    SCOPED_TRACE(payload.name);
    // received_ grows over all pushes; without this the second payload would be compared with the
    // first one still in front of it.
    received_.clear();
    ASSERT_TRUE(pty_->Write(payload.bytes));
    EXPECT_TRUE(ReceivedAtLeast(static_cast<qsizetype>(payload.bytes.size())));
    EXPECT_EQ(ToHex(ToBytes(received_)), ToHex(payload.bytes));
  }
}

TEST_F(SerialComPortTest, DropsBytesThatWaitedBeforeOpening) {
  ASSERT_TRUE(pty_->Write(FromHex("AA BB CC")));
  port_->Open();
  ASSERT_TRUE(pty_->Write(FromHex("01 02")));
  // Had the early bytes been kept, received_ would start with AA BB CC; that also satisfies the
  // count of 2, and the comparison below then shows them.
  EXPECT_TRUE(ReceivedAtLeast(2));
  EXPECT_EQ(ToHex(ToBytes(received_)), "01 02");
}

TEST_F(SerialComPortTest, BytesThatArriveWhileAHandlerProcessesEventsAreAllPushedInOrder) {
  port_->Open();
  inside_handler_ = [&] {
    // Only the first push sends more. Otherwise the push of 04 05 06 would write the same bytes
    // again.
    if (rx_events_ != 1) return;
    // The handler processes events while the unit sends on: the port's
    // notifier takes those bytes in, but Qt raises no readyRead for them.
    NotifierActivations activations;
    ASSERT_TRUE(pty_->Write(FromHex("04 05 06")));
    // This wait runs the event loop inside the handler. A failed ASSERT leaves only the lambda,
    // and the test goes on to its checks below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return activations.count > 0; }, kPatienceMs));
  };
  ASSERT_TRUE(pty_->Write(FromHex("01 02 03")));
  // Nothing more is sent: only the port reading again after the handler
  // returns can bring the second chunk.
  EXPECT_TRUE(ReceivedAtLeast(6));
  EXPECT_EQ(ToHex(ToBytes(received_)), "01 02 03 04 05 06");
  EXPECT_GE(rx_events_, 2);
  EXPECT_EQ(deepest_, 1) << "a push inside the running handler";
}

TEST_F(SerialComPortTest, KeepsPushingAfterAHandlerThrew) {
  port_->Open();
  inside_handler_ = [&] {
    if (rx_events_ == 1) throw ComPortError("handler failed");
  };
  ASSERT_TRUE(pty_->Write(FromHex("01")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return rx_events_ == 1; }, kPatienceMs));
  depth_ = 0;  // the throw skipped the handler's own count
  ASSERT_TRUE(pty_->Write(FromHex("02")));
  EXPECT_TRUE(ReceivedAtLeast(2));
  EXPECT_EQ(ToHex(ToBytes(received_)), "01 02");
}

TEST_F(SerialComPortTest, HangUpClosesThePortAndReportsOnce) {
  port_->Open();
  pty_->HangUp();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !lost_.isEmpty(); }, kPatienceMs));
  EXPECT_FALSE(port_->IsOpen());
  EXPECT_EQ(lost_, QStringList{"Connection lost on com port " + port_->PortName()});

  // Qt 6.4 would report the dead line tens of thousands of times a second.
  NotifierActivations activations;
  QTest::qWait(300);
  EXPECT_EQ(lost_.size(), 1);
  EXPECT_EQ(activations.count, 0);
  EXPECT_EQ(rx_events_, 0);
}

TEST_F(SerialComPortTest, WriteOnAClosedPortThrows) {
  // Both ways to be closed are tried: never opened, and opened then closed.
  EXPECT_THROW(port_->Write("\x01"), ComPortError);
  port_->Open();
  port_->Close();
  EXPECT_THROW(port_->Write("\x01"), ComPortError);
}

TEST_F(SerialComPortTest, PortHeldByAnotherIsBusy) {
  const std::unique_ptr<ComPort> holder = MakePort(PathOf(*pty_));
  holder->Open();
  // Error 16 is EBUSY. The refused attempt must leave the holder's port open, as checked below.
  EXPECT_EQ(OpenFailureOf(*port_), "Unable to open com port (Error: 16)");
  EXPECT_FALSE(port_->IsOpen());
  EXPECT_TRUE(holder->IsOpen());
}

// Failures the session could not hand to anyone.
class FailureList : public ExceptionSink {
 public:
  QStringList said;
  // An exception_ptr shows its content only when rethrown. What is not derived from std::exception
  // leaves this handler again.
  void HandleException(std::exception_ptr failure) override {
    try {
      std::rethrow_exception(failure);
    } catch (const std::exception& e) {
      said << QString::fromUtf8(e.what());
    }
  }
};

// The session switches its line by making the port of the new name: the old
// one closes first, the new one opens in its place.
TEST_F(SerialComPortTest, ASessionSwitchesPortsWhileOpen) {
  // The session makes its own port for this path, so the fixture's goes first.
  port_.reset();
  sim::PseudoTerminal other;
  FailureList failures;
  Session session(MakePort, failures);
  QSignalSpy lost(&session, &Session::LineLost);
  session.SwitchPort(PathOf(*pty_));
  session.Open();
  session.SwitchPort(PathOf(other));
  // No second Open was called: the switch itself has to open the new port because the old one was
  // open.
  EXPECT_TRUE(session.IsOpen());
  EXPECT_EQ(session.PortName(), PathOf(other));
  // The lease is a temporary, given back at the end of this statement.
  EXPECT_TRUE(session.LeaseLine()->SendFrame(FromHex("2A")));
  Bytes got;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // Each poll overwrites got, which is enough for a frame of one byte.
        got = other.Read(std::chrono::milliseconds(10));
        return !got.empty();
      },
      kPatienceMs));
  EXPECT_EQ(ToHex(got), "2A");
  // The first port is free again.
  const std::unique_ptr<ComPort> first = MakePort(PathOf(*pty_));
  // If the session still held the first port, this would fail with error 16, as in
  // PortHeldByAnotherIsBusy.
  EXPECT_NO_THROW(first->Open());
  EXPECT_TRUE(lost.isEmpty());
  EXPECT_TRUE(failures.said.isEmpty());
}

TEST_F(SerialComPortTest, ASessionSwitchThatFailsLeavesItClosedWithTheExceptionAsTheOneReport) {
  port_.reset();
  FailureList failures;
  Session session(MakePort, failures);
  QSignalSpy lost(&session, &Session::LineLost);
  session.SwitchPort(PathOf(*pty_));
  session.Open();
  try {
    session.SwitchPort("/dev/kvx-no-such-port");
    FAIL() << "the switch to a missing port succeeded";
  } catch (const PortOpenError& failure) {
    EXPECT_STREQ(failure.what(), "Unable to open com port (Error: 2)");
    EXPECT_EQ(failure.error_number(), 2);
  }
  EXPECT_FALSE(session.IsOpen());
  // The session keeps the new name after the failure and does not fall back to the old port.
  EXPECT_EQ(session.PortName(), "/dev/kvx-no-such-port");
  EXPECT_FALSE(session.LeaseLine()->SendFrame(FromHex("2A"))) << "nothing is written to the closed port";
  // Delivers signals still queued, so that a second report through LineLost would be seen by the
  // check below.
  QCoreApplication::processEvents();
  EXPECT_TRUE(lost.isEmpty()) << "the exception is the one report";
  // The old port was let go.
  const std::unique_ptr<ComPort> first = MakePort(PathOf(*pty_));
  EXPECT_NO_THROW(first->Open());
}

struct OpenFailureCase {
  const char* name;
  // Called only when its row runs, not when the table is built.
  std::function<QString()> path;
  const char* message;
};

TEST(SerialComPortOpen, FailuresNameTheSystemError) {
  QTemporaryFile plain_file;
  // The temporary file gets its name when it is opened, so this comes before any use of
  // fileName().
  ASSERT_TRUE(plain_file.open());
  // Error 2 is ENOENT, nothing at that path. Error 25 is ENOTTY: the null device and the plain
  // file exist but refuse terminal calls.
  const std::vector<OpenFailureCase> cases = {
      {"missing device", [] { return QStringLiteral("/dev/kvx-no-such-port"); }, "Unable to open com port (Error: 2)"},
      {"missing port name", [] { return QStringLiteral("ttyKVX99"); }, "Unable to open com port (Error: 2)"},
      {"device that is no terminal", [] { return QStringLiteral("/dev/null"); }, "Unable to open com port (Error: 25)"},
      {"plain file", [&] { return plain_file.fileName(); }, "Unable to open com port (Error: 25)"},
  };
  for (const OpenFailureCase& row : cases) {
    SCOPED_TRACE(row.name);
    const std::unique_ptr<ComPort> port = MakePort(row.path());
    EXPECT_EQ(OpenFailureOf(*port), row.message);
    EXPECT_FALSE(port->IsOpen());
  }
}

TEST(SerialComPortOpen, FileWithoutPermissionIsRefused) {
  if (geteuid() == 0) GTEST_SKIP() << "root may open any file; run as another user to check error 13";
  QTemporaryFile locked;
  ASSERT_TRUE(locked.open());
  // An empty set takes every permission away, the owner's too, so a new open fails with 13,
  // EACCES. The descriptor that locked already holds is not affected.
  ASSERT_TRUE(locked.setPermissions(QFileDevice::Permissions()));
  const std::unique_ptr<ComPort> port = MakePort(locked.fileName());
  EXPECT_EQ(OpenFailureOf(*port), "Unable to open com port (Error: 13)");
}

}  // namespace
}  // namespace kvx
