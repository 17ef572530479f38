#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TFormJakieCOM;
}

namespace kvx {

class ConnectionBar;
class GroupHost;

// "Porty COM": the system's serial ports with their device names; "Odświerz"
// lists them again. Lives for the whole run; closing it only hides it.
class TFormJakieCOM : public QDialog {
  Q_OBJECT

 public:
  TFormJakieCOM(ConnectionBar& bar, GroupHost& host, QWidget* parent);
  ~TFormJakieCOM() override;

  void ClearLists();
  void FillLists(const QStringList& port_names, const QStringList& device_names);

  Ui::TFormJakieCOM& ui() { return *ui_; }

 private:
  void Refresh();

  std::unique_ptr<Ui::TFormJakieCOM> ui_;
  ConnectionBar& bar_;
};

}  // namespace kvx
