/*
 * Plays voices on SDL_mixer channels through function pointers looked up at run time. Open comes
 * first: it loads the library, opens the device and records the format that lengths and offsets
 * are worked out from. Play decodes the clip or reuses its kept samples, claims a channel and
 * records a voice; later calls find that voice by id and do nothing when it is gone. `_voices` and
 * `_owners` mirror each other, so Play and Release change both. Poll has to run regularly, since
 * it notices ended passes and either restarts them as loops or releases their channels.
 */
#include "engine/backend/sdl/MixerAudio.h"

#include "engine/audio/AudioClip.h"
#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace engine {
namespace {

// FreeChannel doubles from here as voices pile up: 32, 64, 128, then 256 at most.
constexpr int FirstChannels = 32;
constexpr int MaxChannels = 256;

// Incremented before use, so the first opening is number 1 and a Decoded record's default of 0
// matches no device.
std::atomic<std::uint64_t> g_openings{0};

// Maps 0..1 onto the mixer's integer scale, clamping what lies outside: 0.5 gives 64 of
// MIX_MAX_VOLUME's 128.
int MixVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.f, 1.f) * MIX_MAX_VOLUME));
}

// SDL_mixer and the codec libraries behind it are opened with the sound device, on its thread, rather
// than with the window back-end: they are a good part of what loading the back-end costs, and nothing
// before the first frame needs them.
struct MixerApi {
    decltype(&::Mix_AllocateChannels) AllocateChannels = nullptr;
    decltype(&::Mix_CloseAudio) CloseAudio = nullptr;
    decltype(&::Mix_ExpireChannel) ExpireChannel = nullptr;
    decltype(&::Mix_FreeChunk) FreeChunk = nullptr;
    decltype(&::Mix_HaltChannel) HaltChannel = nullptr;
    decltype(&::Mix_Init) Init = nullptr;
    decltype(&::Mix_LoadWAV) LoadWAV = nullptr;
    decltype(&::Mix_OpenAudio) OpenAudio = nullptr;
    decltype(&::Mix_Pause) Pause = nullptr;
    decltype(&::Mix_PlayChannel) PlayChannel = nullptr;
    decltype(&::Mix_Playing) Playing = nullptr;
    decltype(&::Mix_QuerySpec) QuerySpec = nullptr;
    decltype(&::Mix_QuickLoad_RAW) QuickLoad_RAW = nullptr;
    decltype(&::Mix_Quit) Quit = nullptr;
    decltype(&::Mix_Resume) Resume = nullptr;
    decltype(&::Mix_SetPanning) SetPanning = nullptr;
    decltype(&::Mix_Volume) Volume = nullptr;
};

// F is deduced from the member, whose type comes from the SDL_mixer header, so the cast needs no
// signature written out here.
template <typename F> bool Load(void* handle, const char* name, F& out) {
    out = reinterpret_cast<F>(::dlsym(handle, name));
    return out != nullptr;
}

// Loaded once; null with the reason in `error` when the library cannot be had.
const MixerApi* LoadMixer(std::string& error) {
    // Declared before `loaded`, whose initialiser writes to it. It keeps the reason, so later
    // calls report the same failure without trying again.
    static std::string failure;
    static const MixerApi* loaded = []() -> const MixerApi* {
        void* handle = ::dlopen("libSDL2_mixer-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            const char* why = ::dlerror();
            failure = std::string("the sound library cannot be loaded: ") + (why ? why : "unknown");
            return nullptr;
        }
        static MixerApi api;
        // Load stands left of `&& ok` below, so each name is still looked up after an earlier one
        // has failed.
        bool ok = true;
        ok = Load(handle, "Mix_AllocateChannels", api.AllocateChannels) && ok;
        ok = Load(handle, "Mix_CloseAudio", api.CloseAudio) && ok;
        ok = Load(handle, "Mix_ExpireChannel", api.ExpireChannel) && ok;
        ok = Load(handle, "Mix_FreeChunk", api.FreeChunk) && ok;
        ok = Load(handle, "Mix_HaltChannel", api.HaltChannel) && ok;
        ok = Load(handle, "Mix_Init", api.Init) && ok;
        ok = Load(handle, "Mix_LoadWAV", api.LoadWAV) && ok;
        ok = Load(handle, "Mix_OpenAudio", api.OpenAudio) && ok;
        ok = Load(handle, "Mix_Pause", api.Pause) && ok;
        ok = Load(handle, "Mix_PlayChannel", api.PlayChannel) && ok;
        ok = Load(handle, "Mix_Playing", api.Playing) && ok;
        ok = Load(handle, "Mix_QuerySpec", api.QuerySpec) && ok;
        ok = Load(handle, "Mix_QuickLoad_RAW", api.QuickLoad_RAW) && ok;
        ok = Load(handle, "Mix_Quit", api.Quit) && ok;
        ok = Load(handle, "Mix_Resume", api.Resume) && ok;
        ok = Load(handle, "Mix_SetPanning", api.SetPanning) && ok;
        ok = Load(handle, "Mix_Volume", api.Volume) && ok;
        if (!ok) {
            failure = "the sound library lacks a function this game uses";
            return nullptr;
        }
        return &api;
    }();
    if (!loaded)
        error = failure;
    return loaded;
}

