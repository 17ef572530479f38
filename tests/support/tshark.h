#pragma once

// tshark, the packet analyser's command-line reader, as an independent judge
// of the captures the tool writes: Modbus RTU on link type 147, as the
// window guide (docs/window.md) tells Wireshark's users to set it.
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace kvx {

struct TsharkRead {
  QString problem;   // empty when tshark read the file
  QStringList rows;  // one per packet: the fields asked for, tab between them
};

// The fields of each packet of the capture.
inline TsharkRead TsharkFields(const QString& capture, const QStringList& fields) {
  const QString program = QStandardPaths::findExecutable(QStringLiteral("tshark"));
  if (program.isEmpty()) return {QStringLiteral("tshark is not installed (scripts/install-deps installs it)"), {}};
  QStringList arguments{QStringLiteral("-n"),
                        QStringLiteral("-r"),
                        capture,
                        QStringLiteral("-o"),
                        QStringLiteral("uat:user_dlts:\"User 0 (DLT=147)\",\"mbrtu\",\"0\",\"\",\"0\",\"\""),
                        QStringLiteral("-T"),
                        QStringLiteral("fields")};
  for (const QString& field : fields) arguments << QStringLiteral("-e") << field;
  QProcess tshark;
  tshark.start(program, arguments);
  if (!tshark.waitForFinished(60000) || tshark.exitStatus() != QProcess::NormalExit || tshark.exitCode() != 0) {
    return {QStringLiteral("tshark failed: ") + QString::fromUtf8(tshark.readAllStandardError()), {}};
  }
  QStringList rows = QString::fromUtf8(tshark.readAllStandardOutput()).split(QLatin1Char('\n'));
  if (!rows.isEmpty() && rows.last().isEmpty()) rows.removeLast();
  return {{}, rows};
}

}  // namespace kvx
