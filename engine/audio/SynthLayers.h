#pragma once
// Layers a sound designer stacks to build an effect, on top of the Synth toolkit: the transient (crack,
// click), the body (thump, knock, ring, bell) and the tail (noise decay, rumble, room). Each adds into a mono
// buffer at a start time in seconds, growing the buffer when the layer runs past its end. Layers that use
// noise draw from the generator they are given, in a fixed order, so a sound made from the same layers and
// seed is the same on every run and machine.
//
// The finishing helpers turn a buffer into a clip: an effect gets short fades at its edges and is
// normalised under full scale; a loop folds what rings past its length back onto its start.
// Thread-safe (no shared state).
#include "engine/audio/AudioClip.h"
#include "engine/audio/Synth.h"

namespace eng::synth {

// A pitch-dropping sine thump (the kick-like body of impacts): f0 -> f1 Hz, decay `tau` seconds.
void Thump(Buffer& b, float at, float f0, float f1, float tau, float gain);
// A broadband crack: white noise through a low-pass falling from fHi to fLo Hz.
void Crack(Buffer& b, Noise& rng, float at, float length, float fHi, float fLo, float tau, float gain);
// Inharmonic partials of struck metal (the ratios of a free bar), `brightness` scaling the upper ones.
void Ring(Buffer& b, float at, float base, float tau, float gain, float brightness = 1.0f);
// A wooden knock: a few low, quickly damped modes and a little noise.
void Knock(Buffer& b, Noise& rng, float at, float base, float gain);
// Air: band-passed noise whose centre goes f0 -> fPeak -> f1 Hz with a bell-shaped swell.
void Whoosh(Buffer& b, Noise& rng, float at, float length, float f0, float fPeak, float f1, float gain);
// A bell-like note (MIDI number): the wave plus a soft octave and a touch of the twelfth, percussive.
void Bell(Buffer& b, float at, float midi, float tau, float gain, Wave w = Wave::Sine);
// `count` short glassy tinkles at random times over `spread` seconds, thinning out.
void Tinkles(Buffer& b, Noise& rng, float at, float spread, int count, float gain);
// Low-passed brown noise, for explosions and machines.
void Rumble(Buffer& b, Noise& rng, float at, float length, float hz, float gain, float attack, float tau);
// Electric buzz: a saw (hz0 -> hz1) with odd harmonics boosted, amplitude flicker and random crackle
// (`crackle` is the chance of a spark per sample).
void Buzz(Buffer& b, Noise& rng, float at, float length, float hz0, float hz1, float gain, float crackle);

// An effect clip (mono): fades of 0.8 ms in and `fadeOut` seconds out, then normalised to `peak`.
AudioClipPtr EffectClip(const std::string& name, Buffer b, float peak = 0.9f, float fadeOut = 0.02f);
// A loop clip (mono): folded to `length` seconds (FoldLoop), then normalised to `peak`.
AudioClipPtr LoopClip(const std::string& name, Buffer b, float length, float peak = 0.8f);

}  // namespace eng::synth
