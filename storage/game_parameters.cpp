#include "storage/game_parameters.h"

#include <algorithm>

namespace storage {

GameParameters Bounded(GameParameters p)
{
    const auto bound = [](std::int32_t& value, Bounds bounds) { value = std::clamp(value, bounds.Lower, bounds.Upper); };
    bound(p.FieldWidth, FieldWidthBounds);
    bound(p.FieldHeight, FieldHeightBounds);
    bound(p.RecolorDelayMs, RecolorDelayBounds);
    bound(p.ReactionLimitMs, ReactionLimitBounds);
    return p;
}

}  // namespace storage
