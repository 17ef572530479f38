#include "cli/flash.h"

#include <QElapsedTimer>
#include <QObject>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

#ifdef _WIN32
#include <io.h>
#define KVX_ISATTY _isatty
#else
#include <unistd.h>
#define KVX_ISATTY isatty
#endif

#include "bootloader/firmware_file.h"
#include "cli/cli_failure.h"
#include "cli/cli_run.h"
#include "cli/output.h"
#include "cli/unit_link.h"
#include "session/firmware_file_reader.h"
#include "session/firmware_updater.h"

namespace kvx {
namespace {

const char* ProblemText(FirmwareProblem problem) {
  switch (problem) {
    case FirmwareProblem::kBadSize: return "Nieprawidłowy rozmiar pliku";
    case FirmwareProblem::kBadFormat: return "Zly format pliku";
    case FirmwareProblem::kBadCheckByte: return "Bląd CRC pliku konfiguracji";
    case FirmwareProblem::kNone: break;
  }
  return "not a firmware file";
}

const char* const kNoAnswerText = "Brak odpowiedzi z KVX, aktualizacja nieudana";
const char* const kDoneText = "Aktualizacja zakonczona";

bool OnTerminal() { return KVX_ISATTY(1) != 0; }

QString Bar(const UpdateProgress& p) {
  constexpr int kWidth = 30;
  const auto blocks = static_cast<int>(p.blocks);
  const auto block = static_cast<int>(p.blocks_acknowledged);
  const int filled = blocks > 0 ? block * kWidth / blocks : 0;
  return QStringLiteral("[%1%2] %3/%4 blocks, %5 B/s, %6 s left, %7 resends")
      .arg(QString(filled, QLatin1Char('#')), QString(kWidth - filled, QLatin1Char('.')))
      .arg(block)
      .arg(blocks)
      .arg(static_cast<int>(p.bytes_per_second.value_or(0)))
      .arg(p.seconds_left.value_or(0), 0, 'f', 1)
      .arg(p.resends);
}

// One unit's update: its link, its updater, and how it ended.
struct UnitUpdate {
  QString port;
  std::unique_ptr<UnitLink> link;
  std::unique_ptr<FirmwareUpdater> updater;
  ExitCode code = kExitDone;
  QString message;
  double seconds = 0;
  bool over = false;
  QElapsedTimer clock;
  UpdateProgress shown;  // the last progress printed
};

// Every unit's update of one run; the run ends when the last is over.
class FlashRun {
 public:
  FlashRun(CliRun& run, Output& out, bool several) : run_(run), out_(out), several_(several) {}

  void StartAll(const UnitOptions& unit, const QStringList& ports, const Bytes& file) {
    for (const QString& port : ports) {
      updates_.push_back(std::make_unique<UnitUpdate>());
      updates_.back()->port = port;
    }
    for (const auto& update : updates_) {
      UnitOptions options = unit;
      options.port = update->port;
      Start(*update, options, file);
    }
    starting_ = false;
    SummariseWhenOver();
  }

 private:
  void Start(UnitUpdate& u, const UnitOptions& unit, const Bytes& file) {
    u.clock.start();
    try {
      u.link = std::make_unique<UnitLink>(unit);
      u.updater = std::make_unique<FirmwareUpdater>(u.link->session(), *u.link);
      QObject::connect(u.link.get(), &UnitLink::Failed, u.link.get(),
                       [this, &u](const CliFailure& failure) { End(u, failure.code(), failure.what()); });
      QObject::connect(u.updater.get(), &FirmwareUpdater::Progressed, u.link.get(),
                       [this, &u](const UpdateProgress& progress) { Show(u, progress); });
      QObject::connect(u.updater.get(), &FirmwareUpdater::Finished, u.link.get(), [this, &u](UpdateEnd end) {
        if (end == UpdateEnd::kNoAnswer) End(u, kExitNoAnswer, u.port + ": " + kNoAnswerText);
      });
      QObject::connect(u.updater.get(), &FirmwareUpdater::Released, u.link.get(),
                       [this, &u] { End(u, kExitDone, kDoneText); });
      u.updater->Start(file);
    } catch (const CliFailure& e) {
      End(u, e.code(), e.what());
    } catch (const std::exception& e) {
      End(u, kExitPort, u.port + ": " + e.what());
    }
  }

