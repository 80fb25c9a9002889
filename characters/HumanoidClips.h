#pragma once
// The humanoid's clips, made by code: every state the game's characters play (gunner, enemies, hostages and
// the decorative bird's placeholder), keyed on the bones of HumanoidBones.h as local Euler angles, plus hip
// offsets relative to the rest pose so one clip fits every figure height.
//
// Looping clips are sampled from periodic motion functions (with matching tangents, so the loop is seamless);
// one-shot clips are key poses joined by smooth tangents. Built once per call; share the library.
#include <string>
#include <vector>

#include "engine/anim/AnimatorController.h"

class HumanoidClips {
public:
    // Every clip, by name: "idle", "walk", "run", "jump", "attack_2", "attack_3", "shoot_idle",
    // "aim_enter_1", "aim_enter_2", "Shoot", "sit1", "sit2", "Save", "get", "up", "come_down", "fly",
    // "idle_1", "idle_2", "electric", "emotion_wave", "emotion_cheer", "emotion_shrug", "face_happy",
    // "face_fear", "face_angry", "death_back", "death_front", "stand_up_face_up", "stand_up_face_down".
    static eng::ClipLibrary Library();
    static std::vector<std::string> Names();
    // The library plus every clip file under assets/anim/clips (files override generated clips of the same
    // name), and the controllers under assets/anim/controllers by file name ("gunner", "enemy", "hostage").
    static eng::ClipLibrary LibraryWithAssets();
    static eng::ControllerPtr LoadController(const std::string& name, const eng::ClipLibrary& clips);
    // Writes every generated clip as <folder>/<name>.json (the clip data form), for editing as data; a file
    // dropped into assets/anim/clips then replaces the generated clip of its name. Returns how many were
    // written; a folder that cannot be written is reported once.
    static int SaveAll(const std::string& folder);
    static std::string AssetsFolder();
};
