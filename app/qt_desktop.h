/*
 * Carries out the Desktop calls with Qt's modal dialogs. A box or chooser returns only once the
 * user has closed it, and events go on being handled meanwhile. Terminate only asks the event loop
 * to end, so the code after it still runs.
 */
#pragma once

#include "widgets/desktop.h"

namespace kvx {

// The real desktop: QMessageBox, QApplication::beep,
// QFileDialog, QCoreApplication::exit.
class QtDesktop : public Desktop {
 public:
  void ErrorBox(QWidget* parent, const QString& text) override;
  void NoticeBox(QWidget* parent, const QString& text) override;
  void WarningBox(QWidget* parent, const QString& text) override;
  void InformationBox(QWidget* parent, const QString& text) override;
  void Beep() override;
  QString ChooseFile(QWidget* parent, const QString& filter) override;
  QString ChooseSaveFile(QWidget* parent, const QString& filter, const QString& extension) override;
  void Terminate() override;
  // The text comes back trimmed; cancelling gives an empty one.
  QString AskText(QWidget* parent, const QString& label, const QString& text, const TextCheck& check) override;
  bool Confirm(QWidget* parent, const QString& text) override;
  // Gives the index of the choice taken, or -1 for Cancel.
  int Choose(QWidget* parent, const QString& text, const QStringList& choices) override;
};

}  // namespace kvx
