#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class PortListDialog;
}

namespace kvx {

class ConnectionBar;
class GroupHost;

// "Porty COM": the system's serial ports with their device names; "Odświerz"
// lists them again. Lives for the whole run; closing it only hides it.
class PortListDialog : public QDialog {
  Q_OBJECT

 public:
  PortListDialog(ConnectionBar& bar, GroupHost& host, QWidget* parent);
  ~PortListDialog() override;

  void ClearLists();
  void FillLists(const QStringList& port_names, const QStringList& device_names);

 private:
  void Refresh();

  std::unique_ptr<Ui::PortListDialog> ui_;
  ConnectionBar& bar_;
};

}  // namespace kvx
