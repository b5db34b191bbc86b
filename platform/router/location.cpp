/*
 * Turns location text into a path and query and back, and matches paths against route patterns.
 * The router compares toString() results to detect redirects, so parsing and printing must stay
 * consistent.
 */
#include "platform/router/location.h"

#include <QStringList>

namespace platform::router {

Location Location::parse(const QString &text)
{
    Location location;
    const qsizetype q = text.indexOf(QLatin1Char('?'));
    location.path = q < 0 ? text : text.left(q);
    // "?a=1" becomes path "/" with query a=1.
    if (location.path.isEmpty())
        location.path = QStringLiteral("/");
    if (q >= 0)
        location.query = QUrlQuery(text.mid(q + 1));
    return location;
}

QString Location::toString() const
{
    // An empty query drops the "?", so "/x?" and "/x" print alike.
    const QString q = query.toString(QUrl::FullyEncoded);
    return q.isEmpty() ? path : path + QLatin1Char('?') + q;
}

std::optional<QString> Location::queryValue(const QString &key) const
{
    // Tells an absent key (nullopt) from one present without a value (empty string).
    if (!query.hasQueryItem(key))
        return std::nullopt;
    return query.queryItemValue(key, QUrl::FullyDecoded);
}

QString RouteMatch::pathParameter(const QString &name) const
{
    const auto it = pathParameters.find(name);
    return it == pathParameters.end() ? QString() : it->second;
}

std::optional<std::map<QString, QString>> matchPattern(const QString &pattern, const QString &path)
{
    // Empty parts are skipped, so "/a//b/" matches "/a/b".
    const QStringList want = pattern.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString normalised = path;
    while (normalised.size() > 1 && normalised.endsWith(QLatin1Char('/')))
        normalised.chop(1);
    const QStringList have = normalised.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (want.size() != have.size())
        return std::nullopt;
    std::map<QString, QString> parameters;
    for (qsizetype i = 0; i < want.size(); ++i) {
        // Decoding follows splitting, so "a%2Fb" stays one segment and yields "a/b".
        if (want[i].startsWith(QLatin1Char(':')))
            parameters[want[i].mid(1)] = QUrl::fromPercentEncoding(have[i].toUtf8());
        else if (want[i] != have[i])
            return std::nullopt;
    }
    return parameters;
}

} // namespace platform::router
