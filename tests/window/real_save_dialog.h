#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/qt_desktop.h"
#include "tests/support/fake_desktop.h"

namespace kvx {

// The window's save dialogs answered by the real one, Qt's own QFileDialog
// (not the platform's): each time one opens, it is shown the folder, the
// name is typed into it as the technician types it, and Save is pressed. A
// question the dialog asks (before it replaces a file) is noted in the
// desktop's events as "dialog asks: TEXT" and answered No; the dialog,
// still open then, is cancelled.
inline void TypeIntoRealSaveDialog(FakeDesktop& desktop, const QString& folder, const QString& typed) {
  QApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
  desktop.save_dialog = [&desktop, folder, typed](QWidget* parent, const QString& filter, const QString& extension) {
    QTimer::singleShot(0, [&desktop, folder, typed] {
      auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
      if (dialog == nullptr) return;
      dialog->setDirectory(folder);
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      if (name != nullptr) {
        name->clear();
        QTest::keyClicks(name, typed);
      }
      QTimer::singleShot(0, [&desktop] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
          desktop.events << "dialog asks: " + box->text();
          box->button(QMessageBox::No)->click();
        }
      });
      if (auto* buttons = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"))) {
        buttons->button(QDialogButtonBox::Save)->click();
      }
      if (dialog->isVisible()) dialog->reject();
    });
    QtDesktop real;
    return real.ChooseSaveFile(parent, filter, extension);
  };
}

}  // namespace kvx
