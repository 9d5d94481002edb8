/*
 * Builds the status bar's texts for an entry and for a finished save. Addresses, sizes and entries
 * are worded by the rom functions, and this code joins them into sentences. The short and the full
 * save text draw on the same report and backup outcome, and both call an image grown only when its
 * size after is larger than before.
 */
#include "editor/statustext.h"

#include <QFile>
#include <QStringList>

#include "rom/entrytext.h"
#include "rom/freespace.h"
#include "rom/wording.h"

namespace editor {

namespace {

// The four sizes an image grows through by name, any other in bytes.
QString ImageSizeText(std::size_t size) {
  const rom::SizeStep* step = rom::SizeStepOf(static_cast<std::int64_t>(size));
  return step ? QString::fromLatin1(step->name) : QStringLiteral("%1 bytes").arg(size);
}

QString AddressText(std::uint32_t address) { return QString::fromStdString(rom::AddressText(address)); }

}  // namespace

QString DescribeEntry(const QString& place, std::size_t position, std::uint16_t word) {
  return QStringLiteral("%1 #%2 %3").arg(place).arg(position).arg(QString::fromStdString(rom::EntryText(word)));
}

QString SaveSentence(const rom::SaveReport& report, const rom::BackupOutcome& backup) {
  QString sentence = QStringLiteral("Saved");
  // Only the first table's address is named, and a report without tables leaves the address out. A
  // save that moved nothing in size and lacked its backup reads "Saved to", the address, "; size
  // unchanged; no backup".
  if (!report.tables.empty()) sentence += QStringLiteral(" to %1").arg(AddressText(report.tables.front().address));
  sentence += report.sizeAfter > report.sizeBefore
                  ? QStringLiteral("; the image grew to %1").arg(ImageSizeText(report.sizeAfter))
                  : QStringLiteral("; size unchanged");
  if (!backup.problem.empty()) sentence += QStringLiteral("; no backup");
  return sentence;
}

QString SaveReportText(const QString& imagePath, const rom::SaveReport& report, const rom::BackupOutcome& backup) {
  QStringList lines{QStringLiteral("Saved %1").arg(imagePath)};
  // The two texts are filled in by one call, so a "%" sequence in the table's name cannot be taken
  // for the address's place; the size then fills %3.
  for (const rom::PlacedTable& table : report.tables)
    lines << QStringLiteral("%1 at %2, %3 bytes")
                 .arg(QString::fromUtf8(table.name), AddressText(table.address))
                 .arg(table.size);
  lines << (report.sizeAfter > report.sizeBefore
                ? QStringLiteral("The image grew from %1 to %2 to make room")
                      .arg(ImageSizeText(report.sizeBefore), ImageSizeText(report.sizeAfter))
                : QStringLiteral("The image kept its size, %1").arg(ImageSizeText(report.sizeAfter)));
  // The two backup lines are tested separately, so when no backup was due and none failed, neither
  // appears.
  if (!backup.made.empty())
    lines << QStringLiteral("Backed up before the save as %1").arg(QFile::decodeName(backup.made.c_str()));
  if (!backup.problem.empty())
    lines << QStringLiteral("No backup was made: %1").arg(QFile::decodeName(backup.problem.c_str()));
  return lines.join(QLatin1Char('\n'));
}

}  // namespace editor
