#pragma once

#include <QString>
#include <QStringList>
#include <functional>

#include "widgets/desktop.h"

namespace kvx {

// Records every box and beep in one list, in order, so that a test reads
// what the technician would have seen: "error: ...", "message: ...", "beep",
// "terminate".
class FakeDesktop : public Desktop {
 public:
  QStringList events;
  QString chosen_file;           // what ChooseFile answers
  QString file_filter;           // the filter ChooseFile was last given
  QString save_file;             // what ChooseSaveFile answers
  int save_questions = 0;        // ChooseSaveFile calls
  std::function<void()> on_box;  // runs inside every box, as a modal loop would let it

  void ErrorBox(QWidget*, const QString& text) override { Box("error: " + text); }
  void NoticeBox(QWidget*, const QString& text) override { Box("message: " + text); }
  void WarningBox(QWidget*, const QString& text) override { Box("warning: " + text); }
  void InformationBox(QWidget*, const QString& text) override { Box("information: " + text); }
  void Beep() override { events << "beep"; }
  QString ChooseFile(QWidget*, const QString& filter) override {
    file_filter = filter;
    return chosen_file;
  }
  QString ChooseSaveFile(QWidget*, const QString&) override {
    ++save_questions;
    return save_file;
  }
  void Terminate() override { events << "terminate"; }
  // AskText answers typed_text and records "ask: LABEL".
  QString typed_text;
  QString AskText(QWidget*, const QString& label, const QString&) override {
    events << "ask: " + label;
    return typed_text;
  }

  // Confirm answers confirmed and records "question: TEXT".
  bool confirmed = true;
  bool Confirm(QWidget*, const QString& text) override {
    Box("question: " + text);
    return confirmed;
  }

  QStringList Boxes() const { return events; }
  int Count(const QString& event) const { return static_cast<int>(events.count(event)); }

 private:
  void Box(const QString& text) {
    events << text;
    if (on_box) on_box();
  }
};

}  // namespace kvx
