/*
 * Fills a combo box with device entries and turns its selection into a stored name and back. The
 * port name travels as DeviceRole data while the shown text may differ, so a lookup goes by the
 * data first and by the text only for entries without a port. SelectStored adds a marked entry
 * when both searches fail, so the present devices must be listed before it is called.
 */
#include "editor/DeviceList.h"

#include "platform/MidiDriver.h"

#include <QComboBox>

#include <algorithm>

namespace {
// An entry of no port whose text is the name: a pretty name never stands for such an entry.
int FindPortlessEntry(const QComboBox *list, const QString &name) {
    for (int index = 0; index < list->count(); ++index)
        if (!list->itemData(index, DeviceList::DeviceRole).isValid() &&
            list->itemText(index).compare(name, Qt::CaseInsensitive) == 0)
            return index;
    return -1;
}
} // namespace

namespace DeviceList {

void AddDevice(QComboBox *list, const QString &device, TMidiDriver &driver) {
    const QString prettyName = driver.PrettyName(device);
    const int index = list->count();
    list->addItem(prettyName.isEmpty() ? device : prettyName, device);
    if (!prettyName.isEmpty())
        list->setItemData(index, device, Qt::ToolTipRole);
}

void AddDevices(QComboBox *list, const QStringList &devices, TMidiDriver &driver) {
    for (const QString &device : devices)
        AddDevice(list, device, driver);
}

void InsertMissing(QComboBox *list, int index, const QString &device) {
    list->insertItem(index, device + QLatin1String(MissingMark), device);
    list->setItemData(index, true, MissingRole);
}

void SelectStored(QComboBox *list, const QString &stored) {
    if (stored.isEmpty())
        return;
    int index = list->findData(stored, DeviceRole, Qt::MatchFixedString);
    if (index < 0)
        index = FindPortlessEntry(list, stored);
    if (index < 0) {
        // With four entries the missing device goes in at index 3 and the last one moves to 4; an
        // empty list gives 0 instead of -1.
        index = std::max(list->count() - 1, 0);
        InsertMissing(list, index, stored);
    }
    list->setCurrentIndex(index);
}

QString SelectedDevice(const QComboBox *list) {
    const QVariant device = list->currentData(DeviceRole);
    return device.isValid() ? device.toString() : list->currentText();
}

bool IsMissing(const QComboBox *list) {
    return list->currentData(MissingRole).toBool();
}

} // namespace DeviceList
