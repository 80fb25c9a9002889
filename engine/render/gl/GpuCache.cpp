/*
 * Mirrors CPU meshes, images, render textures and shader variants as GL objects and hands them out
 * on request, building an entry when it is first asked for or no longer matches its source.
 * Meshes, images and targets share one staleness test: the weak_ptr must still lead to the object
 * asked for, and its version or size must be unchanged. Bone matrices go another way: PackSkins
 * gathers a pass's skins into one uniform buffer and records byte offsets, which UseSkin then
 * looks up per draw. Init must come first, since it creates the fallback textures, the bone buffer
 * and the stride PackSkins divides by.
 */
#include "engine/render/gl/GpuCache.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <numeric>

#include <glm/gtc/type_ptr.hpp>

#include "engine/core/Log.h"
#include "engine/render/Skinning.h"

namespace eng::gpu {
namespace {

// BindSamplerUnits hands out units from 0 in declared order without capping the declared ones, so
// this is what keeps a shader's own textures off unit 7.
static_assert(Shader::kMaxTextures <= static_cast<size_t>(kShadowMapUnit),
              "a shader's textures stay below the shadow map");

// Interleaved vertex layout: position 3, normal 3, uv 2, colour 4 floats (attributes 0..3).
constexpr int kFloatsPerVertex = 12;
// A skinned mesh's second buffer: four bone indices (unsigned, attribute 4) and four weights (attribute 5).
struct SkinVertex {
    uint32_t bone[4];
    float weight[4];
};
// The bone block: kMaxGpuSkinBones matrices, then the identity every out-of-range bone index points at.
constexpr size_t kIdentityBone = kMaxGpuSkinBones;

// The entry's GL names live inside the map node, so free must run before erase; erase then returns
// the next valid iterator.
template <class Map, class Free>
void DropExpired(Map& map, Free free) {
    for (auto it = map.begin(); it != map.end();)
        if (it->second.source.expired()) {
            free(it->second);
            it = map.erase(it);
        } else {
            ++it;
        }
}

void FreeMesh(GpuMesh& m) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vbo);
    glDeleteBuffers(1, &m.ebo);
    if (m.skinVbo) glDeleteBuffers(1, &m.skinVbo);
}

}  // namespace

// An out-of-range sub-mesh falls back to the whole mesh instead of drawing nothing: with two
// ranges, submesh 1 gives the second, while 2 and -1 both give {0, totalIndices}.
IndexRange RangeOf(const GpuMesh& mesh, int submesh) {
    if (submesh >= 0 && static_cast<size_t>(submesh) < mesh.ranges.size())
        return mesh.ranges[static_cast<size_t>(submesh)];
    return {0, mesh.totalIndices};
}

// With an element buffer bound, GL takes the last argument as a byte offset, not a pointer: first
// = 6 becomes 24. The vertex array bound at the call supplies that buffer.
void DrawIndexed(IndexRange range) {
    glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.count), GL_UNSIGNED_INT,
                   reinterpret_cast<void*>(static_cast<size_t>(range.first) * sizeof(uint32_t)));
}

void DrawRange(const GpuMesh& mesh, IndexRange range) {
    glBindVertexArray(mesh.vao);
    DrawIndexed(range);
}

// Leaves the new texture bound on the active unit, so callers must bind what they need afterwards.
// No mipmaps are made, so the min filter has to be a non-mipmap one; GL's default would leave the
// texture incomplete.
GLuint MakeTexture(int w, int h, const uint8_t* rgba, bool linear, bool repeat) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, linear ? GL_LINEAR : GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    return t;
}

void GpuCache::Init(std::string shaderFolder) {
    shaderFolder_ = std::move(shaderFolder);
    const uint8_t white[4] = {255, 255, 255, 255}, clear[4] = {0, 0, 0, 0};
    whiteTex_ = MakeTexture(1, 1, white, false, true);
    clearTex_ = MakeTexture(1, 1, clear, false, true);
    glGenBuffers(1, &skinUbo_);
    GLint align = 256;
    glGetIntegerv(GL_UNIFORM_BUFFER_OFFSET_ALIGNMENT, &align);
    // Each block must start at a multiple of the GL alignment and also hold a whole number of
    // matrices, hence the lcm. With alignment 256 and 64-byte matrices the unit is 256; a block of
    // 65 matrices, 4160 bytes, would round up to 4352.
    const size_t unit = std::lcm(static_cast<size_t>(std::max(1, align)), sizeof(Mat4));
    skinStride_ = ((kIdentityBone + 1) * sizeof(Mat4) + unit - 1) / unit * unit;
}

