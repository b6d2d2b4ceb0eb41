/*
 * Opens a path read-only without blocking, keeps the descriptor only when fstat shows a regular
 * file, and records that fstat's identity, size and times as the stamp. ReadAll then reads at most
 * that many bytes by offset, and Stamp compares versions and tells whether its times are settled.
 */
#include "skin/ThemeFile.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

qint64 Nanoseconds(const timespec& time)
{
    // 2 s and 5 ns give 2000000005.
    return qint64(time.tv_sec) * 1000 * 1000 * 1000 + time.tv_nsec;
}

} // namespace

bool ThemeFile::Stamp::SettledAt(qint64 now) const
{
    // The later of the two times must lie strictly more than kSettleNs behind now.
    return std::max(modified, changed) < now - kSettleNs;
}

bool ThemeFile::Stamp::operator==(const Stamp& other) const
{
    return device == other.device && inode == other.inode && size == other.size &&
           modified == other.modified && changed == other.changed;
}

ThemeFile::ThemeFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty())
        return;
    // O_NONBLOCK keeps open() from waiting for a FIFO's writer; the type is
    // checked on the descriptor itself, so nothing can swap the file between.
    const int fd = open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return;
    struct stat info = {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        return;
    }
    m_fd = fd;
    m_stamp.device = info.st_dev;
    m_stamp.inode = info.st_ino;
    m_stamp.size = info.st_size;
    m_stamp.modified = Nanoseconds(info.st_mtim);
    m_stamp.changed = Nanoseconds(info.st_ctim);
}

ThemeFile::~ThemeFile()
{
    if (m_fd >= 0)
        close(m_fd);
}

QByteArray ThemeFile::ReadAll() const
{
    if (m_fd < 0 || m_stamp.size <= 0)
        return {};
    QByteArray bytes(m_stamp.size, Qt::Uninitialized);
    qint64 done = 0;
    while (done < m_stamp.size) {
        // pread reads at offset done, so the descriptor's own position is never used or moved.
        const ssize_t got = pread(m_fd, bytes.data() + done, size_t(m_stamp.size - done), done);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {};
        // The file shrank since the stamp: only the bytes read are kept.
        if (got == 0)
            break;
        done += got;
    }
    bytes.truncate(done);
    return bytes;
}
