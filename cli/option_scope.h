#pragma once

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QString>
#include <QStringList>
#include <span>

namespace kvx {

// The commands an option means something to. Given to any other command it
// is bad usage: a script that passes it believes it had an effect.
struct OptionScope {
  const QCommandLineOption& option;
  QStringList commands;
};

// The option as it is typed: -p, --port.
QString Dashed(const QString& option_name);

// Bad usage naming the first option given that does not apply to command.
void RefuseOptionsOutOfScope(const QCommandLineParser& parser, const QString& command,
                             std::span<const OptionScope> scopes);

}  // namespace kvx
