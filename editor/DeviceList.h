#pragma once

#include "settings/SettingsKeys.h"

#include <QString>
#include <QStringList>

#include <Qt>

class QComboBox;
class TMidiDriver;

// The entries of a device list. A device is known by its port name, which is what is stored and
// opened; one whose port has a pretty name is shown by it, with its port name as the entry's
// tooltip. A stored device that is not there keeps an entry of its own, selected and marked as
// missing, so that its name is stored again and the device is opened at a later start once it
// is back.
namespace DeviceList {

// The entry of a device list that stands for no device; the last one. Its text is what the
// settings store holds for that choice.
inline constexpr QLatin1String NoDevice = SettingsValue::NoDevice;

// The mark after the name of a device that is not there.
inline constexpr char MissingMark[] = " (not available)";

// The port name of a device's entry, and whether the entry stands for a missing device.
inline constexpr int DeviceRole = Qt::UserRole;
inline constexpr int MissingRole = Qt::UserRole + 1;

// Appends the device under its pretty name where the driver knows one, else under its name.
void AddDevice(QComboBox *list, const QString &device, TMidiDriver &driver);
void AddDevices(QComboBox *list, const QStringList &devices, TMidiDriver &driver);

// Inserts the entry of a device that is not there, by its name and the mark, at index.
void InsertMissing(QComboBox *list, int index, const QString &device);

// Selects the first entry that stands for the stored name, ignoring letter case: a device
// entry of that port name, or an entry of no port whose text is the name. A name that no entry has
// gets an entry of its own before the last one ("[None]"). An empty stored text leaves the
// selection as it is.
void SelectStored(QComboBox *list, const QString &stored);

// The name of the device that the list's current entry stands for: its port name, or for an
// entry of no port (the program's own port, "[None]") its text.
QString SelectedDevice(const QComboBox *list);

// Whether the current entry stands for a device that is not there.
bool IsMissing(const QComboBox *list);

} // namespace DeviceList
