#pragma once

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui {
class TFormJakieCOM;
}

namespace kvx {

class TMain;

// "Porty COM": the system's serial ports with their device names. Lives for
// the whole run; closing it only hides it.
class TFormJakieCOM : public QDialog {
  Q_OBJECT

 public:
  explicit TFormJakieCOM(TMain& main);
  ~TFormJakieCOM() override;

  void ClearLists();
  void FillLists(const QStringList& port_names, const QStringList& device_names);

  Ui::TFormJakieCOM& ui() { return *ui_; }

 private:
  void Button1Click();

  std::unique_ptr<Ui::TFormJakieCOM> ui_;
  TMain& main_;
};

}  // namespace kvx
