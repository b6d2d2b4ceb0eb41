#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <sys/types.h>

// A theme image file opened for reading, with what tells one version of it
// from another without reading it. Only a regular file opens: a FIFO, device
// or folder is refused before any byte is read, and opening never blocks.
// One thread at a time.
class ThemeFile
{
public:
    // The file (device and inode), its size and its modification and change
    // times, from one fstat of the opened file. Every write sets the change
    // time from the clock, and no call sets it back, so a stamp whose times
    // were already behind the clock when it was taken (SettledAt) changes
    // with any later write, even one that keeps the size and puts the
    // modification time back. A write within the same tick of the file
    // system's clock as the one before can leave every field as it was: an
    // unsettled stamp vouches for nothing.
    struct Stamp
    {
        dev_t device = 0;
        ino_t inode = 0;
        qint64 size = 0;     // bytes
        qint64 modified = 0; // ns since the epoch
        qint64 changed = 0;  // ns since the epoch

        // Whether both times lie more than kSettleNs before now (ns since the
        // epoch, read before the stamp was taken).
        bool SettledAt(qint64 now) const;

        bool operator==(const Stamp& other) const;
        bool operator!=(const Stamp& other) const { return !(*this == other); }
    };

    // The coarsest times a file system keeps are FAT's 2 s: times further
    // behind the clock than that cannot be those a later write gets.
    static constexpr qint64 kSettleNs = qint64(3) * 1000 * 1000 * 1000;

    explicit ThemeFile(const QString& path);
    ~ThemeFile();
    ThemeFile(const ThemeFile&) = delete;
    ThemeFile& operator=(const ThemeFile&) = delete;

    // False when the path is missing, unreadable or not a regular file.
    bool IsOpen() const { return m_fd >= 0; }
    // Taken when the file was opened.
    const Stamp& GetStamp() const { return m_stamp; }
    // The file's bytes from its start, at most the stamp's size of them
    // (fewer when it has shrunk since); empty on a read error.
    QByteArray ReadAll() const;

private:
    int m_fd = -1;
    Stamp m_stamp;
};
