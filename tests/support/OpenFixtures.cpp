#include "tests/support/OpenFixtures.h"

#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <unistd.h>

namespace OpenFixtures {

namespace {

// Whether path exists as anything, a link that leads nowhere included.
bool Exists(const QString& path)
{
    struct stat info = {};
    return lstat(QFile::encodeName(path).constData(), &info) == 0;
}

} // namespace

const char* NameOf(Unopenable kind)
{
    switch (kind) {
    case Unopenable::Missing:
        return "missing";
    case Unopenable::Fifo:
        return "a FIFO without a writer";
    case Unopenable::Folder:
        return "a folder";
    case Unopenable::Device:
        return "a link to a device";
    case Unopenable::DanglingLink:
        return "a link that leads nowhere";
    case Unopenable::NoPermission:
        return "without read permission";
    }
    return "";
}

const std::vector<Unopenable>& UnopenableKinds()
{
    static const std::vector<Unopenable> kinds = {
        Unopenable::Missing, Unopenable::Fifo,         Unopenable::Folder,
        Unopenable::Device,  Unopenable::DanglingLink, Unopenable::NoPermission};
    return kinds;
}

const QStringList& UnopenableExtensions()
{
    static const QStringList extensions = {".wav", ".WAV", ".mp3", ".wma",
                                           ".asf", ".ogg", ".kox", ".txt"};
    return extensions;
}

bool MakeUnopenable(Unopenable kind, const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    if (Exists(path))
        return false;
    switch (kind) {
    case Unopenable::Missing:
        return true;
    case Unopenable::Fifo:
        return mkfifo(name.constData(), 0600) == 0;
    case Unopenable::Folder:
        return QDir().mkdir(path);
    case Unopenable::Device:
        return symlink("/dev/null", name.constData()) == 0;
    case Unopenable::DanglingLink:
        return symlink(QFile::encodeName(path + ".gone").constData(), name.constData()) == 0;
    case Unopenable::NoPermission: {
        if (geteuid() == 0)
            return false;
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(QByteArray(4096, '\0')) == 4096 &&
               file.setPermissions(QFileDevice::Permissions());
    }
    }
    return false;
}

} // namespace OpenFixtures
