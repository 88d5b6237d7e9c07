#pragma once

#include "settings/SettingsKeys.h"

#include <QString>

class QComboBox;

// The entries of a device list beyond the devices listed: a stored device that is not there
// keeps an entry of its own, selected and marked as missing, so that its name is stored again
// and the device is opened at a later start once it is back.
namespace DeviceList {

// The entry of a device list that stands for no device; the last one. Its text is what the
// settings store holds for that choice.
inline constexpr QLatin1String NoDevice = SettingsValue::NoDevice;

// The mark after the name of a device that is not there.
inline constexpr char MissingMark[] = " (not available)";

// Selects the first entry that stands for the stored name, ignoring letter case: a missing
// device's entry, or one whose text is the name. A name that no entry has gets an entry of its
// own before the last one ("[None]"). An empty stored text leaves the selection as it is.
void SelectStored(QComboBox *list, const QString &stored);

// The name of the device that the list's current entry stands for: the entry's text, or for a
// missing device its name without the mark.
QString SelectedDevice(const QComboBox *list);

} // namespace DeviceList
