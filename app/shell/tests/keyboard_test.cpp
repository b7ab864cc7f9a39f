// The real main window driven by the keyboard alone (key events to whatever
// holds the focus, no clicks) against virtual modules: Tab order in reading
// order, Space on the skinned buttons, lists chosen with the arrow keys,
// Ctrl+Tab between the tabs, the menus by their access keys.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <string>
#include <vector>

#include "about_dlg.h"
#include "app_test_support.h"
#include "bitmap_button.h"
#include "window_fixture.h"

namespace keyboardtest {
namespace {

using pagetest::kAddresses;
using pagetest::kComNames;

// The event loop runs until `done` holds (at most 20 s).
bool Until(const std::function<bool()>& done) { return apptest::WaitUntil(done, 20000); }

// Module `index`'s address as the pages show it (without dashes).
QString Shown(int index) { return QString::fromLatin1(kAddresses[index]).remove(QLatin1Char('-')); }

QWidget* Focus() { return QApplication::focusWidget(); }
QString FocusName() {
  QWidget* w = Focus();
  if (w == nullptr) return QStringLiteral("(nothing)");
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
  return a != nullptr ? a->text(QAccessible::Name) : QString();
}

class KeyboardTest : public windowtest::WindowTest {
 protected:
  void ShowActive(int tab) {
    ShowWindow(tab);
    window_->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window_.get()));
  }
  static void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    ASSERT_NE(Focus(), nullptr);
    QTest::keyClick(Focus(), Qt::Key(key), modifiers);
  }
  // Tab until the control named `name` has the focus (at most one round).
  static void TabTo(const QString& name) {
    for (int i = 0; i < 40 && FocusName() != name; ++i) Key(Qt::Key_Tab);
    ASSERT_EQ(FocusName(), name);
  }
  // In the focused list, the entry `text` with the arrow keys.
  static void ArrowTo(const QString& text) {
    auto* combo = qobject_cast<QComboBox*>(Focus());
    ASSERT_NE(combo, nullptr);
    Key(Qt::Key_Home);
    for (int i = 0; i < combo->count() && combo->currentText() != text; ++i) Key(Qt::Key_Down);
    ASSERT_EQ(combo->currentText(), text);
  }
  // The names Tab visits from the focus on, one round.
  static std::vector<QString> TabRound(int presses) {
    std::vector<QString> names;
    for (int i = 0; i < presses; ++i) {
      names.push_back(FocusName().section(QStringLiteral(": "), 0, 0));  // a radio by its group
      QTest::keyClick(Focus(), Qt::Key_Tab);
    }
    return names;
  }
};

TEST_F(KeyboardTest, TabFollowsReadingOrderAndShiftTabGoesBack) {
  ASSERT_TRUE(StartModuleAt(0));
  ShowActive(0);
  // The window starts on its tab strip; Tab goes into the page.
  EXPECT_EQ(FocusName(), "Local Device Settings");
  Key(Qt::Key_Tab);
  // The closed page: lists, one radio per group, Port Open, the boxes that
  // can be used, the AT command line, Transmit, the log, the modes, the
  // buttons at the bottom; then the tab strip and round again.
  Settings()->CheckRadioPair(res::IDC_FLOW_ENABLED, res::IDC_FLOW_DISABLED);
  // The closed page: the lists, one radio of each pair (the one last used),
  // Port Open, the AT command line and the log (the rest waits for an open
  // port), the tab strip, and round again.
  const std::vector<QString> expected = {
      "COM Port",  "Baud Rate",  "Parity",         "Flow Control",          "Stop Bits",
      "Port Open", "AT Command", "AT Command Log", "Local Device Settings", "COM Port"};
  EXPECT_EQ(TabRound(int(expected.size())), expected);
  // Shift+Tab walks the same way back.
  Settings()->ItemAs<QWidget>(res::IDC_FLOW_ENABLED)->setFocus(Qt::TabFocusReason);
  Settings()->ItemAs<QWidget>(res::IDC_PORT_OPEN)->setFocus(Qt::TabFocusReason);
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(FocusName().startsWith("Stop Bits: "));
  Key(Qt::Key_Backtab, Qt::ShiftModifier);
  EXPECT_TRUE(FocusName().startsWith("Flow Control: "));
  // Arrows choose within a radio pair.
  Key(Qt::Key_Down);
  EXPECT_EQ(FocusName(), "Flow Control: Disabled");
  EXPECT_TRUE(Settings()->IsChecked(res::IDC_FLOW_DISABLED));
  EXPECT_FALSE(Settings()->IsChecked(res::IDC_FLOW_ENABLED));
}

TEST_F(KeyboardTest, FocusMarkOnlyFromTheKeyboard) {
  ShowActive(0);
  auto* button = Settings()->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN);
  const QImage before = button->grab().toImage();
  button->setFocus(Qt::MouseFocusReason);
  EXPECT_FALSE(button->ShowsFocusMark());
  EXPECT_EQ(button->grab().toImage(), before) << "a mouse user's picture changed";
  Settings()->ItemAs<QWidget>(res::IDC_PARITY_LIST)->setFocus(Qt::TabFocusReason);
  TabTo("Port Open");
  EXPECT_TRUE(button->ShowsFocusMark());
  EXPECT_NE(button->grab().toImage(), before);
}

