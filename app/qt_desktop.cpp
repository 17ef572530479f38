#include "app/qt_desktop.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>

namespace kvx {

void QtDesktop::ErrorBox(QWidget* parent, const QString& text) {
  QMessageBox::critical(parent, kApplicationTitle, text);
}

void QtDesktop::NoticeBox(QWidget* parent, const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, text, QMessageBox::Ok, parent);
  box.exec();
}

void QtDesktop::WarningBox(QWidget* parent, const QString& text) {
  QMessageBox::warning(parent, kApplicationTitle, text);
}

void QtDesktop::InformationBox(QWidget* parent, const QString& text) {
  QMessageBox::information(parent, kApplicationTitle, text);
}

void QtDesktop::Beep() { QApplication::beep(); }

QString QtDesktop::ChooseFile(QWidget* parent, const QString& filter) {
  return QFileDialog::getOpenFileName(parent, QString(), QString(), filter);
}

QString QtDesktop::ChooseSaveFile(QWidget* parent, const QString& filter) {
  QFileDialog dialog(parent, QString(), QString(), filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // A name typed without an extension gets ".txt" here already, so that the
  // dialog asks before it replaces a file of that name.
  dialog.setDefaultSuffix(QStringLiteral("txt"));
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

bool QtDesktop::Confirm(QWidget* parent, const QString& text) {
  // No is the default: Return alone never confirms.
  return QMessageBox::question(parent, kApplicationTitle, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::No) ==
         QMessageBox::Yes;
}

void QtDesktop::Terminate() { QCoreApplication::exit(0); }

QString QtDesktop::AskText(QWidget* parent, const QString& label, const QString& text) {
  return QInputDialog::getText(parent, kApplicationTitle, label, QLineEdit::Normal, text).trimmed();
}

}  // namespace kvx
