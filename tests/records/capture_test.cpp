// A trace named *.pcapng or *.pcap is a capture: the frames on the line as
// packets that a packet analyser decodes, judged here by tshark against the
// virtual unit on a pseudo-terminal.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>
#include <vector>

#include "records/trace_file.h"
#include "registers/register_map.h"
#include "session/port_maker.h"
#include "session/session.h"
#include "tests/support/failure_log.h"
#include "tests/support/quick_timings.h"
#include "tests/support/spin_until.h"
#include "tests/support/tshark.h"
#include "tests/support/virtual_unit.h"

namespace kvx {
namespace {

constexpr int kPatienceMs = 20000;

const QStringList kFields{"frame.p2p_dir",        "mbrtu.unit_id",         "modbus.func_code",
                          "modbus.regval_uint16", "modbus.exception_code", "modbus.request_frame"};

std::vector<std::string> Rows(const TsharkRead& read) {
  std::vector<std::string> rows;
  for (const QString& row : read.rows) rows.push_back(row.toStdString());
  return rows;
}

class CaptureTest : public testing::Test {
 protected:
  sim::VirtualUnit unit;
  FailureLog failures;
  Session session{MakePort, failures, QuickTimings()};
  QTemporaryDir dir;

  void SetUp() override {
    unit.WithModel([](sim::DeviceModel& model) {
      model.state().display = 123;
      model.state().inputs = 0x0181;
    });
    session.SwitchPort(QString::fromStdString(unit.port_path()));
    session.Open();
  }

  // Sends the request and waits until its reply has ended.
  void Ask(const UnitRequest& request) {
    UnitReply* reply = session.Send(request);
    bool ended = false;
    QObject::connect(reply, &UnitReply::Finished, [&ended] { ended = true; });
    ASSERT_TRUE(SpinUntil([&] { return ended; }, kPatienceMs));
  }

  // A write, a read, a refusal and a request nobody answers, recorded in
  // the file.
  void RecordTheFourInto(const QString& path) {
    TraceFile file(path);
    ASSERT_TRUE(file.Open(TraceFile::Start::kReplace)) << file.ErrorString().toStdString();
    ASSERT_TRUE(file.WriteHeading("# the test's heading"));
    TraceTraffic(session, file, TrafficWords{});
    Ask(UnitRequest::Write(BusAddress(1), kLedRegister, 0x0102));
    Ask(UnitRequest::Read(BusAddress(1), kDisplayRegister, 4));
    Ask(UnitRequest::Read(BusAddress(1), 50, 1));                // no such register
    Ask(UnitRequest::Read(BusAddress(9), kDisplayRegister, 1));  // nobody there
    session.Close(std::chrono::milliseconds(0));
  }
};

// Direction (0 sent, 1 received), unit, function, registers, exception
// code, and the request an answer is paired with.
TEST_F(CaptureTest, PcapngDecodesAsRequestsAndTheirAnswersWithTheirDirections) {
  const QString path = dir.filePath("line.pcapng");
  RecordTheFourInto(path);
  const TsharkRead read = TsharkFields(path, kFields);
  ASSERT_EQ(read.problem.toStdString(), "");
  EXPECT_EQ(Rows(read), (std::vector<std::string>{
                            "0\t1\t16\t258\t\t", "1\t1\t16\t\t\t1", "0\t1\t3\t\t\t",
                            "1\t1\t3\t123,258,0,385\t\t3",  // the unit's display, LEDs, outputs, inputs
                            "0\t1\t3\t\t\t",
                            "1\t1\t3\t\t2\t",  // refused: illegal address
                            "0\t9\t3\t\t\t",   // unanswered: the capture ends with it
                        }));
}

// A pcap has room for neither direction nor comment; tshark still tells the
// requests from the answers.
TEST_F(CaptureTest, PcapDecodesTheSameFrames) {
  const QString path = dir.filePath("line.pcap");
  RecordTheFourInto(path);
  const TsharkRead read = TsharkFields(path, {"mbrtu.unit_id", "modbus.func_code", "modbus.regval_uint16"});
  ASSERT_EQ(read.problem.toStdString(), "");
  EXPECT_EQ(Rows(read), (std::vector<std::string>{"1\t16\t258", "1\t16\t", "1\t3\t", "1\t3\t123,258,0,385", "1\t3\t",
                                                  "1\t3\t", "9\t3\t"}));
}

}  // namespace
}  // namespace kvx
