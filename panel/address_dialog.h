#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFAdres;
}

namespace kvx {

class GroupHost;

// "Zmien Adres": sends the unit its new bus address. Requests keep going to
// the old address until the technician enters the new one in "Adres:".
class TFAdres : public QDialog {
  Q_OBJECT

 public:
  TFAdres(GroupHost& host, QWidget* parent);
  ~TFAdres() override;

  Ui::TFAdres& ui() { return *ui_; }

 private:
  void FormCreate();
  void SendNewAddress();
  void TakeCurrentAddress();
  void TakeNewAddress();

  std::unique_ptr<Ui::TFAdres> ui_;
  GroupHost& host_;
};

}  // namespace kvx
