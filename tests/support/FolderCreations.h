#pragma once

#include <QFile>
#include <QString>
#include <QStringList>

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// The names created in a folder from construction on, as the kernel reports
// them: shows that an operation made no file there (a sample store, a
// decoder's working file) even for a moment, without timing anything.
class FolderCreations
{
public:
    explicit FolderCreations(const QString& folder) : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        if (m_fd >= 0)
            m_watch = inotify_add_watch(m_fd, QFile::encodeName(folder).constData(),
                                        IN_CREATE | IN_MOVED_TO);
    }
    ~FolderCreations()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    FolderCreations(const FolderCreations&) = delete;
    FolderCreations& operator=(const FolderCreations&) = delete;

    bool IsWatching() const { return m_fd >= 0 && m_watch >= 0; }

    // The names created since the last call (or construction).
    QStringList Take()
    {
        QStringList names;
        alignas(inotify_event) char buffer[4096];
        for (;;) {
            const ssize_t got = read(m_fd, buffer, sizeof buffer);
            if (got <= 0)
                return names;
            for (ssize_t at = 0; at < got;) {
                inotify_event event;
                std::memcpy(&event, buffer + at, sizeof event);
                if (event.len > 0)
                    names << QFile::decodeName(buffer + at + sizeof event);
                at += static_cast<ssize_t>(sizeof event + event.len);
            }
        }
    }

private:
    int m_fd;
    int m_watch = -1;
};
