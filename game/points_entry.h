// The " Objednavka " dialog that edits the points of one order.
#pragma once

#include <cstdint>

#include "core/real6.h"

namespace veloran {

struct GameRecords;

void EnterPoints(GameRecords& game, std::uint8_t left, std::uint8_t top, std::uint16_t& order,
                 Real6 price);

}  // namespace veloran
