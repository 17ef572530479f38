#include "firmware/firmware_dialog.h"

#include <QLabel>
#include <QPushButton>
#include <algorithm>
#include <cmath>
#include <exception>
#include <utility>

#include "bootloader/boot_transfer.h"
#include "firmware/chosen_firmware.h"
#include "firmware/shortened_path.h"
#include "session/connection.h"
#include "session/firmware_file_reader.h"
#include "ui_firmware_dialog.h"
#include "widgets/desktop.h"
#include "widgets/group_host.h"

namespace kvx {
namespace {

QString MessageOf(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const std::exception& e) {
    return QString::fromUtf8(e.what());
  } catch (...) {
  }
  return {};
}

// Rounded up: "0:00" only once nothing is left.
QString MinutesAndSeconds(double seconds) {
  const auto whole = static_cast<long long>(std::ceil(seconds));
  return QStringLiteral("%1:%2").arg(whole / 60).arg(whole % 60, 2, 10, QLatin1Char('0'));
}

}  // namespace

FirmwareDialog::FirmwareDialog(GroupHost& host, ChosenFirmware& chosen, QWidget* parent)
    : QDialog(parent),
      ui_(std::make_unique<Ui::FirmwareDialog>()),
      host_(host),
      chosen_(chosen),
      updater_(host.MakeFirmwareUpdater()) {
  ui_->setupUi(this);
  connect(ui_->fileButton, &QPushButton::clicked, this, Guard(host_, [this] { ChooseFile(); }));
  connect(ui_->startButton, &QPushButton::clicked, this, Guard(host_, [this] { StartUpdate(); }));
  connect(updater_.get(), &FirmwareUpdater::Progressed, this,
          Guard<const UpdateProgress&>(host_, [this](const UpdateProgress& progress) { ShowProgress(progress); }));
  connect(updater_.get(), &FirmwareUpdater::Finished, this,
          Guard<UpdateEnd>(host_, [this](UpdateEnd end) { ShowEnd(end); }));
  connect(updater_.get(), &FirmwareUpdater::Released, this, Guard(host_, [this] { Release(); }));
  // Start is not offered on a closed port.
  connect(&host_.connection(), &Connection::StateChanged, this, [this] { ShowStart(); });
}

FirmwareDialog::~FirmwareDialog() {
  // The window reports its own failures again.
  if (telling_failures_) host_.RouteFailures(nullptr);
}

void FirmwareDialog::reject() {
  if (transferring()) {
    // The close button and Escape: the transfer goes on, and says why.
    host_.desktop().InformationBox(this, tr("Trwa aktualizacja firmware. Nie można zamknąć okna do jej zakończenia."));
    return;
  }
  QDialog::reject();
}

void FirmwareDialog::ChooseFile() {
  Desktop& desktop = host_.desktop();
  const QString path = desktop.ChooseFile(this, tr("KVX Firmware (*.kvx)"));
  if (path.isEmpty()) return;
  const QString shown_before = ui_->fileNameLabel->text();
  const QString whole_before = ui_->fileNameLabel->toolTip();
  ShowFileName(path);

  FirmwareFileRead file;
  try {
    file = ReadFirmwareFile(path);
  } catch (const FirmwareFileError&) {
    // Start still sends the file chosen before: the label names that one.
    ui_->fileNameLabel->setText(shown_before);
    ui_->fileNameLabel->setToolTip(whole_before);
    throw;
  }
  chosen_.Keep(file.bytes, static_cast<uint16_t>(file.size));
  const FirmwareCheck check = CheckFirmwareFile(file.bytes);
  for (const FirmwareProblem problem : check.problems) {
    // A wrong check byte is the one problem the technician also hears.
    if (problem == FirmwareProblem::kBadCheckByte) desktop.Beep();
    desktop.ErrorBox(this, ProblemText(problem, file.size));
  }
  file_passed_ = check.passed;
  ShowStart();
}

// A long path loses the middle of its folder, never the file's name; the
// whole path is the label's tooltip.
void FirmwareDialog::ShowFileName(const QString& path) {
  QLabel* label = ui_->fileNameLabel;
  label->ensurePolished();
  label->setText(ShortenedPath(path, label->fontMetrics(), label->contentsRect().width()));
  label->setToolTip(path);
}

void FirmwareDialog::StartUpdate() {
  Desktop& desktop = host_.desktop();
  desktop.Beep();
  desktop.WarningBox(this, tr("NIE WYŁĄCZAJ Wyswietlacza KVX Z ZASILANIA"));
  // Start, Plik and closing stay out of reach until the transfer ends, so
  // that no second one begins and no new file replaces the one being sent.
  LockControls(true);
  try {
    updater_->Start(chosen_.File());
  } catch (...) {
    LockControls(false);
    throw;
  }
  // The port refused the restart request: reported by the session, and
  // nothing began.
  if (!updater_->Running()) {
    LockControls(false);
    return;
  }
  end_.reset();
  // A line lost from here on is the update's failure, told in its box.
  telling_failures_ = true;
  host_.RouteFailures(this);
}

void FirmwareDialog::HandleException(std::exception_ptr failure) { failures_.push_back(failure); }

