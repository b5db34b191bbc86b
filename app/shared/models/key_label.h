#pragma once

#include <QLatin1String>
#include <QString>

#include <span>

namespace nestara {

// One row of a table that gives a value the service sends its Persian label.
struct KeyLabel {
    const char *key;
    const char *label; // UTF-8
};
using KeyLabels = std::span<const KeyLabel>;

// The label of `key`, or the key itself when the table has none: values are shown as sent.
inline QString labelOf(KeyLabels table, const QString &key)
{
    for (const KeyLabel &row : table)
        if (key == QLatin1String(row.key))
            return QString::fromUtf8(row.label);
    return key;
}

} // namespace nestara
