#include "forms/double_click.h"

#include <cstdlib>

namespace forms {

bool CompletesDoubleClick(TwipsPoint first, const Press& press, const DoubleClickRule& rule) {
    // In 64 bits: two places at the far ends of the int range are still told apart.
    const long long dx = std::llabs(static_cast<long long>(press.onScreen.x) - first.x);
    const long long dy = std::llabs(static_cast<long long>(press.onScreen.y) - first.y);
    return press.sinceShown <= rule.time && 2 * dx <= rule.width && 2 * dy <= rule.height;
}

}  // namespace forms
