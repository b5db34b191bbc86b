#pragma once

#include <QString>
#include <QUrlQuery>

#include <any>
#include <map>
#include <optional>

namespace platform::router {

// A place in the application: a path beginning with "/" and an optional query.
struct Location {
    QString path;
    QUrlQuery query;

    static Location parse(const QString &text);
    QString toString() const;
    std::optional<QString> queryValue(const QString &key) const;
};

// What a page is built from: the location, the values of the pattern's ":name" segments and the
// extra object handed over by push().
struct RouteMatch {
    QString pattern;
    Location location;
    std::map<QString, QString> pathParameters;
    std::any extra;

    std::optional<QString> queryValue(const QString &key) const { return location.queryValue(key); }
    QString pathParameter(const QString &name) const;
};

// Matches "/journey/:key" against "/journey/pregnancy". Segments compare exactly; a parameter
// matches one non-empty segment.
std::optional<std::map<QString, QString>> matchPattern(const QString &pattern, const QString &path);

} // namespace platform::router
