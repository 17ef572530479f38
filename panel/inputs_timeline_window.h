#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <memory>

namespace Ui {
class InputsTimelineWindow;
}

namespace kvx {

class GroupHost;
class InputsRecorder;

// "Przebieg wejść": the inputs over the last minute as the recorder holds
// them, moving on with time while shown, and saved as a picture (PNG, with a
// title that gives the local times of its first and last sample) or as the
// whole record (CSV). It only shows what was read: it asks the unit for
// nothing.
class InputsTimelineWindow : public QWidget {
  Q_OBJECT

 public:
  InputsTimelineWindow(GroupHost& host, const InputsRecorder& recorder, QWidget* parent = nullptr);
  ~InputsTimelineWindow() override;

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void SavePicture();
  QString PictureTitle() const;
  QImage Picture() const;
  void SaveCsv();
  // Writes the bytes under the chosen name, or says why not.
  void SaveFile(const QString& path, const QByteArray& bytes);

  std::unique_ptr<Ui::InputsTimelineWindow> ui_;
  GroupHost& host_;
  const InputsRecorder& recorder_;
  // Moves the lanes on while the window is shown.
  QTimer scroll_timer_;
};

}  // namespace kvx
