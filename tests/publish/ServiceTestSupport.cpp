/*
 * Shared helpers for the publishing tests, all driven against a RingServiceFixture.
 * ScopedServiceHost points the program's service host variable at the fixture for its lifetime.
 * The two login helpers take the same two steps in order: they ask for a validation code, then log
 * in with the code the fixture reports for that mobile number. One login helper goes through the
 * form client and the other through a CLoginDialog. The lost-login cases are tied to
 * PrepareLostLogin, which scripts the fixture for each case, and the remaining helpers check or
 * print what the fixture recorded.
 */
#include "tests/publish/ServiceTestSupport.h"

#include "publish/HTTPFormClient.h"
#include "publish/LoginDialog.h"
#include "publish/ServiceProtocol.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPixmap>
#include <QTest>
#include <QWidget>

#include <iostream>

// Sets ZUVO_SERVICE_HOST to host for as long as the object lives.
ScopedServiceHost::ScopedServiceHost(const std::string& host)
{
    qputenv("ZUVO_SERVICE_HOST", QByteArray::fromStdString(host));
}

ScopedServiceHost::~ScopedServiceHost()
{
    // Unsets the variable rather than restoring it, so a value the environment held before
    // construction is gone afterwards.
    qunsetenv("ZUVO_SERVICE_HOST");
}

bool LogInThroughFormClient(const RingServiceFixture& service, const QString& mobile)
{
    // Each step gets its own client. The code request must answer exactly "0" and the login
    // exactly "OK". If the code step fails, the login is never sent.
    CHTTPFormClient codeClient;
    if (!SendServiceRequest(codeClient, MakeValCodeRequest(mobile)) ||
        codeClient.GetResponse() != "0")
        return false;
    CHTTPFormClient loginClient;
    return SendServiceRequest(loginClient, MakeLoginRequest(mobile, service.CodeFor(mobile))) &&
           loginClient.GetResponse() == "OK";
}

void KeepScreenshot(QWidget& widget, const QString& name)
{
    // Saves only when ZUVO_SCREENSHOT_DIR is set, as "<dir>/<name>.png". The result of the save is
    // not checked.
    if (qEnvironmentVariableIsSet("ZUVO_SCREENSHOT_DIR"))
        widget.grab().save(qEnvironmentVariable("ZUVO_SCREENSHOT_DIR") + u'/' + name + ".png");
}

bool LogInThroughDialog(CLoginDialog& login, const RingServiceFixture& service,
                        const QString& mobile)
{
    // The dialog must hold line edits named "mobileEdit" and "codeEdit": findChild's result is
    // used without a null check.
    login.findChild<QLineEdit*>("mobileEdit")->setText(mobile);
    login.OnGetValCode();
    // Each step waits up to 30 s for the dialog's busy state to clear. A timeout on the code step
    // returns false before any code is typed.
    if (!QTest::qWaitFor([&] { return !login.IsBusy(); }, 30000))
        return false;
    login.findChild<QLineEdit*>("codeEdit")->setText(service.CodeFor(mobile));
    login.OnOK();
    return QTest::qWaitFor([&] { return !login.IsBusy(); }, 30000) &&
           login.result() == QDialog::Accepted;
}

// Each case gives a name, three flags, the dialog classes expected in order, the messages expected
// in order and a count. The cancelled case expects only the login dialog, only the not-logged-in
// message and a count of 0.
std::vector<LostLoginCase> LostLoginCases()
{
    const QString notLoggedIn = QStringLiteral("请先登录！");
    const QString done = QStringLiteral("彩铃上传成功！");
    return {
        {"fee query refused",
         true,
         false,
         false,
         {"CLoginDialog", "CMonthOrderDialog"},
         {notLoggedIn, done},
         1},
        {"upload refused",
         false,
         true,
         false,
         {"CMonthOrderDialog", "CLoginDialog"},
         {notLoggedIn, done},
         2},
        {"login cancelled", true, false, true, {"CLoginDialog"}, {notLoggedIn}, 0},
    };
}

bool PrepareLostLogin(const RingServiceFixture& service, const LostLoginCase& c)
{
    // A forget case needs the fixture's "forget" control to answer ok; otherwise the case is not
    // prepared.
    if (c.forget && !service.Control("forget")["ok"].toBool())
        return false;
    if (c.refuseUpload)
        return service.Script(QJsonArray{QJsonObject{{"path", "person/add_ringLibZuvo.me"},
                                                     {"status", 403},
                                                     {"body", QStringLiteral("请先登录！")},
                                                     {"times", 1}}});
    return true;
}

void ExpectUploadedAs(const QJsonObject& upload, const QString& mobile, const QString& ringName)
{
    EXPECT_EQ(upload["status"].toInt(), 200);
    EXPECT_EQ(upload["session_user"].toString(), mobile);
    for (const QJsonValue& part : upload["parts"].toArray()) {
        if (part["name"].toString() == "ringLibZuvo.name") {
            // Equal only if each character of the recorded value is one byte of ringName's UTF-8
            // form. A missing name part is not checked at all.
            EXPECT_EQ(part["value"].toString().toLatin1(), ringName.toUtf8());
        }
    }
}

void PrintRequests(const QList<QJsonObject>& requests)
{
    // Keeps only path, status and saved from each request, one compact JSON line each, so a long
    // log stays readable.
    for (const QJsonObject& request : requests)
        std::cout << "[ service log ] "
                  << QJsonDocument(QJsonObject{{"path", request["path"]},
                                               {"status", request["status"]},
                                               {"saved", request["saved"]}})
                         .toJson(QJsonDocument::Compact)
                         .toStdString()
                  << '\n';
}
