// kvx as the run command starts it where there is no display: the window as
// kvx opens it, then, as a technician would, START on the first port, the
// traffic view ticked, the display read, the inputs read, and a picture of
// the window saved once each read has its answer (or has gone unanswered).
// The window stays open afterwards.
//
//   kvx-screenshot PATH [kvx options]
#include <QCheckBox>
#include <QComboBox>
#include <QPixmap>
#include <QPushButton>
#include <QTimer>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

#include "app/launch.h"
#include "app/main_window.h"
#include "session/connection.h"
#include "session/unit_model.h"

namespace {

// The controls the walk clicks, by their names in the window's form.
struct WalkControls {
  explicit WalkControls(const QWidget& window)
      : portBox(window.findChild<QComboBox*>(QStringLiteral("portBox"))),
        startButton(window.findChild<QPushButton*>(QStringLiteral("startButton"))),
        trafficViewBox(window.findChild<QCheckBox*>(QStringLiteral("trafficViewBox"))),
        readDisplayButton(window.findChild<QPushButton*>(QStringLiteral("readDisplayButton"))),
        readInputsButton(window.findChild<QPushButton*>(QStringLiteral("readInputsButton"))) {}
  QComboBox* portBox;
  QPushButton* startButton;
  QCheckBox* trafficViewBox;
  QPushButton* readDisplayButton;
  QPushButton* readInputsButton;
};

// The clicks, each made once the session has settled the one before.
class Walk {
 public:
  Walk(kvx::MainWindow& window, QString path) : window_(window), ui_(window), path_(std::move(path)) {
    // Connected after the window's own handlers: the answer is on screen by then.
    QObject::connect(&window_.model(), &kvx::UnitModel::GroupChanged, &window_,
                     [this](kvx::UnitGroup, bool value_read) {
                       if (value_read) Settled();
                     });
    // The window sends each request once: unanswered is given up.
    QObject::connect(&window_.connection(), &kvx::Connection::Traffic, &window_,
                     [this](const kvx::TrafficEvent& event) {
                       if (event.kind != kvx::TrafficKind::kUnanswered) return;
                       std::fputs("kvx-screenshot: the unit did not answer a read; the picture shows that\n", stderr);
                       Settled();
                     });
  }

  void Begin() {
    if (ui_.portBox->count() == 0) {
      std::fputs("kvx-screenshot: no serial port listed\n", stderr);
      Save();
      return;
    }
    // The first port, as a click in the box picks it (a remembered port may
    // have been chosen instead).
    if (ui_.portBox->currentIndex() != 0) {
      ui_.portBox->setCurrentIndex(0);
      emit ui_.portBox->activated(0);
    }
    // START reads the unit's version: the next step waits for its answer.
    Click([this] { ui_.startButton->click(); });
    if (!window_.connection().IsOpen()) {
      waiting_ = false;
      std::fputs("kvx-screenshot: the port did not open\n", stderr);
      Save();
    }
  }

 private:
  void Click(const std::function<void()>& click) {
    waiting_ = true;
    click();
  }

  // The request on the line is settled; the next click goes out from the
  // event loop, not from inside the session's signal.
  void Settled() {
    if (!waiting_) return;
    waiting_ = false;
    QTimer::singleShot(0, &window_, [this] { Next(); });
  }

  void Next() {
    switch (step_++) {
      case 0:
        Click([this] {
          if (!ui_.trafficViewBox->isChecked()) ui_.trafficViewBox->click();
          ui_.readDisplayButton->click();
        });
        break;
      case 1:
        Click([this] { ui_.readInputsButton->click(); });
        break;
      default:
        Save();
        break;
    }
  }

  void Save() {
    if (window_.grab().save(path_)) {
      std::printf("kvx-screenshot: the window saved to %s\n", qPrintable(path_));
    } else {
      std::fprintf(stderr, "kvx-screenshot: could not save %s\n", qPrintable(path_));
    }
    std::fflush(stdout);
  }

  kvx::MainWindow& window_;
  const WalkControls ui_;
  QString path_;
  bool waiting_ = false;
  int step_ = 0;
};

}  // namespace

int main(int argc, char* argv[]) {
  if (argc < 2 || argv[1][0] == '-') {
    std::fputs("usage: kvx-screenshot PATH [kvx options]\n", stderr);
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  // kvx's own options follow the path.
  std::vector<char*> rest{argv[0]};
  rest.insert(rest.end(), argv + 2, argv + argc);
  rest.push_back(nullptr);
  int rest_count = argc - 1;
  std::unique_ptr<Walk> walk;
  return kvx::RunWindow(rest_count, rest.data(), [&walk, path](kvx::MainWindow& window) {
    walk = std::make_unique<Walk>(window, path);
    walk->Begin();
  });
}
