#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class AddressDialog;
}

namespace kvx {

class GroupHost;

// "Zmien Adres": sends the unit its new bus address. Requests keep going to
// the old address until the technician enters the new one in "Adres:".
class AddressDialog : public QDialog {
  Q_OBJECT

 public:
  AddressDialog(GroupHost& host, QWidget* parent);
  ~AddressDialog() override;

 private:
  void ShowCurrentAddress();
  void SendNewAddress();
  void TakeCurrentAddress();
  void TakeNewAddress();

  std::unique_ptr<Ui::AddressDialog> ui_;
  GroupHost& host_;
};

}  // namespace kvx
