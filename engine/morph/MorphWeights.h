#pragma once

#include <array>

// The conversions between the three morph knobs, the morph pad's position and the weights with
// which the three tone-colour slots A, B and C are mixed. Weights always sum to 1.
namespace MorphWeights
{
    using Triple = std::array<float, 3>;   // A, B, C

    // The spread of the knobs decides how far the weights move from an even mix towards the mix
    // given by the knobs' heights above the lowest one; three equal knobs give 1/3 each.
    Triple fromMorphing (const Triple& morphing) noexcept;

    // The inverse of fromMorphing: knob values centred on 0.5 that give these weights back.
    Triple toMorphing (const Triple& weights) noexcept;

    // Barycentric weights of the pad position (x, y in 0..1, y growing downwards) in the triangle
    // A = (0.02, 0.98), B = (0.98, 0.98), C = (0.5, 0.02); a point outside gives the weights of
    // the nearest edge or corner.
    Triple fromPosition (float x, float y) noexcept;
}
