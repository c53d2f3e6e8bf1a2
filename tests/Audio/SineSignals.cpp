// Sine signals for the audio tests and benchmarks: PCM bytes, Ogg Vorbis files made with libvorbisenc, and
// measurements of mixed samples.

#include "tests/Audio/SineSignals.h"

#include "Runtime/Audio/AudioClassRegistration.h"
#include "Runtime/Audio/AudioManager.h"
#include "Runtime/Audio/AudioOutput.h"
#include "Runtime/Audio/SoundEngine.h"
#include "Runtime/BaseClasses/EngineStart.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ManagerContext.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/Utilities/Thread.h"
#include "tools/kdata/Kdata.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

// The fraction of a frame at the end is cut off, and each frame takes two bytes.
std::vector<UInt8> SineBytes(double frequency, int rate, double seconds, double amplitude)
{
    size_t const frames = static_cast<size_t>(rate * seconds);
    std::vector<UInt8> bytes(frames * 2);
    for (size_t i = 0; i < frames; ++i)
    {
        // The amplitude is a share of full scale and must stay within 1 to fit 16 bits: 0.5 peaks
        // at 16383.5, which rounds to 16384.
        SInt16 const s = static_cast<SInt16>(std::lround(amplitude * 32767.0 * std::sin(2.0 * M_PI * frequency * i / rate)));
        // The low byte is written first whatever the host's byte order: -2 is 0xFFFE and becomes
        // FE, FF.
        bytes[2 * i] = static_cast<UInt8>(s & 0xFF);
        bytes[2 * i + 1] = static_cast<UInt8>((s >> 8) & 0xFF);
    }
    return bytes;
}

// The sine passes through libvorbis in stages: samples into the analysis buffer, blocks out of it,
// packets from the blocks, and pages from the packets. The pages' headers and bodies, one after
// another, are the file.
std::vector<UInt8> EncodeVorbisSine(double frequency, int rate, double seconds)
{
    std::vector<UInt8> out;
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 1, rate, 0.5f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_packet header, commentPacket, codePacket;
    vorbis_analysis_headerout(&dsp, &comment, &header, &commentPacket, &codePacket);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &commentPacket);
    ogg_stream_packetin(&stream, &codePacket);
    ogg_page page;
    auto writePage = [&] {
        out.insert(out.end(), page.header, page.header + page.header_len);
        out.insert(out.end(), page.body, page.body + page.body_len);
    };
    // Flushing forces the three header packets out even though they don't fill a page. Vorbis
    // needs the audio to begin on a fresh page.
    while (ogg_stream_flush(&stream, &page) != 0)
        writePage();
    size_t const frames = static_cast<size_t>(rate * seconds);
    size_t done = 0;
    bool ended = false;
    // The loop runs until the page marked as the end of the stream is written, not until the
    // samples run out, since the encoder still holds blocks at that point.
    while (!ended)
    {
        // 2500 frames go in as 1024, 1024 and 452. The next chunk is 0, and writing 0 samples
        // tells libvorbis that the signal has ended.
        size_t const chunk = std::min<size_t>(1024, frames - done);
        if (chunk == 0)
            vorbis_analysis_wrote(&dsp, 0);
        else
        {
            float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(chunk));
            // The phase counts from the start of the signal through done, so the sine has no jump
            // between chunks.
            for (size_t i = 0; i < chunk; ++i)
                buffer[0][i] = static_cast<float>(0.5 * std::sin(2.0 * M_PI * frequency * (done + i) / rate));
            vorbis_analysis_wrote(&dsp, static_cast<int>(chunk));
            done += chunk;
        }
        // One chunk may complete no block or several, so each stage is drained before more samples
        // go in.
        while (vorbis_analysis_blockout(&dsp, &block) == 1)
        {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet))
            {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0)
                {
                    writePage();
                    if (ogg_page_eos(&page))
                        ended = true;
                }
            }
        }
    }
    // The teardown runs against the order of setup: the block refers to the analysis state and
    // that state to the info, so the info is cleared last.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return out;
}

std::vector<SInt16> LeftChannel(std::vector<SInt16> const& stereo)
{
    std::vector<SInt16> left;
    for (size_t i = 0; i < stereo.size(); i += 2)
        left.push_back(stereo[i]);
    return left;
}

double Rms(std::vector<SInt16> const& mono, size_t begin, size_t end)
{
    // The default end is the largest size_t, which this cuts down to the whole signal. An empty
    // range then gives 0 instead of a division by zero.
    end = std::min(end, mono.size());
    if (end <= begin)
        return 0.0;
    double sum = 0.0;
    // Squares are summed as doubles, because a few full-scale 16-bit squares would already
    // overflow an int.
    for (size_t i = begin; i < end; ++i)
        sum += double(mono[i]) * mono[i];
    return std::sqrt(sum / double(end - begin));
}

// Measures the time between the first and the last rising crossing, so partial periods at either
// end don't count. Eleven crossings from sample 100 to 4510 at 44100 Hz span ten periods: 10 *
// 44100 / 4410 = 100 Hz.
double ZeroCrossingFrequency(std::vector<SInt16> const& mono, int rate)
{
    int crossings = 0;
    size_t first = 0, last = 0;
    for (size_t i = 1; i < mono.size(); ++i)
        if (mono[i - 1] < 0 && mono[i] >= 0)
        {
            if (crossings == 0)
                first = i;
            last = i;
            ++crossings;
        }
    // One crossing bounds no period, and first and last would be equal in the division below.
    if (crossings < 2)
        return 0.0;
    return (crossings - 1) * double(rate) / double(last - first);
}

void StartLoopbackAudioEngine()
{
    // The static's initializer runs on the first call only, so the environment and other callers
    // may each call this. The output kind is chosen before the engine starts.
    static bool const started = [] {
        SetAudioOutputKind(AudioOutputKind::kLoopback);
        StartEngine(EngineStart{{&RegisterAudioClasses, &kdata::RegisterWrittenClasses}, {}});
        return true;
    }();
    (void)started;
}

std::vector<SInt16> RenderLoopbackMix(double seconds, bool realTime)
{
    std::vector<SInt16> samples;
    int const frame = kAudioOutputRate / 60;
    // Sound is made in whole steps of 735 frames at 44100 Hz, so the length rounds up: 0.01 s asks
    // for 441 frames and gets 735.
    for (int done = 0; done < static_cast<int>(seconds * kAudioOutputRate); done += frame)
    {
        // Without an audio manager the update is skipped and the mix still runs. Update and pump
        // come before the render, so what they change can be heard in the same step.
        if (AudioManager* manager = GetAudioManager())
            manager->Update();
        SoundEngine_Pump();
        RenderAudioOutput(frame, samples);
        if (realTime)
            Thread::Sleep(1.0 / 60.0);
    }
    return samples;
}
