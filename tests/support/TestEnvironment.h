#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>

// The folders of the running test: a fresh HOME with XDG data, config, cache
// and runtime folders and a TMPDIR inside it, made before each test and
// removed after it.
namespace TestEnvironment {

QString Home();
QString DataHome();   // XDG_DATA_HOME
QString ConfigHome(); // XDG_CONFIG_HOME
QString RuntimeDir(); // XDG_RUNTIME_DIR

// A folder for what lives as long as the process rather than one test (the
// stream files of the sound device, which opens once per process): made in the
// system temp folder on the first call, removed when every test has run.
QString ProcessFolder();

// Runs the Qt event loop until done() holds or timeoutMs passes; returns done().
// The default is generous: a loaded machine only makes the wait longer.
bool WaitFor(const std::function<bool()>& done, int timeoutMs = 30000);

// Waits as WaitFor does until the file at path has grown by bytes from its
// size now: the sound library's disk driver writes its stream at its own
// pace, so what was played is in the file once enough more came after it.
bool WaitForGrowth(const QString& path, qint64 bytes, int timeoutMs = 30000);

// Runs a tool (ffmpeg, ffprobe, sox...) with an argument list, never a shell;
// true when it exited with status 0 within timeoutMs, and then *out holds its
// standard output.
bool RunTool(const QString& program, const QStringList& args, QByteArray* out = nullptr,
             int timeoutMs = 120000);

} // namespace TestEnvironment