// Needs the GL context still current. The names are zeroed and the maps emptied, so nothing stale
// is handed out later, but the plain textures and the bone buffer come back only through Init.
void GpuCache::FreeAll() {
    for (auto& [k, p] : programs_) glDeleteProgram(p->id);
    programs_.clear();
    for (auto& [k, m] : meshes_) FreeMesh(m);
    meshes_.clear();
    for (auto& [k, t] : textures_) glDeleteTextures(1, &t.id);
    textures_.clear();
    for (auto& [k, t] : targets_) FreeTarget(t);
    targets_.clear();
    GLuint texs[2] = {whiteTex_, clearTex_};
    glDeleteTextures(2, texs);
    whiteTex_ = clearTex_ = 0;
    if (skinUbo_) glDeleteBuffers(1, &skinUbo_);
    skinUbo_ = 0;
    skinOffsets_.clear();
}

// Programs are left alone: they are keyed by text, not by an object's address, and have no source
// that can expire.
void GpuCache::Sweep() {
    DropExpired(meshes_, FreeMesh);
    DropExpired(textures_, [](GpuTexture& t) { glDeleteTextures(1, &t.id); });
    DropExpired(targets_, FreeTarget);
}

// On a hit the source is ignored, so the key must tell apart everything that changes the built
// program. BuildProgram returns the fallback when a build fails, and that is cached under the key
// too, so a broken shader is not rebuilt on each request.
Program* GpuCache::GetProgram(const std::string& key, const ProgramSource& source) {
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.get();
    auto prog = std::make_unique<Program>();
    prog->id = BuildProgram(key, source, shaderFolder_);
    Program* raw = prog.get();
    programs_[key] = std::move(prog);
    // glUniform1i writes to the program in use, so this must precede the sampler setup. The
    // program stays in use on a first build but not on a cache hit; callers that need it must
    // select it themselves.
    glUseProgram(raw->id);
    BindSamplerUnits(*raw, source.samplers, kShadowMapUnit);
    // Runs after BindSamplerUnits, which may have given this sampler an ordinary unit as one the
    // shader did not declare; the later write wins.
    if (GLint l = raw->Loc("_ShadowMap"); l >= 0) glUniform1i(l, kShadowMapUnit);
    if (const GLuint block = glGetUniformBlockIndex(raw->id, "SkinBones"); block != GL_INVALID_INDEX)
        glUniformBlockBinding(raw->id, block, kSkinBonesBinding);
    return raw;
}

Program* GpuCache::UseOwnProgram(const std::string& stem, bool skinned) {
    ProgramSource source;
    source.vertexFile = stem + ".vert";
    source.fragmentFile = stem + ".frag";
    source.samplers = {"_MainTex"};
    if (skinned) {
        source.defines = {kSkinnedDefine};
        source.vertexPrelude = kSkinningPrelude;
    }
    Program* p = GetProgram(skinned ? stem + "|" + kSkinnedDefine : stem, source);
    glUseProgram(p->id);
    return p;
}

// The key is the shader's name followed by its defines, then the material's keywords, then the
// skinned define, such as "Name|FOG|SKINNED". Shaders with different sources therefore need
// different names. Asking for skinning on a shader without gpuSkinning yields its plain variant.
Program* GpuCache::ProgramFor(const Material& m, bool skinned) {
    const Shader& s = *m.shader();
    ProgramSource source{s.vertexFile, s.fragmentFile, s.vertexSource, s.fragmentSource, s.fragmentPrelude,
                         "",           s.defines,      s.textures};
    for (const auto& k : m.keywords()) source.defines.push_back(k);
    if (skinned && s.gpuSkinning) {
        source.defines.push_back(kSkinnedDefine);
        source.vertexPrelude = kSkinningPrelude;
    }
    std::string key = s.name;
    for (const auto& d : source.defines) key += "|" + d;
    return GetProgram(key, source);
}

