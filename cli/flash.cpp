#include "cli/flash.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>

#include "bootloader/boot_frame.h"
#include "bootloader/boot_transfer.h"
#include "bootloader/firmware_file.h"
#include "cli/cli_failure.h"
#include "cli/unit_link.h"
#include "registers/register_map.h"

namespace kvx {
namespace {

constexpr std::chrono::milliseconds kTick{100};

}  // namespace

Bytes ReadCheckedFirmware(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw CliFailure(kExitUsage, path.toStdString() + ": " + file.errorString().toStdString());
  const QByteArray bytes = file.read(static_cast<qint64>(kFirmwareReadLimit));
  if (file.error() != QFileDevice::NoError) {
    throw CliFailure(kExitUsage, path.toStdString() + ": " + file.errorString().toStdString());
  }
  Bytes data(bytes.begin(), bytes.end());
  const FirmwareCheck check = CheckFirmwareFile(data);
  for (const FirmwareNotice& notice : check.notices) {
    if (notice.kind == FirmwareNotice::Kind::kErrorBox) throw CliFailure(kExitUsage, path.toStdString() + ": " + notice.text);
  }
  if (!check.passed) throw CliFailure(kExitUsage, path.toStdString() + ": not a firmware file");
  return data;
}

void FlashUnit(const UnitOptions& unit, std::span<const uint8_t> file,
               const std::function<void(const FlashProgress&)>& progress) {
  BootTransfer transfer(file);
  UnitLink link(unit.port, unit.address, unit.timeout);
  Session& session = link.session();

  // The unit restarts into its bootloader and answers nothing.
  link.Send(kWriteMultipleRegisters, DeviceRegister, WritePayload(ResetCommand()));
  link.Pause(std::chrono::seconds(1));
  session.ClearLastRxChar();

  // Ticks count the acknowledgement timeout down, as the window's timer does;
  // every receive event ends a pass at once, so a block follows its "!"
  // without waiting for a tick.
  uint16_t ack_timer = 0;
  QEventLoop pass_ends;
  QTimer ticks;
  ticks.setInterval(kTick);
  QObject::connect(&ticks, &QTimer::timeout, &pass_ends, [&] {
    if (ack_timer != 0) --ack_timer;
    pass_ends.quit();
  });
  QObject::connect(&session, &Session::BytesReceived, &pass_ends, &QEventLoop::quit);
  QObject::connect(&session, &Session::LineLost, &pass_ends, &QEventLoop::quit);
  ticks.start();

  FlashProgress shown;
  shown.blocks = static_cast<int>((file.size() - 4 + kBootBlockSize - 1) / kBootBlockSize);
  QElapsedTimer clock;
  clock.start();
  const auto send_block = [&](std::span<const uint8_t> payload) {
    try {
      session.SendFrame(BuildBootFrame(kBootDataBlock, payload));
    } catch (const ComPortError& e) {
      throw CliFailure(kExitPort, unit.port.toStdString() + ": " + e.what());
    }
  };
  while (const std::optional<Bytes> block = transfer.NextBlock()) {
    send_block(*block);
    ack_timer = BootTransfer::kAckTimeoutTicks;
    for (;;) {
      pass_ends.exec();
      link.ThrowIfLost();
      const bool ack_seen = session.LastRxChar() == kBootAck;
      if (ack_seen) session.ClearLastRxChar();
      const BootTransfer::Pass pass = transfer.WaitPass(ack_timer, ack_seen);
      if (pass.resend) {
        send_block(transfer.BlockPayload());
        ack_timer = BootTransfer::kAckTimeoutTicks;
        ++shown.resends;
      }
      if (pass.restart_timer) ack_timer = BootTransfer::kQuietTicks;
      if (pass.give_up) throw CliFailure(kExitNoAnswer, unit.port.toStdString() + ": " + kNoAnswerMessage);
      if (pass.leave_wait) break;
    }
    ++shown.block;
    const double seconds = static_cast<double>(clock.elapsed()) / 1000.0;
    shown.bytes_per_second = seconds > 0 ? shown.block * static_cast<double>(kBootBlockSize) / seconds : 0;
    shown.seconds_left = shown.block > 0 ? seconds / shown.block * (shown.blocks - shown.block) : 0;
    if (progress) progress(shown);
  }
  ticks.stop();
  link.Pause(std::chrono::seconds(2));
  try {
    session.SendFrame(BuildBootFrame(kBootEnd, EndFramePayload()));
  } catch (const ComPortError& e) {
    throw CliFailure(kExitPort, unit.port.toStdString() + ": " + e.what());
  }
  // The window's last pause before it lets the port go.
  link.Pause(std::chrono::seconds(1));
}

}  // namespace kvx
