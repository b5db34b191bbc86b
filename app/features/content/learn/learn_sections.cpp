/*
 * Finds a section key's tab by an exact, case-sensitive scan of learnSections: "fathers" gives 1.
 */
#include "app/features/content/learn/learn_sections.h"

namespace nestara {

int learnSectionIndex(const QString &key)
{
    for (std::size_t i = 0; i < learnSections.size(); ++i)
        if (key == QLatin1String(learnSections[i].key))
            return int(i);
    return 0;
}

} // namespace nestara
