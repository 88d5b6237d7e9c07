#include "editor/DeviceList.h"

#include <QComboBox>

#include <algorithm>

namespace DeviceList {

void SelectStored(QComboBox *list, const QString &stored) {
    if (stored.isEmpty())
        return;
    int index = list->findData(stored, Qt::UserRole, Qt::MatchFixedString);
    if (index < 0)
        index = list->findText(stored, Qt::MatchFixedString);
    if (index < 0) {
        index = std::max(list->count() - 1, 0);
        list->insertItem(index, stored + QLatin1String(MissingMark), stored);
    }
    list->setCurrentIndex(index);
}

QString SelectedDevice(const QComboBox *list) {
    const QVariant missing = list->currentData();
    return missing.isValid() ? missing.toString() : list->currentText();
}

} // namespace DeviceList
