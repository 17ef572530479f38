#pragma once

#include <QString>
#include <utility>

#include "widgets/desktop.h"

namespace kvx {

// The real desktop: QMessageBox, QApplication::beep,
// QFileDialog, QCoreApplication::exit. Its boxes are titled with caption:
// the tool's, or the station's own name for the station.
class QtDesktop : public Desktop {
 public:
  explicit QtDesktop(QString caption = kApplicationTitle) : caption_(std::move(caption)) {}
  void ErrorBox(QWidget* parent, const QString& text) override;
  void NoticeBox(QWidget* parent, const QString& text) override;
  void WarningBox(QWidget* parent, const QString& text) override;
  void InformationBox(QWidget* parent, const QString& text) override;
  void Beep() override;
  QString ChooseFile(QWidget* parent, const QString& filter) override;
  QString ChooseSaveFile(QWidget* parent, const QString& filter, const QString& extension) override;
  void Terminate() override;
  QString AskText(QWidget* parent, const QString& label, const QString& text, const TextCheck& check) override;
  bool Confirm(QWidget* parent, const QString& text) override;
  int Choose(QWidget* parent, const QString& text, const QStringList& choices) override;

 private:
  QString caption_;
};

}  // namespace kvx