// Skins are told apart by the address of their matrix vector, so items sharing one vector share
// one block. The vectors must stay at the same address until the pass has drawn, as UseSkin looks
// them up by it.
void GpuCache::PackSkins(const std::vector<DrawItem>& items) {
    skinOffsets_.clear();
    skinData_.clear();
    const size_t perBlock = skinStride_ / sizeof(Mat4);
    for (const DrawItem& d : items) {
        if (!d.skin || skinOffsets_.count(d.skin)) continue;
        const size_t at = skinData_.size();
        skinOffsets_.emplace(d.skin, at * sizeof(Mat4));
        // Filling with identity covers both the bones a short skin lacks and the slot at
        // kIdentityBone, which the copy below cannot reach because it stops at kMaxGpuSkinBones.
        skinData_.resize(at + perBlock, Mat4(1.0f));
        const size_t n = std::min(d.skin->size(), kMaxGpuSkinBones);
        std::copy_n(d.skin->begin(), n, skinData_.begin() + static_cast<std::ptrdiff_t>(at));
    }
    if (skinData_.empty()) return;
    glBindBuffer(GL_UNIFORM_BUFFER, skinUbo_);
    glBufferData(GL_UNIFORM_BUFFER, static_cast<GLsizeiptr>(skinData_.size() * sizeof(Mat4)),
                 skinData_.data(), GL_STREAM_DRAW);
}

void GpuCache::UseSkin(const std::vector<Mat4>* skin) {
    const auto it = skinOffsets_.find(skin);
    if (it == skinOffsets_.end()) {
        if (FirstWarning("skin:unpacked"))
            log::Error(
                "Renderer: a skinned item was drawn without its bones packed; it draws in its bind pose");
        return;
    }
    // Binds the block's real size, not the stride; the padding after it only aligns the next
    // block.
    glBindBufferRange(GL_UNIFORM_BUFFER, kSkinBonesBinding, skinUbo_, static_cast<GLintptr>(it->second),
                      static_cast<GLsizeiptr>((kIdentityBone + 1) * sizeof(Mat4)));
}

GLuint GpuCache::Texture(const ImagePtr& img, GLuint fallback) {
    if (!img || img->empty()) return fallback;
    // Widened before multiplying so large dimensions do not overflow int. A 2x2 image needs 16
    // bytes; with fewer, glTexImage2D would read past the vector.
    if (img->rgba.size() < static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 4) {
        if (FirstWarning("img:" + img->name))
            log::Warning("Image '{}' has fewer bytes than {}x{} RGBA; drawn as plain white", img->name,
                         img->width, img->height);
        return fallback;
    }
    GpuTexture& t = textures_[img.get()];
    // A fresh entry has an empty weak_ptr, which counts as expired, so first use and a reused
    // address take the same path.
    const bool stale = t.source.expired() || t.source.lock() != img;
    if (stale || t.version != img->version) {
        if (t.id) glDeleteTextures(1, &t.id);
        // Image rows run top-down; GL's first row is the bottom. UVs follow the image (v = 0 at the top
        // row) for the overlay, so upload as is and let UV conventions match.
        t.id = MakeTexture(img->width, img->height, img->rgba.data(), img->filterLinear, img->repeat);
        t.source = img;
        t.version = img->version;
    }
    return t.id;
}

// The mesh must not be null. A rebuild keeps the entry's GL names and only refills the buffers.
// The returned pointer survives later insertions into the map, but not the Sweep or FreeAll that
// drops the entry.
GpuMesh* GpuCache::Mesh(const MeshPtr& mesh) {
    GpuMesh& g = meshes_[mesh.get()];
    const bool stale = g.source.expired() || g.source.lock() != mesh;
    if (!stale && g.version == mesh->version) return &g;
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ebo);
    }
    Upload(g, *mesh);
    ++meshUploads_;
    g.source = mesh;
    g.version = mesh->version;
    return &g;
}

