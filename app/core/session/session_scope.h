#pragma once

#include "platform/state/container.h"

namespace nestara {

// Everything that belongs to the signed-in family (user record, profile, its city, plans,
// calculations, club card, liked stories...). Providers holding such values are declared in this
// scope; the container drops them whenever the signed-in state changes, so the next family never
// sees the previous one's data. Values that belong to nobody (cities, palettes) stay outside.
extern const platform::state::Scope signedInScope;

} // namespace nestara
