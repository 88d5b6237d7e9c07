#pragma once

#include <QMap>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariant>

#include <sys/types.h>

namespace Harness {

// A home folder of its own for one run of the built program, with the program's store file in
// its config folder. The program started on it runs as a user starts it, off screen.
class TProgramHome {
public:
    TProgramHome();

    bool IsValid() const;
    // The home folder itself, for files of the run's own.
    QString Path() const { return m_home.path(); }
    QString StoreFile() const;

    // Writes the values into the store file, where the program reads them at its start;
    // false when they could not be written.
    bool Plant(const QMap<QString, QVariant> &values) const;
    QMap<QString, QVariant> Stored() const;
    // The program writes its store by putting a new file in the old one's place: the inode
    // changes with every write. 0 while there is no store file.
    ino_t StoreInode() const;

    // The environment of a process run on this home, off screen.
    QProcessEnvironment Environment() const;
    // Starts the built program on this home, its standard error forwarded.
    void Start(QProcess &program, const QStringList &arguments = {}) const;

    // The built program, next to the test or benchmark that runs it.
    static QString ProgramPath();

private:
    QString Config() const;

    QTemporaryDir m_home;
};

} // namespace Harness