  void Show(UnitUpdate& u, const UpdateProgress& p) {
    const bool moved = p.blocks_acknowledged != u.shown.blocks_acknowledged || p.resends != u.shown.resends;
    const UpdateProgress before = u.shown;
    u.shown = p;
    if (!moved) return;
    if (out_.json()) {
      out_.Result({}, {{"port", u.port},
                       {"block", static_cast<int>(p.blocks_acknowledged)},
                       {"blocks", static_cast<int>(p.blocks)},
                       {"bytes_per_second", p.bytes_per_second.value_or(0)},
                       {"seconds_left", p.seconds_left.value_or(0)},
                       {"resends", static_cast<int>(p.resends)}});
    } else if (several_) {
      // A line per tenth, so that units side by side stay readable.
      const auto tenth = [](const UpdateProgress& q) { return q.blocks_acknowledged * 10 / std::max<size_t>(q.blocks, 1); };
      if (tenth(p) != tenth(before) || p.resends != before.resends) out_.Result(u.port + ": " + Bar(p), {});
    } else if (OnTerminal()) {
      out_.Progress(Bar(p));
    }
  }

  void End(UnitUpdate& u, ExitCode code, const QString& message) {
    if (u.over) return;
    u.over = true;
    u.code = code;
    u.message = message;
    u.seconds = static_cast<double>(u.clock.elapsed()) / 1000.0;
    SummariseWhenOver();
  }

  void SummariseWhenOver() {
    if (starting_ || summarised_) return;
    if (!std::all_of(updates_.begin(), updates_.end(), [](const auto& each) { return each->over; })) return;
    summarised_ = true;
    Summarise();
  }

  void Summarise() {
    out_.EndProgress();
    ExitCode worst = kExitDone;
    for (const auto& u : updates_) {
      worst = std::max(worst, u->code);
      if (u->code != kExitDone) std::fprintf(stderr, "%s\n", u->message.toUtf8().constData());
      out_.Result(QStringLiteral("%1\t%2\t%3 s")
                      .arg(u->port, u->code == kExitDone ? QStringLiteral("ok") : u->message)
                      .arg(u->seconds, 0, 'f', 1),
                  {{"port", u->port},
                   {"result", u->code == kExitDone ? "ok" : "failed"},
                   {"exit_code", u->code},
                   {"message", u->message},
                   {"seconds", u->seconds}});
    }
    run_.EndWith(worst);
  }

  CliRun& run_;
  Output& out_;
  const bool several_;
  std::vector<std::unique_ptr<UnitUpdate>> updates_;
  bool starting_ = true;
  bool summarised_ = false;
};

}  // namespace

Bytes ReadCheckedFirmware(const QString& path) {
  FirmwareFileRead file;
  try {
    file = ReadFirmwareFile(path);
  } catch (const FirmwareFileError& e) {
    throw CliFailure(kExitUsage, path.toStdString() + ": " + e.what());
  }
  const FirmwareCheck check = CheckFirmwareFile(file.bytes);
  for (const FirmwareNotice& notice : check.notices) {
    if (notice.kind == FirmwareNotice::Kind::kErrorBox) {
      throw CliFailure(kExitUsage, path.toStdString() + ": " + ProblemText(notice.problem));
    }
  }
  if (!check.passed) throw CliFailure(kExitUsage, path.toStdString() + ": not a firmware file");
  return file.bytes;
}

void Flash(CliRun& run, const UnitOptions& unit, const QStringList& ports, const QString& path, Output& out) {
  const Bytes file = ReadCheckedFirmware(path);
  auto flash = std::make_shared<FlashRun>(run, out, ports.size() > 1);
  run.Keep(flash);
  flash->StartAll(unit, ports, file);
}

}  // namespace kvx
