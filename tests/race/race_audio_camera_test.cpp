// The race's own sounds (the countdown beeps, the engine's bands with
// their cross-fades and pitches, the gear change) and its drive of the
// camera (the view for the race's moment, the field of view, the shake).

#include <gtest/gtest.h>

#include "audio/mixer.h"
#include "audio/sound_output.h"
#include "core/game_app.h"
#include "core/race_load.h"
#include "race/race_audio.h"
#include "race/race_camera.h"
#include "race/race_session.h"
#include "race/session_fixture.h"
#include "sim/car.h"

namespace {

// Loads a race with three opponents and the sound effects, then reads what the race code plays
// straight from the mixer's voices.
class RaceAudioTest : public race_testing::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        ASSERT_EQ(loadRace({.opponents = 3}), core::kRaceLoadOk);
        audio::SoundEffects& effects = app().audio.soundEffects;
        // Each call loads one effect; a result other than 0 ends the loop.
        while (effects.loadNextSoundEffect() == 0) {
        }
        app().audio.soundOn = true;
    }
    // The voice that plays an effect; null when none does.
    const audio::Voice* voiceOf(int32_t effect) {
        audio::SoundOutput* output = app().audio.soundEffects.output();
        const auto guard = output->lockVoices();
        for (const audio::Voice& v : output->mixer.voices) {
            // A voice does not name its effect, so it is known by the address of its sample, which
            // is the effect's own slot in the mixer.
            if (v.sample == &output->mixer.slots[static_cast<size_t>(effect)]) {
                return &v;
            }
        }
        return nullptr;
    }
    int32_t volumeOf(int32_t effect) {
        const audio::Voice* v = voiceOf(effect);
        // The -1 keeps an effect that is not playing apart from one that plays at volume 0.
        return v != nullptr ? v->volume : -1;
    }
    // The product is taken first and then divided by 256: with a master volume of 128, a fraction
    // of 47 gives 6016 >> 8, which is 23.
    int32_t gain(int32_t fraction) { return app().audio.soundEffects.output()->mixer.masterVolume * fraction >> 8; }
    void engineAt(int32_t rpm) {
        car(0).soundRpm = rpm;
        race::updateEngineSounds(race(), 0, 0);
    }
};

TEST_F(RaceAudioTest, TheEngineBandFollowsTheRevsAndTheLoopsCrossFadeInsideOpenRanges) {
    const struct {
        int32_t rpm;
        // The limits belong to the lower band: 1500 still plays the low loop and 1501 the middle
        // one, 4000 the middle one and 4001 the high one.
        int32_t band;
    } bands[] = {{1500, 1}, {1501, 2}, {4000, 2}, {4001, 3}};
    for (const auto& c : bands) {
        // Loops already playing go on into the neighbouring band, so each case starts from silence
        // to see only the one its revs start.
        app().audio.soundEffects.stopAllEffects();
        engineAt(c.rpm);
        for (int32_t effect = 1; effect <= 3; ++effect) {
            EXPECT_EQ(voiceOf(effect) != nullptr, effect == c.band) << c.rpm << " rpm, effect " << effect;
        }
    }
    app().audio.soundEffects.stopAllEffects();
    // Two loops can sound together only if both were started: 1600 starts the middle one, and 1500
    // adds the low one without stopping it. The fade at 1500 then splits the level 47 to 53.
    engineAt(1600);  // the middle loop starts
    engineAt(1500);  // and the low one
    EXPECT_EQ(volumeOf(1), gain(47));
    EXPECT_EQ(volumeOf(2), gain(53));
    engineAt(2000);  // the ranges are open: nothing changes at their ends
    engineAt(1000);
    EXPECT_EQ(volumeOf(1), gain(47));
    EXPECT_EQ(volumeOf(2), gain(53));

    // Any loop left from above has to stop although the revs still lie in the low band.
    car(0).crashFrame = 3;
    engineAt(1200);
    EXPECT_EQ(voiceOf(1), nullptr) << "a crash silences the band";
}

TEST_F(RaceAudioTest, AGearChangeSetsItsVolumeEvenWhileItsSoundStillPlays) {
    for (int change = 0; change < 2; ++change) {
        // A previous gear unlike the current one counts as a change. The update makes them equal
        // again, so the second pass has to set it anew.
        car(0).previousGear = car(0).gear + 1;
        engineAt(3000);
        EXPECT_EQ(volumeOf(race::kGearChangeEffect), gain(race::kGearChangeVolume)) << "change " << change;
        EXPECT_EQ(car(0).previousGear, car(0).gear);
        audio::SoundOutput* output = app().audio.soundEffects.output();
        // Taken after the volumeOf check, which locks the voices itself, and released at the end
        // of this pass before the next one needs it.
        const auto guard = output->lockVoices();
        for (audio::Voice& v : output->mixer.voices) {
            v.volume = 1;  // as if the level had been changed since
        }
    }
}

TEST_F(RaceAudioTest, EnginePitchesFollowTheirCurves) {
    const struct {
        // The pitch runs in straight lines between corner points. In band 0 it rises 8 a rev from
        // 16000 at 1000, so 1500 gives 20000; in band 1 it reaches 16000 at 3000 and then rises 4
        // a rev, so 4500 gives 22000. Band 3 has no curve and gives -1.
        int32_t rpm, band, pitch;
    } cases[] = {{999, 0, 24000},  {1000, 0, 16000}, {1500, 0, 20000}, {2000, 0, 24000}, {1499, 1, 8000},
                 {1500, 1, 8000},  {2250, 1, 12000}, {3000, 1, 16000}, {4500, 1, 22000}, {6000, 1, 28000},
                 {2999, 2, 8000},  {4500, 2, 12000}, {6000, 2, 16000}, {6750, 2, 18000}, {9000, 2, 20000},
                 {3000, 3, -1}};
    for (const auto& c : cases) {
        EXPECT_EQ(race::engineSoundPitch(c.rpm, c.band), c.pitch) << c.rpm << " rpm, band " << c.band;
    }
}

