// What assistive technology finds in every page and dialog: each control of a
// template with the role, name and state the template gives it, the radio
// pairs in named groups, no control that takes focus without a name; the
// message box as an alert and the wait notice as a progress bar.
#include <QAccessible>
#include <QComboBox>
#include <QRadioButton>
#include <string>

#include "about_dlg.h"
#include "advanced_dlg.h"
#include "module_settings.h"
#include "bitmap_button.h"
#include "message_box.h"
#include "message_dlg.h"
#include "resource.h"
#include "templates.h"
#include "window_fixture.h"

namespace a11ytest {
namespace {

using K = dlg::ControlKind;

QAccessible::Role RoleOf(K kind) {
  switch (kind) {
    case K::DropList:
      return QAccessible::ComboBox;
    case K::Edit:
    case K::RichEdit:
      return QAccessible::EditableText;
    case K::Radio:
      return QAccessible::RadioButton;
    case K::CheckBox:
      return QAccessible::CheckBox;
    case K::BitmapButton:
    case K::PushButton:
      return QAccessible::Button;
    case K::GroupBox:
      return QAccessible::Grouping;
    case K::Static:
      return QAccessible::StaticText;
    case K::Tab:
      return QAccessible::Client;
    case K::Picture:
      break;
  }
  return QAccessible::NoRole;
}

std::string Describe(QAccessibleInterface* a) {
  if (a == nullptr) return "(none)";
  std::string s =
      "role " + std::to_string(int(a->role())) + " name \"" + a->text(QAccessible::Name).toStdString() + "\"";
  const QAccessible::State st = a->state();
  if (st.readOnly) s += " read-only";
  if (st.disabled) s += " disabled";
  return s;
}

// Every control of `dialog`'s template as the accessible tree shows it,
// against the template's own row: kind, label (or caption), style.
void ExpectTreeMatchesTemplate(const dlg::Dialog& dialog) {
  const dlg::DialogTemplate& t = dialog.Template();
  const dlg::ControlTemplate* group = nullptr;
  for (const dlg::ControlTemplate& c : t.controls) {
    if (c.kind == K::GroupBox) group = &c;
    if (c.id < 0 || c.kind == K::Picture || c.kind == K::Tab) continue;
    QWidget* w = dialog.Item(c.id);
    ASSERT_NE(w, nullptr) << c.id;
    const QString name = QString::fromUtf8(c.label != nullptr ? c.label : c.text);
    SCOPED_TRACE("control " + std::to_string(c.id) + " \"" + name.toStdString() + "\"");
    QAccessibleInterface* a = QAccessible::queryAccessibleInterface(w);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->role(), RoleOf(c.kind)) << Describe(a);
    EXPECT_FALSE(name.isEmpty()) << "a control without a caption in its template";
    EXPECT_EQ(a->text(QAccessible::Name), name);
    const bool read_only = (c.style & dlg::kReadOnly) != 0 && (c.kind == K::Edit || c.kind == K::RichEdit);
    EXPECT_EQ(a->state().readOnly, read_only) << Describe(a);
    EXPECT_EQ(a->state().disabled, !w->isEnabled());
    if (c.kind == K::DropList) {
      // The list's entry is its value, never its name.
      auto* combo = static_cast<QComboBox*>(w);
      EXPECT_EQ(a->text(QAccessible::Value), combo->currentText());
      // Assistive tools move the focus through the widget's own action.
      ASSERT_NE(a->actionInterface(), nullptr);
      EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
    }
    if (c.kind == K::Radio) {
      ASSERT_NE(group, nullptr);
      QAccessibleInterface* parent = a->parent();
      ASSERT_NE(parent, nullptr);
      EXPECT_EQ(parent->role(), QAccessible::Grouping);
      EXPECT_EQ(parent->text(QAccessible::Name), QString::fromUtf8(group->label));
      EXPECT_EQ(parent->childCount(), 2) << "a radio pair is one group";
      EXPECT_TRUE(name.startsWith(parent->text(QAccessible::Name) + QStringLiteral(": ")))
          << "named after its heading";
    }
  }
}

// No object of the tree under `root` that can take focus and is shown goes
// without a name; returns how many such objects there are.
int ExpectNamedFocusables(QAccessibleInterface* root, std::string path = {}) {
  int count = 0;
  for (int i = 0; i < root->childCount(); ++i) {
    QAccessibleInterface* child = root->child(i);
    if (child == nullptr) continue;
    const QAccessible::State st = child->state();
    if (st.invisible || st.offscreen) continue;
    const std::string here = path + "/" + std::to_string(int(child->role()));
    if (st.focusable) {
      ++count;
      EXPECT_FALSE(child->text(QAccessible::Name).trimmed().isEmpty())
          << "unnamed focusable object at " << here;
    }
    count += ExpectNamedFocusables(child, here);
  }
  return count;
}

class AccessibleTreeTest : public windowtest::WindowTest {};

TEST_F(AccessibleTreeTest, EveryPageMatchesItsTemplate) {
  ASSERT_TRUE(StartModuleAt(0));
  ShowWindow(0);
  for (int tab = 0; tab < 3; ++tab) {
    SCOPED_TRACE("tab " + std::to_string(tab));
    window_->m_tab->Select(tab);
    CPortPage* page = window_->Page(tab);
    ASSERT_TRUE(page->isVisible());
    ExpectTreeMatchesTemplate(*page);
    QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window_.get());
    // The menu bar, the tab strip and the page's controls.
    EXPECT_GT(ExpectNamedFocusables(root), 10);
  }
}

