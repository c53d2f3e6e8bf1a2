// Audio: the audio manager's per-frame update with 32 playing voices (and the streaming thread's CPU
// share while 32 Vorbis voices stream), and decoding MP3 and Ogg Vorbis against real time.

#include "Platform/AudioQueue/PacketDecoder.h"
#include "Runtime/Audio/AudioClassRegistration.h"
#include "Runtime/Audio/AudioClip.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioOutput.h"
#include "Runtime/Audio/AudioSource.h"
#include "Runtime/Audio/VorbisStream.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/BaseClasses/Transform.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "tests/Audio/SineSignals.h"
#include "tools/kdata/Kdata.h"

#include <benchmark/benchmark.h>

#include <ctime>

namespace
{
// Divided by 60 it gives the 735 sample frames that the benchmarks mix for each frame.
int const kRate = 44100;
int const kVoices = 32;

// Made on the first call and shared by the benchmarks that update the manager. The loopback engine
// starts before the manager is produced, and the manager is put in its slot before anyone gets it.
AudioManager& Engine()
{
    static AudioManager* manager = [] {
        StartLoopbackAudioEngine();
        SetIsWorldPlaying(false);
        AudioManager* made = static_cast<AudioManager*>(Object::Produce(ClassID(AudioManager)));
        GetManagerContext().m_Managers[ManagerContext::kAudioManager] = made;
        return made;
    }();
    return *manager;
}

// kVoices looping sources of the clip, spread around the listener; destroyed with the set.
struct Voices
{
    // Needs the audio engine running, so callers use Engine() first.
    explicit Voices(AudioClip* clip)
    {
        for (int i = 0; i < kVoices; ++i)
        {
            Krelo::GameObject* go = CreateGameObject("voice", "Transform", "AudioSource", nullptr);
            // Eight columns in four rows, by integer division: voice 13 stands at x = 5, z = 2.
            // The added 1 keeps the first row off z = 0.
            go->QueryComponent<Transform>()->SetPosition(Vector3f(float(i % 8), 0.0f, float(i / 8) + 1.0f));
            go->Activate();
            AudioSource* source = go->QueryComponent<AudioSource>();
            source->SetAudioClip(clip);
            // The clips last one and four seconds, so without looping the voices could run out
            // during a long measurement.
            source->SetLoop(true);
            source->Play();
            objects.push_back(go);
        }
    }
    ~Voices()
    {
        for (Object* object : objects)
            DestroyObject(object);
    }
    std::vector<Object*> objects;
};

// One second of a 440 Hz sine, made on the first call and then shared, so its making stays out of
// the timed loops.
AudioClip* PcmClip()
{
    static AudioClip* clip = [] {
        AudioClip* made = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
        std::vector<UInt8> const bytes = SineBytes(440.0, kRate, 1.0);
        made->SetData(AudioClip::kFormatPCM16Mono, kRate, int(bytes.size()), 1.0f, bytes.data());
        return made;
    }();
    return clip;
}

std::vector<UInt8> const& VorbisFile()
{
    // Encoded once, on first use. The length of 4.0 s appears again in BM_DecodeVorbis, so change
    // both together.
    static std::vector<UInt8> const file = EncodeVorbisSine(440.0, kRate, 4.0);
    return file;
}

// Counts the CPU time of all the process's threads, which is how work done off the main thread
// gets into the share.
double ProcessSeconds()
{
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + now.tv_nsec * 1e-9;
}

void BM_ManagerUpdate32Voices(benchmark::State& state)
{
    AudioManager& manager = Engine();
    Voices voices(PcmClip());
    std::vector<SInt16> mix;
    for (auto _ : state)
    {
        manager.Update();
        // The frame's mix, outside the measured update.
        state.PauseTiming();
        // Emptied each round so that the buffer does not grow from frame to frame.
        mix.clear();
        RenderAudioOutput(kRate / 60, mix);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ManagerUpdate32Voices)->Unit(benchmark::kMicrosecond);

// The process's CPU time over wall time while 32 Vorbis voices stream in real time (the main thread
// sleeps between frames, so the share is the streaming thread's and the mixer's).
void BM_StreamingThreadShare32Voices(benchmark::State& state)
{
    AudioManager& manager = Engine();
    AudioClip* clip = static_cast<AudioClip*>(Object::Produce(ClassID(AudioClip)));
    clip->SetOggVorbis(VorbisFile().data(), int(VorbisFile().size()));
    double share = 0.0;
    for (auto _ : state)
    {
        // Made anew in each iteration and destroyed at its end. The clocks are read after this
        // line, so starting the voices stays out of the share, though the library's own time for
        // the iteration includes it.
        Voices voices(clip);
        std::vector<SInt16> mix;
        double const cpu = ProcessSeconds();
        timespec start, end;
        clock_gettime(CLOCK_MONOTONIC, &start);
        for (int frame = 0; frame < 60; ++frame)
        {
            manager.Update();
            mix.clear();
            RenderAudioOutput(kRate / 60, mix);
            // A sixtieth of a second. The sleep comes on top of the frame's work, so 60 frames
            // last somewhat more than a second; the share therefore divides by the measured wall
            // time.
            timespec pause = {0, 16666666};
            nanosleep(&pause, nullptr);
        }
        clock_gettime(CLOCK_MONOTONIC, &end);
        double const wall = double(end.tv_sec - start.tv_sec) + (end.tv_nsec - start.tv_nsec) * 1e-9;
        // Overwritten each time, so the counter shows the last iteration. 0.05 s of CPU over 1.02
        // s of wall time is reported as about 4.9 percent.
        share = (ProcessSeconds() - cpu) / wall;
    }
    state.counters["cpu_share_percent"] = share * 100.0;
    // By now the voices that used the clip are gone, as they live only inside the loop body.
    DestroyObject(clip);
}
// The count is fixed because each iteration takes over a second of real time; otherwise the
// library would pick it.
BENCHMARK(BM_StreamingThreadShare32Voices)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_DecodeVorbis(benchmark::State& state)
{
    std::vector<UInt8> const& file = VorbisFile();
    std::vector<UInt8> pcm;
    int format = 0, rate = 0;
    for (auto _ : state)
        VorbisStream::Decompress(file.data(), int(file.size()), pcm, format, rate);
    // A rate counter is divided by the measured time: 100 iterations of 4 s of sound in 0.5 s show
    // 800 times real time.
    state.counters["x_realtime"] =
        benchmark::Counter(4.0 * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeVorbis)->Unit(benchmark::kMillisecond);

void BM_DecodeMp3(benchmark::State& state)
{
    // Reading, parsing and building the packet list come before the loop, so only the decoding is
    // timed.
    std::vector<UInt8> const file = kdata::ReadBinaryFile(std::string(KRELO_BENCH_MP3));
    kdata::Mp3Data const mp3 = kdata::ParseMp3(file);
    AudioStreamBasicDescription format = {};
    format.mSampleRate = mp3.frequency;
    format.mFormatID = kAudioFormatMPEGLayer3;
    format.mFramesPerPacket = UInt32(mp3.framesPerPacket);
    format.mChannelsPerFrame = UInt32(mp3.channels);
    // The cast makes the whole sum floating point. 1000 packets of 1152 frames at 44100 Hz last
    // about 26.1 s.
    double const seconds = double(mp3.packets.size()) * mp3.framesPerPacket / mp3.frequency;
    std::vector<AudioStreamPacketDescription> packets;
    for (auto const& p : mp3.packets)
        packets.push_back({p.mStartOffset, p.mVariableFramesInPacket, p.mDataByteSize});
    std::vector<SInt16> pcm;
    for (auto _ : state)
    {
        // A new decoder each time, so no state from the previous pass carries over; its set-up is
        // part of the measured time.
        PacketDecoder decoder;
        decoder.Init(format);
        pcm.clear();
        decoder.Decode(mp3.data.data(), UInt32(mp3.data.size()), packets.data(), UInt32(packets.size()), pcm);
        benchmark::DoNotOptimize(pcm.data());
    }
    state.counters["x_realtime"] = benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_DecodeMp3)->Unit(benchmark::kMillisecond);
} // namespace
