/*
 * Runs an external command-line tool found beside the program or on PATH. Run deletes the target,
 * resolves the tool through Locate, and starts it with all three standard streams on the null
 * device. With a byte limit, it sets a file-size limit in the child before the tool starts. It
 * then waits with no timeout and reduces the exit to one Result, telling a size-limit stop apart
 * from other failures by the target's size.
 */
#include "platform/ExternalTool.h"

#include "platform/AppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <sys/resource.h>

ExternalTool::ExternalTool(QString name) : m_name(std::move(name)) {}

QString ExternalTool::Locate() const
{
    // A file in the program folder wins over one on PATH, but only when it is a regular,
    // executable file.
    const QString beside = AppPaths::ProgramFolder() + m_name;
    const QFileInfo info(beside);
    if (info.isFile() && info.isExecutable())
        return info.absoluteFilePath();
    // Empty when PATH holds no executable of that name either, which Run turns into CannotStart.
    return QStandardPaths::findExecutable(m_name);
}

ExternalTool::Result ExternalTool::Run(const QStringList& args, const QString& target,
                                       uint64_t maxTargetBytes) const
{
    // The target is deleted before the tool is looked for, so it is gone even when the result is
    // CannotStart.
    if (!target.isEmpty() && QFileInfo(target).isFile())
        QFile::remove(target);
    const QString program = Locate();
    if (program.isEmpty())
        return Result::CannotStart;
    QProcess process;
    // Nothing is read from the tool, so its output and error go nowhere, and it gets an empty
    // input instead of waiting on one.
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardInputFile(QProcess::nullDevice());
    if (maxTargetBytes > 0) {
        // In the child before it starts the tool: system calls only. The
        // signal ends the tool at its first write past the limit, which it
        // might otherwise take for a full disk and go on.
        process.setChildProcessModifier([maxTargetBytes] {
            struct rlimit limit = {};
            if (getrlimit(RLIMIT_FSIZE, &limit) == 0) {
                // The soft limit may not exceed the hard limit, so it is capped there. For
                // example, 1000 bytes under an unlimited hard limit gives a soft limit of 1000. If
                // getrlimit fails, no limit is set.
                limit.rlim_cur = std::min<rlim_t>(maxTargetBytes, limit.rlim_max);
                setrlimit(RLIMIT_FSIZE, &limit);
            }
            // An ignored SIGXFSZ stays ignored across exec. The default action is reset so that
            // the write past the limit ends the process instead of only failing.
            signal(SIGXFSZ, SIG_DFL);
        });
    }
    process.start(program, args);
    // -1: no timeout, for the start and for the finish alike.
    if (!process.waitForStarted(-1))
        return Result::CannotStart;
    process.waitForFinished(-1);
    // A crash is CrashExit, so it counts as a failure even if the exit code reads 0.
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // A missing target has size 0 and so gives Failed. For example, with a limit of 1000 a failed
    // run whose target holds 1000 bytes gives TargetTooLarge.
    if (!ok && maxTargetBytes > 0 && !target.isEmpty() &&
        static_cast<uint64_t>(QFileInfo(target).size()) >= maxTargetBytes)
        return Result::TargetTooLarge;
    return ok ? Result::Succeeded : Result::Failed;
}
