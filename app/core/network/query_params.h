#pragma once

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <cstdint>
#include <optional>

namespace nestara {

// Builds a request query in insertion order. Values are fully percent-encoded, so text such as
// "a+b" or "x&y=z" reaches the service as one value ('+' would otherwise read as a space).
class QueryParams {
public:
    QueryParams &add(const QString &key, const QString &value)
    {
        _query.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        return *this;
    }
    QueryParams &add(const QString &key, std::int64_t value) { return add(key, QString::number(value)); }
    // Text literals must not silently pick the boolean overload.
    QueryParams &add(const QString &key, const char *value) = delete;
    QueryParams &add(const QString &key, bool value)
    {
        return add(key, value ? QStringLiteral("true") : QStringLiteral("false"));
    }

    // Adds the key only when a value is present.
    template <typename T>
    QueryParams &addIfPresent(const QString &key, const std::optional<T> &value)
    {
        if (value)
            add(key, *value);
        return *this;
    }

    const QUrlQuery &query() const { return _query; }

private:
    QUrlQuery _query;
};

} // namespace nestara