TEST_F(AccessibleTreeTest, DialogsMatchTheirTemplates) {
  ModuleSettings record{};
  CAdvancedDlg advanced(record, nullptr);
  advanced.show();
  ExpectTreeMatchesTemplate(advanced);
  EXPECT_GT(ExpectNamedFocusables(QAccessible::queryAccessibleInterface(&advanced)), 5);
  CAboutDlg about(nullptr);
  about.show();
  ExpectTreeMatchesTemplate(about);
}

TEST_F(AccessibleTreeTest, BitmapButtonReportsPressedWhileItShowsItsPressedFace) {
  ShowWindow(0);
  auto* button = Settings()->ItemAs<dlg::BitmapButton>(res::IDC_PORT_OPEN);
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(button);
  EXPECT_EQ(a->text(QAccessible::Name), "Port Open");
  EXPECT_FALSE(a->state().pressed);
  button->SetFace(res::IDB_PORT_OPEN_DARK);
  EXPECT_TRUE(a->state().pressed);
  button->SetFace(res::IDB_PORT_OPEN_GREY);
  button->setEnabled(false);
  EXPECT_FALSE(a->state().pressed);
  EXPECT_TRUE(a->state().disabled);
  // The press action is the button's click.
  button->SetFace(res::IDB_PORT_OPEN);
  button->setEnabled(true);
  ASSERT_NE(a->actionInterface(), nullptr);
  EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::pressAction()));
  // Assistive tools move the focus through the widget's own action.
  EXPECT_TRUE(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::setFocusAction()));
}

TEST_F(AccessibleTreeTest, MessageBoxIsAnAlertWithItsText) {
  const QString text = QStringLiteral("  Deivce is arrival !!  ");
  std::unique_ptr<QDialog> box = dlg::BuildMessageBox(nullptr, text, dlg::BoxIcon::Information, "why");
  QAccessibleInterface* a = QAccessible::queryAccessibleInterface(box.get());
  EXPECT_EQ(a->role(), QAccessible::AlertMessage);
  EXPECT_EQ(a->text(QAccessible::Name), text);
  EXPECT_EQ(a->text(QAccessible::Description), "why");
}

TEST_F(AccessibleTreeTest, WaitNoticeIsAProgressBarWithItsStep) {
  CMessageDlg notice(nullptr);
  notice.show();
  QAccessibleInterface* bar = QAccessible::queryAccessibleInterface(notice.m_progress);
  EXPECT_EQ(bar->role(), QAccessible::ProgressBar);
  EXPECT_EQ(bar->text(QAccessible::Name), "Wait, Now Processing...");
  notice.Begin(15);
  notice.Step(4, "ATN");
  ASSERT_NE(bar->valueInterface(), nullptr);
  EXPECT_EQ(bar->valueInterface()->currentValue().toInt(), 4);
  EXPECT_EQ(bar->valueInterface()->maximumValue().toInt(), 15);
  EXPECT_EQ(bar->text(QAccessible::Description), "Step 4 of 15: ATN");
  notice.End();
  EXPECT_EQ(bar->text(QAccessible::Description), "");
}

}  // namespace
}  // namespace a11ytest
