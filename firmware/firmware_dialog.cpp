#include "firmware/firmware_dialog.h"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <optional>

#include "bootloader/boot_frame.h"
#include "bootloader/boot_transfer.h"
#include "bootloader/firmware_file.h"
#include "connection/com_port.h"
#include "connection/session.h"
#include "firmware/chosen_firmware.h"
#include "connection/firmware_file_reader.h"
#include "registers/register_map.h"
#include "ui_firmware_dialog.h"
#include "widgets/desktop.h"
#include "widgets/group_host.h"

namespace kvx {
namespace {

// Ends a transfer whose line went away while it waited.
struct LineLostDuringTransfer {};

// Start, Plik and closing stay out of reach while a transfer runs, so that no
// second transfer nests in its waits and no new file replaces the one being
// sent; they come back however the transfer ends, a failed write included.
class TransferLock {
 public:
  TransferLock(Ui::TFboot& ui, bool& transferring)
      : ui_(ui), transferring_(transferring), start_was_enabled_(ui.ButtonStart->isEnabled()),
        plik_was_enabled_(ui.ButtonPlik->isEnabled()) {
    transferring_ = true;
    ui_.ButtonStart->setEnabled(false);
    ui_.ButtonPlik->setEnabled(false);
  }
  ~TransferLock() {
    ui_.ButtonStart->setEnabled(start_was_enabled_);
    ui_.ButtonPlik->setEnabled(plik_was_enabled_);
    transferring_ = false;
  }
  TransferLock(const TransferLock&) = delete;
  TransferLock& operator=(const TransferLock&) = delete;

