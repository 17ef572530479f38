#pragma once

#include <QString>
#include <QStringList>
#include <memory>

#include "records/trace_file.h"
#include "session/traffic_line.h"

namespace kvx {

class CliRun;

// --trace FILE: every line of traffic of every session the run opens, as
// the window's traffic view writes it, with its time, after a first line
// (TraceHeading) with the date, kvxctl's version, the ports and the
// arguments; a name ending in .pcapng or .pcap gives a capture instead
// (TraceFile). The file is added to, never replaced, so that the runs of a
// script make one trace; the run keeps it open. One that cannot be opened is
// a bad file (exit 2), before anything is sent. A write that fails later is
// told once, the trace stops there, and the command goes on; the run then
// ends with exit 2 at best.
std::shared_ptr<TraceFile> OpenTrace(CliRun& run, const QString& path, const QStringList& ports,
                                     const QStringList& arguments);

// The words of the trace's lines in kvxctl's language.
TrafficWords TraceWords();

}  // namespace kvx
