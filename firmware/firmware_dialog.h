#pragma once

#include <QDialog>
#include <memory>

#include "bootloader/firmware_file.h"
#include "session/firmware_updater.h"

namespace Ui {
class FirmwareDialog;
}

namespace kvx {

class ChosenFirmware;
class GroupHost;

// "Bootloader": "Plik" picks a firmware file and checks it, "Start" loads it
// into the unit through the session's updater, with the gauge showing how far
// it got and the line under it the blocks, the speed, the time left and the
// resends. The file chosen stays for the next opening.
class FirmwareDialog : public QDialog {
  Q_OBJECT

 public:
  FirmwareDialog(GroupHost& host, ChosenFirmware& chosen, QWidget* parent);
  ~FirmwareDialog() override;

 public slots:
  // The close button and Escape come here; refused while a transfer runs.
  void reject() override;

 private:
  bool transferring() const { return updater_->Running(); }
  void ChooseFile();
  void ShowFileName(const QString& path);
  void StartUpdate();
  void ShowProgress(const UpdateProgress& progress);
  void ShowEnd(UpdateEnd end);
  void Release();
  void LockControls(bool locked);
  QString ProblemText(FirmwareProblem problem) const;

  std::unique_ptr<Ui::FirmwareDialog> ui_;
  GroupHost& host_;
  ChosenFirmware& chosen_;
  std::unique_ptr<FirmwareUpdater> updater_;
  // Start and Plik as they were before the transfer locked them.
  bool start_was_enabled_ = false;
  bool file_was_enabled_ = false;
};

}  // namespace kvx
