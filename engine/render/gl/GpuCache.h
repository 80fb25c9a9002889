#pragma once
// The GPU side of the CPU objects the renderer draws (internal to it: GL types inside): programs per shader
// variant, vertex arrays per mesh, textures per image, framebuffers per render texture.
//
// Each entry is keyed by the address of the object it mirrors and keeps a weak_ptr to it. The address alone
// proves nothing (a freed mesh's address is soon another mesh's), so an entry whose weak_ptr expired or
// points elsewhere is rebuilt, and a changed `version` means a re-upload. Entries of freed objects are
// dropped by Sweep (the renderer calls it every 120 drawn frames). Main thread, current GL context.
#include <epoxy/gl.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/render/Image.h"
#include "engine/render/Material.h"
#include "engine/render/MeshData.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/gl/Program.h"

namespace eng::gpu {

// The texture unit of the main light's shadow map; a shader's own textures take the units below it.
constexpr GLint kShadowMapUnit = 7;
// The uniform-buffer binding point of the "SkinBones" block (the bone matrices of the item drawn).
constexpr GLuint kSkinBonesBinding = 0;
// The define of the skinned variant of a program, and the vertex prelude it is built with.
inline constexpr const char* kSkinnedDefine = "SKINNED";
inline constexpr const char* kSkinningPrelude = "skinning.glsl";

// A run of a mesh's triangle indices.
struct IndexRange {
    uint32_t first = 0;
    uint32_t count = 0;
};

struct GpuMesh {
    std::weak_ptr<MeshData> source;
    uint64_t version = ~0ull;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLuint skinVbo = 0;              // bone indices and weights (attributes 4 and 5), for a skinned mesh only
    std::vector<IndexRange> ranges;  // per sub-mesh
    uint32_t totalIndices = 0;
};

struct GpuTexture {
    std::weak_ptr<Image> source;
    uint64_t version = ~0ull;
    GLuint id = 0;
};

struct GpuTarget {
    std::weak_ptr<RenderTexture> source;
    int width = 0, height = 0;
    GLuint fbo = 0, color = 0, depth = 0;
};

// The indices a draw of `submesh` covers: that sub-mesh's, or every index for -1 (or a sub-mesh past the
// mesh's list).
IndexRange RangeOf(const GpuMesh& mesh, int submesh);
// Binds the mesh's vertex array and draws the range's triangles.
void DrawRange(const GpuMesh& mesh, IndexRange range);
// Draws the range's triangles from the vertex array already bound.
void DrawIndexed(IndexRange range);

// An RGBA8 2D texture (rgba may be null: storage only).
GLuint MakeTexture(int width, int height, const uint8_t* rgba, bool linear, bool repeat);

// How draw calls pace the pipeline: a glFlush every `every` draws (0 or less: never). On a software
// rasteriser this cuts frame times by a third or more.
class FlushCadence {
public:
    void AfterDraw(int every) {
        if (every > 0 && ++sinceFlush_ >= every) {
            glFlush();
            sinceFlush_ = 0;
        }
    }

private:
    int sinceFlush_ = 0;
};

class GpuCache {
public:
    // Creates the plain textures; `shaderFolder` is where program files are read from.
    void Init(std::string shaderFolder);
    // Deletes every GL object the cache holds.
    void FreeAll();
    // Drops the entries whose source objects are gone.
    void Sweep();

    // The program of `key`, built from `source` on first use; its samplers are bound to their texture units.
    Program* GetProgram(const std::string& key, const ProgramSource& source);
    // The renderer's own program `stem` (<stem>.vert and <stem>.frag, no fragment prelude; with `skinned`
    // its SKINNED variant), made the one in use.
    Program* UseOwnProgram(const std::string& stem, bool skinned = false);
    // The program of the material's shader with the material's keywords on (and its SKINNED variant).
    Program* ProgramFor(const Material& material, bool skinned = false);
    // Uploads the skin matrices of every GPU-skinned item of a pass, each set a bone block of its own in one
    // buffer (at most kMaxGpuSkinBones matrices, then the identity out-of-range bone indices point at); the
    // buffer is replaced whole, so no draw still in flight waits for it. Call before the pass draws.
    void PackSkins(const std::vector<DrawItem>& items);
    // Binds the bone block of `skin` (packed by the last PackSkins) for the SKINNED programs.
    void UseSkin(const std::vector<Mat4>* skin);
    // The texture of `image` (uploaded when new or changed), or `fallback` for no image or a broken one.
    GLuint Texture(const ImagePtr& image, GLuint fallback);
    GpuMesh* Mesh(const MeshPtr& mesh);
    // The framebuffer of a render texture (remade when its size changed); null when GL refuses it.
    GpuTarget* Target(const RenderTexturePtr& target);

    GLuint whiteTexture() const { return whiteTex_; }
    GLuint clearTexture() const { return clearTex_; }
    // True the first time `what` is asked: for warnings that would otherwise repeat every frame.
    bool FirstWarning(const std::string& what) { return warned_.insert(what).second; }

    // Every mesh upload so far (a new or changed mesh's vertex and index data), and their bytes.
    uint64_t meshUploads() const { return meshUploads_; }
    uint64_t meshUploadBytes() const { return meshUploadBytes_; }

private:
    static void FreeTarget(GpuTarget& t);
    void Upload(GpuMesh& g, const MeshData& m);
    void UploadSkin(GpuMesh& g, const MeshData& m);

    std::string shaderFolder_;
    std::map<std::string, std::unique_ptr<Program>> programs_;
    std::unordered_map<const MeshData*, GpuMesh> meshes_;
    std::unordered_map<const Image*, GpuTexture> textures_;
    std::unordered_map<const RenderTexture*, GpuTarget> targets_;
    GLuint whiteTex_ = 0, clearTex_ = 0;
    GLuint skinUbo_ = 0;
    size_t skinStride_ = 0;  // bytes from one bone block to the next (the GL offset alignment kept)
    std::vector<Mat4> skinData_;
    std::unordered_map<const std::vector<Mat4>*, size_t> skinOffsets_;
    std::set<std::string> warned_;
    uint64_t meshUploads_ = 0, meshUploadBytes_ = 0;
};

}  // namespace eng::gpu
