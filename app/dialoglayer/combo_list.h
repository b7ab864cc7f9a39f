// Drop-down list helpers: a list marked sorted keeps its entries in text
// order (so "COM10" comes before "COM2"), as the platform's sorted lists do.
#pragma once

#include <QString>

class QComboBox;

namespace dlg {

void SetSortedList(QComboBox* combo, bool sorted);
// Adds `text` (at its sorted place in a sorted list, else at the end) and
// returns its position.
int AddListEntry(QComboBox* combo, const QString& text);
// Text of the selected entry, empty without a selection.
QString SelectedText(const QComboBox* combo);

}  // namespace dlg
