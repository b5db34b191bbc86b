#pragma once

#include <QString>
#include <QStringView>

namespace nestara {

// Persian and Arabic letters replaced by their contextual presentation forms (initial, medial,
// final, isolated; lam-alef as one ligature) and brackets in right-to-left text by their mirror
// images, so text drawn without shaping still joins and faces the right way. The PDF
// writer of Qt 6.4 cannot map shaped ligature glyphs back to letters, which drops them from the
// document's text layer; text pre-shaped this way stays whole and searchable.
QString toPresentationForms(QStringView text);

} // namespace nestara
