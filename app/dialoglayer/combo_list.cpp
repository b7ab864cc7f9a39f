#include "combo_list.h"

#include <QComboBox>

namespace dlg {

namespace {
const char kSortedProperty[] = "dlgSorted";
}

void SetSortedList(QComboBox* combo, bool sorted) { combo->setProperty(kSortedProperty, sorted); }

int AddListEntry(QComboBox* combo, const QString& text) {
  int at = combo->count();
  if (combo->property(kSortedProperty).toBool()) {
    // Case-insensitive text order; equal texts go behind the ones present.
    at = 0;
    while (at < combo->count() && QString::compare(combo->itemText(at), text, Qt::CaseInsensitive) <= 0) ++at;
  }
  const int selected = combo->currentIndex();
  combo->insertItem(at, text);
  // Inserting must not select anything; keep "no selection" as it was.
  if (selected < 0) combo->setCurrentIndex(-1);
  return at;
}

QString SelectedText(const QComboBox* combo) {
  return combo->currentIndex() < 0 ? QString() : combo->currentText();
}

}  // namespace dlg