TEST_F(KeyboardTest, OpenReadRenameAndSaveWithKeysOnly) {
  ASSERT_TRUE(StartModuleAt(0));
  ShowActive(0);
  Settings()->FocusFirstControl(Qt::TabFocusReason);
  ASSERT_EQ(FocusName(), "COM Port");
  ArrowTo(kComNames[0]);
  TabTo("Port Open");
  Key(Qt::Key_Space);
  ASSERT_TRUE(Until([&] {
    return Settings()->ItemAs<QLineEdit>(res::IDC_DEVICE_ADDRESS)->text() == Shown(0);
  })) << Boxes();
  EXPECT_EQ(Boxes(), "");
  TabTo("Device Name");
  Key(Qt::Key_A, Qt::ControlModifier);
  QTest::keyClicks(Focus(), "Keyed Unit");
  TabTo("Save Setting");
  Key(Qt::Key_Space);
  ASSERT_TRUE(Until([&] { return Module(0).CurrentSettings().ATN == "Keyed Unit"; })) << Boxes();
  ASSERT_TRUE(Until([&] { return Settings()->Item(res::IDC_SAVE_SETTING)->isEnabled(); }));
  // The button was disabled while it ran; the window's focus is on it again
  // (the window gets it back when it is active again: the notice took the
  // activation, and the offscreen platform hands it back to nobody).
  ASSERT_NE(window_->focusWidget(), nullptr);
  EXPECT_EQ(window_->focusWidget(), Settings()->Item(res::IDC_SAVE_SETTING));
}

TEST_F(KeyboardTest, CtrlTabChangesTabsAndDevicePairingPairsTwoModules) {
  vmod::Settings master = pagetest::DefaultLineModule();
  master.ATR = '0';
  vmod::Settings slave = pagetest::DefaultLineModule();
  slave.ATR = '1';
  ASSERT_TRUE(StartModuleAt(0, master));
  ASSERT_TRUE(StartModuleAt(1, slave));
  ShowActive(0);
  Settings()->FocusFirstControl(Qt::TabFocusReason);
  struct Case {
    int key;
    Qt::KeyboardModifiers modifiers;
    int tab;
  } cases[] = {{Qt::Key_Tab, Qt::ControlModifier, 1},
               {Qt::Key_PageDown, Qt::ControlModifier, 2},
               {Qt::Key_PageDown, Qt::ControlModifier, 0},
               {Qt::Key_PageUp, Qt::ControlModifier, 2},
               {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE("to tab " + std::to_string(c.tab));
    Key(c.key, c.modifiers);
    ASSERT_EQ(window_->m_tab->GetCurSel(), c.tab);
    // The focus follows onto the page shown.
    ASSERT_NE(Focus(), nullptr);
    EXPECT_TRUE(window_->Page(c.tab)->isAncestorOf(Focus())) << FocusName().toStdString();
  }
  EXPECT_EQ(FocusName(), "Master Role: COM Port");
  ArrowTo(kComNames[0]);
  TabTo("Port Open");
  Key(Qt::Key_Space);
  ASSERT_TRUE(Until([&] { return Paring()->ItemAs<QLineEdit>(res::IDC_MASTER_ADDRESS)->text() == Shown(0); }))
      << Boxes();
  TabTo("Slave Role: COM Port");
  ArrowTo(kComNames[1]);
  // The second Port Open.
  for (int i = 0; i < 12 && Focus() != Paring()->Item(res::IDC_SLAVE_PORT_OPEN); ++i) Key(Qt::Key_Tab);
  Key(Qt::Key_Space);
  ASSERT_TRUE(Until([&] { return Paring()->ItemAs<QLineEdit>(res::IDC_SLAVE_ADDRESS)->text() == Shown(1); }))
      << Boxes();
  TabTo("Paring");
  Key(Qt::Key_Space);
  ASSERT_TRUE(Until([&] {
    return Module(0).CurrentSettings().ATD == kAddresses[1] &&
           Module(1).CurrentSettings().ATD == kAddresses[0];
  })) << Boxes();
  EXPECT_EQ(Boxes(), "[Paring Success]");
}

TEST_F(KeyboardTest, HelpAboutOpensByAccessKeysAndClosesWithEscape) {
  ShowActive(0);
  Settings()->FocusFirstControl(Qt::TabFocusReason);
  QWidget* before = Focus();
  QTest::keyClick(window_.get(), Qt::Key_H, Qt::AltModifier);
  ASSERT_TRUE(Until([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }));
  QMenu* help = qobject_cast<QMenu*>(QApplication::activePopupWidget());
  EXPECT_EQ(help->title(), "&Help");
  bool seen = false;
  QTimer::singleShot(0, [&] {
    auto* about = qobject_cast<CAboutDlg*>(QApplication::activeModalWidget());
    seen = about != nullptr && about->isVisible();
    if (about != nullptr) QTest::keyClick(about, Qt::Key_Escape);
  });
  QTest::keyClick(help, Qt::Key_A);
  EXPECT_TRUE(seen);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
  // Back in the window, the focus is where it was.
  window_->activateWindow();
  EXPECT_TRUE(Until([&] { return Focus() == before; })) << FocusName().toStdString();
}

}  // namespace
}  // namespace keyboardtest
