// Start-up font set-up: the default face name mapped to an installed Japanese monospace font.
#pragma once

namespace zumbrel::platform {

// Maps "ＭＳ ゴシック" (and its Latin name) to the installed Japanese monospace fonts.
void installFontSubstitutions();

} // namespace zumbrel::platform
