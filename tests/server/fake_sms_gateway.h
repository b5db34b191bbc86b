#pragma once

// An SMS gateway inside the test process, on a free loopback port: it records every request and
// answers as it is told, in turn (an error, a stall past the service's timeout, a body that
// reports failure), then with its usual answer.

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nestara::test {

struct RecordedRequest {
    std::string method;
    std::string target;
    std::map<std::string, std::string> headers; // names in lower case
    std::string body;
};

struct FakeAnswer {
    int status = 200;
    std::string body = R"({"return":{"status":200,"message":"ok"}})";
    std::chrono::milliseconds delay{0};
    std::string retryAfter; // sent as Retry-After when not empty
};

class FakeSmsGateway {
public:
    FakeSmsGateway();
    ~FakeSmsGateway();
    FakeSmsGateway(const FakeSmsGateway &) = delete;
    FakeSmsGateway &operator=(const FakeSmsGateway &) = delete;

    int port() const { return _port; }
    // Answers for the next requests, in order; after them the usual answer.
    void answerNext(std::vector<FakeAnswer> answers);
    std::vector<RecordedRequest> requests() const;
    // The code in the message of the last request (found after "#" in its decoded body), or empty.
    std::string lastCode() const;

private:
    struct Server;
    FakeAnswer nextAnswer(RecordedRequest request);

    mutable std::mutex _mutex;
    std::deque<FakeAnswer> _queued;
    std::vector<RecordedRequest> _requests;
    std::unique_ptr<Server> _server;
    int _port = 0;
    std::thread _thread;
};

// %XX and + decoded, as a form body is.
std::string formDecoded(const std::string &text);

} // namespace nestara::test
