#include "app/core/network/api_client.h"

#include <qcoro/qcoronetworkreply.h>

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QTimer>

namespace nestara {
namespace {

using Json = platform::json::Json;
using Kind = RequestFailure::Kind;

bool isJsonContentType(const QVariant &header)
{
    const QString type = header.toString().section(QLatin1Char(';'), 0, 0).trimmed().toLower();
    return type == QLatin1String("application/json") || type.endsWith(QLatin1String("+json"));
}

Kind kindOf(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
        return Kind::ConnectionError;
    case QNetworkReply::SslHandshakeFailedError:
        return Kind::BadCertificate;
    case QNetworkReply::OperationCanceledError:
        return Kind::Cancelled;
    default:
        return Kind::Other;
    }
}

struct DeleteLater {
    void operator()(QObject *object) const { object->deleteLater(); }
};

} // namespace

ApiClient::ApiClient(QString baseUrl, TokenReader readToken, UnauthorizedHandler onUnauthorized, Options options,
                     std::shared_ptr<ReplyCache> replies)
    : _baseUrl(std::move(baseUrl)), _readToken(std::move(readToken)), _onUnauthorized(std::move(onUnauthorized)),
      _options(options), _replies(std::move(replies)), _network(std::make_unique<QNetworkAccessManager>())
{
    _network->setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

// The last holder may let go of the client from inside a reply's signal (a request that fails after
// its window closed); the manager owns that reply, so it goes once the signal has returned.
ApiClient::~ApiClient() { _network.release()->deleteLater(); }

QCoro::Task<ApiResponse> ApiClient::get(const QString &path, const QUrlQuery &query)
{
    return send("GET", path, query, std::nullopt);
}

QCoro::Task<ApiResponse> ApiClient::post(const QString &path, std::optional<Json> body)
{
    return send("POST", path, {}, std::move(body));
}

QCoro::Task<ApiResponse> ApiClient::put(const QString &path, Json body)
{
    return send("PUT", path, {}, std::move(body));
}

QCoro::Task<ApiResponse> ApiClient::patch(const QString &path, Json body)
{
    return send("PATCH", path, {}, std::move(body));
}

QCoro::Task<ApiResponse> ApiClient::remove(const QString &path)
{
    return send("DELETE", path, {}, std::nullopt);
}

QCoro::Task<ApiResponse> ApiClient::send(QByteArray method, QString path, QUrlQuery query, std::optional<Json> body)
{
    auto exchanging = exchange(std::move(method), std::move(path), std::move(query), std::move(body), {});
    Exchange result = co_await std::move(exchanging);
    if (result.failure)
        throw *result.failure;
    co_return std::move(*result.response);
}

QCoro::Task<ApiClient::Exchange> ApiClient::exchange(QByteArray method, QString path, QUrlQuery query,
                                                     std::optional<Json> body, QByteArray ifNoneMatch)
{
    QUrl url(_baseUrl + path);
    if (!query.isEmpty())
        url.setQuery(query);
    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    request.setTransferTimeout(0); // no send or receive timeout

    // Request step: the token is read now, so a login or logout takes effect on the next request.
    if (const auto token = _readToken ? _readToken() : std::nullopt)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
    if (!ifNoneMatch.isEmpty())
        request.setRawHeader("If-None-Match", ifNoneMatch);

    QByteArray payload;
    if (body) {
        payload = QByteArray::fromStdString(body->dump());
        request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json; charset=utf-8"));
    }
    // A write without a body still says so; without a length the service waits for a body that
    // never comes and answers 400 after its read timeout.
    const bool writes = method == "POST" || method == "PUT" || method == "PATCH";
    if (writes && !body)
        request.setHeader(QNetworkRequest::ContentLengthHeader, 0);

    std::unique_ptr<QNetworkReply, DeleteLater> reply(
        body || writes ? _network->sendCustomRequest(request, method, payload) : _network->sendCustomRequest(request, method));

    bool connectTimedOut = false;
    QTimer connectTimer;
    connectTimer.setSingleShot(true);
    connectTimer.setInterval(_options.connectTimeout);
    QObject::connect(reply.get(), &QNetworkReply::socketStartedConnecting, &connectTimer, qOverload<>(&QTimer::start));
    QObject::connect(reply.get(), &QNetworkReply::requestSent, &connectTimer, &QTimer::stop);
    QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &connectTimer, &QTimer::stop);
    QObject::connect(&connectTimer, &QTimer::timeout, reply.get(), [&connectTimedOut, r = reply.get()] {
        connectTimedOut = true;
        r->abort();
    });

    bool tooLarge = false;
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, reply.get(),
                     [&tooLarge, r = reply.get(), max = _options.maxReplyBytes](qint64 received, qint64 total) {
                         if (!tooLarge && (received > max || total > max)) {
                             tooLarge = true;
                             r->abort();
                         }
                     });

    ++_inFlight;
    co_await qCoro(reply.get()).waitForFinished();
    --_inFlight;
    if (tooLarge)
        throw platform::json::DecodeError("the reply is larger than the client accepts");

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    std::optional<ApiResponse> response;
    if (statusAttribute.isValid()) {
        ApiResponse r;
        r.status = statusAttribute.toInt();
        const QByteArray bytes = reply->readAll();
        if (isJsonContentType(reply->header(QNetworkRequest::ContentTypeHeader))) {
            r.body = bytes.trimmed().isEmpty() ? Json() : Json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
            if (r.body.is_discarded()) {
                // A broken success reply is a decoding failure, like one that does not fit its
                // model: asking again would get the same reply, so it is not retried.
                if (r.status >= 200 && r.status < 300)
                    throw platform::json::DecodeError("the reply is not valid JSON");
                r.body = Json(bytes.toStdString());
            }
        } else {
            r.body = Json(bytes.toStdString());
        }
        response = std::move(r);
    }

    Exchange result;
    result.etag = reply->rawHeader("ETag");
    const bool notModified = response && response->status == 304 && !ifNoneMatch.isEmpty();
    if (connectTimedOut)
        result.failure.emplace(Kind::ConnectTimeout);
    else if (response && !notModified && (response->status < 200 || response->status >= 300))
        result.failure.emplace(Kind::BadResponse, response);
    else if (!response || reply->error() != QNetworkReply::NoError)
        result.failure.emplace(response ? Kind::Other : kindOf(reply->error()), response);
    result.response = std::move(response);

    // Failure step: a rejected token signs the user out, without waiting; the caller still fails.
    if (result.failure && result.failure->response() && result.failure->response()->status == 401 && _readToken &&
        _readToken() && _onUnauthorized)
        _onUnauthorized();
    co_return result;
}

