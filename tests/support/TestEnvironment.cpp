/*
 * Gives each test a fresh temporary HOME and keeps one folder for the whole process, with helpers
 * that poll the Qt event loop and run external tools. InstallFreshHomeListener must be called
 * before the tests run: it records the system temp path and adds a listener that builds the HOME
 * tree and points HOME, the XDG variables and QSettings at it when each test starts, then deletes
 * it when the test ends. Sub and the folder accessors read g_home, so they return empty strings
 * outside a running test.
 */
#include "tests/support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QSettings>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

namespace {

std::unique_ptr<QTemporaryDir> g_home;
QString g_systemTemp; // the temp folder before any test pointed TMPDIR elsewhere
std::unique_ptr<QTemporaryDir> g_processFolder;

QString Sub(const char* name)
{
    return g_home ? g_home->path() + u'/' + QLatin1String(name) : QString();
}

// Gives every test its own HOME and XDG folders, so nothing a test writes
// reaches the user's files or the next test.
class FreshHomeListener : public testing::EmptyTestEventListener
{
    void OnTestStart(const testing::TestInfo&) override
    {
        // Replacing the pointer destroys any earlier QTemporaryDir, and that removes its folder.
        g_home = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/zuvo-test-XXXXXX");
        for (const char* sub : {"data", "config", "cache", "runtime", "tmp"})
            QDir(g_home->path()).mkpath(QLatin1String(sub));
        // Owner-only access (0700), as the XDG spec requires of a runtime folder.
        QFile::setPermissions(Sub("runtime"), QFile::ReadOwner | QFile::WriteOwner |
                                                  QFile::ExeOwner);
        qputenv("HOME", g_home->path().toUtf8());
        qputenv("XDG_DATA_HOME", Sub("data").toUtf8());
        qputenv("XDG_CONFIG_HOME", Sub("config").toUtf8());
        qputenv("XDG_CACHE_HOME", Sub("cache").toUtf8());
        qputenv("XDG_RUNTIME_DIR", Sub("runtime").toUtf8());
        // QSettings keeps the user path it found first; point it at this test's.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, Sub("config"));
    }
    // Destroying the QTemporaryDir removes the folder and everything in it.
    void OnTestEnd(const testing::TestInfo&) override { g_home.reset(); }
};

} // namespace

namespace TestEnvironment {

QString Home() { return g_home ? g_home->path() : QString(); }
QString DataHome() { return Sub("data"); }
QString ConfigHome() { return Sub("config"); }
QString RuntimeDir() { return Sub("runtime"); }

QString ProcessFolder()
{
    if (!g_processFolder) {
        // Before InstallFreshHomeListener has run, this falls back to the current temp path.
        const QString temp = g_systemTemp.isEmpty() ? QDir::tempPath() : g_systemTemp;
        g_processFolder = std::make_unique<QTemporaryDir>(temp + "/zuvo-disk-XXXXXX");
    }
    return g_processFolder->path();
}

void RemoveProcessFolder()
{
    g_processFolder.reset();
}

bool WaitFor(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // Checks one last time, so a condition met during the final sleep still counts.
        if (timer.elapsed() > timeoutMs)
            return done();
        // Handles events for at most 20 ms, then sleeps 5 ms so the loop does not spin.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return true;
}

bool WaitForGrowth(const QString& path, qint64 bytes, int timeoutMs)
{
    // The size is read once, so a file of 1000 bytes waited on for 26460 needs to reach 27460. A
    // missing file counts as 0 bytes.
    const qint64 from = QFileInfo(path).size();
    return WaitFor([&] { return QFileInfo(path).size() >= from + bytes; }, timeoutMs);
}

bool RunTool(const QString& program, const QStringList& args, QByteArray* out, int timeoutMs)
{
    QProcess process;
    process.start(program, args);
    // A program that fails to start, times out, crashes or exits nonzero gives false and leaves
    // *out unchanged.
    if (!process.waitForFinished(timeoutMs) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0)
        return false;
    if (out)
        *out = process.readAllStandardOutput();
    return true;
}

void InstallFreshHomeListener()
{
    g_systemTemp = QDir::tempPath();
    testing::UnitTest::GetInstance()->listeners().Append(new FreshHomeListener);
}

} // namespace TestEnvironment
