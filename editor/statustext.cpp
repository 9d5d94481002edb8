#include "editor/statustext.h"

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

}  // namespace

QString DescribeEntry(const QString& place, std::size_t position, std::uint16_t word) {
  return QStringLiteral("%1 #%2 %3").arg(place).arg(position).arg(QString::fromStdString(rom::EntryText(word)));
}

QString DescribeSave(const QString& imageName, const rom::SaveReport& report) {
  QStringList tables;
  for (const rom::PlacedTable& table : report.tables)
    tables << QStringLiteral("%1 at %2 (%3 bytes)")
                  .arg(QString::fromUtf8(table.name), QString::fromStdString(rom::AddressText(table.address)))
                  .arg(table.size);
  const QString growth = report.sizeAfter > report.sizeBefore
                             ? QStringLiteral("the image grew from %1 to %2")
                                   .arg(ImageSizeText(report.sizeBefore), ImageSizeText(report.sizeAfter))
                             : QStringLiteral("the image kept its size, %1").arg(ImageSizeText(report.sizeAfter));
  return QStringLiteral("Saved %1: %2; %3").arg(imageName, tables.join(QStringLiteral(", ")), growth);
}

QString DescribeBackupProblem(const QString& problem) {
  return problem.isEmpty() ? QString() : QStringLiteral("; no backup was made: %1").arg(problem);
}

}  // namespace editor
