// The update check as Kelvo starts it, against the stand-in ring service's
// update description and files.
#include "tests/simple/KelvoFixture.h"

#include "simple/DeclareDialog.h"
#include "simple/UpdateCheck.h"
#include "tests/publish/RingServiceFixture.h"
#include "tests/publish/ServiceTestSupport.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonArray>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QThread>

namespace {

// The exact question the check must ask; the tests compare questions.asked against this text, so
// any change to the wording fails them.
const QString kQuestion = QStringLiteral("应用程序升级已经准备完毕，是否要进行升级。");

struct KelvoUpdateTest : KelvoFixture
{
    void SetUp() override
    {
        ASSERT_TRUE(service.IsRunning()) << service.StartError();
        // Two files: the updater the stand-in makes, and one in a sub-folder.
        QFile data(Served("data.bin"));
        // 5000 bytes whose values vary along the file: i * 7 + i / 256 wraps into a char, e.g. i =
        // 300 gives 2101, stored as 53. A digest check that compared the wrong bytes would
        // therefore fail.
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
        for (int i = 0; i < 5000; ++i)
            data.putChar(char(i * 7 + i / 256));
        data.close();
        // sub 12 makes the check offer an update, while CurrentVersionOffersNothing sets 11 and
        // gets no question. The target "lib\\" is expected to land as UpdateDir() +
        // "lib/data.bin", so its backslash is treated as a folder separator.
        const QJsonObject update{
            {"sub", 12},
            {"files", QJsonArray{QJsonObject{{"name", "updater.sh"}},
                                 QJsonObject{{"name", "data.bin"}, {"target", "lib\\"}}}}};
        ASSERT_TRUE(service.Control("update", update).value("ok").toBool());
    }
    // Derived members such as service are destroyed before the base's app, so Kelvo is ended here
    // while the service it talks to still runs.
    void TearDown() override { app.reset(); }

    QString Served(const QString& name) const
    {
        return service.DataDir() + "/update/files/" + name;
    }
    static QString UpdateDir() { return TestEnvironment::DataHome() + "/VazoZedu/update/"; }
    static QString Marker() { return UpdateDir() + "updater-ran.txt"; }

    // Kelvo starts; its check runs until it ends by itself.
    void RunCheck()
    {
        ASSERT_EQ(Start(), CKelvoApp::Start::Run);
        ASSERT_TRUE(
            TestEnvironment::WaitFor([this] { return Dlg()->IsUpdateCheckDone(); }, 20000));
    }
    // The update folder is left as it is, so the next check sees what the earlier one fetched.
    void Restart()
    {
        // The dialog is closed before the app is destroyed.
        Dlg()->done(0);
        app.reset();
        RunCheck();
    }
    QStringList Fetched() const
    {
        QStringList paths;
        // Keeps only the update requests, in the order the service logged them; the other requests
        // in the log are dropped.
        for (const QJsonObject& entry : service.Log())
            if (entry.value("path").toString().startsWith("/update/"))
                paths << entry.value("path").toString();
        return paths;
    }
    static QString Md5Sum(const QString& path)
    {
        QProcess md5sum;
        md5sum.start("md5sum", {path});
        EXPECT_TRUE(md5sum.waitForFinished(10000));
        // md5sum prints the 32 lowercase hex digits first; they are uppercased so they compare
        // equal with the listed digests and with other Md5Sum results.
        return QString::fromLatin1(md5sum.readAllStandardOutput().left(32)).toUpper();
    }
    // The MD5 the stand-in's description gives each file name.
    QMap<QString, QString> ListedDigests() const
    {
        const RingServiceFixture::HttpReply reply = service.Get("/update/update.xml");
        EXPECT_EQ(reply.status, 200);
        QMap<QString, QString> digests;
        // FileName must come before MD5 within the same tag ([^>]*); an entry that lists them the
        // other way round is not matched.
        const QRegularExpression file(R"re(FileName="([^"]*)"[^>]*MD5="([^"]*)")re");
        auto it = file.globalMatch(QString::fromLatin1(reply.body));
        while (it.hasNext()) {
            const auto match = it.next();
            // Keyed by bare file name, so data.bin is found under its own name even though it is
            // stored in lib.
            digests[match.captured(1)] = match.captured(2);
        }
        return digests;
    }
    // A started updater writes its marker at once; give it a moment.
    static bool UpdaterRan(int waitMs)
    {
        // Returns false once waitMs passes, which is how the tests check that no updater started.
        return TestEnvironment::WaitFor([] { return QFileInfo::exists(Marker()); }, waitMs);
    }

