/*
 * Gives a run of the program a temporary home and reads and writes the settings file in it.
 * StoreFile is the one path that planting, reading back and the inode check share, and Environment
 * points the started program at the same folder through HOME and XDG_CONFIG_HOME. Plant has to
 * come before Start if the program is to see the values at its start.
 */
#include "harness/ProgramHome.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>

namespace Harness {

TProgramHome::TProgramHome() {
    QDir().mkpath(QFileInfo(StoreFile()).path());
}

bool TProgramHome::IsValid() const {
    // The constructor reports nothing, so a folder that could not be made shows here.
    return m_home.isValid() && QFileInfo(QFileInfo(StoreFile()).path()).isDir();
}

QString TProgramHome::Config() const {
    return m_home.filePath(QStringLiteral("config"));
}

QString TProgramHome::StoreFile() const {
    return Config() + QStringLiteral("/Zorvek/Pultrion.conf");
}

bool TProgramHome::Plant(const QMap<QString, QVariant> &values) const {
    QSettings planted(StoreFile(), QSettings::IniFormat);
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        planted.setValue(value.key(), value.value());
    // Forces the write now, so that status() can tell whether it reached the file.
    planted.sync();
    return planted.status() == QSettings::NoError;
}

QMap<QString, QVariant> TProgramHome::Stored() const {
    QMap<QString, QVariant> values;
    const QSettings stored(StoreFile(), QSettings::IniFormat);
    for (const QString &key : stored.allKeys())
        values.insert(key, stored.value(key));
    return values;
}

ino_t TProgramHome::StoreInode() const {
    struct stat status {};
    return ::stat(QFile::encodeName(StoreFile()).constData(), &status) == 0 ? status.st_ino : 0;
}

QProcessEnvironment TProgramHome::Environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("HOME"), m_home.path());
    environment.insert(QStringLiteral("XDG_CONFIG_HOME"), Config());
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return environment;
}

void TProgramHome::Start(QProcess &program, const QStringList &arguments) const {
    // Environment and channel mode take effect only for a process started afterwards, so both come
    // before start().
    program.setProcessEnvironment(Environment());
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(ProgramPath(), arguments);
}

QString TProgramHome::ProgramPath() {
    return QCoreApplication::applicationDirPath() + QStringLiteral("/pultrion");
}

} // namespace Harness
