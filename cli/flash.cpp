#include "cli/flash.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include "bootloader/boot_frame.h"
#include "bootloader/boot_transfer.h"
#include "bootloader/firmware_file.h"
#include "cli/cli_failure.h"
#include "cli/unit_link.h"
#include "connection/firmware_file_reader.h"
#include "registers/register_map.h"

namespace kvx {
namespace {

constexpr std::chrono::milliseconds kTick{100};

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
      throw CliFailure(kExitUsage, path.toStdString() + ": " + notice.text);
    }
  }
  if (!check.passed) throw CliFailure(kExitUsage, path.toStdString() + ": not a firmware file");
  return file.bytes;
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
  while (const std::optional<Bytes> block = transfer.NextBlock()) {
    link.SendFrame(BuildBootFrame(kBootDataBlock, *block));
    ack_timer = BootTransfer::kAckTimeoutTicks;
    for (;;) {
      pass_ends.exec();
      link.ThrowIfLost();
      const bool ack_seen = session.LastRxChar() == kBootAck;
      if (ack_seen) session.ClearLastRxChar();
      const BootTransfer::Pass pass = transfer.WaitPass(ack_timer, ack_seen);
      if (pass.resend) {
        link.SendFrame(BuildBootFrame(kBootDataBlock, transfer.BlockPayload()));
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
  link.SendFrame(BuildBootFrame(kBootEnd, EndFramePayload()));
  // The window's last pause before it lets the port go.
  link.Pause(std::chrono::seconds(1));
}

}  // namespace kvx
