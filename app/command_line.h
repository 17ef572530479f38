#pragma once

#include <QCoreApplication>

namespace kvx {

// Whether the command line asks only for text (help or version), which needs
// no screen: the caller answers it before it opens one.
bool AsksOnlyForText(int argc, const char* const* argv);

// Names the program, reads its options and answers --help and --version,
// which print and end the program.
void ReadCommandLine(const QCoreApplication& app);

}  // namespace kvx
