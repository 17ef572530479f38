// What waiting out a late answer costs, and what it buys, through the
// session layer on a pseudo-terminal against the virtual unit, on the
// designed timings (an answer time of 300 ms, the guard after it as long):
//
//  - a silent unit: how long a read with kvxctl's three attempts takes to be
//    given up, and how long the window's next request waits for the line
//    once one has gone unanswered (before the guard: 900 ms and nothing);
//  - a slow unit, answering 310, 400 and 590 ms after each request: READS
//    reads of the display and of the device in turns, in one connection as
//    the window reads (one attempt each, a request given as soon as the one
//    before has ended), and each in a connection of its own as kvxctl's runs
//    read (three attempts): how many were given another request's answer
//    (none), and how many were answered in time, late, or not at all.
//
// A healthy unit never starts the guard: its round trip is read_bench's.
//
//   guard_bench [READS]   (default 100)
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <variant>

#include "bench/bench_support.h"
#include "registers/register_map.h"
#include "session/port_maker.h"
#include "session/session.h"
#include "session/unit_reply.h"
#include "tests/support/virtual_unit.h"

using kvx::Failures;

namespace {

constexpr uint16_t kDisplay = 0x0507;  // shown as 263
constexpr uint8_t kVersion = 13;

kvx::UnitRequest ReadOf(int n) {
  return kvx::UnitRequest::Read(kvx::BusAddress(1), n % 2 == 0 ? kvx::kDisplayRegister : kvx::kDeviceRegister,
                                kvx::kOneRegister);
}

// The answer says what the unit holds in the register asked.
bool Right(const kvx::UnitRequest& request, const kvx::UnitAnswer& answer) {
  const auto* read = std::get_if<kvx::ReadAnswer>(&answer);
  if (read == nullptr) return false;
  if (request.RegisterAddress() == kvx::kDeviceRegister)
    return read->device && read->device->firmware_version == kVersion;
  return read->display && read->display->number == (kDisplay & 0x3FF);
}

struct Tally {
  int in_time = 0;
  int late = 0;
  int unanswered = 0;
  int wrong = 0;
  double seconds = 0;
};

void Faults(kvx::sim::VirtualUnit& unit, std::chrono::milliseconds delay, bool silent) {
  unit.WithModel([delay, silent](kvx::sim::DeviceModel& model) {
    model.state().display = kDisplay;
    model.state().firmware_version = kVersion;
    kvx::sim::Faults faults;
    faults.line_speed = true;
    faults.answer_delay = delay;
    if (silent) faults.silent_from_frame = 1;
    model.SetFaults(faults);
  });
}

std::unique_ptr<kvx::Session> Connect(Failures& failures, const kvx::sim::VirtualUnit& unit, int attempts) {
  auto session = std::make_unique<kvx::Session>(kvx::MakePort, failures);
  session->SwitchPort(QString::fromStdString(unit.port_path()));
  session->Open();
  session->SetAttempts(attempts);
  return session;
}

// Runs the event loop until the reply has ended.
kvx::ReplyEnd Await(kvx::UnitReply* reply) {
  QEventLoop loop;
  kvx::ReplyEnd end = kvx::ReplyEnd::kLineLost;
  QObject::connect(reply, &kvx::UnitReply::Finished, &loop, [&](kvx::ReplyEnd e) {
    end = e;
    loop.quit();
  });
  loop.exec();
  return end;
}

void Spin(std::chrono::milliseconds time) {
  QEventLoop loop;
  QTimer::singleShot(time, &loop, &QEventLoop::quit);
  loop.exec();
}

// As the window reads: one connection, one attempt, each request given as
// soon as the one before has ended.
Tally OneConnection(const kvx::sim::VirtualUnit& unit, int reads) {
  Failures failures;
  const std::unique_ptr<kvx::Session> session = Connect(failures, unit, 1);
  Tally tally;
  QObject::connect(session.get(), &kvx::Session::AnsweredLate, session.get(),
                   [&tally](const kvx::UnitRequest& request, const kvx::UnitAnswer& answer) {
                     ++tally.late;
                     if (!Right(request, answer)) ++tally.wrong;
                   });
  QElapsedTimer clock;
  clock.start();
  for (int n = 0; n < reads; ++n) {
    kvx::UnitReply* reply = session->Send(ReadOf(n));
    QObject::connect(reply, &kvx::UnitReply::Finished, session.get(), [&tally, reply](kvx::ReplyEnd end) {
      if (end != kvx::ReplyEnd::kAnswered) return;
      ++tally.in_time;
      if (!Right(reply->request(), reply->answer())) ++tally.wrong;
    });
    Await(reply);
  }
  tally.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
  // The last one's late answer.
  Spin(std::chrono::milliseconds(1000));
  tally.unanswered = reads - tally.in_time - tally.late;
  return tally;
}

// As kvxctl's runs read: a connection of its own for each, three attempts.
Tally ConnectionEach(const kvx::sim::VirtualUnit& unit, int reads) {
  Tally tally;
  QElapsedTimer clock;
  clock.start();
  for (int n = 0; n < reads; ++n) {
    Failures failures;
    const std::unique_ptr<kvx::Session> session = Connect(failures, unit, 3);
    kvx::UnitReply* reply = session->Send(ReadOf(n));
    const kvx::UnitRequest request = reply->request();
    kvx::UnitAnswer answer = kvx::NotAnAnswer{};
    QObject::connect(reply, &kvx::UnitReply::Finished, session.get(),
                     [&answer, reply](kvx::ReplyEnd) { answer = reply->answer(); });
    if (Await(reply) != kvx::ReplyEnd::kAnswered) {
      ++tally.unanswered;
      continue;
    }
    (session->Statistics().late() > 0 ? tally.late : tally.in_time) += 1;
    if (!Right(request, answer)) ++tally.wrong;
  }
  tally.seconds = static_cast<double>(clock.elapsed()) / 1000.0;
  return tally;
}

void Print(const char* how, const Tally& t, int reads) {
  std::printf("    %-28s in time %3d, late %3d, unanswered %3d, wrong %d; %.0f ms a read\n", how, t.in_time, t.late,
              t.unanswered, t.wrong, t.seconds * 1000.0 / reads);
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const int reads = argc > 1 ? std::atoi(argv[1]) : 100;
  if (reads <= 0) {
    std::fprintf(stderr, "usage: guard_bench [READS]\n");
    return 2;
  }
  kvx::sim::VirtualUnit unit;

  std::printf("a silent unit, on the designed timings:\n");
  Faults(unit, std::chrono::milliseconds(0), true);
  {
    Failures failures;
    const std::unique_ptr<kvx::Session> session = Connect(failures, unit, 3);
    Spin(std::chrono::milliseconds(200));  // the first quiet time
    QElapsedTimer clock;
    clock.start();
    Await(session->Send(ReadOf(0)));
    std::printf("  kvxctl's read given up after its three attempts: %lld ms (900 without the guard)\n",
                static_cast<long long>(clock.elapsed()));
  }
  {
    Failures failures;
    const std::unique_ptr<kvx::Session> session = Connect(failures, unit, 1);
    Spin(std::chrono::milliseconds(200));
    Await(session->Send(ReadOf(0)));
    QElapsedTimer clock;
    clock.start();
    kvx::UnitReply* next = session->Send(ReadOf(1));
    QEventLoop loop;
    QObject::connect(next, &kvx::UnitReply::Written, &loop, &QEventLoop::quit);
    loop.exec();
    std::printf("  the window's next request waits for the line: %lld ms (none without the guard)\n",
                static_cast<long long>(clock.elapsed()));
  }

  int wrong = 0;
  for (const int delay : {310, 400, 590}) {
    std::printf("a unit answering %d ms after each request, %d reads of the display and the device in turns:\n", delay,
                reads);
    Faults(unit, std::chrono::milliseconds(delay), false);
    const Tally window = OneConnection(unit, reads);
    Print("one connection, one attempt:", window, reads);
    const Tally runs = ConnectionEach(unit, reads);
    Print("a connection each, three:", runs, reads);
    wrong += window.wrong + runs.wrong;
  }
  std::printf("another request's answer taken: %d (target 0: %s)\n", wrong, wrong == 0 ? "met" : "NOT met");
  return wrong == 0 ? 0 : 1;
}
