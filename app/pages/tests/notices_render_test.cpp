// The windows a user watches besides the pages: message boxes sized to their
// text, and the settings page's AT command log inside a whole frame. Each
// rendering is kept under artifacts/.
#include <gtest/gtest.h>

#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTextEdit>

#include "bitmaps.h"
#include "device_set_dlg.h"
#include "message_box.h"
#include "picture_control.h"
#include "resource.h"

namespace {

QImage Keep(QWidget* widget, const char* name) {
  QDir().mkpath(VATRO_ARTIFACT_DIR);
  const QImage image = widget->grab().toImage();
  EXPECT_TRUE(image.save(QStringLiteral(VATRO_ARTIFACT_DIR "/") + name)) << name;
  return image;
}

TEST(MessageBoxLook, SizedToTheWholeTextWithoutEmptyIconColumn) {
  struct Case {
    const char* artifact;
    QString text;
    dlg::BoxIcon icon;
  };
  const Case cases[] = {
      {"box_short.png", QStringLiteral(" Success "), dlg::BoxIcon::None},
      {"box_icon.png", QStringLiteral("  Deivce is arrival !!  "), dlg::BoxIcon::Information},
      {"box_medium.png", QStringLiteral(" ATN Command : ERROR received "), dlg::BoxIcon::None},
      {"box_long.png",
       QStringLiteral(" COM12 : the module answered nothing within the time allowed; check the "
                      "cable, the module's power and its baud rate, then press PORT OPEN again "),
       dlg::BoxIcon::None},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.artifact);
    std::unique_ptr<QDialog> box = dlg::BuildMessageBox(nullptr, c.text, c.icon);
    box->show();
    const QImage shot = Keep(box.get(), c.artifact);
    EXPECT_GE(box->width(), dlg::kMessageBoxMinWidth);
    EXPECT_EQ(shot.width(), box->width());

    auto* label = box->findChild<QLabel*>(QStringLiteral("text"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), c.text);  // blanks kept
    EXPECT_EQ(label->font().family(), QStringLiteral("DejaVu Sans"));
    // The whole text fits the label, and the label lies inside the box.
    EXPECT_TRUE(box->rect().contains(label->geometry()));
    const int text_width = label->fontMetrics().horizontalAdvance(c.text);
    if (text_width <= dlg::kMessageBoxMaxTextWidth) {
      EXPECT_GE(label->width(), text_width);
    } else {
      EXPECT_TRUE(label->wordWrap());
      EXPECT_GE(label->height(), label->heightForWidth(label->width()));
    }
    // No icon column without an icon; no theme icon on OK.
    auto* icon = box->findChild<QLabel*>(QStringLiteral("icon"));
    EXPECT_EQ(icon != nullptr, c.icon != dlg::BoxIcon::None);
    if (icon == nullptr) {
      EXPECT_LE(label->x(), 24);
    }
    auto* ok = box->findChild<QPushButton*>(QStringLiteral("ok"));
    ASSERT_NE(ok, nullptr);
    EXPECT_TRUE(ok->icon().isNull());
    EXPECT_EQ(ok->text(), QStringLiteral("OK"));
  }
}

TEST(LogFrame, TheLogLeavesItsFrameWhole) {
  Session session;
  CDeviceSetDlg page(session, nullptr);
  // Enough lines for the scroll bar, which runs down the log's right side.
  for (int i = 0; i < 40; ++i) page.AppendLog(QStringLiteral("ATI%1 OK").arg(i));
  page.show();
  const QImage shot = Keep(&page, "page_log_frame.png");
  QDir().mkpath(VATRO_ARTIFACT_DIR);
  const QRect log = page.ItemAs<QTextEdit>(res::IDC_LOG)->geometry();
  shot.copy(log.adjusted(-12, -12, 12, 12))
      .save(QStringLiteral(VATRO_ARTIFACT_DIR "/page_log_frame_closeup.png"));

  QRect frame;
  for (auto* picture : page.Client()->findChildren<dlg::PictureControl*>()) {
    if (picture->Bitmap() == res::IDB_LOG_FRAME) frame = picture->geometry();
  }
  ASSERT_FALSE(frame.isNull());
  EXPECT_TRUE(frame.contains(log));
  // Every pixel of the frame's bottom and right edges shows the frame's own
  // picture, scroll bar side included.
  const QImage picture = dlg::LoadBitmap(res::IDB_LOG_FRAME).toImage().convertToFormat(QImage::Format_RGB32);
  const QImage page_rgb = shot.convertToFormat(QImage::Format_RGB32);
  int covered = 0;
  for (int x = 0; x < frame.width(); ++x) {
    covered += page_rgb.pixel(frame.left() + x, frame.bottom()) != picture.pixel(x, frame.height() - 1);
  }
  for (int y = 0; y < frame.height(); ++y) {
    covered += page_rgb.pixel(frame.right(), frame.top() + y) != picture.pixel(frame.width() - 1, y);
  }
  EXPECT_EQ(covered, 0);
  // The bottom margin matches the top one.
  EXPECT_EQ(frame.bottom() - log.bottom(), log.top() - frame.top());
}

}  // namespace
