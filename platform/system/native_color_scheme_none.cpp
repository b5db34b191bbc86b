/*
 * Supplies a null platform source, which leaves ColorSchemeWatcher to the application palette.
 */
#include "platform/system/native_color_scheme.h"

namespace platform::system {

std::unique_ptr<NativeColorScheme> NativeColorScheme::create() { return nullptr; }

} // namespace platform::system