TEST_F(RaceAudioTest, EachCountdownBeepPlaysOnceOnTheFirstUpdateOfItsStep) {
    std::vector<int32_t> beeps;
    for (int u = 0; u < 84; ++u) {
        const int32_t before = race().countdownSoundStep;
        update();
        // The change of the sound step marks the one update in which a beep starts; a change to 4
        // or more is not counted as a beep.
        if (race().countdownSoundStep != before && race().countdownSoundStep < 4) {
            beeps.push_back(race().view.countdownStep);
            // The countdown steps 3 to 6 use four effects in a row, so step 5 is looked for two
            // places after the first.
            EXPECT_NE(voiceOf(race::kFirstCountdownBeep + race().view.countdownStep - 3), nullptr);
        }
    }
    EXPECT_EQ(beeps, (std::vector<int32_t>{3, 4, 5, 6}));
}

TEST_F(RaceAudioTest, TheCameraFollowsTheRacesMomentAndTheButtonStepsTheView) {
    scene::GameCamera& camera = *race().camera;
    race().controlsActive = true;
    update();
    EXPECT_EQ(camera.mode, scene::kViewStartOrbit) << "countdown step 0";
    runCountdown();
    camera.userMode = 6;
    update();
    EXPECT_EQ(camera.mode, 6);
    // A 1 here is the request of the button. The update uses it up, setting it back to 0, and
    // moves the view from 6 to 7.
    race().cameraState = 1;
    update();
    EXPECT_EQ(race().cameraState, 0);
    EXPECT_EQ(camera.mode, 7) << "the camera button asks for the next view";
    car(0).flags |= sim::kCarCrashed;
    update();
    EXPECT_EQ(camera.mode, scene::kViewPath);
    // The crash changes only the view shown; the player's choice stays at 7.
    EXPECT_EQ(camera.userMode, 7);
    // The crash is taken back first, so that the trackside view can only come from the finished
    // phase.
    car(0).flags &= ~sim::kCarCrashed;
    race::setRacePhase(race(), race::kPhaseFinished);
    race::updateRaceCamera(race());
    EXPECT_EQ(camera.mode, scene::kViewTrackside);
}

TEST_F(RaceAudioTest, TheFieldOfViewJumpsOnFirstUseAndOnALargeStepAndElseCloses02AnUpdate) {
    race::updateRaceCamera(race());
    EXPECT_EQ(race().fovSmoothed, race::kBaseFieldOfView);
    // The target is now 56 and the value 55, too near for a jump, so it moves by 0.2 to 55.2. The
    // next target, 85, is 29.8 away and is taken at once.
    race().fovBoost = 1.0f;
    race::updateRaceCamera(race());
    EXPECT_FLOAT_EQ(race().fovSmoothed, 55.2f);
    race().fovBoost = 30.0f;
    race::updateRaceCamera(race());
    EXPECT_EQ(race().fovSmoothed, 85.0f);
    race().fovBoost = 29.9f;
    race::updateRaceCamera(race());
    EXPECT_EQ(race().fovSmoothed, 84.9f) << "within 0.2 it takes the target";
}

TEST_F(RaceAudioTest, BelowSeventyPercentTheShakeStopsAboveItNoOffsetStaysZero) {
    scene::GameCamera& camera = *race().camera;
    sim::Car& player = car(0);
    // Seventy percent of 300 is 210, so 209 lies just below the limit and 210 on it, where the
    // shake already works.
    player.topSpeed = 300;
    player.modelSpeed = 209;
    // Starts away from zero, so the zeros below show that the call cleared both offsets.
    camera.shakeX = camera.shakeZ = 2;
    race::applyCameraShake(race());
    EXPECT_EQ(camera.shakeX, 0);
    EXPECT_EQ(camera.shakeZ, 0);
    player.modelSpeed = 210;
    // The offsets are zero when this starts, so the shake has to begin again by itself and then
    // keep both away from zero in every round.
    for (int u = 0; u < 50; ++u) {
        race::applyCameraShake(race());
        EXPECT_NE(camera.shakeX, 0);
        EXPECT_NE(camera.shakeZ, 0);
        EXPECT_LE(std::abs(camera.shakeX), 3);
    }
}

TEST_F(RaceAudioTest, AGroundPlaneWithoutADivisorKeepsTheEyesLastGroundHeight) {
    race().controlsActive = true;
    runCountdown();
    // A few ordinary updates give the eye a real ground height before the planes are spoiled.
    update(3);
    sim::TrackSegment& here = race().track->route.segments[car(0).currentSegment];
    const int32_t before = race().camera->groundHeight;
    // The height on a plane is found by dividing by the y part of its normal. Both planes of the
    // car's segment lose it, so neither can supply a new height.
    here.planeA.ny.fill(0);
    here.planeB.ny.fill(0);
    race::updateRaceCamera(race());
    EXPECT_EQ(race().camera->groundHeight, before);
}

}  // namespace
