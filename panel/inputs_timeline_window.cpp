#include "panel/inputs_timeline_window.h"

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPushButton>
#include <QSaveFile>
#include <chrono>

#include "locale/local_time.h"
#include "records/inputs_csv.h"
#include "records/inputs_recorder.h"
#include "ui_inputs_timeline_window.h"
#include "widgets/desktop.h"
#include "widgets/group_host.h"

namespace kvx {
namespace {

// Often enough that the lanes move on smoothly: a pixel is about a tenth
// of a second at the window's first size.
constexpr std::chrono::milliseconds kScrollPeriod{200};
// Around the saved picture's title.
constexpr int kPictureMargin = 6;

}  // namespace

InputsTimelineWindow::InputsTimelineWindow(GroupHost& host, const InputsRecorder& recorder, QWidget* parent)
    : QWidget(parent, Qt::Window), ui_(std::make_unique<Ui::InputsTimelineWindow>()), host_(host), recorder_(recorder) {
  ui_->setupUi(this);
  ui_->timeline->ShowRecorder(&recorder_);
  connect(ui_->savePngButton, &QPushButton::clicked, this, Guard(host_, [this] { SavePicture(); }));
  connect(ui_->saveCsvButton, &QPushButton::clicked, this, Guard(host_, [this] { SaveCsv(); }));
  scroll_timer_.setInterval(kScrollPeriod);
  connect(&scroll_timer_, &QTimer::timeout, ui_->timeline, qOverload<>(&QWidget::update));
  connect(&recorder_, &InputsRecorder::Recorded, ui_->timeline, qOverload<>(&QWidget::update));
}

InputsTimelineWindow::~InputsTimelineWindow() = default;

void InputsTimelineWindow::showEvent(QShowEvent* event) {
  scroll_timer_.start();
  QWidget::showEvent(event);
}

void InputsTimelineWindow::hideEvent(QHideEvent* event) {
  scroll_timer_.stop();
  QWidget::hideEvent(event);
}

void InputsTimelineWindow::SavePicture() {
  const QString path =
      host_.desktop().ChooseSaveFile(this, tr("Obrazy PNG (*.png);;Wszystkie pliki (*)"), QStringLiteral("png"));
  if (path.isEmpty()) return;
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  Picture().save(&buffer, "PNG");
  SaveFile(path, bytes);
}

QString InputsTimelineWindow::PictureTitle() const {
  const auto shown = ui_->timeline->ShownSamples();
  if (!shown) return windowTitle();
  return tr("Przebieg wejść: %1 – %2")
      .arg(IsoTimeWithOffset(DateTimeOf(shown->first)), IsoTimeWithOffset(DateTimeOf(shown->second)));
}

// The lanes as shown, under a title that says when they were read and how
// they are drawn, so that the picture reads on its own, printed in grey too.
// The title is also the PNG's own "Title" text.
QImage InputsTimelineWindow::Picture() const {
  InputsTimeline& timeline = *ui_->timeline;
  const QFontMetrics metrics(timeline.font());
  const QString title = PictureTitle();
  const QString legend = tr("Poziom wysoki: wejście aktywne; niski: nieaktywne.");
  const int line = metrics.lineSpacing();
  const int heading = kPictureMargin + 2 * line + kPictureMargin;
  QImage picture(timeline.width(), heading + timeline.height(), QImage::Format_RGB32);
  picture.fill(timeline.palette().color(QPalette::Window));
  {
    QPainter painter(&picture);
    painter.setFont(timeline.font());
    painter.setPen(timeline.palette().color(QPalette::WindowText));
    const int width = picture.width() - 2 * kPictureMargin;
    painter.drawText(QRect(kPictureMargin, kPictureMargin, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(title, Qt::ElideRight, width));
    painter.drawText(QRect(kPictureMargin, kPictureMargin + line, width, line), Qt::AlignLeft | Qt::AlignVCenter,
                     metrics.elidedText(legend, Qt::ElideRight, width));
    timeline.render(&painter, QPoint(0, heading));
  }
  picture.setText(QStringLiteral("Title"), title);
  picture.setText(QStringLiteral("Description"), legend);
  return picture;
}

void InputsTimelineWindow::SaveCsv() {
  const QString path =
      host_.desktop().ChooseSaveFile(this, tr("Pliki CSV (*.csv);;Wszystkie pliki (*)"), QStringLiteral("csv"));
  if (path.isEmpty()) return;
  SaveFile(path, QByteArray::fromStdString(InputsCsv(recorder_.record(), recorder_.Now().since_epoch)));
}

void InputsTimelineWindow::SaveFile(const QString& path, const QByteArray& bytes) {
  // Written aside and renamed at the end: a failed save leaves an older file
  // under the name whole.
  QSaveFile file(path);
  if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit()) return;
  host_.desktop().ErrorBox(
      this, tr("Nie można zapisać pliku %1: %2").arg(QDir::toNativeSeparators(path), file.errorString()));
}

}  // namespace kvx
