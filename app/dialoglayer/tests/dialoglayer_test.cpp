// The dialog layer: templates to widgets, bitmap buttons, data exchange,
// keys, message boxes and the event wait.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <atomic>
#include <thread>

#include "app_test_support.h"
#include "bitmap_button.h"
#include "bitmaps.h"
#include "combo_list.h"
#include "control_states.h"
#include "dialog.h"
#include "event_wait.h"
#include "message_box.h"

namespace {

using dlg::ControlKind;

struct DluCase {
  int dlu_x, dlu_y, base_x, base_y, px_x, px_y;
};

TEST(DialogUnits, MapByTheFontsBaseUnits) {
  const DluCase cases[] = {
      {457, 292, 7, 15, 800, 548},  // a page: its background picture exactly
      {303, 155, 7, 15, 530, 291},  // Advanced Settings (picture 530 x 290)
      {44, 15, 7, 15, 77, 28},      // Port Open before it takes its face's size
      {8, 8, 7, 15, 14, 15},        // a radio
      {196, 105, 6, 13, 294, 171},  // the wait notice, 8-point font
      {0, 0, 7, 15, 0, 0},
  };
  for (const DluCase& c : cases) {
    EXPECT_EQ(dlg::DluToPixelsX(c.dlu_x, c.base_x), c.px_x) << c.dlu_x;
    EXPECT_EQ(dlg::DluToPixelsY(c.dlu_y, c.base_y), c.px_y) << c.dlu_y;
  }
}

const char* const kItems[] = {"COM2", "COM10", "com3", "COM1"};
const dlg::ControlTemplate kControls[] = {
    {ControlKind::Edit, 10, 10, 10, 60, 12},
    {ControlKind::DropList, 11, 10, 30, 60, 60, dlg::kSorted, "", 0, kItems},
    {ControlKind::GroupBox, -1, 80, 10, 40, 40},
    {ControlKind::Radio, 12, 85, 15, 8, 8},
    {ControlKind::Radio, 13, 85, 30, 8, 8},
    {ControlKind::CheckBox, 14, 100, 15, 8, 10},
    {ControlKind::BitmapButton, 15, 10, 60, 44, 15, 0, "Port Open"},
};
const dlg::DialogTemplate kTestTemplate = {900, "Test", 200, 100, "Microsoft Sans Serif", 9, 7, 15,
                                           dlg::kCaption, kControls};

class ExchangeDialog : public dlg::Dialog {
 public:
  ExchangeDialog() : dlg::Dialog(kTestTemplate, nullptr) {}
  char pin[9] = {};
  int checked = 0;

