// The output device: default or loopback, the loopback mix, and the WAV writer of a rendered mix.

#include "Runtime/Audio/AudioOutput.h"

#include "Runtime/Audio/PlayingSource.h"
#include "Runtime/Utilities/File.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/WholeFileWrite.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace
{
AudioOutputKind gKind = AudioOutputKind::kNone;
ALCdevice* gLoopbackDevice = nullptr;
LPALCRENDERSAMPLESSOFT gRenderSamples = nullptr;
// The streaming thread's interval in output frames.
int const kStreamRefillFrames = 4096;

int const kLoopbackAttributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_SHORT_SOFT,
                                   ALC_FREQUENCY, kAudioOutputRate, ALC_HRTF_SOFT, ALC_FALSE, 0};

// OpenAL Soft's loopback device, its mixing function kept; null without the extension.
ALCdevice* OpenLoopbackDevice()
{
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback"))
        return nullptr;
    LPALCLOOPBACKOPENDEVICESOFT open =
        reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    gRenderSamples = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (open == nullptr || gRenderSamples == nullptr)
        return nullptr;
    return open(nullptr);
}

// The device and context opened ahead on a thread of their own, until the audio manager takes them.
// A start-up that ends before would leave the thread running: the process's exit waits for it.
struct Ahead
{
    std::thread thread;
    AudioOutputKind kind = AudioOutputKind::kNone;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;

    ~Ahead()
    {
        if (thread.joinable())
            thread.join();
    }
};
Ahead gAhead;
// A device is open (taken by the audio manager and not closed since).
bool gOpened = false;


void PutLE(std::vector<UInt8>& out, UInt32 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<UInt8>(value >> (8 * i)));
}
} // namespace

void SetAudioOutputKind(AudioOutputKind kind)
{
    gKind = kind;
    // The library reads its settings and probes its playback backends (loading their libraries, looking
    // for a sound server) at its first call. The loopback device mixes through none of them: only the
    // null backend is probed, unless ALSOFT_DRIVERS names the backends itself. The variable is set here,
    // before other threads run, and stays: the environment never changes under a thread reading it.
    if (kind == AudioOutputKind::kLoopback)
        setenv("ALSOFT_DRIVERS", "null", 0);
}

AudioOutputKind GetAudioOutputKind()
{
    return gKind;
}

ALCdevice_struct* OpenAudioOutputDevice()
{
    if (gKind == AudioOutputKind::kNone)
        return nullptr;
    if (gKind == AudioOutputKind::kDefaultDevice)
        return alcOpenDevice(nullptr);
    gLoopbackDevice = OpenLoopbackDevice();
    return gLoopbackDevice;
}

void StartOpeningAudioOutput()
{
    if (gKind == AudioOutputKind::kNone || gOpened || gAhead.thread.joinable())
        return;
    AudioOutputKind const kind = gKind;
    // The thread writes only gAhead; the loopback device becomes the output's when it is taken.
    gAhead.thread = std::thread([kind] {
        bool const loopback = kind == AudioOutputKind::kLoopback;
        gAhead.device = loopback ? OpenLoopbackDevice() : alcOpenDevice(nullptr);
        if (gAhead.device != nullptr)
            gAhead.context = alcCreateContext(gAhead.device, loopback ? kLoopbackAttributes : nullptr);
    });
    gAhead.kind = kind;
}

void OpenAudioOutput(ALCdevice_struct** device, ALCcontext_struct** context)
{
    *device = nullptr;
    *context = nullptr;
    if (gAhead.thread.joinable())
    {
        gAhead.thread.join();
        *device = gAhead.device;
        *context = gAhead.context;
        if (gAhead.kind == AudioOutputKind::kLoopback)
            gLoopbackDevice = gAhead.device;
        gAhead.device = nullptr;
        gAhead.context = nullptr;
    }
    else if ((*device = OpenAudioOutputDevice()) != nullptr)
        *context = alcCreateContext(*device, GetAudioOutputContextAttributes());
    gOpened = *device != nullptr;
}

int const* GetAudioOutputContextAttributes()
{
    return gLoopbackDevice != nullptr ? kLoopbackAttributes : nullptr;
}

void CloseAudioOutputDevice()
{
    gLoopbackDevice = nullptr;
    gOpened = false;
}

bool HasAudioOutputLoopback()
{
    return gLoopbackDevice != nullptr && gRenderSamples != nullptr;
}

bool RenderAudioOutput(int frames, std::vector<SInt16>& samples)
{
    if (!HasAudioOutputLoopback() || frames <= 0)
        return false;
    // The mix follows the virtual clock, however fast it runs: streamed voices are refilled before each
    // piece of it, at most the streaming thread's interval long, as the thread would have been in real time.
    size_t start = samples.size();
    samples.resize(start + static_cast<size_t>(frames) * kAudioOutputChannels);
    for (int done = 0; done < frames;)
    {
        int const piece = std::min(frames - done, kStreamRefillFrames);
        PlayingSource::RefillStreams();
        gRenderSamples(gLoopbackDevice, samples.data() + start, piece);
        start += static_cast<size_t>(piece) * kAudioOutputChannels;
        done += piece;
    }
    return true;
}

bool CanWriteWavFileAt(std::string const& path, std::string* error)
{
    struct stat info;
    if (stat(path.c_str(), &info) == 0)
    {
        if (S_ISREG(info.st_mode))
            return true;
        if (error != nullptr)
            *error = "'" + path + "' is not a regular file (a device, a pipe or a folder): the mix is written over a regular file or as a new one";
        return false;
    }
    // A new name: its folder must be there and take a file, or the mix of the whole run would be lost at its end.
    std::string const folder = DeleteLastPathNameComponent(PathToAbsolutePath(path));
    int failure = 0;
    if (stat(folder.empty() ? "/" : folder.c_str(), &info) != 0)
        failure = errno;
    else if (!S_ISDIR(info.st_mode))
        failure = ENOTDIR;
    else if (access(folder.empty() ? "/" : folder.c_str(), W_OK | X_OK) != 0)
        failure = errno;
    if (failure == 0)
        return true;
    if (error != nullptr)
        *error = "can't write '" + path + "': its folder '" + folder + "' can't take it (" + strerror(failure) + ")";
    return false;
}

bool WriteWavFile(std::string const& path, std::vector<SInt16> const& samples, int channels, int rate,
                  std::string* error)
{
    UInt64 const dataBytes = static_cast<UInt64>(samples.size()) * 2;
    if (channels <= 0 || rate <= 0 || dataBytes > 0xFFFFFFFFull - 36)
    {
        if (error != nullptr)
            *error = "the mix is too long for a WAV file";
        return false;
    }
    std::vector<UInt8> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLE(out, static_cast<UInt32>(36 + dataBytes), 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);
    PutLE(out, static_cast<UInt32>(channels), 2);
    PutLE(out, static_cast<UInt32>(rate), 4);
    PutLE(out, static_cast<UInt32>(rate * channels * 2), 4);
    PutLE(out, static_cast<UInt32>(channels * 2), 2);
    PutLE(out, 16, 2);
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLE(out, static_cast<UInt32>(dataBytes), 4);
    for (SInt16 sample : samples)
        PutLE(out, static_cast<UInt16>(sample), 2);

    if (!CanWriteWavFileAt(path, error))
        return false;
    std::string reason;
    if (!WriteWholeFile(path, out.data(), out.size(), 0644, kReplaceLinkAtTarget, &reason))
    {
        if (error != nullptr)
            *error = "can't write " + path + ": " + reason;
        return false;
    }
    return true;
}
