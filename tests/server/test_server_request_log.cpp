// The request log's writer: lines from many threads all reach the stream, each thread's in the
// order it wrote them, whether they leave on the timer, because too many were waiting, or at the
// end; and a full buffer is written without waiting for the timer.

#include "server/api/buffered_lines.h"

#include <QtTest>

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
    void everyLineIsWrittenInOrder_data()
    {
        QTest::addColumn<int>("periodMs");
        QTest::addColumn<int>("maxPendingBytes");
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
            BufferedLines lines(out, std::chrono::milliseconds(periodMs), static_cast<std::size_t>(maxPendingBytes));
            std::vector<std::jthread> writers;
            for (int thread = 0; thread < kThreads; ++thread) {
                writers.emplace_back([&lines, thread] {
                    for (int n = 0; n < kLinesEach; ++n)
                        lines.add(std::to_string(thread) + ' ' + std::to_string(n));
                });
            }
        }

        std::map<int, int> next; // per thread, the number its next line must carry
        std::istringstream written(out.str());
        int count = 0;
        for (std::string line; std::getline(written, line); ++count) {
            std::istringstream fields(line);
            int thread = -1;
            int n = -1;
            fields >> thread >> n;
            QVERIFY2(thread >= 0 && thread < kThreads, line.c_str());
            QCOMPARE(n, next[thread]++);
        }
        QCOMPARE(count, kThreads * kLinesEach);
    }

    void aFullBufferIsWrittenAtOnce()
    {
        std::ostringstream out;
        BufferedLines lines(out, 1h, 64);
        lines.add(std::string(40, 'a'));
        QCOMPARE(out.str(), std::string());
        lines.add(std::string(40, 'b'));
        QCOMPARE(out.str(), std::string(40, 'a') + '\n' + std::string(40, 'b') + '\n');
    }
};

} // namespace nestara::test

QTEST_GUILESS_MAIN(nestara::test::ServerRequestLogTest)
#include "test_server_request_log.moc"
