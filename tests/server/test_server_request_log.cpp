// The request log: each line one JSON object whatever bytes the request's path holds; and its
// writer: lines from many threads all reach the stream, each thread's in the order it wrote them,
// whether they leave on the timer, because too many were waiting, or at the end; and a full
// buffer is written without waiting for the timer.

#include "server/api/buffered_lines.h"
#include "server/api/request_log.h"

#include <QtTest>

#include <nlohmann/json.hpp>

#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace nestara::test {

using namespace nestara::server;
using namespace std::chrono_literals;

class ServerRequestLogTest : public QObject {
    Q_OBJECT

private slots:
    void aLineIsOneJsonObject_data()
    {
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("written"); // the path as the line gives it back
        QTest::newRow("plain") << QByteArray("/api/v1/services") << QByteArray("/api/v1/services");
        // The newline must leave the log escaped: a raw one would cut the JSON object in two, and
        // the getline calls below would read halves of it.
        QTest::newRow("quotes, backslash, control") << QByteArray("/a\"b\\c\n") << QByteArray("/a\"b\\c\n");
        // Each of the two bytes that cannot be UTF-8 comes back as its own U+FFFD (EF BF BD), so
        // the line stays valid JSON.
        QTest::newRow("invalid UTF-8") << QByteArray("/x\xff\xfe") << QByteArray("/x\xef\xbf\xbd\xef\xbf\xbd");
    }

    void aLineIsOneJsonObject()
    {
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, written);
        std::ostringstream out;
        {
            // The log lives only in this block. Nothing calls flush, so its lines must be in the
            // stream by the time it is destroyed, before out is read.
            RequestLog log(out);
            HttpRequest request;
            request.method = "GET";
            request.path = path.toStdString();
            log.access(request, 200, std::chrono::microseconds(1500));
            log.failure(request, "disk \"full\"");
        }
        std::istringstream lines(out.str());
        std::string access;
        std::string failure;
        QVERIFY(std::getline(lines, access) && std::getline(lines, failure));
        const auto accessJson = nlohmann::json::parse(access);
        QCOMPARE(accessJson.at("event").get<std::string>(), std::string("request"));
        QCOMPARE(accessJson.at("method").get<std::string>(), std::string("GET"));
        QCOMPARE(accessJson.at("path").get<std::string>(), written.toStdString());
        QCOMPARE(accessJson.at("status").get<int>(), 200);
        // 1500 microseconds are logged as 1.5 milliseconds: the fraction is kept, not cut to 1.
        QCOMPARE(accessJson.at("ms").get<double>(), 1.5);
        const auto failureJson = nlohmann::json::parse(failure);
        QCOMPARE(failureJson.at("event").get<std::string>(), std::string("error"));
        QCOMPARE(failureJson.at("path").get<std::string>(), written.toStdString());
        QCOMPARE(failureJson.at("message").get<std::string>(), std::string("disk \"full\""));
    }

    void everyLineIsWrittenInOrder_data()
    {
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<int>("maxPendingBytes");
        // The four threads write 135,560 bytes in all, newlines included. That never reaches 1 <<
        // 30, so this row depends on the timer; it passes 4096 many times in the second row; and
        // in the third, with a period of one hour, only the destructor is left to write.
        QTest::newRow("on a fast timer") << 1 << (1 << 30);
        QTest::newRow("when many are waiting") << 3'600'000 << 4096;
        QTest::newRow("only at the end") << 3'600'000 << (1 << 30);
    }

    void everyLineIsWrittenInOrder()
    {
        QFETCH(int, periodMs);
        QFETCH(int, maxPendingBytes);
        constexpr int kThreads = 4;
        constexpr int kLinesEach = 5000;
        std::ostringstream out;
        {
            // Declared before the writers, so destroyed after them: the vector's jthreads join
            // first, and no thread can still call add when the buffer writes its last lines.
            BufferedLines lines(out, std::chrono::milliseconds(periodMs), static_cast<std::size_t>(maxPendingBytes));
            std::vector<std::jthread> writers;
            for (int thread = 0; thread < kThreads; ++thread) {
                // The thread number is captured by value because the loop changes it while the
                // threads run; the buffer is shared by reference.
                writers.emplace_back([&lines, thread] {
                    for (int n = 0; n < kLinesEach; ++n)
                        lines.add(std::to_string(thread) + ' ' + std::to_string(n));
                });
            }
        }

        // A thread not seen yet starts at 0, the value a map gives a new key.
        std::map<int, int> next; // per thread, the number its next line must carry
        std::istringstream written(out.str());
        int count = 0;
        for (std::string line; std::getline(written, line); ++count) {
            std::istringstream fields(line);
            int thread = -1;
            int n = -1;
            fields >> thread >> n;
            QVERIFY2(thread >= 0 && thread < kThreads, line.c_str());
            // Lines of different threads may mix freely, but within one thread a lost, doubled or
            // swapped line breaks the sequence. QCOMPARE evaluates its arguments once, so the
            // counter moves one step per line.
            QCOMPARE(n, next[thread]++);
        }
        // Lines missing from the end of a thread's run leave no gap in the sequence; only the
        // total shows them.
        QCOMPARE(count, kThreads * kLinesEach);
    }

    void aFullBufferIsWrittenAtOnce()
    {
        std::ostringstream out;
        // With a period of one hour the timer plays no part, so the limit of 64 bytes alone
        // decides when to write.
        BufferedLines lines(out, 1h, 64);
        lines.add(std::string(40, 'a'));
        QCOMPARE(out.str(), std::string());
        // Forty bytes stayed in the buffer; eighty, before newlines, pass the limit. The stream is
        // read right after the call, so add must have finished writing, both lines in order, when
        // it returns.
        lines.add(std::string(40, 'b'));
        QCOMPARE(out.str(), std::string(40, 'a') + '\n' + std::string(40, 'b') + '\n');
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerRequestLogTest)
#include "test_server_request_log.moc"
