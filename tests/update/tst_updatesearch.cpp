#include "tests/common/RunnableTests.h"
#include "tests/update/UpdateSessionTest.h"

#include <QCoreApplication>
#include <QUrl>

using namespace Qt::StringLiterals;
using Then = UpdateServer::Then;
using Answer = UpdateServer::Answer;

namespace {

constexpr auto okHead = "HTTP/1.1 200 OK\r\nContent-Type: application/rss+xml\r\n";

} // namespace

/// Searches with a faulty server or feed.
class tst_UpdateSearch final : public UpdateSessionTest
{
    Q_OBJECT

private:
    // The text of a search's failure, else the number of its last state.
    [[nodiscard]] static QString failureOf(const UpdateConfiguration& configuration)
    {
        UpdateSession session(configuration);
        const State state = searched(session);
        return state == State::Failed ? textOf(session.failure()).toString() : QString::number(static_cast<int>(state));
    }

private Q_SLOTS:
    void aBadFeedIsRefused_data()
    {
        QTest::addColumn<Answer>("answer");
        QTest::addColumn<UpdateFailure>("failure");
        const QByteArray sound = feedXml(itemXml({}));
        QTest::newRow("not XML") << UpdateServer::ok(feedType, "Bonjour") << UpdateFailure::NotAFeed;
        QTest::newRow("no versions") << UpdateServer::ok(feedType, feedXml({})) << UpdateFailure::EmptyFeed;
        QTest::newRow("unsigned") << UpdateServer::ok(feedType, feedXml(itemXml({.signature = {}})))
                                  << UpdateFailure::Unsigned;
        QTest::newRow("huge") << UpdateServer::ok(feedType, QByteArray(50'001, ' ')) << UpdateFailure::FeedTooLarge;
        QTest::newRow("endless") << Answer{okHead, QByteArray(10'000, ' '), Then::Flood} << UpdateFailure::FeedTooLarge;
        QTest::newRow("endless head") << Answer{okHead, "X: y\r\n", Then::Drip, false} << UpdateFailure::TooSlow;
        QTest::newRow("huge head") << Answer{okHead, "X: y\r\n", Then::Flood, false} << UpdateFailure::TooSlow;
        QTest::newRow("endless line of the head")
            << Answer{"HTTP/1.1 200 ", QByteArray(1000, 'x'), Then::Flood, false} << UpdateFailure::TooSlow;
        QTest::newRow("slow") << Answer{okHead, " ", Then::Drip} << UpdateFailure::TooSlow;
        QTest::newRow("stalled") << Answer{okHead, " ", Then::Stall} << UpdateFailure::TooSlow;
        QTest::newRow("wrong content type") << UpdateServer::ok("text/html", sound) << UpdateFailure::WrongType;
        QTest::newRow("no content type") << Answer{"HTTP/1.1 200 OK\r\n", sound} << UpdateFailure::WrongType;
        QTest::newRow("error") << Answer{"HTTP/1.1 500 Oops\r\n", sound} << UpdateFailure::ServerError;
        QTest::newRow("password wanted")
            << Answer{"HTTP/1.1 401 No\r\nWWW-Authenticate: Basic realm=\"x\"\r\nContent-Length: 0\r\n", {}}
            << UpdateFailure::ServerError;
        QTest::newRow("a part only") << Answer{"HTTP/1.1 206 Partial\r\nContent-Type: text/xml\r\n", sound}
                                     << UpdateFailure::ServerError;
        QTest::newRow("no content") << Answer{"HTTP/1.1 204 No\r\n", {}} << UpdateFailure::ServerError;
        QTest::newRow("not HTTP") << Answer{"bonjour\r\n", {}} << UpdateFailure::Interrupted;
        QTest::newRow("gone in the middle")
            << Answer{okHead + "Content-Length: 5000\r\n"_ba, sound} << UpdateFailure::Interrupted;
        QTest::newRow("broken in the middle")
            << Answer{okHead + "Content-Length: 5000\r\n"_ba, sound, Then::Reset} << UpdateFailure::Interrupted;
        QTest::newRow("gone at once") << Answer{{}, {}, Then::Reset, false} << UpdateFailure::Interrupted;
        QTest::newRow("compressed") << Answer{okHead + "Content-Encoding: gzip\r\n"_ba, qCompress(sound).sliced(4)}
                                    << UpdateFailure::NotAFeed;
        QTest::newRow("to plain HTTP") << UpdateServer::redirect(QUrl(u"http://updates.morvel.example/feed"_s))
                                       << UpdateFailure::InsecureRedirect;
        QTest::newRow("to plain HTTP of this machine")
            << UpdateServer::redirect(QUrl(u"http://127.0.0.1:1/feed"_s)) << UpdateFailure::InsecureRedirect;
        QTest::newRow("to a file") << UpdateServer::redirect(QUrl(u"file:///etc/passwd"_s))
                                   << UpdateFailure::InsecureRedirect;
        QTest::newRow("to an address with a password")
            << UpdateServer::redirect(QUrl(u"https://me:secret@updates.morvel.example/"_s))
            << UpdateFailure::InsecureRedirect;
        QTest::newRow("package over plain HTTP")
            << UpdateServer::ok(feedType, feedXml(itemXml({.url = "http://127.0.0.1:1/pelmora.deb"})))
            << UpdateFailure::UnsafePackageAddress;
        QTest::newRow("no length") << UpdateServer::ok(feedType, feedXml(itemXml({.length = {}})))
                                   << UpdateFailure::Incomplete;
        QTest::newRow("huge package") << UpdateServer::ok(feedType, feedXml(itemXml({.length = "268435457"})))
                                      << UpdateFailure::PackageTooLarge;
        QTest::newRow("to nowhere") << UpdateServer::redirect(QUrl()) << UpdateFailure::ServerError;
        QTest::newRow("to a broken address")
            << Answer{"HTTP/1.1 302 Found\r\nContent-Length: 0\r\nLocation: https://[\r\n", {}}
            << UpdateFailure::InsecureRedirect;
        QTest::newRow("elsewhere without end")
            << Answer{"HTTP/1.1 307 Elsewhere\r\nLocation: /feed\r\n", QByteArray(1000, 'x'), Then::Flood}
            << UpdateFailure::TooManyRedirects;
        QTest::newRow("in a circle") << UpdateServer::redirect(QUrl(u"/feed"_s)) << UpdateFailure::TooManyRedirects;
    }
    void aBadFeedIsRefused()
    {
        QFETCH(const Answer, answer);
        QFETCH(const UpdateFailure, failure);
        m_server->setAnswer(u"/feed"_s, answer);
        QCOMPARE(failureOf(configurationFor(failure)), textOf(failure).toString());
        QCOMPARE(namesIn(m_home.path()), QStringList());
    }

    void aRedirectToHttpsIsFollowed()
    {
        UpdateServer other(m_identity);
        publish(other);
        m_server->setAnswer(u"/feed"_s, UpdateServer::redirect(other.address(u"/feed"_s)));
        UpdateSession session(configuration());
        QCOMPARE(searched(session), State::Available);
    }

    void theNumberOfRedirectsIsBounded()
    {
        UpdateConfiguration asked = configuration();
        asked.feed = m_server->address(u"/1"_s);
        m_server->setAnswer(u"/1"_s, UpdateServer::redirect(QUrl(u"/2"_s)));
        m_server->setAnswer(u"/2"_s, UpdateServer::redirect(QUrl(u"/3"_s)));
        m_server->setAnswer(u"/3"_s, UpdateServer::redirect(QUrl(u"/feed"_s)));
        asked.limits.redirects = 3;
        UpdateSession session(asked);
        QCOMPARE(searched(session), State::Available);
        asked.limits.redirects = 2;
        QCOMPARE(failureOf(asked), textOf(UpdateFailure::TooManyRedirects).toString());
    }

    void aRedirectToAServerWithoutAValidCertificateIsRefused()
    {
        UpdateServer other(m_authority.identity(CertificateAuthority::Kind::SelfSigned));
        publish(other);
        m_server->setAnswer(u"/feed"_s, UpdateServer::redirect(other.address(u"/feed"_s)));
        QCOMPARE(failureOf(configuration()), textOf(UpdateFailure::Certificate).toString());
        QCOMPARE(other.requests().size(), 0);
    }

    void aServerWithoutAValidCertificateIsRefused_data()
    {
        QTest::addColumn<CertificateAuthority::Kind>("kind");
        QTest::newRow("expired") << CertificateAuthority::Kind::Expired;
        QTest::newRow("another name") << CertificateAuthority::Kind::OfAnotherName;
        QTest::newRow("self-signed") << CertificateAuthority::Kind::SelfSigned;
    }
    void aServerWithoutAValidCertificateIsRefused()
    {
        QFETCH(const CertificateAuthority::Kind, kind);
        UpdateServer server(m_authority.identity(kind));
        publish(server);
        QCOMPARE(failureOf(configuration(server.address(u"/feed"_s))), textOf(UpdateFailure::Certificate).toString());
        QCOMPARE(server.requests().size(), 0);
    }

    void aMissingServerIsReported()
    {
        const UpdateConfiguration asked = configuration();
        m_server.reset();
        QCOMPARE(failureOf(asked), textOf(UpdateFailure::Unreachable).toString());
    }
};

template class RunnableTests<tst_UpdateSearch, QCoreApplication>;
#include "tst_updatesearch.moc"
