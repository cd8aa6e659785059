// What OpenAL Soft really mixes for the world's sound: a source's pitch moves its
// frequency, a volume of 0 is silence, the music and effects groups scale apart, and a
// sound started in a frame is in the very next mix.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "backend/desktop/AlAudioOutput.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioReverbZone.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"
#include "platform/log/Log.h"
#include "support/TestWorld.h"

namespace crisp::test {
namespace {

constexpr int RATE = 48000;
constexpr float TONE_HZ = 400.0f;

class AlLoopbackTest : public TestWorld {
protected:
    AlLoopbackTest() {
        AudioClips::Clear();
        auto out = AlAudioOutput::OpenLoopback(RATE);
        output = out.get();
        if (output)
            world->System<AudioSystem>().SetOutput(std::move(out));
        AudioClip tone;
        tone.name = "tone";
        tone.sampleRate = RATE;
        tone.samples.resize(static_cast<std::size_t>(RATE) * 2);
        for (std::size_t i = 0; i < tone.samples.size(); ++i)
            tone.samples[i] =
                0.5f * static_cast<float>(std::sin(2.0 * 3.14159265358979 * TONE_HZ * static_cast<double>(i) / RATE));
        clip = AudioClips::Add(std::move(tone));
    }
    ~AlLoopbackTest() override {
        world.reset();
        AudioClips::Clear();
    }
    AudioSource& Source(AudioMixerGroup& group) {
        auto& s = world->CreateObject("Source").AddComponent<AudioSource>();
        s.clip = clip;
        s.loop = true;
        s.outputAudioMixerGroup = &group;
        return s;
    }
    // One frame of the game, then `frames` of the mix (left channel).
    std::vector<float> FrameThenMix(int frames) {
        Frames(1);
        std::vector<float> stereo(static_cast<std::size_t>(frames) * 2);
        output->Render(stereo.data(), frames);
        std::vector<float> left(static_cast<std::size_t>(frames));
        for (std::size_t i = 0; i < left.size(); ++i) left[i] = stereo[2 * i];
        return left;
    }
    static double Frequency(const std::vector<float>& x) {
        double first = -1.0, last = -1.0;
        int crossings = 0;
        for (std::size_t i = 1; i < x.size(); ++i) {
            if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
                double at = static_cast<double>(i - 1) + x[i - 1] / (x[i - 1] - x[i]);
                if (first < 0.0)
                    first = at;
                else
                    ++crossings;
                last = at;
            }
        }
        return crossings > 0 ? crossings * RATE / (last - first) : 0.0;
    }
    static double Rms(const std::vector<float>& x) {
        double sum = 0.0;
        for (float s : x) sum += static_cast<double>(s) * s;
        return std::sqrt(sum / static_cast<double>(x.size()));
    }

