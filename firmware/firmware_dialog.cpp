#include "firmware/firmware_dialog.h"

#include <QCoreApplication>
#include <algorithm>
#include <optional>

#include "app/desktop.h"
#include "app/main_window.h"
#include "firmware/boot_frame.h"
#include "firmware/boot_transfer.h"
#include "firmware/firmware_file.h"
#include "firmware/firmware_file_reader.h"
#include "panel/register_map.h"
#include "ui_firmware_dialog.h"

namespace kvx {
namespace {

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

TFboot::TFboot(TMain& main) : QDialog(&main), ui_(std::make_unique<Ui::TFboot>()), main_(main) {
  ui_->setupUi(this);
  connect(ui_->ButtonPlik, &QPushButton::clicked, this, main_.Guard<>([this] { ButtonPlikClick(); }));
  connect(ui_->ButtonStart, &QPushButton::clicked, this, main_.Guard<>([this] { ButtonStartClick(); }));
  main_.Guard<>([this] { FormCreate(); })();
}

TFboot::~TFboot() = default;

void TFboot::reject() {
  if (transferring_) return;
  QDialog::reject();
}

void TFboot::FormCreate() {
  // Its ticks count the acknowledgement timeout down.
  main_.timer().start();
  QCoreApplication::processEvents();
}

void TFboot::ButtonPlikClick() {
  Desktop& desktop = main_.desktop();
  const QString path = desktop.ChooseFile(this, QStringLiteral("KVX Firmware (*.kvx)"));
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
  main_.FirmwareSize = static_cast<uint16_t>(file.size);
  main_.FirmwareData = file.bytes;
  const FirmwareCheck check = CheckFirmwareFile(file.bytes);
  for (const FirmwareNotice& notice : check.notices) {
    if (notice.kind == FirmwareNotice::Kind::kBeep) {
      desktop.Beep();
    } else {
      desktop.ErrorBox(this, QString::fromStdString(notice.text));
    }
  }
  ui_->ButtonStart->setEnabled(check.passed);
}

void TFboot::ButtonStartClick() {
  {
    const TransferLock lock(*ui_, transferring_);
    RunTransfer();
    main_.desktop().Sleep(1000);
    main_.Disconnect();
  }
  close();
}

std::span<const uint8_t> TFboot::ChosenFirmware() const {
  const std::span<const uint8_t> data(main_.FirmwareData);
  return data.first(std::min<size_t>(main_.FirmwareSize, data.size()));
}

void TFboot::RunTransfer() {
  Desktop& desktop = main_.desktop();
  // A file outside the design range is refused here, before the unit restarts.
  BootTransfer transfer(ChosenFirmware());

  desktop.Beep();
  desktop.WarningBox(this, QStringLiteral("NIE WYŁĄCZAJ Wyswietlacza KVX Z ZASILANIA"));
  main_.RegisterAddress = DeviceRegister;
  main_.SendRequest(kWriteMultipleRegisters, DeviceRegister, WritePayload(ResetCommand()));
  // The unit restarts into its bootloader; what it sends meanwhile waits.
  desktop.Sleep(1000);

  ui_->BarBoot->setVisible(true);
  // A "!" from before the first block acknowledges nothing.
  main_.receiver().SetLastRxChar('.');
  while (const std::optional<Bytes> block = transfer.NextBlock()) {
    main_.SendBootFrame(kBootDataBlock, *block);
    main_.AckTimer = BootTransfer::kAckTimeoutTicks;
    WaitForAcknowledgement(transfer);
    ui_->BarBoot->setValue(transfer.Progress());
    QCoreApplication::processEvents();
  }
  if (!transfer.Succeeded()) return;

  ui_->BarBoot->setValue(100);
  desktop.Sleep(2000);
  main_.SendBootFrame(kBootEnd, EndFramePayload());
  desktop.InformationBox(this, QStringLiteral("Aktualizacja zakonczona"));
}

void TFboot::WaitForAcknowledgement(BootTransfer& transfer) {
  Desktop& desktop = main_.desktop();
  for (;;) {
    // Receive events and timer ticks run in here; the 100 ms timer wakes
    // the wait at the latest.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    // Each "!" is taken once: a block sent more than once is owed more.
    const bool ack_seen = main_.receiver().LastRxChar() == kBootAck;
    if (ack_seen) main_.receiver().SetLastRxChar('.');
    const BootTransfer::Pass pass = transfer.WaitPass(main_.AckTimer, ack_seen);
    if (pass.resend) {
      main_.SendBootFrame(kBootDataBlock, transfer.BlockPayload());
      QCoreApplication::processEvents();
      main_.AckTimer = BootTransfer::kAckTimeoutTicks;
    }
    if (pass.restart_timer) main_.AckTimer = BootTransfer::kQuietTicks;
    if (pass.give_up) {
      desktop.Beep();
      desktop.ErrorBox(this, QString::fromStdString(kNoAnswerMessage));
      QCoreApplication::processEvents();
    }
    if (pass.leave_wait) break;
  }
  main_.receiver().SetLastRxChar('.');
}

}  // namespace kvx
