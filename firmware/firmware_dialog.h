#pragma once

#include <QDialog>
#include <exception>
#include <memory>
#include <optional>
#include <vector>

#include "bootloader/firmware_file.h"
#include "session/firmware_updater.h"
#include "session/guarded.h"

namespace Ui {
class FirmwareDialog;
}

namespace kvx {

class ChosenFirmware;
class GroupHost;

// "Bootloader": "Plik" picks a firmware file and checks it, "Start" loads it
// into the unit through the session's updater, with the gauge showing how far
// it got and the line under it the blocks, the speed, the time left and the
// resends. The file chosen stays for the next opening. A failed update is
// told in one box that says why, where the unit may be and what to do.
class FirmwareDialog : public QDialog, private ExceptionSink {
  Q_OBJECT

 public:
  FirmwareDialog(GroupHost& host, ChosenFirmware& chosen, QWidget* parent);
  ~FirmwareDialog() override;

 public slots:
  // The close button and Escape come here; while a transfer runs they are
  // refused, and a box says why.
  void reject() override;

 signals:
  // A done update has let the line go, still open: the unit may be read
  // back.
  void UpdateDone();

 private:
  // While an update runs, the window's failures come here: a lost line or a
  // refused write is told in the update's own box.
  void HandleException(std::exception_ptr failure) override;
  // The window reports failures again; those kept meanwhile go to it.
  void GiveBackFailures();
  bool transferring() const { return updater_->Running(); }
  void ChooseFile();
  void ShowFileName(const QString& path);
  void StartUpdate();
  void ShowProgress(const UpdateProgress& progress);
  void ShowEnd(UpdateEnd end);
  void Release();
  void LockControls(bool locked);
  // Start: a file that passed its check, on an open line, with no transfer
  // running.
  void ShowStart();
  QString ProblemText(FirmwareProblem problem, qint64 file_size) const;
  QString NoAnswerText() const;
  QString LineLostText() const;
  QString RecoveryText() const;

  std::unique_ptr<Ui::FirmwareDialog> ui_;
  GroupHost& host_;
  ChosenFirmware& chosen_;
  std::unique_ptr<FirmwareUpdater> updater_;
  // The file Start sends passed its check.
  bool file_passed_ = false;
  bool locked_ = false;
  // Plik as it was before the transfer locked it.
  bool file_was_enabled_ = false;
  // How the update ended.
  std::optional<UpdateEnd> end_;
  // The failures that came while the update held the window's reports.
  std::vector<std::exception_ptr> failures_;
  bool telling_failures_ = false;
};

}  // namespace kvx