 private:
  Ui::TFboot& ui_;
  bool& transferring_;
  const bool start_was_enabled_;
  const bool plik_was_enabled_;
};

}  // namespace

TFboot::TFboot(GroupHost& host, ChosenFirmware& chosen, QWidget* parent)
    : QDialog(parent), ui_(std::make_unique<Ui::TFboot>()), host_(host), chosen_(chosen) {
  ui_->setupUi(this);
  connect(ui_->ButtonPlik, &QPushButton::clicked, this, Guard(host_, [this] { ChooseFile(); }));
  connect(ui_->ButtonStart, &QPushButton::clicked, this, Guard(host_, [this] { StartUpdate(); }));
  connect(&host_.timer(), &QTimer::timeout, this, [this] { CountAckTimerDown(); });
  Guard(host_, [this] { FormCreate(); })();
}

TFboot::~TFboot() = default;

void TFboot::reject() {
  if (transferring_) return;
  QDialog::reject();
}

void TFboot::FormCreate() {
  // Its ticks count the acknowledgement timeout down.
  host_.timer().start();
  QCoreApplication::processEvents();
}

void TFboot::CountAckTimerDown() {
  if (ack_timer_ != 0) --ack_timer_;
}

void TFboot::ChooseFile() {
  Desktop& desktop = host_.desktop();
  const QString path = desktop.ChooseFile(this, tr("KVX Firmware (*.kvx)"));
  if (path.isEmpty()) return;
  const QString shown_before = ui_->LabelNazwaPliku->text();
  ui_->LabelNazwaPliku->setText(path);

  FirmwareFileRead file;
  try {
    file = ReadFirmwareFile(path);
  } catch (const FirmwareFileError&) {
    // Start still sends the file chosen before: the label names that one.
    ui_->LabelNazwaPliku->setText(shown_before);
    throw;
  }
  chosen_.Keep(file.bytes, static_cast<uint16_t>(file.size));
  const FirmwareCheck check = CheckFirmwareFile(file.bytes);
  for (const FirmwareNotice& notice : check.notices) {
    if (notice.kind == FirmwareNotice::Kind::kBeep) {
      desktop.Beep();
    } else {
      desktop.ErrorBox(this, CoreText(notice.text));
    }
  }
  ui_->ButtonStart->setEnabled(check.passed);
}

void TFboot::StartUpdate() {
  {
    const TransferLock lock(*ui_, transferring_);
    try {
      RunTransfer();
    } catch (const LineLostDuringTransfer&) {
      // Reported once already, and the window is disconnected: the dialog
      // stays, as after a failed write.
      return;
    }
    host_.desktop().Sleep(1000);
    host_.Disconnect();
  }
  close();
}

void TFboot::SendBootFrame(uint8_t command, std::span<const uint8_t> payload) {
  host_.session().SendFrame(BuildBootFrame(command, payload));
}

void TFboot::RunTransfer() {
  Desktop& desktop = host_.desktop();
  Session& session = host_.session();
  // A file outside the design range is refused here, before the unit restarts.
  BootTransfer transfer(chosen_.File());

  desktop.Beep();
  desktop.WarningBox(this, tr("NIE WYŁĄCZAJ Wyswietlacza KVX Z ZASILANIA"));
  session.SendRequest(kWriteMultipleRegisters, DeviceRegister, WritePayload(ResetCommand()));
  // The unit restarts into its bootloader; what it sends meanwhile waits.
  desktop.Sleep(1000);

  ui_->BarBoot->setVisible(true);
  // The magic and the check byte are not sent; the payload goes in whole
  // blocks, the last one padded.
  details_ = TransferDetails{};
  details_.payload_size = chosen_.File().size() - kFirmwareMagic.size() - 1;
  details_.blocks = (details_.payload_size + kBootBlockSize - 1) / kBootBlockSize;
  details_.clock.start();
  ShowTransferDetails();
  // A "!" from before the first block acknowledges nothing.
  session.ClearLastRxChar();
  while (const std::optional<Bytes> block = transfer.NextBlock()) {
    SendBootFrame(kBootDataBlock, *block);
    ack_timer_ = BootTransfer::kAckTimeoutTicks;
    WaitForAcknowledgement(transfer);
    if (!transfer.Failed()) ++details_.blocks_acknowledged;
    ShowTransferDetails();
    ui_->BarBoot->setValue(transfer.Progress());
    QCoreApplication::processEvents();
  }
  if (!transfer.Succeeded()) return;

  ui_->BarBoot->setValue(100);
  desktop.Sleep(2000);
  SendBootFrame(kBootEnd, EndFramePayload());
  desktop.InformationBox(this, tr("Aktualizacja zakonczona"));
}

void TFboot::WaitForAcknowledgement(BootTransfer& transfer) {
  Desktop& desktop = host_.desktop();
  Session& session = host_.session();
  for (;;) {
    // Receive events and timer ticks run in here; the 100 ms timer wakes
    // the wait at the latest.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // A lost line was reported as it went; no resend may report it again.
    if (!session.port().Connected()) throw LineLostDuringTransfer();
    // Each "!" is taken once: a block sent more than once is owed more.
    const bool ack_seen = session.LastRxChar() == kBootAck;
    if (ack_seen) session.ClearLastRxChar();
    const BootTransfer::Pass pass = transfer.WaitPass(ack_timer_, ack_seen);
    if (pass.resend) {
      SendBootFrame(kBootDataBlock, transfer.BlockPayload());
      ++details_.resends;
      ShowTransferDetails();
      QCoreApplication::processEvents();
      ack_timer_ = BootTransfer::kAckTimeoutTicks;
    }
    if (pass.restart_timer) ack_timer_ = BootTransfer::kQuietTicks;
    if (pass.give_up) {
      desktop.Beep();
      desktop.ErrorBox(this, CoreText(kNoAnswerMessage));
      QCoreApplication::processEvents();
    }
    if (pass.leave_wait) break;
  }
  session.ClearLastRxChar();
}

// The core's boxes in the window's language; the core keeps its Polish.
QString TFboot::CoreText(const std::string& text) {
  if (text == kBadSizeMessage) return tr("Nieprawidłowy rozmiar pliku");
  if (text == kBadFormatMessage) return tr("Zly format pliku");
  if (text == kBadCheckByteMessage) return tr("Bląd CRC pliku konfiguracji");
  if (text == kNoAnswerMessage) return tr("Brak odpowiedzi z KVX, aktualizacja nieudana");
  return QString::fromStdString(text);
}

void TFboot::ShowTransferDetails() {
  const TransferDetails& d = details_;
  const size_t done = std::min(d.blocks_acknowledged * kBootBlockSize, d.payload_size);
  const qint64 nanoseconds = d.clock.nsecsElapsed();
  // Over the whole transfer so far, so that the figures do not jump with
  // each block.
  QString speed = QStringLiteral("—");
  QString left = QStringLiteral("—");
  if (done > 0 && nanoseconds > 0) {
    const double bytes_per_second = static_cast<double>(done) * 1e9 / static_cast<double>(nanoseconds);
    speed = QString::number(std::llround(bytes_per_second));
    // Rounded up: "0:00" only once nothing is left.
    const double remaining = static_cast<double>(d.payload_size - done);
    const auto seconds = static_cast<long long>(std::ceil(remaining / bytes_per_second));
    left = QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, QLatin1Char('0'));
  }
  ui_->LabelPostep->setText(tr("Blok %1/%2 · %3 B/s · %4 · powt. %5")
                                .arg(QString::number(d.blocks_acknowledged), QString::number(d.blocks), speed,
                                     left, QString::number(d.resends)));
}

}  // namespace kvx
