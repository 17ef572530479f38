#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace Ui {
class TFboot;
}

namespace kvx {

class BootTransfer;
class ChosenFirmware;
class GroupHost;

// "Bootloader": "Plik" picks a firmware file and checks it, "Start" loads it
// into the unit through its bootloader, block by block, with the gauge
// showing how far it got and the line under it the blocks, the speed, the
// time left and the resends. The file chosen stays for the next opening.
class TFboot : public QDialog {
  Q_OBJECT

 public:
  TFboot(GroupHost& host, ChosenFirmware& chosen, QWidget* parent);
  ~TFboot() override;

  Ui::TFboot& ui() { return *ui_; }
  bool transferring() const { return transferring_; }

 public slots:
  // The close button and Escape come here; refused while a transfer runs.
  void reject() override;

 private:
  void FormCreate();
  void ChooseFile();
  void StartUpdate();
  void RunTransfer();
  void WaitForAcknowledgement(BootTransfer& transfer);
  void SendBootFrame(uint8_t command, std::span<const uint8_t> payload);
  void CountAckTimerDown();
  void ShowTransferDetails();
  static QString CoreText(const std::string& text);

  std::unique_ptr<Ui::TFboot> ui_;
  GroupHost& host_;
  ChosenFirmware& chosen_;
  bool transferring_ = false;
  // Ticks of the window's 100 ms timer left for the acknowledgement; 0: late.
  uint16_t ack_timer_ = 0;

  // What the line under the gauge tells of the transfer running or last run.
  struct TransferDetails {
    size_t payload_size = 0;
    size_t blocks = 0;
    size_t blocks_acknowledged = 0;
    unsigned resends = 0;
    QElapsedTimer clock;  // started as the first block goes out
  };
  TransferDetails details_;
};

}  // namespace kvx
