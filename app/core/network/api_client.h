#pragma once

#include "app/core/network/request_failure.h"

#include <qcoro/qcorotask.h>

#include <QNetworkAccessManager>
#include <QString>
#include <QUrlQuery>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace nestara {

// The one HTTP client: JSON in and out, the bearer token read per request, and a 401 hook.
// Every status outside 200..299 and every transport error raises RequestFailure.
class ApiClient {
public:
    struct Options {
        // Time allowed from starting to connect until the request is on the wire.
        std::chrono::milliseconds connectTimeout{10'000};
        // Larger replies are refused as undecodable: no screen needs more, and a runaway reply
        // must not fill the memory.
        qint64 maxReplyBytes = 4 * 1024 * 1024;
    };
    using TokenReader = std::function<std::optional<QString>()>;
    using UnauthorizedHandler = std::function<void()>;

    ApiClient(QString baseUrl, TokenReader readToken, UnauthorizedHandler onUnauthorized, Options options);
    ApiClient(QString baseUrl, TokenReader readToken, UnauthorizedHandler onUnauthorized)
        : ApiClient(std::move(baseUrl), std::move(readToken), std::move(onUnauthorized), Options{})
    {
    }
    ~ApiClient();
    ApiClient(const ApiClient &) = delete;
    ApiClient &operator=(const ApiClient &) = delete;

    QCoro::Task<ApiResponse> get(const QString &path, const QUrlQuery &query = {});
    QCoro::Task<ApiResponse> post(const QString &path, std::optional<platform::json::Json> body = std::nullopt);
    QCoro::Task<ApiResponse> put(const QString &path, platform::json::Json body);
    QCoro::Task<ApiResponse> patch(const QString &path, platform::json::Json body);

    QCoro::Task<ApiResponse> send(QByteArray method, QString path, QUrlQuery query,
                                  std::optional<platform::json::Json> body);

    const QString &baseUrl() const { return _baseUrl; }
    // Requests sent and not yet answered (tools wait for zero before taking a picture).
    int requestsInFlight() const { return _inFlight; }

private:
    QString _baseUrl;
    TokenReader _readToken;
    UnauthorizedHandler _onUnauthorized;
    Options _options;
    std::unique_ptr<QNetworkAccessManager> _network;
    int _inFlight = 0;
};

} // namespace nestara
