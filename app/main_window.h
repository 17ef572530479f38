#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <array>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <span>

#include "app/exception_guard.h"
#include "link/bytes.h"
#include "link/response_receiver.h"
#include "panel/response_decision.h"

namespace Ui {
class TMain;
}
class QComboBox;
class QColor;
class QLineEdit;

namespace kvx {

class ComPort;
class Desktop;
class NumericKeyFilter;
class PortListSource;
class TFormJakieCOM;

// The main window: owns the serial port, the 100 ms timer, every control and
// all state of the running tool.
class TMain : public QWidget, public ExceptionSink {
  Q_OBJECT

 public:
  TMain(ComPort& com_port, const PortListSource& port_source, Desktop& desktop,
        QWidget* parent = nullptr);
  ~TMain() override;

  // Operations that several parts of the window share.
  void SendRequest(uint8_t function_code, uint16_t register_address, const Bytes& payload);
  void HandleResponse(uint8_t function_code, std::span<const uint8_t> data);
  void LogTraffic(const QString& prefix, const QColor& colour, std::span<const uint8_t> bytes);
  void MarkDigitsDone();
  void MarkDigitsPending();
  void StopAutoRead();
  void ShowConnected();
  void ShowDisconnected();
  void ClosePort();
  // STOP, RESET and the end of a firmware transfer: status first, then the
  // disconnected state with its one-second wait.
  void Disconnect();
  // A bootloader frame: written in one piece, then logged.
  void SendBootFrame(uint8_t command, std::span<const uint8_t> payload);
  void HandleException(std::exception_ptr failure) override;

  // Port discovery.
  void ListSerialPorts(QComboBox* target);
  void RefreshPorts();

  // Wraps a handler so that whatever it throws reaches HandleException.
  template <typename... Args, typename Handler>
  auto Guard(Handler handler) {
    return Guarded<Args...>(*this, std::move(handler));
  }
  // Gives a numeric box the one key filter and its exit handler.
  void WatchNumberBox(QLineEdit* box, std::function<void()> exit_handler);

  Ui::TMain& ui() { return *ui_; }
  TFormJakieCOM& port_list_dialog() { return *port_list_dialog_; }
  const ResponseReceiver& receiver() const { return receiver_; }
  ResponseReceiver& receiver() { return receiver_; }
  QTimer& timer() { return Timer; }
  Desktop& desktop() { return desktop_; }
  bool shown_connected() const { return shown_connected_; }

  // Request addressing: the slave every request goes to, and the register of
  // the latest request, by which a read answer is applied.
  uint8_t SlaveAddress = 0;
  uint16_t RegisterAddress = 0;

  bool Closing = false;
  QStringList PortNames;
  QStringList DeviceNames;

  bool LogEnabled = false;
  std::array<uint8_t, 8> LedState{};
  uint8_t OutputPK1 = 0;
  uint8_t OutputPK2 = 0;
  uint8_t Output12V = 0;
  uint8_t AutoRead = 0;
  uint16_t AutoReadTimer = 0;
  uint16_t AckTimer = 0;
  QString FirmwareVersion;
  // The firmware file chosen last, kept across firmware dialogs: its bytes
  // as loaded (at most one more than the largest size) and its size in 16 bits.
  Bytes FirmwareData;
  uint16_t FirmwareSize = 0;
  Bytes TxFrame;

 signals:
  // The window has closed: the program ends.
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void ConnectHandlers();
  void FormCreate();
  void FormClose();
  void ApplyConnectionState(bool connected);

  // The link.
  void ComPortRxChar(int count);
  void ParseResponse();
  void LineLost(const QString& message);
  void TimerTimer();

  // Connection and port list.
  void Button_polaczClick();
  void Button_rozlaczClick();
  void Button1Click();
  void ComComboChange(int index);

  // Device panel.
  void ButtonCoLedClick();
  void ButtonUstawCyfraClick();
  void EditCyfraExit();
  void Button9Click();
  void LedPanelClick(int n);
  std::array<QWidget*, 8> LedPanels() const;
  void Button7Click();
  void OutputPanelClick(uint8_t& output, QWidget* panel);
  void Button8Click();
  void Button3Click();
  void Button4Click();
  void Button5Click();
  void Button12Click();
  void Button13Click();
  void AutoBoxClick();
  void EditAdrExit();
  void EditImpulsExit();
  void ButtonFirmwareClick();

  // Traffic log.
  void BoxSerwisClick();
  void Button2Click();

  std::unique_ptr<Ui::TMain> ui_;
  ComPort& com_port_;
  const PortListSource& port_source_;
  Desktop& desktop_;
  QTimer Timer;
  ResponseReceiver receiver_;
  // What the answers that arrive now may answer.
  LatestRequest latest_request_;
  bool shown_connected_ = false;
  NumericKeyFilter* numeric_key_filter_;
  std::unique_ptr<TFormJakieCOM> port_list_dialog_;
};

}  // namespace kvx
