/*
 * Clamps each parameter on its own in a copy: a width of 300 becomes 400, a delay of 25000 becomes
 * 20000, a limit of 350 stays.
 */
#include "storage/game_parameters.h"

#include <algorithm>

namespace storage {

GameParameters bounded(GameParameters p)
{
    const auto bound = [](std::int32_t& value, Bounds bounds) {
        value = std::clamp(value, bounds.lower, bounds.upper);
    };
    bound(p.fieldWidth, FieldWidthBounds);
    bound(p.fieldHeight, FieldHeightBounds);
    bound(p.recolorDelayMs, RecolorDelayBounds);
    bound(p.reactionLimitMs, ReactionLimitBounds);
    return p;
}

}  // namespace storage
