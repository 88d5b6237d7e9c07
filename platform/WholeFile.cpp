#include "platform/WholeFile.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace WholeFile {

namespace {

constexpr qint64 BytesPerMegabyte = 1024 * 1024;

QString SystemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString TooLarge(qint64 limit) {
    return QStringLiteral("it is larger than %1 MB").arg(limit / BytesPerMegabyte);
}

// Closes the descriptor however the read ends.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : m_fd(fd) {}
    ~TDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    TDescriptor(const TDescriptor &) = delete;
    TDescriptor &operator=(const TDescriptor &) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

} // namespace

std::optional<QString> Replace(const QString &path, const QByteArray &bytes) {
    QSaveFile file(path);
    // A short write counts as a failure too; without a commit the old file stays.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        return file.errorString();
    return std::nullopt;
}

std::variant<QByteArray, QString> Read(const QString &path, qint64 limit) {
    // Opened without waiting, so that a FIFO without a writer does not hold the program; what
    // was opened is then looked at, not the name, which may have been replaced meanwhile.
    const TDescriptor file(
        ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (file.Get() < 0)
        return SystemReason(errno);
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0)
        return SystemReason(errno);
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is not a regular file");
    if (status.st_size > limit)
        return TooLarge(limit);

    QByteArray contents;
    contents.resize(static_cast<qsizetype>(status.st_size));
    qint64 filled = 0;
    for (;;) {
        // One byte of room more than the limit shows a file that has grown past it.
        if (filled == contents.size()) {
            if (filled > limit)
                return TooLarge(limit);
            contents.resize(static_cast<qsizetype>(
                std::min(limit + 1, std::max<qint64>(filled * 2, filled + BytesPerMegabyte))));
        }
        const ssize_t got = ::read(file.Get(), contents.data() + filled,
                                   static_cast<std::size_t>(contents.size() - filled));
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return SystemReason(errno);
        }
        if (got == 0)
            break;
        filled += got;
    }
    contents.truncate(static_cast<qsizetype>(filled));
    return contents;
}

} // namespace WholeFile
