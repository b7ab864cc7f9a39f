// The wait notice during a real Save Setting and Factory Reset against the
// virtual module: one report per command, in order, and a bar that is full at
// the last one. The notice mid-sequence is kept as an artifact.
#include <QDir>
#include <QLabel>
#include <QProgressBar>

#include "resource.h"
#include "settings_page_fixture.h"

namespace devset_test {
namespace {


struct Seen {
  int value, maximum;
  QString step;
};

class NoticeSequenceTest : public SettingsPageTest {};

TEST_F(NoticeSequenceTest, TheBarFollowsEveryCommandAndIsFullAtTheLast) {
  struct Case {
    const char* name;
    char atr;  // a slave is sent no "ATO"
    int button;
    std::vector<QString> steps;
    const char* artifact;  // the notice at step 4, or nullptr
  };
  const Case cases[] = {
      {"save, slave", '1', res::IDC_SAVE_SETTING,
       {"ATR", "ATN", "ATP", "ATD", "ATG", "ATH", "ATE", "ATX", "ATS", "ATL", "ATM", "ATK", "ATC",
        "ATQ"},
       "notice_save_setting_step4.png"},
      {"factory reset", '1', res::IDC_FACTORY_RESET,
       {"ATZ", "ATL", "ATR", "ATN", "ATX", "ATQ"}, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vmod::Settings initial = DefaultLineModule();
    initial.ATR = c.atr;
    StartModule(initial);
    OpenAndRead();
    CMessageDlg* notice = page_->WaitNotice();
    std::vector<Seen> seen;
    const QMetaObject::Connection watch =
        QObject::connect(notice->m_progress, &QProgressBar::valueChanged, [&](int value) {
          if (value == 0) return;
          seen.push_back({value, notice->m_progress->maximum(), notice->m_stepText->text()});
          if (value == 4 && c.artifact != nullptr) {
            QDir().mkpath(VATRO_ARTIFACT_DIR);
            EXPECT_TRUE(notice->grab().save(QStringLiteral(VATRO_ARTIFACT_DIR "/") + c.artifact));
          }
        });
    page_->ItemAs<dlg::BitmapButton>(c.button)->click();
    QObject::disconnect(watch);
    EXPECT_EQ(BoxTexts(), std::vector<QString>{" Success "});

    const int total = int(c.steps.size());
    ASSERT_EQ(seen.size(), c.steps.size());
    for (int i = 0; i < total; ++i) {
      EXPECT_EQ(seen[i].value, i + 1);
      EXPECT_EQ(seen[i].maximum, total);
      EXPECT_EQ(seen[i].step, QStringLiteral("Step %1 of %2: %3").arg(i + 1).arg(total).arg(c.steps[i]));
    }
    EXPECT_EQ(seen.back().value, seen.back().maximum);
    // Over: hidden, and the next sequence starts from an empty bar.
    EXPECT_TRUE(notice->isHidden());
    EXPECT_EQ(notice->m_progress->value(), 0);

    // Next case from a fresh module and page.
    page_.reset();
    gComClose();
    module_.Stop();
    *session_ = Session{};
    boxes_.Clear();
  }
}

}  // namespace
}  // namespace devset_test