    AlAudioOutput* output = nullptr;
    const AudioClip* clip = nullptr;
};

#define NEED_LOOPBACK() \
    if (!output)        \
        GTEST_SKIP() << "this OpenAL has no loopback device";

TEST_F(AlLoopbackTest, APitchOfOneAndAHalfRaisesTheFrequencyByHalf) {
    NEED_LOOPBACK();
    AudioSource& s = Source(world->System<AudioSystem>().effectsGroup());
    s.Play();
    double plain = Frequency(FrameThenMix(RATE / 4));
    s.pitch = 1.5f;
    FrameThenMix(RATE / 50);  // past the resampler's change
    double raised = Frequency(FrameThenMix(RATE / 4));
    EXPECT_NEAR(plain, TONE_HZ, 2.0);
    EXPECT_NEAR(raised / plain, 1.5, 0.005);
}

TEST_F(AlLoopbackTest, AVolumeOfZeroIsSilenceAndTheGroupsScaleApart) {
    NEED_LOOPBACK();
    AudioSystem& system = world->System<AudioSystem>();
    AudioSource& effects = Source(system.effectsGroup());
    effects.Play();
    FrameThenMix(RATE / 50);
    double full = Rms(FrameThenMix(RATE / 10));
    ASSERT_GT(full, 0.1);
    system.mixer().SetFloat("musicVolume", -80.0f);  // the other group: no change here
    FrameThenMix(RATE / 50);
    EXPECT_NEAR(Rms(FrameThenMix(RATE / 10)) / full, 1.0, 0.01);
    system.mixer().SetFloat("effectsVolume", -6.0206f);
    FrameThenMix(RATE / 50);
    EXPECT_NEAR(Rms(FrameThenMix(RATE / 10)) / full, 0.5, 0.01);
    effects.SetVolume(0.0f);
    FrameThenMix(RATE / 50);
    std::vector<float> silent = FrameThenMix(RATE / 10);
    EXPECT_LT(*std::max_element(silent.begin(), silent.end()), 1e-6f);

    // Music heard while effects are silent, scaled by its own group only.
    AudioSource& music = Source(system.musicGroup());
    system.mixer().SetFloat("musicVolume", 0.0f);
    music.Play();
    FrameThenMix(RATE / 50);
    EXPECT_NEAR(Rms(FrameThenMix(RATE / 10)) / full, 1.0, 0.01);
}

TEST_F(AlLoopbackTest, ASoundStartedInAFrameIsInTheNextMixFromItsFirstPeriod) {
    NEED_LOOPBACK();
    AudioSource& s = Source(world->System<AudioSystem>().effectsGroup());
    s.loop = false;
    FrameThenMix(RATE / 60);
    s.Play();  // a tap judged in this frame
    std::vector<float> mix = FrameThenMix(RATE / 60);
    auto first = std::find_if(mix.begin(), mix.end(), [](float v) { return std::fabs(v) > 1e-4f; });
    ASSERT_NE(first, mix.end());
    EXPECT_LT(first - mix.begin(), RATE / AlAudioOutput::REFRESH_HZ);
}

TEST_F(AlLoopbackTest, PlayingASoundAgainWhileItSoundsDoesNotClick) {
    NEED_LOOPBACK();
    AudioSource& s = Source(world->System<AudioSystem>().effectsGroup());
    s.Play();
    std::vector<float> before = FrameThenMix(RATE / 60);  // ends mid-wave, far from a zero
    ASSERT_GT(std::fabs(before.back()), 0.2f);
    s.Play();  // from the start again
    std::vector<float> after = FrameThenMix(RATE / 60);
    std::vector<float> joined(before.end() - 4, before.end());
    joined.insert(joined.end(), after.begin(), after.begin() + 64);
    float worst = 0.0f;
    for (std::size_t i = 1; i + 1 < joined.size(); ++i)
        worst = std::max(worst, std::fabs(joined[i + 1] - 2.0f * joined[i] + joined[i - 1]));
    EXPECT_LT(worst, 0.02f) << "a step at the restart";
}

TEST_F(AlLoopbackTest, AnEnabledReverbZoneLeavesATailAfterAnEffect) {
    NEED_LOOPBACK();
    if (!output->hasReverb())
        GTEST_SKIP() << "this device offers no EFX reverb";
    AudioClip blip;
    blip.name = "blip";
    blip.sampleRate = RATE;
    blip.samples.assign(clip->samples.begin(), clip->samples.begin() + RATE / 20);
    const AudioClip* shortClip = AudioClips::Add(std::move(blip));
    auto& zone = world->CreateObject("Zone").AddComponent<AudioReverbZone>();
    auto tail = [&](bool reverb) {
        zone.SetEnabled(reverb);
        AudioSource& s = Source(world->System<AudioSystem>().effectsGroup());
        s.clip = shortClip;
        s.loop = false;
        s.Play();
        FrameThenMix(RATE / 10);  // the blip, and a little after
        double energy = Rms(FrameThenMix(RATE / 5));
        world->Destroy(s.gameObject());
        FrameThenMix(RATE / 2);  // let any tail die away
        return energy;
    };
    EXPECT_LT(tail(false), 1e-4);
    EXPECT_GT(tail(true), 1e-3);
}

TEST_F(AlLoopbackTest, NothingIsHeardWhileTheApplicationIsAway) {
    NEED_LOOPBACK();
    AudioSource& s = Source(world->System<AudioSystem>().musicGroup());
    s.Play();
    FrameThenMix(RATE / 60);
    world->PauseApplication(true);
    FrameThenMix(RATE / 60);  // the frame that tells the game, and its mix
    float held = s.time();
    std::vector<float> away = FrameThenMix(RATE / 10);
    EXPECT_LT(*std::max_element(away.begin(), away.end()), 1e-6f);
    EXPECT_EQ(s.time(), held);
    world->PauseApplication(false);
    FrameThenMix(RATE / 60);
    EXPECT_GT(Rms(FrameThenMix(RATE / 10)), 0.1);
    EXPECT_GT(s.time(), held);
}

TEST(AlDeviceTest, TheNullDriverLeavesTheGameSilentWithOneLine) {
    LogCapture log;
    ::setenv("ALSOFT_DRIVERS", "-pulse,null", 1);
    World world;
    InstallDesktopAudio(world);
    EXPECT_EQ(world.System<AudioSystem>().output(), nullptr);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_NE(log.Lines()[0].find("Sound is off"), std::string::npos);
    // The world's sound goes on headless: what plays can still be asked.
    const AudioClip* clip = AudioClips::Get("never read");
    EXPECT_TRUE(clip->empty());
    world.Step(1.0f / 60.0f);
    EXPECT_EQ(log.Lines().size(), 1u);
    AudioClips::Clear();
}

}  // namespace
}  // namespace crisp::test
