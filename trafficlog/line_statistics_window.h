#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class LineStatisticsWindow;
}

namespace kvx {

class Connection;

// "Statystyka łącza": what the line did since the connection began, as the
// session counts it, and why the last request left unanswered went so,
// brought up to date twice a second while shown.
class LineStatisticsWindow : public QWidget {
  Q_OBJECT

 public:
  LineStatisticsWindow(const Connection& connection, QWidget* parent = nullptr);
  ~LineStatisticsWindow() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void ShowCounts();

  std::unique_ptr<Ui::LineStatisticsWindow> ui_;
  const Connection& connection_;
  QTimer refresh_timer_;
};

}  // namespace kvx
