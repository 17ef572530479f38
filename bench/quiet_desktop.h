#pragma once

#include <cstdio>

#include "widgets/desktop.h"

namespace kvx {

// A desktop for benchmarks: boxes are counted and, unless quiet, printed,
// never shown; the file chooser answers with the file given.
class QuietDesktop : public Desktop {
 public:
  int boxes = 0;
  bool quiet = false;
  QString file_to_choose;

  void ErrorBox(QWidget*, const QString& text) override { Box("error", text); }
  void NoticeBox(QWidget*, const QString& text) override { Box("message", text); }
  void WarningBox(QWidget*, const QString& text) override { Box("warning", text); }
  void InformationBox(QWidget*, const QString& text) override { Box("information", text); }
  void Beep() override {}
  QString ChooseFile(QWidget*, const QString&) override { return file_to_choose; }
  void Terminate() override {}

 private:
  void Box(const char* kind, const QString& text) {
    ++boxes;
    if (quiet) return;
    std::printf("box %s: %s\n", kind, qPrintable(text));
  }
};

}  // namespace kvx