namespace {

// The service could not be reached or could not answer: what was known before is still the best
// there is. A 4xx is an answer, and a kept reply would hide it.
bool serviceUnreachable(const RequestFailure &failure)
{
    switch (failure.kind()) {
    case Kind::ConnectTimeout:
    case Kind::SendTimeout:
    case Kind::ReceiveTimeout:
    case Kind::ConnectionError:
        return true;
    case Kind::BadResponse:
        return failure.response() && failure.response()->status >= 500;
    case Kind::Other:
        return !failure.response();
    case Kind::BadCertificate:
    case Kind::Cancelled:
        return false;
    }
    return false;
}

QString cacheKey(const QString &path, const QUrlQuery &query)
{
    return query.isEmpty() ? path : path + u'?' + query.toString(QUrl::FullyEncoded);
}

} // namespace

QCoro::Task<ApiClient::CachedGet> ApiClient::cachedGet(QString path, QUrlQuery query)
{
    CachedGet got;
    got.key = cacheKey(path, query);
    // Whose request this is, and what was kept for it, are fixed now: the family may sign out
    // (and its kept replies go) before the reply comes.
    got.family = _replies ? _replies->familyFolder() : QString();
    const std::optional<KeptReply> known = kept(got.key);
    const QByteArray knownTag = known ? known->etag : QByteArray();
    auto exchanging = exchange("GET", std::move(path), std::move(query), std::nullopt, knownTag);
    Exchange result = co_await std::move(exchanging);

    if (!result.failure && result.response->status == 304) {
        // Not modified: the kept reply is the reply, decoded as if it had just arrived.
        got.current = ApiResponse{200, known->body};
        got.currentIsKept = true;
        got.etag = knownTag;
        if (stillTheFamilyOf(got))
            _replies->confirm(got.key);
        co_return got;
    }
    if (!result.failure) {
        got.current = std::move(result.response);
        got.etag = result.etag;
        co_return got;
    }
    got.failure = std::make_exception_ptr(*result.failure);
    if (known && serviceUnreachable(*result.failure)) {
        got.lastKnown = ApiResponse{200, known->body};
        got.lastKnownAt = known->confirmedAt;
    }
    co_return got;
}

std::optional<ApiClient::KeptReply> ApiClient::kept(const QString &key) const
{
    std::optional<ReplyCache::Entry> entry = _replies ? _replies->find(key) : std::nullopt;
    if (!entry)
        return std::nullopt;
    Json body = Json::parse(entry->body.constData(), entry->body.constData() + entry->body.size(), nullptr, false);
    if (body.is_discarded())
        return std::nullopt;
    return KeptReply{std::move(body), entry->etag, entry->confirmedAt};
}

// Kept replies are written only for the family that asked, while it is still signed in: a reply
// that comes after a sign-out is never written into the next family's folder, nor brings back
// the folder of the one that left.
bool ApiClient::stillTheFamilyOf(const CachedGet &got) const
{
    return _replies && !got.family.isEmpty() && _replies->familyFolder() == got.family;
}

void ApiClient::keep(const CachedGet &got) const
{
    // A 304 has already refreshed the kept reply's time; writing it again would change nothing.
    if (got.current && !got.currentIsKept && stillTheFamilyOf(got))
        _replies->store(got.key, QByteArray::fromStdString(got.current->body.dump()), got.etag);
}

void ApiClient::forgetIfKept(const CachedGet &got) const
{
    if (got.currentIsKept && stillTheFamilyOf(got))
        _replies->remove(got.key);
}

} // namespace nestara
