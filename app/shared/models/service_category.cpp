/*
 * Answers for a category key with its position, label or icon. The three lookups share one linear
 * search of the table and differ only in what an unknown key gets.
 */
#include "app/shared/models/service_category.h"

namespace nestara {
namespace {

const ServiceCategory *find(const QString &key)
{
    for (const ServiceCategory &category : serviceCategories)
        if (key == QLatin1String(category.key))
            return &category;
    return nullptr;
}

} // namespace

int serviceCategoryPosition(const QString &key)
{
    const ServiceCategory *category = find(key);
    // The match points into the table, so subtraction gives its index: "bank" is 5, and an unknown
    // key shares 0 with "kindergarten".
    return category ? int(category - serviceCategories.data()) : 0;
}

QString serviceCategoryLabel(const QString &key)
{
    const ServiceCategory *category = find(key);
    return category ? QString::fromUtf8(category->label) : key;
}

QString serviceCategoryIcon(const QString &key)
{
    const ServiceCategory *category = find(key);
    return QString::fromLatin1(category ? category->icon : kUnknownCategoryIcon);
}

} // namespace nestara