 protected:
  void DoDataExchange(dlg::DataExchange& dx) override {
    dx.Text(10, pin, sizeof pin, 8);
    dx.Check(14, checked);
  }
};

TEST(Dialog, BuildsControlsFoundByTheirIds) {
  ExchangeDialog dialog;
  EXPECT_EQ(dialog.size(), QSize(350, 188));
  ASSERT_NE(dialog.ItemAs<QLineEdit>(10), nullptr);
  EXPECT_EQ(dialog.Item(10)->geometry(), QRect(18, 19, 105, 23));
  EXPECT_EQ(dialog.Item(99), nullptr);
  // Sorted by text, as the platform's sorted lists: COM10 before COM2.
  auto* list = dialog.ItemAs<QComboBox>(11);
  EXPECT_EQ(apptest::Entries(list), (QStringList{"COM1", "COM10", "COM2", "com3"}));
  EXPECT_EQ(list->currentIndex(), -1);
  EXPECT_EQ(dlg::AddListEntry(list, "COM11"), 2);
  EXPECT_EQ(list->currentIndex(), -1);
  // Radios after a group box form one group; SetChecked may uncheck both.
  dialog.SetChecked(12, true);
  dialog.SetChecked(13, true);
  EXPECT_FALSE(dialog.IsChecked(12));
  dialog.SetChecked(13, false);
  EXPECT_FALSE(dialog.IsChecked(12) || dialog.IsChecked(13));
}

TEST(Dialog, ExchangesDataOnlyWhenAsked) {
  ExchangeDialog dialog;
  auto* edit = dialog.ItemAs<QLineEdit>(10);
  std::strcpy(dialog.pin, "1234");
  dialog.checked = 1;
  dialog.Push();
  EXPECT_EQ(edit->text(), "1234");
  EXPECT_TRUE(dialog.IsChecked(14));
  EXPECT_EQ(edit->maxLength(), 8);
  edit->setMaxLength(32767);
  edit->setText("123456789");  // longer than the member allows
  dialog.SetChecked(14, false);
  EXPECT_STREQ(dialog.pin, "1234");
  dialog.Fetch();
  EXPECT_STREQ(dialog.pin, "12345678");
  EXPECT_EQ(dialog.checked, 0);
  // A multi-byte character that does not fit whole is left out.
  edit->setText(QString::fromUtf8("1234567\xC3\xA9"));
  dialog.Fetch();
  EXPECT_STREQ(dialog.pin, "1234567");
  // Text shown and left as it was keeps its bytes (here Latin-1, shown as
  // "Caf\u00e9"); an edit is stored as UTF-8.
  std::strcpy(dialog.pin, "Caf\xE9");
  dialog.Push();
  EXPECT_EQ(edit->text(), QString::fromUtf8("Caf\xC3\xA9"));
  dialog.Fetch();
  EXPECT_STREQ(dialog.pin, "Caf\xE9");
  edit->setText(QString::fromUtf8("Caf\xC3\xA9!"));
  dialog.Fetch();
  EXPECT_STREQ(dialog.pin, "Caf\xC3\xA9!");
}

// Every single-line edit keeps one line without control characters, however
// the text comes in: pasted (where the caret stands, over a selection),
// typed, dropped, set, or pushed from a member.
TEST(Dialog, EditsKeepOneLineWithoutControlCharacters) {
  struct Case {
    const char* name;
    QString before;
    int select_from, select_to;  // the caret, or the selection the paste replaces
    QString pasted;
    QString after;
  };
  const Case cases[] = {
      {"a second command", "", 0, 0, "1234\rATR1", "1234"},
      {"LF and CR LF", "", 0, 0, "12\n34\r\n56", "12"},
      {"a line break first", "AB", 2, 2, "\r\nATZ0", "AB"},
      {"into the middle", "ABCD", 2, 2, "12\r34", "AB12CD"},
      {"over a selection", "ABCD", 1, 3, "x\ny", "AxD"},
      {"other control characters", "", 0, 0, QString::fromUtf8("a\tb\x1B[c\x7F\xC2\x85" "d"), "ab[cd"},
      {"plain text", "A", 1, 1, QString::fromUtf8("Caf\xC3\xA9"), QString::fromUtf8("ACaf\xC3\xA9")},
  };
  ExchangeDialog dialog;
  auto* edit = dialog.ItemAs<QLineEdit>(10);
  edit->setMaxLength(32767);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    edit->setText(c.before);
    edit->setSelection(c.select_from, c.select_to - c.select_from);
    QApplication::clipboard()->setText(c.pasted);
    QTest::keySequence(edit, QKeySequence::Paste);
    EXPECT_EQ(edit->text(), c.after);
    // The same text set in one go keeps what stands before its line break.
    edit->setText(c.pasted);
    EXPECT_FALSE(edit->text().contains(QLatin1Char('\r')) || edit->text().contains(QLatin1Char('\n')));
  }
  // A key whose text is a control character types nothing; an input
  // method's text ends at its line break. A member with a control character
  // shows without it, and a fetch takes what the box shows.
  edit->clear();
  QTest::keyClicks(edit, QStringLiteral("12"));
  for (const char* text : {"\r", "\x01", "\x1B"}) {
    QKeyEvent key(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString::fromLatin1(text));
    QApplication::sendEvent(edit, &key);
  }
  QInputMethodEvent commit;
  commit.setCommitString(QStringLiteral("3\rATZ0"));
  QApplication::sendEvent(edit, &commit);
  EXPECT_EQ(edit->text(), "123");
  std::strcpy(dialog.pin, "12\x01" "34");
  dialog.Push();
  EXPECT_EQ(edit->text(), "1234");
  dialog.Fetch();
  EXPECT_STREQ(dialog.pin, "1234");
}

TEST(BitmapButton, ShowsOnlyItsFaceInEveryState) {
  ExchangeDialog dialog;
  auto* button = dialog.ItemAs<dlg::BitmapButton>(15);
  ASSERT_NE(button, nullptr);
  button->LoadFace(162);
  button->SizeToFace();
  const QImage face = QImage(":/skin/162.png").convertToFormat(QImage::Format_RGB32);
  ASSERT_FALSE(face.isNull());
  EXPECT_EQ(button->size(), face.size());
  EXPECT_EQ(button->text(), "Port Open");  // kept, never drawn
  auto drawn = [&] { return button->grab().toImage().convertToFormat(QImage::Format_RGB32); };
  EXPECT_EQ(drawn(), face);
  button->setDown(true);
  EXPECT_EQ(drawn(), face);
  button->setDown(false);
  button->setEnabled(false);
  EXPECT_EQ(drawn(), face);
  // A new face replaces the old one, size included.
  button->LoadFace(154);
  button->SizeToFace();
  EXPECT_EQ(button->size(), QSize(141, 25));
  EXPECT_EQ(button->Face(), 154);
}

