#include "tests/common/RunnableTests.h"
#include "tests/common/TestCase.h"
#include "update/UpdateAddress.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_UpdateAddress : public TestCase
{
    Q_OBJECT

private Q_SLOTS:
    void feedsComeOverHttpsOrFromThisMachine_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isSafe");
        QTest::newRow("HTTPS") << u"https://updates.morvel.example/feed.xml"_s << true;
        QTest::newRow("HTTPS in capitals") << u"HTTPS://updates.morvel.example/feed.xml"_s << true;
        QTest::newRow("plain HTTP") << u"http://updates.morvel.example/feed.xml"_s << false;
        QTest::newRow("this machine") << u"http://127.0.0.1:8080/feed.xml"_s << true;
        QTest::newRow("this machine, IPv6") << u"http://[::1]/feed.xml"_s << true;
        QTest::newRow("a name that a name service may turn") << u"http://localhost/feed.xml"_s << false;
        QTest::newRow("a name that looks like a number") << u"http://127.0.0.1.example/feed.xml"_s << false;
        QTest::newRow("another machine") << u"http://192.168.1.2/feed.xml"_s << false;
        QTest::newRow("any interface") << u"http://0.0.0.0/feed.xml"_s << false;
        QTest::newRow("user and password") << u"https://me:secret@updates.morvel.example/"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("FTP") << u"ftp://127.0.0.1/feed.xml"_s << false;
        QTest::newRow("no host") << u"https:///feed.xml"_s << false;
        QTest::newRow("relative") << u"feed.xml"_s << false;
        QTest::newRow("nothing") << u""_s << false;
    }
    void feedsComeOverHttpsOrFromThisMachine()
    {
        QFETCH(const QString, address);
        QTEST(isSafeFeedAddress(QUrl(address, QUrl::StrictMode)), "isSafe");
    }

    void onlyAFeedOfThisMachineLeadsToAPackageOverPlainHttp()
    {
        const QUrl plain(u"http://127.0.0.1:8080/a.deb"_s);
        const QUrl encrypted(u"https://updates.morvel.example/a.deb"_s);
        QVERIFY(isSafePackageAddress(encrypted, encrypted));
        QVERIFY(isSafePackageAddress(encrypted, plain));
        QVERIFY(isSafePackageAddress(plain, plain));
        QVERIFY(!isSafePackageAddress(plain, encrypted));
        QVERIFY(!isSafePackageAddress(QUrl(u"http://updates.morvel.example/a.deb"_s), plain));
        QVERIFY(!isSafePackageAddress(QUrl(u"file:///tmp/a.deb"_s), plain));
    }

    void redirectsLeadToHttpsOnly_data()
    {
        QTest::addColumn<QString>("address");
        QTest::addColumn<bool>("isSafe");
        QTest::newRow("HTTPS") << u"https://updates.morvel.example/feed.xml"_s << true;
        QTest::newRow("HTTP") << u"http://updates.morvel.example/feed.xml"_s << false;
        QTest::newRow("HTTP of this machine") << u"http://127.0.0.1/feed.xml"_s << false;
        QTest::newRow("user and password") << u"https://me:secret@updates.morvel.example/"_s << false;
        QTest::newRow("file") << u"file:///etc/passwd"_s << false;
        QTest::newRow("no host") << u"https:///feed.xml"_s << false;
    }
    void redirectsLeadToHttpsOnly()
    {
        QFETCH(const QString, address);
        QTEST(isSafeRedirect(QUrl(address, QUrl::StrictMode)), "isSafe");
    }

    void packagesAreRecognisedByTheirName_data()
    {
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("name");
        QTest::newRow("Debian package") << u"pelmora_2.0_amd64.deb"_s << u"pelmora_2.0_amd64.deb"_s;
        QTest::newRow("capitals") << u"Pelmora.AppImage"_s << u"Pelmora.AppImage"_s;
        QTest::newRow("archive") << u"pelmora-2.0.tar.xz"_s << u"pelmora-2.0.tar.xz"_s;
        QTest::newRow("query") << u"pelmora.deb?token=1"_s << u"pelmora.deb"_s;
        QTest::newRow("slash in disguise") << u"..%2F..%2Fpelmora.deb"_s << u"pelmora.deb"_s;
        QTest::newRow("inner slash in disguise") << u"a%2Fb.deb"_s << u"b.deb"_s;
        QTest::newRow("line feed") << u"a%0Ab.deb"_s << u"a_b.deb"_s;
        QTest::newRow("hidden file") << u".deb"_s << u""_s;
        QTest::newRow("starter") << u"pelmora.desktop"_s << u""_s;
        QTest::newRow("script") << u"pelmora.sh"_s << u""_s;
        QTest::newRow("page") << u"pelmora.deb.html"_s << u""_s;
        QTest::newRow("no ending") << u"pelmora"_s << u""_s;
        QTest::newRow("folder") << u"pelmora.deb/"_s << u""_s;
    }
    void packagesAreRecognisedByTheirName()
    {
        QFETCH(const QString, end);
        QTEST(packageFileName(QUrl("https://updates.morvel.example/"_L1 + end)).value_or(QString()), "name");
    }
};

template class RunnableTests<tst_UpdateAddress, void>;
#include "tst_updateaddress.moc"
