/*
 * Tests ExternalTool::Run with shell scripts placed on PATH in place of real tools, each writing
 * to or failing on the target path it gets as its second argument. Run reports Succeeded, Failed,
 * CannotStart or TargetTooLarge, removes an old target before the tool starts, and with a size
 * limit stops the tool and leaves the target cut at the limit.
 */
#include "platform/ExternalTool.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Puts a shell script named name on PATH for this test.
void FakeTool(const QString& name, const QByteArray& body)
{
    // Scripts go into a bin folder under the test's home, created on first use.
    const QString bin = TestEnvironment::Home() + "/bin";
    QDir().mkpath(bin);
    QFile script(bin + "/" + name);
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/sh\n" + body + "\n");
    script.close();
    // The owner-execute bit is needed for the script to be started as a program.
    script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // Each call puts bin in front of PATH once more, so the fake tools are found before any system
    // program of the same name.
    qputenv("PATH", (bin + ":" + qEnvironmentVariable("PATH")).toLocal8Bit());
}

TEST(ExternalTool, ResultsAndStaleTargets)
{
    const QString target = TestEnvironment::Home() + "/out.wav";
    FakeTool("zuvo-good", "printf new > \"$2\"");
    FakeTool("zuvo-bad", "exit 3");
    // Writes ok only when the first argument arrives byte for byte, spaces, ';' and "$(x)"
    // included.
    FakeTool("zuvo-args", "[ \"$1\" = 'a b;$(x)' ] && printf ok > \"$2\"");

    QFile stale(target);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.write("stale");
    stale.close();
    // The stale file is written first, so the check below shows that Run removes the target even
    // when the tool then fails with exit 3.
    EXPECT_EQ(ExternalTool("zuvo-bad").Run({"x", target}, target), ExternalTool::Result::Failed);
    EXPECT_FALSE(QFile::exists(target)) << "the old output is gone before the tool runs";

    EXPECT_EQ(ExternalTool("zuvo-good").Run({"x", target}, target),
              ExternalTool::Result::Succeeded);
    QFile made(target);
    ASSERT_TRUE(made.open(QIODevice::ReadOnly));
    EXPECT_EQ(made.readAll(), "new");

    // Arguments reach the tool as they are: no shell between.
    EXPECT_EQ(ExternalTool("zuvo-args").Run({"a b;$(x)", target}, target),
              ExternalTool::Result::Succeeded);
    // A name not found on PATH gives CannotStart, and Locate returns an empty path for it.
    EXPECT_EQ(ExternalTool("zuvo-missing").Run({}, QString()),
              ExternalTool::Result::CannotStart);
    EXPECT_TRUE(ExternalTool("zuvo-missing").Locate().isEmpty());
}

// A size limit ends the tool at its first write past it; output within the
// limit, and a failure of the tool's own, are what they were.
TEST(ExternalTool, ASizeLimitStopsTheTool)
{
    const QString target = TestEnvironment::Home() + "/out.wav";
    // dd writes 100 blocks of 100 bytes, 10000 in all: ten times the 1000-byte limit used below.
    FakeTool("zuvo-long", "dd if=/dev/zero of=\"$2\" bs=100 count=100 2>/dev/null");
    // Exactly 1000 bytes: reaching the limit without passing it still succeeds.
    FakeTool("zuvo-short", "head -c 1000 /dev/zero > \"$2\"");
    // Writes 500 bytes, under the limit, then exits 1: the result is Failed, not TargetTooLarge.
    FakeTool("zuvo-failing", "head -c 500 /dev/zero > \"$2\"; exit 1");

    EXPECT_EQ(ExternalTool("zuvo-long").Run({"x", target}, target, 1000),
              ExternalTool::Result::TargetTooLarge);
    // The target is left at exactly the limit, 1000 bytes, and not at what the tool would have
    // written.
    EXPECT_EQ(QFileInfo(target).size(), 1000);
    EXPECT_EQ(ExternalTool("zuvo-short").Run({"x", target}, target, 1000),
              ExternalTool::Result::Succeeded);
    EXPECT_EQ(QFileInfo(target).size(), 1000);
    EXPECT_EQ(ExternalTool("zuvo-failing").Run({"x", target}, target, 1000),
              ExternalTool::Result::Failed);
    EXPECT_EQ(ExternalTool("zuvo-long").Run({"x", target}, target),
              ExternalTool::Result::Succeeded);
    EXPECT_EQ(QFileInfo(target).size(), 10000) << "no limit unless one is given";
}

} // namespace