// Icon groups decode a size only when it is asked for; what they give must
// be what an icon holding every size up front gives.
TEST(IconGroup, AnswersLikeAnIconWithEverySizeRead) {
  const QIcon lazy = dlg::LoadIconGroup(128);
  ASSERT_FALSE(lazy.isNull());
  QIcon eager;
  for (int size : {16, 24, 32, 48, 256}) {
    eager.addPixmap(QPixmap(QStringLiteral(":/skin/icon128_%1.png").arg(size), "PNG"));
  }
  EXPECT_EQ(lazy.availableSizes(), eager.availableSizes());
  auto image = [](const QIcon& icon, int size, QIcon::Mode mode) {
    return icon.pixmap(QSize(size, size), 1.0, mode).toImage().convertToFormat(QImage::Format_ARGB32);
  };
  // Exact sizes, sizes between (the next larger, scaled down), above the
  // largest and below the smallest; asked out of order, disabled too.
  for (int size : {48, 20, 16, 300, 8, 256, 33}) {
    EXPECT_EQ(lazy.actualSize(QSize(size, size)), eager.actualSize(QSize(size, size))) << size;
    EXPECT_EQ(image(lazy, size, QIcon::Normal), image(eager, size, QIcon::Normal)) << size;
    EXPECT_EQ(image(lazy, size, QIcon::Disabled), image(eager, size, QIcon::Disabled)) << size;
  }
  EXPECT_TRUE(dlg::LoadIconGroup(999).isNull());
}

struct KeyCase {
  bool swallow;
  int key;
  bool stays_open;
  int result;
};

TEST(Dialog, EscapeAndEnterAreSwallowedOrEndTheRun) {
  const KeyCase cases[] = {
      {true, Qt::Key_Escape, true, -1},
      {true, Qt::Key_Return, true, -1},
      {true, Qt::Key_Enter, true, -1},
      {false, Qt::Key_Escape, false, QDialog::Rejected},
      {false, Qt::Key_Return, false, QDialog::Accepted},
  };
  for (const KeyCase& c : cases) {
    ExchangeDialog dialog;
    dialog.SwallowEscapeEnter(c.swallow);
    dialog.setResult(-1);
    dialog.show();
    auto* edit = dialog.ItemAs<QLineEdit>(10);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key(c.key));
    EXPECT_EQ(dialog.isVisible(), c.stays_open) << c.key << " swallow " << c.swallow;
    EXPECT_EQ(dialog.result(), c.result) << c.key << " swallow " << c.swallow;
  }
}

TEST(MessageBox, RecorderKeepsTheExactTextAndIcon) {
  dlg::MessageRecorder recorder;
  dlg::MessageBox(nullptr, "  Deivce is arrival !!  ", dlg::BoxIcon::Information);
  dlg::MessageBox(nullptr, " Please. Retry Port Open ");
  ASSERT_EQ(recorder.Boxes().size(), 2u);
  EXPECT_EQ(recorder.Boxes()[0].text, "  Deivce is arrival !!  ");
  EXPECT_EQ(recorder.Boxes()[0].icon, dlg::BoxIcon::Information);
  EXPECT_EQ(recorder.Boxes()[1].text, " Please. Retry Port Open ");
  EXPECT_EQ(recorder.Boxes()[1].icon, dlg::BoxIcon::None);
}

TEST(EventWait, BlocksUntilWokenOrTheBoundRunsOut) {
  // Once the pending events are handled, a wait lasts its whole bound.
  QElapsedTimer clock;
  QElapsedTimer total;
  total.start();
  int woken = 1;
  while (woken == 1 && total.elapsed() < 5000) {
    clock.start();
    woken = dlg::WaitForEvents(300);
  }
  EXPECT_EQ(woken, 0);
  EXPECT_GE(clock.elapsed(), 290);

  // A wake-up from another thread ends a long wait early.
  // (A wake-up that comes before the wait starts is kept for it.)
  clock.restart();
  std::thread waker([] { dlg::WakeWaiter(); });
  woken = 0;
  while ((woken = dlg::WaitForEvents(10000)) == 0 && clock.elapsed() < 10000) {
  }
  waker.join();
  EXPECT_EQ(woken, 1);
  EXPECT_LT(clock.elapsed(), 5000);
}

}  // namespace

namespace {

// A state table applied: each row's face (the button sized to it) and
// enabled state; a row that keeps its face leaves the face alone.
TEST(ControlStates, ARowShowsItsFaceSizeAndEnabledState) {
  ExchangeDialog dialog;
  auto* button = dialog.ItemAs<dlg::BitmapButton>(15);
  button->SetFace(162);  // PORT OPEN, blue
  const dlg::ControlState closed[] = {{15, 163, false}, {11, dlg::kKeepFace, false}, {12, dlg::kKeepFace, true}};
  const dlg::ControlState open[] = {{15, 203, true}, {11, dlg::kKeepFace, true}, {12, dlg::kKeepFace, false}};
  struct Case {
    const char* name;
    std::span<const dlg::ControlState> rows;
    int face;
    bool button_on, list_on, radio_on;
  } cases[] = {
      {"closed", closed, 163, false, false, true},
      {"open", open, 203, true, true, false},
      {"no rows", {}, 203, true, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    dlg::ApplyStates(dialog, c.rows);
    EXPECT_EQ(button->Face(), c.face);
    EXPECT_EQ(button->size(), dlg::LoadBitmap(c.face).size());
    EXPECT_EQ(button->isEnabled(), c.button_on);
    EXPECT_EQ(dialog.Item(11)->isEnabled(), c.list_on);
    EXPECT_EQ(dialog.Item(12)->isEnabled(), c.radio_on);
  }
}

}  // namespace
