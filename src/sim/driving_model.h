#pragma once
// The gearbox driving model: one tick of one car from its keys. The
// throttle advances the car through its current gear, the gear's progress
// gives a model speed, and the velocity is pulled toward that speed along
// the car's heading as far as its grip allows. Steering turns the heading
// directly; full lock at speed builds a slide, braking while steering
// starts a drift, and a drift held too long ends in a spin. Every car
// obeys it, whoever chooses the keys.
//
// Model speed: km/h = modelSpeed x 135 / 160. Gear progress: 4096 is one
// second of full throttle. Steering: -4096..4096.

#include <cstdint>

#include "sim/car.h"
#include "sim/key_mask.h"
#include "sim/race_view.h"

namespace sim {

// Lateral place of a car put back on the road: 3/4 of the way from
// cross-section point 6 toward point 2.
constexpr int32_t kRespawnLateral = 3072;

// The whole step; the caller's keys are not changed.
void driveCar(Car& car, KeyMask keys, RaceView& race);

// Steering from the keys or the tilt sensor.
void updateSteering(Car& car, KeyMask keys, const RaceView& race);
// How fast the keys move the steering: 4 to 32.
int32_t steerRate(const Car& car, KeyMask keys);
// The highest brake pressure: 24 to 48, lower at speed and on loose ground.
int32_t brakeLimit(const Car& car, const RaceView& race);
// The largest slide angle.
int32_t slideLimit(const Car& car, const RaceView& race);

// What takes gear progress away: brakes, coasting and the ground.
void applyBrakes(Car& car, KeyMask keys, const RaceView& race);
void applyCoasting(Car& car, KeyMask keys);
void applySurfaceDrag(Car& car);
// Throttle, gear changes and the engine speed.
void updateGearbox(Car& car, KeyMask keys, const RaceView& race);
// A gear's progress past either end moves it one gear up or down.
void bringGearIntoRange(Car& car);
// modelSpeed from the gear and its progress.
void updateModelSpeed(Car& car, const RaceView& race);

// Drift and spin of a player car; may rewrite the keys.
void updateSpin(Car& car, KeyMask& keys, const RaceView& race);
// A slide that starts when one front corner leaves the road's middle.
void updateAutoSlide(Car& car, const RaceView& race);

// Puts the car on the road near its segment, clear of the other cars.
void respawnOnTrack(Car& car, RaceView& race, int32_t lateral = kRespawnLateral);

}  // namespace sim
