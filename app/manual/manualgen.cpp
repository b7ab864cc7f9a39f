// Makes the user manual, Vatrolink_manual.pdf, at build time:
//
//   vatro_manualgen <chapters dir> <pdf> <pictures dir> <manifest>
//
// The chapters are the Markdown files of <chapters dir>, in name order, each
// starting on a new page. Their pictures are the program's pages and dialogs,
// rendered here offscreen (manual_shots.h) and saved to <pictures dir>. The
// manifest records the digest of every picture and of the PDF, so a test can
// check that the manual shows the program of the same build.
#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextFragment>
#include <QTextImageFormat>
#include <cstdio>

#include "manual_shots.h"
#include "vatrolink_app.h"

namespace {

// Pictures are scaled from screen pixels into the page's text width
// (A4 with 2 cm margins is about 490 points of text at 72 points per inch).
constexpr qreal kPictureScale = 0.6;
constexpr QSizeF kPageSize(595, 842);  // A4 in points: the document's own units

bool ReadFile(const QString& path, QByteArray& data) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  data = file.readAll();
  return true;
}

// Every picture of the document at kPictureScale of its size.
void ScalePictures(QTextDocument& doc, const std::vector<manual::Shot>& shots) {
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextFragment fragment = it.fragment();
      QTextCharFormat format = fragment.charFormat();
      if (!format.isImageFormat()) continue;
      QTextImageFormat image = format.toImageFormat();
      for (const manual::Shot& shot : shots) {
        if (shot.file != image.name()) continue;
        image.setWidth(shot.image.width() * kPictureScale);
        image.setHeight(shot.image.height() * kPictureScale);
        QTextCursor cursor(&doc);
        cursor.setPosition(fragment.position());
        cursor.setPosition(fragment.position() + fragment.length(), QTextCursor::KeepAnchor);
        cursor.setCharFormat(image);
      }
    }
  }
}

int Fail(const char* what, const QString& path) {
  std::fprintf(stderr, "vatro_manualgen: %s %s\n", what, qPrintable(path));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  // The pictures' port map: empty but for the COM3 the pictures link.
  QTemporaryDir config_home(QDir::tempPath() + QStringLiteral("/vatro-manual-XXXXXX"));
  if (!config_home.isValid()) return 1;
  qputenv("XDG_CONFIG_HOME", config_home.path().toLocal8Bit());
  QApplication app(argc, argv);
  if (argc != 5) {
    std::fprintf(stderr, "usage: vatro_manualgen <chapters dir> <pdf> <pictures dir> <manifest>\n");
    return 2;
  }
  const QDir chapters(QString::fromLocal8Bit(argv[1]));
  const QString pdf_path = QString::fromLocal8Bit(argv[2]);
  const QDir pictures(QString::fromLocal8Bit(argv[3]));
  const QString manifest_path = QString::fromLocal8Bit(argv[4]);
  InitVatrolinkApp();

  const std::vector<manual::Shot> shots = manual::RenderShots();
  if (!pictures.mkpath(QStringLiteral("."))) return Fail("cannot create", pictures.path());
  QByteArray manifest;
  for (const manual::Shot& shot : shots) {
    if (!shot.image.save(pictures.filePath(shot.file))) return Fail("cannot write", shot.file);
    manifest += shot.file.toUtf8() + ' ' + manual::ImageDigest(shot.image) + '\n';
  }

  QTextDocument doc;
  doc.setDefaultFont(QFont(QStringLiteral("DejaVu Sans"), 10));
  doc.setPageSize(kPageSize);
  doc.setDocumentMargin(40);
  for (const manual::Shot& shot : shots)
    doc.addResource(QTextDocument::ImageResource, QUrl(shot.file), shot.image);
  QTextCursor end(&doc);
  const QStringList files = chapters.entryList({QStringLiteral("*.md")}, QDir::Files, QDir::Name);
  if (files.isEmpty()) return Fail("no chapters in", chapters.path());
  for (int i = 0; i < files.size(); ++i) {
    QByteArray text;
    if (!ReadFile(chapters.filePath(files[i]), text)) return Fail("cannot read", files[i]);
    QTextDocument chapter;
    chapter.setMarkdown(QString::fromUtf8(text));
    end.movePosition(QTextCursor::End);
    if (i > 0) end.insertBlock();
    const int start = end.position();
    end.insertFragment(QTextDocumentFragment(&chapter));
    if (i > 0) {
      // Set after the insertion, which brings the chapter's own block format.
      QTextCursor first(&doc);
      first.setPosition(start);
      QTextBlockFormat format = first.blockFormat();
      format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
      first.setBlockFormat(format);
    }
  }
  ScalePictures(doc, shots);

  {
    QPdfWriter writer(pdf_path);
    writer.setTitle(QStringLiteral("Vatrolink Configuration Tool: User Manual"));
    writer.setCreator(QStringLiteral("Vatrolink"));
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(300);
    doc.print(&writer);
  }
  QByteArray pdf;
  if (!ReadFile(pdf_path, pdf) || pdf.isEmpty()) return Fail("cannot write", pdf_path);
  manifest += "pdf " + QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex() + '\n';
  QFile out(manifest_path);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(manifest) != manifest.size())
    return Fail("cannot write", manifest_path);
  return 0;
}
