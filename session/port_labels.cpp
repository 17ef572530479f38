#include "session/port_labels.h"

#include <QSet>
#include <algorithm>

namespace kvx {
namespace {

// Longer labels are cut when several ports share a line.
constexpr qsizetype kShortLabel = 16;

bool IsSeparator(QChar c) { return QStringLiteral("-_:./").contains(c); }

bool AllDigits(const QString& text) {
  return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c.isDigit(); });
}

// The device's own name, or a network port's address.
QString BaseLabel(const QString& name) {
  const qsizetype scheme = name.indexOf(QStringLiteral("://"));
  if (scheme >= 0) return name.mid(scheme + 3);
  const QStringList parts = name.split(QLatin1Char('/'), Qt::SkipEmptyParts);
  if (parts.isEmpty()) return name;
  // A bare number (pts/3) keeps its folder.
  if (AllDigits(parts.last()) && parts.size() >= 2) return parts[parts.size() - 2] + QLatin1Char('/') + parts.last();
  return parts.last();
}

// How many characters at the start all labels share, up to a separator.
qsizetype SharedStart(const QStringList& labels) {
  qsizetype shared = labels.front().size();
  for (const QString& label : labels) {
    qsizetype n = 0;
    while (n < shared && n < label.size() && label[n] == labels.front()[n]) ++n;
    shared = n;
  }
  while (shared > 0 && !IsSeparator(labels.front()[shared - 1])) --shared;
  return shared;
}

// ... and at the end, from a separator on.
qsizetype SharedEnd(const QStringList& labels) {
  QStringList reversed;
  for (const QString& label : labels) {
    QString each = label;
    std::reverse(each.begin(), each.end());
    reversed << each;
  }
  return SharedStart(reversed);
}

bool Distinct(const QStringList& labels) {
  return QSet<QString>(labels.begin(), labels.end()).size() == labels.size() &&
         std::none_of(labels.begin(), labels.end(), [](const QString& label) { return label.isEmpty(); });
}

}  // namespace

QStringList ShortPortLabels(const QStringList& names) {
  QStringList labels;
  for (const QString& name : names) labels << BaseLabel(name);
  if (!Distinct(labels)) return names;
  const bool long_ones =
      std::any_of(labels.begin(), labels.end(), [](const QString& label) { return label.size() > kShortLabel; });
  if (labels.size() < 2 || !long_ones) return labels;
  const qsizetype start = SharedStart(labels);
  const qsizetype end = SharedEnd(labels);
  QStringList middles;
  for (const QString& label : labels) middles << label.mid(start, std::max<qsizetype>(label.size() - start - end, 0));
  if (Distinct(middles)) labels = middles;
  for (QString& label : labels) {
    if (label.size() > kShortLabel) label = QChar(0x2026) + label.right(kShortLabel - 1);
  }
  return Distinct(labels) ? labels : names;
}

}  // namespace kvx
