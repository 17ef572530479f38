#pragma once

#include <QDialog>
#include <memory>
#include <span>

namespace Ui {
class TFboot;
}

namespace kvx {

class BootTransfer;
class TMain;

// "Bootloader": picks a firmware file and loads it into the unit through its
// bootloader. The file chosen stays with the main window between openings.
class TFboot : public QDialog {
  Q_OBJECT

 public:
  explicit TFboot(TMain& main);
  ~TFboot() override;

  Ui::TFboot& ui() { return *ui_; }
  bool transferring() const { return transferring_; }

 public slots:
  // The close button and Escape come here; refused while a transfer runs.
  void reject() override;

 private:
  void FormCreate();
  void ButtonPlikClick();
  void ButtonStartClick();
  void RunTransfer();
  void WaitForAcknowledgement(BootTransfer& transfer);
  std::span<const uint8_t> ChosenFirmware() const;

  std::unique_ptr<Ui::TFboot> ui_;
  TMain& main_;
  bool transferring_ = false;
};

}  // namespace kvx