// Only called once Open has loaded the library.
const MixerApi& Api() {
    // LoadMixer's result is dereferenced unchecked, which holds only after a successful load; by
    // then this merely reads a static.
    std::string unused;
    return *LoadMixer(unused);
}

std::uint64_t NowMs() {
    return SDL_GetTicks64();
}

} // namespace

// What a clip keeps from this back-end: its samples in one opening's device format, or the note that
// they could not be had (so the warning is given once).
struct MixerAudio::Decoded {
    // Compared with MixerAudio::_generation: samples converted for an earlier opening may be in
    // another format, so a mismatch means decoding again.
    std::uint64_t generation = 0;
    std::shared_ptr<Mix_Chunk> chunk;
};

std::shared_ptr<MixerAudio> MixerAudio::Open(std::string& error) {
    if (!LoadMixer(error))
        return nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    Api().Init(MIX_INIT_OGG); // without the OGG decoder only WAV plays; Mix_LoadWAV reports it per clip
    // Asks for 44.1 kHz stereo in buffers of 1024 sample frames. On failure, what was set up
    // before is undone in reverse order.
    if (Api().OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        error = SDL_GetError();
        Api().Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not call it.
    std::shared_ptr<MixerAudio> audio(new MixerAudio());
    Uint16 format = MIX_DEFAULT_FORMAT;
    int frequency = 44100, channels = 2;
    // The device may have opened with a format other than the one asked for. Play needs the real
    // one to turn bytes into seconds: 16-bit stereo gives 16 / 8 * 2 = 4 bytes per frame.
    if (Api().QuerySpec(&frequency, &format, &channels) != 0) {
        audio->_frequency = frequency;
        audio->_channelsOut = std::max(channels, 1);
        audio->_bytesPerFrame = static_cast<int>(SDL_AUDIO_BITSIZE(format) / 8) * audio->_channelsOut;
    }
    audio->_generation = ++g_openings;
    // Sized by what the mixer actually allocated, so an index into `_owners` is also a valid
    // channel number.
    audio->_owners.assign(static_cast<std::size_t>(Api().AllocateChannels(FirstChannels)), 0);
    return audio;
}

MixerAudio::~MixerAudio() {
    // -1 halts all channels. This comes before the tails are freed, because a sounding channel
    // still reads its chunk.
    Api().HaltChannel(-1);
    for (auto& [_, v] : _voices)
        if (v.tail)
            Api().FreeChunk(v.tail);
    _voices.clear();
    // Decoded clips may outlive the device; freeing them later only returns their memory.
    Api().CloseAudio();
    Api().Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

std::shared_ptr<Mix_Chunk> MixerAudio::Decode(AudioClip& clip) {
    // A match returns the kept chunk even when it is null, so a clip that failed to decode is
    // neither retried nor warned about again during this opening.
    if (auto decoded = std::static_pointer_cast<Decoded>(clip.backendData);
        decoded && decoded->generation == _generation)
        return decoded->chunk;
    auto decoded = std::make_shared<Decoded>();
    decoded->generation = _generation;
    if (!clip.file.empty()) {
        // The deleter hands the samples back to SDL_mixer once the clip and the voices playing it
        // have all let go.
        if (Mix_Chunk* chunk = Api().LoadWAV(clip.file.string().c_str()))
            decoded->chunk = std::shared_ptr<Mix_Chunk>(chunk, [](Mix_Chunk* c) { Api().FreeChunk(c); });
        else
            Log::Warning("The sound " + clip.file.string() + " cannot be decoded (" + SDL_GetError() +
                         "); it stays silent.");
    }
    clip.backendData = decoded;
    return decoded->chunk;
}

MixerAudio::Voice* MixerAudio::Find(AudioVoiceId id) {
    auto it = _voices.find(id);
    return it == _voices.end() ? nullptr : &it->second;
}

const MixerAudio::Voice* MixerAudio::Find(AudioVoiceId id) const {
    auto it = _voices.find(id);
    return it == _voices.end() ? nullptr : &it->second;
}

// A paused voice does not count as ended, whatever its channel reports, so Poll leaves it its
// channel.
bool MixerAudio::Ended(const Voice& v) const {
    return !v.paused && Api().Playing(v.channel) == 0;
}

// The single way a voice leaves `_voices`. An unknown id is ignored, which lets Play and Stop call
// this without checking.
void MixerAudio::Release(AudioVoiceId id) {
    auto it = _voices.find(id);
    if (it == _voices.end())
        return;
    Voice& v = it->second;
    Api().HaltChannel(v.channel); // nothing happens when it has already ended
    if (v.tail)
        Api().FreeChunk(v.tail);
    // The slot is cleared only while it still names this voice, so another voice's claim on the
    // channel survives.
    if (v.channel >= 0 && static_cast<std::size_t>(v.channel) < _owners.size() && _owners[v.channel] == id)
        _owners[v.channel] = 0;
    _voices.erase(it);
}

// Needs a channel that is both unowned and silent: a paused voice, or an ended one Poll has not
// yet handled, still owns its channel. With all 32 taken, the mixer is asked for 64 and the first
// new one, 32, is returned; -1 means none can be had.
int MixerAudio::FreeChannel() {
    for (std::size_t c = 0; c < _owners.size(); ++c)
        if (_owners[c] == 0 && Api().Playing(static_cast<int>(c)) == 0)
            return static_cast<int>(c);
    if (static_cast<int>(_owners.size()) >= MaxChannels)
        return -1;
    std::size_t before = _owners.size();
    int now = Api().AllocateChannels(std::min(MaxChannels, static_cast<int>(before) * 2));
    _owners.resize(static_cast<std::size_t>(std::max(now, 0)), 0);
    return _owners.size() > before ? static_cast<int>(before) : -1;
}

// Adds the time banked by Pause to the time since the last start or resume, then wraps at the
// clip's length: a start at 1 s in a 4 s clip after 5500 ms gives 6.5 mod 4 = 2.5 s. An empty
// length gives 0.
double MixerAudio::Position(const Voice& v) const {
    std::uint64_t played = v.playedMs + (v.paused ? 0 : NowMs() - v.resumedAt);
    double t = v.startOffset + static_cast<double>(played) / 1000.0;
    return v.length > 0 ? std::fmod(t, v.length) : 0;
}

// Lowers the side facing away from the sound and leaves the other full. Viewport x 0.75 with full
// blend gives pan 0.5, so left becomes 128 and right stays 255; a blend of 0.5 would halve the
// pan. Without a main camera, or with no blend, both sides are full.
void MixerAudio::ApplyPan(int channel, const PlayRequest& request) {
    const Camera* camera = request.spatialBlend > 0 ? Camera::Main() : nullptr;
    if (!camera) {
        Api().SetPanning(channel, 255, 255); // both full: the panning effect is removed
        return;
    }
    float x = camera->WorldToViewportPoint(request.position).x; // 0 left .. 1 right
    float pan = std::clamp(x * 2 - 1, -1.f, 1.f) * std::clamp(request.spatialBlend, 0.f, 1.f);
    auto side = [](float cut) {
        return static_cast<Uint8>(std::lround(255 * (1 - std::clamp(cut, 0.f, 1.f))));
    };
    Api().SetPanning(channel, side(pan), side(-pan));
}

// Ends whatever this id was playing, then starts the new sound. Each early return below leaves the
// id without a voice, so later calls for it do nothing.
void MixerAudio::Play(AudioVoiceId voice, const PlayRequest& request) {
    Release(voice);
    if (!request.clip)
        return;
    std::shared_ptr<Mix_Chunk> chunk = Decode(*request.clip);
    if (!chunk || chunk->alen == 0)
        return;
    Poll(); // channels of ended voices become free
    int channel = FreeChannel();
    if (channel < 0) {
        if (!_warnedFull)
            Log::Warning("Too many sounds at once (" + std::to_string(MaxChannels) +
                         "); the newest are dropped.");
        _warnedFull = true;
        return;
    }
    Voice v;
    v.channel = channel;
    v.chunk = chunk;
    v.loop = request.loop;
    // Bytes to seconds: 176400 bytes at 4 per frame and 44100 frames a second last 1 s.
    v.length = static_cast<double>(chunk->alen) / static_cast<double>(_bytesPerFrame) / _frequency;
    Mix_Chunk* toPlay = chunk.get();
    if (request.startTime > 0 && v.length > 0) {
        double start = std::min(static_cast<double>(request.startTime), v.length);
        // The cast drops the part frame before multiplying, so the tail begins on a whole frame
        // and the channels stay in step: 0.5 s is frame 22050, byte 88200.
        Uint32 offset = static_cast<Uint32>(start * _frequency) * static_cast<Uint32>(_bytesPerFrame);
        if (offset >= chunk->alen)
            return; // starts at the very end: nothing left to hear
        // The tail points into the clip's buffer instead of copying it, so `v.chunk` must stay
        // held while the tail plays. If no tail can be made, the whole clip plays from its start.
        v.tail = Api().QuickLoad_RAW(chunk->abuf + offset, chunk->alen - offset);
        if (v.tail) {
            toPlay = v.tail;
            v.startOffset = start;
            v.restartLooped = request.loop; // the tail plays once; the loop then starts from the top
        }
    }
    // Endless repeats are requested only for the whole clip; looping a tail would repeat just the
    // part after the start time.
    v.looping = request.loop && toPlay == chunk.get();
    Api().Volume(channel, MixVolume(request.volume));
    ApplyPan(channel, request);
    // Neither map knows the voice yet, so on failure only the tail needs freeing.
    if (Api().PlayChannel(channel, toPlay, v.looping ? -1 : 0) < 0) {
        if (v.tail)
            Api().FreeChunk(v.tail);
        return;
    }
    v.resumedAt = NowMs();
    _owners[channel] = voice;
    _voices.emplace(voice, std::move(v));
}

void MixerAudio::Stop(AudioVoiceId voice) {
    Release(voice);
}

void MixerAudio::Pause(AudioVoiceId voice) {
    Voice* v = Find(voice);
    // An ended voice must not be paused: Ended would then be false for it and Poll would keep its
    // channel.
    if (!v || v->paused || Ended(*v))
        return;
    Api().Pause(v->channel);
    // Banks the time since the last start or resume, because Position stops counting from
    // `resumedAt` while paused.
    v->playedMs += NowMs() - v->resumedAt;
    v->paused = true;
}

void MixerAudio::Resume(AudioVoiceId voice) {
    Voice* v = Find(voice);
    if (!v || !v->paused)
        return;
    Api().Resume(v->channel);
    v->resumedAt = NowMs();
    v->paused = false;
}

void MixerAudio::SetVolume(AudioVoiceId voice, float volume) {
    if (Voice* v = Find(voice))
        Api().Volume(v->channel, MixVolume(volume));
}

void MixerAudio::SetLoop(AudioVoiceId voice, bool loop) {
    Voice* v = Find(voice);
    if (!v || v->loop == loop)
        return;
    v->loop = loop;
    if (loop) {
        v->restartLooped = !v->looping; // loops from the top once this pass has played out
        return;
    }
    v->restartLooped = false;
    if (v->looping && v->length > 0) {
        // Let the pass that is playing finish, then stop.
        double left = v->length - Position(*v);
        // Rounded up so the last fraction is not cut: 0.2504 s left gives 251 ms. At least 1,
        // since zero would set no expiry.
        Api().ExpireChannel(v->channel, std::max(1, static_cast<int>(std::ceil(left * 1000))));
    }
}

void MixerAudio::Poll() {
    // Ids are gathered first because Release erases from `_voices`, which would invalidate the
    // loop's iterator.
    std::vector<AudioVoiceId> ended;
    for (auto& [id, v] : _voices) {
        if (!Ended(v))
            continue;
        if (v.restartLooped && v.chunk) {
            // The channel has finished with the tail by now, so it can go before the whole clip
            // takes over.
            if (v.tail) {
                Api().FreeChunk(v.tail);
                v.tail = nullptr;
            }
            // The clock restarts with the clip, so Position counts from its top and no longer from
            // the start time. If the restart fails, the voice is released like any other ended
            // one.
            if (Api().PlayChannel(v.channel, v.chunk.get(), -1) >= 0) {
                v.restartLooped = false;
                v.looping = true;
                v.startOffset = 0;
                v.playedMs = 0;
                v.resumedAt = NowMs();
                continue;
            }
        }
        ended.push_back(id);
    }
    for (AudioVoiceId id : ended)
        Release(id);
}

bool MixerAudio::IsPlaying(AudioVoiceId voice) const {
    const Voice* v = Find(voice);
    // `restartLooped` covers the gap between the end of a pass and the Poll that restarts it, when
    // the channel is silent but the voice goes on.
    return v && (v->paused || Api().Playing(v->channel) != 0 || v->restartLooped);
}

bool MixerAudio::IsPaused(AudioVoiceId voice) const {
    const Voice* v = Find(voice);
    return v && v->paused;
}

} // namespace engine
