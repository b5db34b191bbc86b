/*
 * Converts amounts between stored numbers and the text of the form's number fields, with 0 and an
 * empty field standing for each other.
 */
#include "app/features/family/presentation/family_options.h"

#include "app/core/utils/format.h"

namespace nestara {

QString numberFieldText(std::int64_t value) { return value == 0 ? QString() : QString::number(value); }

std::int64_t parseNumberField(const QString &text)
{
    QString plain = toLatinDigits(text);
    plain.remove(u',');
    bool ok = false;
    const qlonglong value = plain.trimmed().toLongLong(&ok, 10);
    return ok ? value : 0;
}

} // namespace nestara
