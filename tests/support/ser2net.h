#pragma once

// A real ser2net in front of a pseudo-terminal, for network ports in the
// tests and benchmarks: its own configuration in a temporary folder, on free
// ports of 127.0.0.1 only.
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace kvx {

class Ser2net {
 public:
  enum class Mode { kRaw, kRfc2217 };

  struct Forward {
    QString device;  // the pseudo-terminal
    Mode mode;
    // The accepter as docs/window.md writes it, tcp(nodelay): every write of
    // ser2net goes out at once. Off: ser2net's default, Nagle on.
    bool nodelay = true;
  };

  // Empty when ser2net is not installed.
  static QString Program() {
    return QStandardPaths::findExecutable(QStringLiteral("ser2net"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/usr/local/sbin"),
                                           QStringLiteral("/usr/bin"), QStringLiteral("/sbin")});
  }

  // Serves each device on a port of its own; throws std::runtime_error when
  // ser2net does not come up.
  explicit Ser2net(const std::vector<Forward>& forwards) {
    if (!dir_.isValid()) throw std::runtime_error("no temporary folder for ser2net");
    QString config;
    for (size_t i = 0; i < forwards.size(); ++i) {
      const quint16 port = FreePort();
      const Forward& f = forwards[i];
      const QString scheme = f.mode == Mode::kRaw ? QStringLiteral("tcp") : QStringLiteral("rfc2217");
      names_.push_back(QStringLiteral("%1://127.0.0.1:%2").arg(scheme).arg(port));
      ports_.push_back(port);
      config += QStringLiteral(
                    "connection: &unit%1\n"
                    "  accepter: %2%5,127.0.0.1,%3\n"
                    "  connector: serialdev,%4,115200n81,local\n"
                    "  options:\n"
                    "    kickolduser: true\n"
                    // Bytes from the unit go on at once, not after ser2net's
                    // wait for more (1 to 20 ms): answers are short.
                    "    chardelay: false\n")
                    .arg(i)
                    .arg(f.mode == Mode::kRaw ? QString() : QStringLiteral("telnet(rfc2217),"))
                    .arg(port)
                    .arg(f.device)
                    .arg(f.nodelay ? QStringLiteral("tcp(nodelay)") : QStringLiteral("tcp"));
    }
    const QString config_path = dir_.filePath(QStringLiteral("ser2net.yaml"));
    QFile file(config_path);
    if (!file.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot write the ser2net configuration");
    file.write(config.toUtf8());
    file.close();
    process_.setProcessChannelMode(QProcess::MergedChannels);
    // -n: stay in the foreground; -u: no UUCP lock files; -P: a pid file of
    // its own instead of the system's.
    process_.start(Program(), {QStringLiteral("-n"), QStringLiteral("-u"), QStringLiteral("-P"),
                               dir_.filePath(QStringLiteral("ser2net.pid")), QStringLiteral("-c"), config_path});
    if (!process_.waitForStarted(10000)) throw std::runtime_error("ser2net did not start");
    for (const quint16 port : ports_) {
      if (!Listening(port)) {
        throw std::runtime_error("ser2net does not listen: " + process_.readAll().toStdString());
      }
    }
  }

  ~Ser2net() { Stop(); }
  Ser2net(const Ser2net&) = delete;
  Ser2net& operator=(const Ser2net&) = delete;

  // The port names to open, in the order of the forwards.
  const std::vector<QString>& names() const { return names_; }
  const QString& name(size_t i = 0) const { return names_.at(i); }

  // Ends ser2net as its service is stopped; its connections close.
  void Stop() {
    if (process_.state() == QProcess::NotRunning) return;
    process_.terminate();
    if (!process_.waitForFinished(5000)) {
      process_.kill();
      process_.waitForFinished(5000);
    }
  }

 private:
  static quint16 FreePort() {
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0)) throw std::runtime_error("no free port on 127.0.0.1");
    return probe.serverPort();
  }

  // A connection is taken once ser2net listens. Its device is opened and
  // closed again; the unit does not mind.
  bool Listening(quint16 port) {
    QElapsedTimer waited;
    waited.start();
    while (waited.elapsed() < 10000) {
      if (process_.state() == QProcess::NotRunning) return false;
      QTcpSocket probe;
      probe.connectToHost(QHostAddress::LocalHost, port);
      if (probe.waitForConnected(1000)) {
        probe.abort();
        // Until ser2net has seen this one go, a new connection would kick it.
        QThread::msleep(100);
        return true;
      }
      QThread::msleep(50);
    }
    return false;
  }

  QTemporaryDir dir_;
  QProcess process_;
  std::vector<quint16> ports_;
  std::vector<QString> names_;
};

}  // namespace kvx