// Attributes shorter than the position list are filled in per vertex: normal up, uv zero, colour
// white. Sub-meshes are joined into one index buffer, so lists of 6 and 3 valid indices give the
// ranges {0, 6} and {6, 3}.
void GpuCache::Upload(GpuMesh& g, const MeshData& m) {
    const size_t n = m.positions.size();
    std::vector<float> v(n * kFloatsPerVertex);
    for (size_t i = 0; i < n; ++i) {
        const Vec3 p = m.positions[i];
        const Vec3 nn = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
        const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
        const Color c = i < m.colors.size() ? m.colors[i] : Color::White();
        const float vals[kFloatsPerVertex] = {p.x,  p.y,  p.z, nn.x, nn.y, nn.z,
                                              uv.x, uv.y, c.r, c.g,  c.b,  c.a};
        std::memcpy(&v[i * kFloatsPerVertex], vals, sizeof vals);
    }
    std::vector<uint32_t> idx;
    g.ranges.clear();
    for (const auto& sub : m.submeshes) {
        const uint32_t first = static_cast<uint32_t>(idx.size());
        for (uint32_t i : sub)
            if (i < n) idx.push_back(i);  // an index past the vertices is bad data: skip it
        g.ranges.push_back({first, static_cast<uint32_t>(idx.size()) - first});
    }
    if (idx.size() != m.AllIndices().size() && FirstWarning("mesh:" + m.name))
        log::Warning("Mesh '{}' has triangle indices past its {} vertices; those are skipped", m.name, n);
    g.totalIndices = static_cast<uint32_t>(idx.size());
    // Must be bound before the buffers: the vertex array records the element buffer binding and,
    // at each glVertexAttribPointer, the array buffer bound then.
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                 GL_DYNAMIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)), idx.data(),
                 GL_DYNAMIC_DRAW);
    const GLsizei stride = kFloatsPerVertex * sizeof(float);
    const GLint sizes[4] = {3, 3, 2, 4};
    // The offsets come out as 0, 12, 24 and 32 bytes within a 48-byte vertex.
    size_t offset = 0;
    for (GLuint a = 0; a < 4; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
        offset += static_cast<size_t>(sizes[a]) * sizeof(float);
    }
    meshUploadBytes_ += v.size() * sizeof(float) + idx.size() * sizeof(uint32_t);
    if (m.skinned()) {
        UploadSkin(g, m);
    } else {
        // The vertex array is reused across uploads, so a mesh that was skinned before would
        // otherwise keep reading its old bone buffer.
        glDisableVertexAttribArray(4);
        glDisableVertexAttribArray(5);
    }
    glBindVertexArray(0);
}

// Relies on Upload having bound the mesh's vertex array, which records attributes 4 and 5.
// Vertices beyond the boneWeights list keep four zero weights.
void GpuCache::UploadSkin(GpuMesh& g, const MeshData& m) {
    // Bad bone indices read the identity, as the CPU pose leaves them; negative weights count as none.
    const size_t bones = m.bindPoses.size();
    std::vector<SkinVertex> sv(m.positions.size(), SkinVertex{{0, 0, 0, 0}, {0, 0, 0, 0}});
    for (size_t i = 0; i < sv.size() && i < m.boneWeights.size(); ++i)
        for (int k = 0; k < 4; ++k) {
            const BoneWeight& bw = m.boneWeights[i];
            sv[i].bone[k] = bw.bone[k] < bones ? bw.bone[k] : static_cast<uint32_t>(kIdentityBone);
            sv[i].weight[k] = std::max(0.0f, bw.weight[k]);
        }
    if (!g.skinVbo) glGenBuffers(1, &g.skinVbo);
    glBindBuffer(GL_ARRAY_BUFFER, g.skinVbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(sv.size() * sizeof(SkinVertex)), sv.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(4);
    glVertexAttribIPointer(4, 4, GL_UNSIGNED_INT, sizeof(SkinVertex), nullptr);
    glEnableVertexAttribArray(5);
    glVertexAttribPointer(5, 4, GL_FLOAT, GL_FALSE, sizeof(SkinVertex),
                          reinterpret_cast<void*>(offsetof(SkinVertex, weight)));
    meshUploadBytes_ += sv.size() * sizeof(SkinVertex);
}

// A rebuild leaves the new framebuffer bound while a cache hit binds nothing, so callers must bind
// fbo themselves. The size is clamped to at least 1 and stored clamped, so a 0x0 render texture
// gets a 1x1 target and still matches on the next call.
GpuTarget* GpuCache::Target(const RenderTexturePtr& rt) {
    GpuTarget& t = targets_[rt.get()];
    const int w = std::max(1, rt->width), h = std::max(1, rt->height);
    const bool stale = t.source.expired() || t.source.lock() != rt;
    if (!stale && t.width == w && t.height == h) return &t;
    FreeTarget(t);
    glGenFramebuffers(1, &t.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
    t.color = MakeTexture(w, h, nullptr, true, false);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
    glGenRenderbuffers(1, &t.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, w, h);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        log::Error("Render texture {}x{} cannot be created; the camera draws nothing into it", w, h);
        // Resets the entry to empty, so it counts as stale and the next call tries again.
        FreeTarget(t);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        return nullptr;
    }
    t.source = rt;
    t.width = w;
    t.height = h;
    return &t;
}

void GpuCache::FreeTarget(GpuTarget& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    if (t.depth) glDeleteRenderbuffers(1, &t.depth);
    t = GpuTarget{};
}

}  // namespace eng::gpu
