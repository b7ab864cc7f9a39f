// The user manual the build makes: a page per chapter, every chapter title
// and every message of the program in its text, and pictures that are the
// program's current pages and dialogs.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QRegularExpression>

#include "manual_shots.h"

namespace {

QByteArray ReadAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Runs a poppler tool on the manual; its standard output.
QString Poppler(const QString& tool, const QStringList& args) {
  QProcess process;
  process.start(tool, args);
  if (!process.waitForFinished(30000) || process.exitCode() != 0) {
    ADD_FAILURE() << tool.toStdString() << " failed: " << process.readAllStandardError().toStdString();
    return {};
  }
  return QString::fromUtf8(process.readAllStandardOutput());
}

// Text without any blanks and with ligatures and the like spelled out: what
// survives a round trip through a PDF's text whatever its line breaks.
QString Squeezed(const QString& text) {
  QString s = text.normalized(QString::NormalizationForm_KC);
  s.remove(QRegularExpression(QStringLiteral("\\s")));
  return s;
}

QStringList ChapterFiles() {
  return QDir(QStringLiteral(VATRO_MANUAL_SOURCES)).entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
}

QString ManualText() {
  return Poppler(QStringLiteral("pdftotext"), {QStringLiteral(VATRO_MANUAL_PDF), QStringLiteral("-")});
}

TEST(Manual, APagePerChapterAndEveryChapterTitle) {
  const QStringList files = ChapterFiles();
  ASSERT_GE(files.size(), 10);
  const QString info = Poppler(QStringLiteral("pdfinfo"), {QStringLiteral(VATRO_MANUAL_PDF)});
  const QRegularExpressionMatch pages = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
  ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
  EXPECT_GE(pages.captured(1).toInt(), files.size());

  const QString text = Squeezed(ManualText());
  for (const QString& file : files) {
    const QString source = QString::fromUtf8(ReadAll(QDir(QStringLiteral(VATRO_MANUAL_SOURCES)).filePath(file)));
    ASSERT_TRUE(source.startsWith(QStringLiteral("# "))) << file.toStdString() << " starts with its title";
    const QString title = source.mid(2, source.indexOf('\n') - 2);
    EXPECT_TRUE(text.contains(Squeezed(title))) << title.toStdString();
  }
}

// Every text the program can show, as the manual quotes it: blanks exact in
// the sources, and present in the PDF's text. A command's name in a message
// is written as ATI.
TEST(Manual, QuotesEveryMessageOfTheProgram) {
  const char* const messages[] = {
      " ATI : Don't Response !! ", " ATI Command : ERROR received ", " ATI Response  Error !! ",
      " Please. Retry Port Open ", "Port Open Error!!", "Please. Port Open", "AT Command Fail",
      " Success ", " Save Setting Fail !! ", " Factory Reset Fail !! ", " File not found ! ",
      " DevInfo.cfg Write Fail !! ", " Please use the Local Device Settings ",
      "Please choose a different Port !!", "Port open error!!", "Paring Success", "Paring Fail",
      " Change to the Master Role ", "Device not Master Role !!", " Device Searching Complete ",
      " AT Command : None Response ", " Cancel Serching Fail !! ", " Cancel Searching Complete. ",
      "Please, Select Slave Role", " Connect Success ", " Connect Fail", " Disconnect Success ",
      " Disconnect Fail ", " Switch to Enters undiscoverable mode Error. ",
      "  Deivce is arrival !!  ", "  Deivce is removed !!  "};
  QString sources;
  for (const QString& file : ChapterFiles())
    sources += QString::fromUtf8(ReadAll(QDir(QStringLiteral(VATRO_MANUAL_SOURCES)).filePath(file)));
  const QString text = Squeezed(ManualText());
  for (const char* message : messages) {
    SCOPED_TRACE(message);
    const QString quoted = QStringLiteral("`\"%1\"`").arg(QString::fromLatin1(message));
    EXPECT_TRUE(sources.contains(quoted));
    EXPECT_TRUE(text.contains(Squeezed(QString::fromLatin1(message))));
  }
  EXPECT_TRUE(text.contains(QStringLiteral("NoneResponse")));  // the settings page's log line
}

// The manifest the generator wrote with the PDF names the PDF and each
// picture; the pictures must be what this build's program draws now.
TEST(Manual, PicturesAreTheProgramsCurrentPagesAndDialogs) {
  QMap<QString, QByteArray> recorded;
  for (const QByteArray& line : ReadAll(QStringLiteral(VATRO_MANUAL_MANIFEST)).split('\n')) {
    const QList<QByteArray> fields = line.split(' ');
    if (fields.size() == 2) recorded[QString::fromUtf8(fields[0])] = fields[1];
  }
  const QByteArray pdf = ReadAll(QStringLiteral(VATRO_MANUAL_PDF));
  ASSERT_FALSE(pdf.isEmpty());
  EXPECT_EQ(recorded.value(QStringLiteral("pdf")),
            QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex())
      << "the PDF is not the one made with the recorded pictures";

  const std::vector<manual::Shot> shots = manual::RenderShots();
  EXPECT_EQ(recorded.size(), qsizetype(shots.size() + 1));
  for (const manual::Shot& shot : shots) {
    SCOPED_TRACE(shot.file.toStdString());
    EXPECT_EQ(recorded.value(shot.file), manual::ImageDigest(shot.image))
        << "the program draws this differently from the manual's picture";
  }
  // Each picture is in the PDF at least once.
  const QString images = Poppler(QStringLiteral("pdfimages"), {QStringLiteral("-list"), QStringLiteral(VATRO_MANUAL_PDF)});
  EXPECT_GE(images.count(QStringLiteral(" image ")), qsizetype(shots.size()));
}

}  // namespace
