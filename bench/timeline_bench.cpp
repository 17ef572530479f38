// The memory "Przebieg wejść" costs the window: ten minutes of readings of
// the inputs (one every 200 ms, as the automatic reading gives them) taken
// through the unit model on a fake line, on a clock that the benchmark moves
// on, so that the ten minutes pass in a moment; the window drawn as it goes.
// Prints the samples held, the bytes they take, and how much the heap in use
// and the resident set grew while recording (after a few seconds' warm-up);
// fails when the heap grew by more than the window's budget of 1 MiB.
//
//   timeline_bench
#include <malloc.h>

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "bench/bench_support.h"
#include "bench/quiet_desktop.h"
#include "link/crc16.h"
#include "panel/inputs_timeline_window.h"
#include "records/inputs_recorder.h"
#include "registers/register_map.h"
#include "session/firmware_updater.h"
#include "session/qt_bytes.h"
#include "session/session.h"
#include "session/unit_model.h"
#include "session/unit_presence.h"
#include "session/unit_scanner.h"
#include "tests/support/fake_com_port.h"
#include "widgets/group_host.h"

namespace kvx {
namespace {

using std::chrono::milliseconds;

constexpr milliseconds kReadEvery{200};
constexpr std::chrono::minutes kRecorded{10};
// The whole budget of the window for the record.
constexpr long kBudgetKib = 1024;

QByteArray InputsAnswer(uint8_t fab, uint8_t inputs) {
  Bytes answer = {0x01, 0x03, 0x02, fab, inputs};
  AppendCrc(answer);
  return ToQByteArray(answer);
}

// Just enough of the main window for the timeline: the session, the model,
// a desktop that shows nothing.
class BenchHost : public GroupHost {
 public:
  explicit BenchHost(FakeComPort& port) : session_(port.Maker(), failures_), model_(session_, failures_) {}
  Session& session() { return session_; }
  UnitModel& model() override { return model_; }
  Connection& connection() override { return session_; }
  std::unique_ptr<UnitScanner> MakeScanner() override { return nullptr; }
  std::unique_ptr<FirmwareUpdater> MakeFirmwareUpdater() override { return nullptr; }
  std::unique_ptr<UnitPresence> MakePresence() override { return nullptr; }
  Desktop& desktop() override { return desktop_; }
  ExceptionSink& failures() override { return failures_; }
  void Disconnect() override {}
  void Reconnect() override {}
  void RouteFailures(ExceptionSink*) override {}

 private:
  Failures failures_;
  QuietDesktop desktop_;
  Session session_;
  UnitModel model_;
};

// Bytes the heap has given out and not had back: the record and whatever
// else the window keeps, without the allocator's slack that the resident set
// counts too.
size_t HeapInUse() { return mallinfo2().uordblks; }

// The readings, one an event: the replies done with are let go between them,
// as in the window.
void Read(BenchHost& host, FakeComPort& port, InputsTimelineWindow& window, milliseconds& now, int first, int count) {
  QEventLoop loop;
  QTimer next;
  int n = first;
  QObject::connect(&next, &QTimer::timeout, &loop, [&] {
    if (n == first + count) {
      loop.quit();
      return;
    }
    now += kReadEvery;
    host.model().ReadInputs();
    port.Receive(InputsAnswer(static_cast<uint8_t>(n % 2), static_cast<uint8_t>(n)));
    // The fake line keeps every frame written: the benchmark's, not the window's.
    port.written.clear();
    // Drawn about once a second, as the window's own timer would.
    if (n % 5 == 0) window.grab();
    ++n;
  });
  next.start(0);
  loop.exec();
}

int Run() {
  FakeComPort port;
  BenchHost host(port);
  host.session().SwitchPort(QStringLiteral("bench"));
  host.session().Open();
  milliseconds now{1'000'000};
  InputsRecorder recorder(host.model(), host.session().timings(),
                          [&now] { return QDateTime::fromMSecsSinceEpoch(now.count(), Qt::UTC); });
  InputsTimelineWindow window(host, recorder);
  window.show();
  // A few seconds first, so that what one reading and one drawing take once
  // (the reply, the font's glyphs) is not counted as the record's.
  const int readings = static_cast<int>(milliseconds(kRecorded) / kReadEvery);
  const int warm_up = 25;
  Read(host, port, window, now, 0, warm_up);
  const long rss_before = ResidentKilobytes();
  const size_t heap_before = HeapInUse();
  Read(host, port, window, now, warm_up, readings - warm_up);
  const long rss_after = ResidentKilobytes();
  const size_t heap_after = HeapInUse();

  const InputsRecord& record = recorder.record();
  const double span_s =
      record.samples().empty()
          ? 0
          : std::chrono::duration<double>(record.samples().back().time() - record.samples().front().time()).count();
  const long heap_grown_kib = (static_cast<long>(heap_after) - static_cast<long>(heap_before)) / 1024;
  std::printf("readings: %d, samples held: %zu over %.1f s\n", readings, record.samples().size(), span_s);
  std::printf("record: %zu bytes (%zu a sample)\n", record.BytesHeld(), sizeof(InputsSample));
  std::printf("heap in use grown by %ld KiB while recording (budget %ld KiB)\n", heap_grown_kib, kBudgetKib);
  std::printf("resident set: %ld KiB before, %ld KiB after, grown %ld KiB\n", rss_before, rss_after,
              rss_after - rss_before);
  return heap_grown_kib <= kBudgetKib ? 0 : 1;
}

}  // namespace
}  // namespace kvx

int main(int argc, char* argv[]) {
  if (std::getenv("DISPLAY") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  return kvx::Run();
}
