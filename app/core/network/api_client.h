#pragma once

#include "app/core/network/request_failure.h"
#include "app/core/storage/reply_cache.h"

#include "platform/state/last_known_value.h"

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
//
// `fetch` is the GET of a value the family reads: a reply that decodes is kept in the family's
// reply cache; the next request sends its ETag and takes a 304 as that reply again; and when the
// service cannot be reached (or fails with 5xx) the kept reply, decoded the same way, comes back
// as a platform::state::LastKnownValue carrying the failure.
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

    ApiClient(QString baseUrl, TokenReader readToken, UnauthorizedHandler onUnauthorized, Options options,
              std::shared_ptr<ReplyCache> replies = nullptr);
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
    // DELETE, without a body.
    QCoro::Task<ApiResponse> remove(const QString &path);

    QCoro::Task<ApiResponse> send(QByteArray method, QString path, QUrlQuery query,
                                  std::optional<platform::json::Json> body);

    // `decode` turns the reply's JSON into T and throws platform::json::DecodeError when it cannot.
    template <typename T, typename Decode>
    QCoro::Task<T> fetch(QString path, QUrlQuery query, Decode decode);

    const QString &baseUrl() const { return _baseUrl; }
    // Requests sent and not yet answered (tools wait for zero before taking a picture).
    int requestsInFlight() const { return _inFlight; }

private:
    // What came back for a request: a reply, a failure, or both (a reply that is not a success).
    struct Exchange {
        std::optional<ApiResponse> response;
        std::optional<RequestFailure> failure;
        QByteArray etag;
    };
    // A GET as `fetch` sees it: the current reply (a 304 already replaced by the kept one), or the
    // failure and, when the service could not be reached, the reply kept from before.
    struct CachedGet {
        QString key;
        QString family; // the kept replies' folder of the family that asked
        std::optional<ApiResponse> current;
        bool currentIsKept = false; // the service said 304
        QByteArray etag;
        std::exception_ptr failure;
        std::optional<ApiResponse> lastKnown;
        QDateTime lastKnownAt;
    };

    // A kept reply, parsed.
    struct KeptReply {
        platform::json::Json body;
        QByteArray etag;
        QDateTime confirmedAt;
    };

    QCoro::Task<Exchange> exchange(QByteArray method, QString path, QUrlQuery query,
                                   std::optional<platform::json::Json> body, QByteArray ifNoneMatch);
    QCoro::Task<CachedGet> cachedGet(QString path, QUrlQuery query);
    std::optional<KeptReply> kept(const QString &key) const;
    void keep(const CachedGet &got) const;
    void forgetIfKept(const CachedGet &got) const;
    bool stillTheFamilyOf(const CachedGet &got) const;

    QString _baseUrl;
    TokenReader _readToken;
    UnauthorizedHandler _onUnauthorized;
    Options _options;
    std::shared_ptr<ReplyCache> _replies;
    std::unique_ptr<QNetworkAccessManager> _network;
    int _inFlight = 0;
};

template <typename T, typename Decode>
QCoro::Task<T> ApiClient::fetch(QString path, QUrlQuery query, Decode decode)
{
    auto getting = cachedGet(std::move(path), std::move(query));
    const CachedGet got = co_await std::move(getting);
    if (got.current) {
        std::optional<T> value;
        try {
            value.emplace(decode(got.current->body));
        } catch (const platform::json::DecodeError &) {
            // A reply that does not decode is not kept; a kept one this version cannot read is
            // forgotten, or every 304 would bring it back.
            forgetIfKept(got);
            throw;
        }
        keep(got);
        co_return std::move(*value);
    }
    if (got.lastKnown) {
        std::optional<T> known;
        try {
            known.emplace(decode(got.lastKnown->body));
        } catch (const platform::json::DecodeError &) {
            // A kept reply this version cannot read is as good as none.
        }
        if (known)
            throw platform::state::LastKnownValue<T>(std::move(*known), got.failure, got.lastKnownAt);
    }
    std::rethrow_exception(got.failure);
}

} // namespace nestara