    RingServiceFixture service;
    // Built after service because it needs service.HostPort(); the declaration order sets this.
    ScopedServiceHost host{service.HostPort()};
};

TEST_F(KelvoUpdateTest, NewerVersionFetchesVerifiedFilesOnceAndYesStartsTheUpdater)
{
    // One answer for the one question: yes.
    questions.okAnswers = {true};
    RunCheck();
    EXPECT_EQ(questions.asked, QStringList{kQuestion});
    // The description comes first, then the files in the order the description lists them.
    EXPECT_EQ(Fetched(), (QStringList{"/update/update.xml", "/update/files/updater.sh",
                                      "/update/files/data.bin"}));
    const QMap<QString, QString> listed = ListedDigests();
    ASSERT_EQ(listed.size(), 2);
    EXPECT_EQ(Md5Sum(UpdateDir() + "updater.sh"), listed["updater.sh"]);
    EXPECT_EQ(Md5Sum(UpdateDir() + "lib/data.bin"), listed["data.bin"]);
    // Ties the listed digest to the bytes actually served, not only to the downloaded copy.
    EXPECT_EQ(Md5Sum(UpdateDir() + "lib/data.bin"), Md5Sum(Served("data.bin")));
    // The updater ran from inside the update folder.
    ASSERT_TRUE(UpdaterRan(30000));
    QFile marker(Marker());
    ASSERT_TRUE(marker.open(QIODevice::ReadOnly));
    // The marker holds the updater's working folder; both paths are canonical so a trailing slash
    // or link does not matter.
    EXPECT_EQ(QFileInfo(QString::fromLocal8Bit(marker.readAll().trimmed())).canonicalFilePath(),
              QFileInfo(UpdateDir()).canonicalFilePath());
    // Nothing but the fetched files, the description and the marker.
    QStringList left = QDir(UpdateDir()).entryList(QDir::Files | QDir::Hidden);
    left.sort();
    // data.bin sits in the lib folder, which QDir::Files leaves out; no leftover part files may
    // appear here.
    EXPECT_EQ(left, (QStringList{"update.xml", "updater-ran.txt", "updater.sh"}));

    // A second start fetches only the description; No starts nothing.
    ASSERT_TRUE(QFile::remove(Marker()));
    // Only the requests of the restart are compared below.
    const int before = Fetched().size();
    questions.asked.clear();
    questions.okAnswers = {false};
    Restart();
    // The files already in place are not fetched again.
    EXPECT_EQ(Fetched().mid(before), QStringList{"/update/update.xml"});
    EXPECT_EQ(questions.asked, QStringList{kQuestion});
    EXPECT_FALSE(UpdaterRan(1000));
}

TEST_F(KelvoUpdateTest, DeclarationShowsOnItsLinesAndOkStartsTheUpdater)
{
    // As stored: backslash + r, backslash + n between the lines.
    ASSERT_TRUE(service.Control("update", QJsonObject{{"declare", "第一行\\r\\n第二行"}})
                    .value("ok")
                    .toBool());
    QStringList shown;
    ASSERT_EQ(Start(), CKelvoApp::Start::Run);
    // The runner replaces the modal declaration dialog: it records the text shown and accepts.
    Dlg()->SetDeclareRunner([&](CDeclareDialog& dialog) {
        shown << dialog.TextEdit()->toPlainText();
        return int(QDialog::Accepted);
    });
    ASSERT_TRUE(TestEnvironment::WaitFor([this] { return Dlg()->IsUpdateCheckDone(); }, 20000));
    EXPECT_TRUE(questions.asked.isEmpty());
    // The stored escape text becomes a real line break.
    EXPECT_EQ(shown, QStringList{"第一行\n第二行"});
    EXPECT_TRUE(UpdaterRan(10000));
}

TEST_F(KelvoUpdateTest, CurrentVersionOffersNothing)
{
    ASSERT_TRUE(service.Control("update", QJsonObject{{"sub", 11}}).value("ok").toBool());
    // A yes is ready, so if the updater does not run, that shows nothing was offered.
    questions.yes = true;
    RunCheck();
    EXPECT_TRUE(questions.asked.isEmpty());
    EXPECT_EQ(Fetched(), QStringList{"/update/update.xml"});
    EXPECT_FALSE(UpdaterRan(500));
}

TEST_F(KelvoUpdateTest, ClosingDuringASlowDownloadEndsAtOnceAndLeavesNothingHalfDone)
{
    // One byte every half second: the file would take far longer than the test.
    ASSERT_TRUE(service.Script(QJsonArray{
        QJsonObject{{"path", "/update/files/data.bin"}, {"fill", 5000}, {"slow", 0.5}}}));
    questions.yes = true;
    ASSERT_EQ(Start(), CKelvoApp::Start::Run);
    // The slow body has begun arriving.
    ASSERT_TRUE(TestEnvironment::WaitFor(
        [] {
            for (const QFileInfo& part :
                 QDir(UpdateDir() + "lib").entryInfoList(QDir::Files | QDir::Hidden))
                if (part.size() > 0)
                    return true;
            return false;
        },
        20000));
    QElapsedTimer timer;
    timer.start();
    Dlg()->done(0);
    // 5000 bytes at one per 0.5 s take 2500 s, about 42 minutes.
    EXPECT_LT(timer.elapsed(), 20000) << "the body would take over half an hour";
    EXPECT_TRUE(Dlg()->IsUpdateCheckDone());
    EXPECT_TRUE(questions.asked.isEmpty());
    // The partly written file is gone.
    EXPECT_TRUE(QDir(UpdateDir() + "lib").entryList(QDir::Files | QDir::Hidden).isEmpty());
    EXPECT_FALSE(UpdaterRan(500));
}

// The description and each file are bounded: a body that runs past its limit
// ends the check as any failed download does, asking nothing and leaving no
// part of it behind.
TEST_F(KelvoUpdateTest, ABodyPastItsLimitEndsTheCheckAndLeavesNothing)
{
    struct Case
    {
        const char* path;
        qint64 bytes;
        // fetched is the expected request list; left is the expected content of the update folder,
        // sorted by name.
        QStringList fetched, left;
    } cases[] = {
        {"/update/update.xml", CUpdateCheck::kMaxDescriptionBytes + 1, {"/update/update.xml"}, {}},
        {"/update/files/data.bin",
         CUpdateCheck::kMaxFileBytes + 1,
         {"/update/update.xml", "/update/files/updater.sh", "/update/files/data.bin"},
         {"lib", "update.xml", "updater.sh"}},
    };
    // The long file is listed with its own digest: only its length can stop it.
    QCryptographicHash md5(QCryptographicHash::Md5);
    // The digest covers kMaxFileBytes + 1 bytes of 'x', hashed in 1 MiB blocks. The last block is
    // cut to what is left: a total of 2 MiB + 1 would hash two full blocks and then one byte.
    const QByteArray block(1 << 20, 'x');
    for (qint64 left = CUpdateCheck::kMaxFileBytes + 1; left > 0; left -= block.size())
        md5.addData(QByteArrayView(block).first(std::min<qint64>(left, block.size())));
    const QString digest = QString::fromLatin1(md5.result().toHex().toUpper());
    const QJsonArray files{
        QJsonObject{{"name", "updater.sh"}},
        QJsonObject{{"name", "data.bin"}, {"target", "lib\\"}, {"md5", digest}}};
    // These files replace those from SetUp, and data.bin now carries the long body's digest.
    ASSERT_TRUE(service.Control("update", QJsonObject{{"files", files}}).value("ok").toBool());
    questions.yes = true;
    for (const Case& c : cases) {
        ASSERT_TRUE(
            service.Script(QJsonArray{QJsonObject{{"path", c.path}, {"endless", c.bytes}}}));
        const int before = Fetched().size();
        // The first case has no app yet, so the check starts fresh; later cases restart the
        // running one.
        if (app)
            Restart();
        else
            RunCheck();
        EXPECT_EQ(Fetched().mid(before), c.fetched) << c.path;
        EXPECT_TRUE(questions.asked.isEmpty()) << c.path;
        // AllEntries also lists the lib folder, which is expected to stay behind in the file case
        // but must be empty.
        EXPECT_EQ(
            QDir(UpdateDir())
                .entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name),
            c.left)
            << c.path;
        EXPECT_TRUE(QDir(UpdateDir() + "lib").entryList(QDir::Files | QDir::Hidden).isEmpty())
            << c.path;
        EXPECT_FALSE(UpdaterRan(200)) << c.path;
    }
}

} // namespace
