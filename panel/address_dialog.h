#pragma once

#include <QDialog>
#include <memory>

namespace Ui {
class TFAdres;
}

namespace kvx {

class TMain;

// "Zmien Adres": sends the unit its new bus address. Requests keep going to
// the old address until the technician enters the new one in "Adres:".
class TFAdres : public QDialog {
  Q_OBJECT

 public:
  explicit TFAdres(TMain& main);
  ~TFAdres() override;

  Ui::TFAdres& ui() { return *ui_; }

 private:
  void FormCreate();
  void Button1Click();
  void EditAdresExit();
  void EditNAdresExit();

  std::unique_ptr<Ui::TFAdres> ui_;
  TMain& main_;
};

}  // namespace kvx