void FirmwareDialog::GiveBackFailures() {
  if (!std::exchange(telling_failures_, false)) return;
  host_.RouteFailures(nullptr);
  for (const std::exception_ptr& failure : std::exchange(failures_, {})) ReportTo(host_.failures(), failure);
}

void FirmwareDialog::LockControls(bool locked) {
  if (locked) file_was_enabled_ = ui_->fileButton->isEnabled();
  locked_ = locked;
  ShowStart();
  ui_->fileButton->setEnabled(!locked && file_was_enabled_);
}

// A good file on a closed line is still nothing to start.
void FirmwareDialog::ShowStart() {
  ui_->startButton->setEnabled(file_passed_ && !locked_ && host_.connection().IsOpen());
}

void FirmwareDialog::ShowProgress(const UpdateProgress& progress) {
  ui_->progressBar->setVisible(true);
  ui_->progressBar->setValue(progress.gauge);
  const QString none = QStringLiteral("—");
  const QString speed = progress.bytes_per_second ? QString::number(std::llround(*progress.bytes_per_second)) : none;
  const QString left = progress.seconds_left ? MinutesAndSeconds(*progress.seconds_left) : none;
  ui_->progressLabel->setText(tr("Blok %1/%2 · %3 B/s · %4 · powt. %5")
                                  .arg(QString::number(progress.blocks_acknowledged), QString::number(progress.blocks),
                                       speed, left, QString::number(progress.resends)));
}

void FirmwareDialog::ShowEnd(UpdateEnd end) {
  end_ = end;
  Desktop& desktop = host_.desktop();
  switch (end) {
    case UpdateEnd::kDone:
      GiveBackFailures();
      desktop.InformationBox(this, tr("Aktualizacja zakonczona"));
      break;
    case UpdateEnd::kNoAnswer:
      GiveBackFailures();
      desktop.Beep();
      desktop.ErrorBox(this, NoAnswerText());
      break;
    case UpdateEnd::kLineLost:
      // The loss itself (or the write the port refused) comes to this
      // dialog's failures with the end: the box that tells it all comes
      // once the dialog has closed.
      ui_->progressLabel->setText(tr("Nieudana: utracono połączenie"));
      break;
  }
}

// The update's last pause is over: the window disconnects as STOP does, and
// the dialog closes. A line lost before the end frame is told then, over
// the disconnected window, with nothing left behind the box.
void FirmwareDialog::Release() {
  LockControls(false);
  const bool line_open = host_.connection().IsOpen();
  const bool line_lost = end_ == UpdateEnd::kLineLost;
  const QString lost = line_lost ? LineLostText() : QString();
  if (line_lost) failures_.clear();
  GiveBackFailures();
  host_.Disconnect();
  close();
  if (line_lost) {
    Desktop& desktop = host_.desktop();
    desktop.Beep();
    desktop.ErrorBox(parentWidget(), lost);
  } else if (end_ == UpdateEnd::kDone && line_open) {
    emit UpdateDone();
  }
}

// The designed text first, then why, where the unit may be, and what to do.
QString FirmwareDialog::NoAnswerText() const {
  return QStringList{tr("Brak odpowiedzi z KVX, aktualizacja nieudana"),
                     tr("Blok %1 z %2 nie został potwierdzony po %3 powtórzeniach.")
                         .arg(std::min(updater_->BlocksAcknowledged() + 1, updater_->Blocks()))
                         .arg(updater_->Blocks())
                         .arg(static_cast<unsigned>(BootTransfer::kResendsPerBlock)),
                     RecoveryText()}
      .join(QLatin1Char('\n'));
}

QString FirmwareDialog::LineLostText() const {
  QStringList lines{tr("Aktualizacja nieudana: utracono połączenie, potwierdzono %1 z %2 bloków.")
                        .arg(updater_->BlocksAcknowledged())
                        .arg(updater_->Blocks())};
  // What the port said: the loss, or the write it refused.
  for (const std::exception_ptr& failure : failures_) lines << MessageOf(failure);
  lines << RecoveryText();
  return lines.join(QLatin1Char('\n'));
}

QString FirmwareDialog::RecoveryText() const {
  return tr("KVX może czekać w bootloaderze. Połącz ponownie (START) i wgraj plik jeszcze raz: to go przywróci.");
}

QString FirmwareDialog::ProblemText(FirmwareProblem problem, qint64 file_size) const {
  switch (problem) {
    case FirmwareProblem::kBadSize:
      // The designed text first, then the sizes that would do.
      return tr("Nieprawidłowy rozmiar pliku") + QLatin1Char('\n') +
             tr("Plik ma %1 B; dozwolony rozmiar to od %2 do %3 B.")
                 .arg(file_size)
                 .arg(kFirmwareMinSize)
                 .arg(kFirmwareMaxSize);
    case FirmwareProblem::kBadFormat:
      return tr("Zly format pliku");
    case FirmwareProblem::kBadCheckByte:
      return tr("Bląd CRC pliku konfiguracji");
    case FirmwareProblem::kNone:
      break;
  }
  return {};
}

}  // namespace kvx
