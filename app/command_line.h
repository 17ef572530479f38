#pragma once

#include <QCoreApplication>
#include <optional>

#include "app/language.h"

namespace kvx {

// What the command line asks of the window.
struct CommandLine {
  std::optional<Language> language;  // --lang pl|en
};

// Whether the command line asks only for text (help or version), which needs
// no screen: the caller answers it before it opens one.
bool AsksOnlyForText(int argc, const char* const* argv);

// Names the program, reads its options and answers --help and --version,
// which print and end the program, as a bad option does with its error.
CommandLine ReadCommandLine(const QCoreApplication& app);

}  // namespace kvx
