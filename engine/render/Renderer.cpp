// The renderer's GL side lives here, behind the Renderer::Gl pimpl, so no GL type leaks into headers.
//
// GPU resources are caches keyed by the CPU objects they mirror (meshes, images, render textures, shader
// variants). Each entry keeps a weak_ptr to its source: an expired or replaced source means the entry is
// rebuilt or dropped (swept every 120 drawn frames), and a changed `version` means a re-upload. Uniforms are
// set by name from the material's property maps; a fixed list of defaults is set first on every draw so one
// material's values never leak into the next.
#include "engine/render/Renderer.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <map>
#include <set>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/assets/DataFile.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"

namespace eng {
namespace {

std::string ReadText(const std::string& path, bool& ok) {
    std::string text, why;
    ok = ReadDataFile(path, text, why);
    if (!ok && why != "no such file") log::Error("Renderer: shader {}: {}", path, why);
    return text;
}

// Used when a shader file is missing or does not compile: flat magenta-free neutral grey, so a broken shader
// shows as a plain surface instead of nothing.
const char* kFallbackVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
void main() { gl_Position = _MatrixVP * _ObjectToWorld * vec4(aPosition, 1.0); }
)";
const char* kFallbackFragment = R"(
uniform vec4 _Color;
out vec4 fragColor;
void main() { fragColor = vec4(_Color.rgb * 0.8, _Color.a); }
)";

struct Program {
    GLuint id = 0;
    std::unordered_map<std::string, GLint> locations;
    GLint Loc(const std::string& name) {
        auto it = locations.find(name);
        if (it != locations.end()) return it->second;
        const GLint l = glGetUniformLocation(id, name.c_str());
        locations.emplace(name, l);
        return l;
    }
};

struct GpuMesh {
    std::weak_ptr<MeshData> source;
    uint64_t version = ~0ull;
    GLuint vao = 0, vbo = 0, ebo = 0;
    GLsizei vertexCapacity = 0, indexCapacity = 0;
    std::vector<std::pair<uint32_t, uint32_t>> ranges;  // (first index, count) per sub-mesh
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

GLuint Compile(GLenum type, const std::string& src, const std::string& label) {
    const GLuint s = glCreateShader(type);
    const char* p = src.c_str();
    glShaderSource(s, 1, &p, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char logText[2048] = {};
        glGetShaderInfoLog(s, sizeof logText, nullptr, logText);
        log::Error("Shader {} does not compile ({}); using the fallback shader", label, logText);
        glDeleteShader(s);
        return 0;
    }
    return s;
}

GLuint Link(GLuint vs, GLuint fs, const std::string& label) {
    const GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char logText[2048] = {};
        glGetProgramInfoLog(p, sizeof logText, nullptr, logText);
        log::Error("Shader {} does not link ({}); using the fallback shader", label, logText);
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

void SetColorUniform(Program& p, const char* name, const Color& c) {
    const GLint l = p.Loc(name);
    if (l >= 0) glUniform4f(l, c.r, c.g, c.b, c.a);
}

bool IsTransparentQueue(int queue) {
    return queue >= 2500;
}

}  // namespace

struct Renderer::Gl {
    std::string shaderDir;
    std::map<std::string, std::unique_ptr<Program>> programs;
    std::unordered_map<const MeshData*, GpuMesh> meshes;
    std::unordered_map<const Image*, GpuTexture> textures;
    std::unordered_map<const RenderTexture*, GpuTarget> targets;
    GLuint whiteTex = 0, clearTex = 0;
    GLuint shadowFbo = 0, shadowTex = 0;
    int shadowSize = 0;
    GLuint emptyVao = 0;
    GLuint overlayVao = 0, overlayVbo = 0, overlayEbo = 0;
    uint64_t frames = 0;
    std::set<std::string> warned;
    int drawsSinceFlush = 0;

    // Shadow state for the current camera.
    bool shadowsOn = false;
    Mat4 shadowMatrix{1.0f};

    Program* GetProgram(const std::string& key, const std::string& vertexFile,
                        const std::string& fragmentFile, const std::vector<std::string>& defines,
                        bool withCommon) {
        auto it = programs.find(key);
        if (it != programs.end()) return it->second.get();
        auto prog = std::make_unique<Program>();
        std::string header = "#version 330 core\n";
        for (const auto& d : defines) header += "#define " + d + " 1\n";
        bool okV = false, okF = false, okC = true;
        std::string vs = ReadText(shaderDir + "/" + vertexFile, okV);
        std::string fs = ReadText(shaderDir + "/" + fragmentFile, okF);
        std::string common;
        if (withCommon) common = ReadText(shaderDir + "/common.glsl", okC);
        GLuint v = 0, f = 0;
        if (okV && okF && okC) {
            v = Compile(GL_VERTEX_SHADER, header + vs, key + " (" + vertexFile + ")");
            f = Compile(GL_FRAGMENT_SHADER, header + common + "\n#line 1\n" + fs,
                        key + " (" + fragmentFile + ")");
        } else {
            log::Error("Shader {}: cannot read {}/{} or {}; drawing it with the fallback shader", key,
                       shaderDir, vertexFile, fragmentFile);
        }
        if (v && f) prog->id = Link(v, f, key);
        if (!prog->id) {
            if (v) glDeleteShader(v);
            if (f) glDeleteShader(f);
            prog->id = Link(
                Compile(GL_VERTEX_SHADER, std::string("#version 330 core\n") + kFallbackVertex, "fallback"),
                Compile(GL_FRAGMENT_SHADER, std::string("#version 330 core\n") + kFallbackFragment,
                        "fallback"),
                "fallback");
        }
        Program* raw = prog.get();
        programs[key] = std::move(prog);
        glUseProgram(raw->id);
        // Fixed texture units: 0 main, 1 decal, 7 shadow map.
        if (GLint l = raw->Loc("_MainTex"); l >= 0) glUniform1i(l, 0);
        if (GLint l = raw->Loc("_DecalColorMap"); l >= 0) glUniform1i(l, 1);
        if (GLint l = raw->Loc("_ShadowMap"); l >= 0) glUniform1i(l, 7);
        return raw;
    }

    Program* ProgramFor(const Material& m) {
        const Shader& s = *m.shader();
        std::vector<std::string> defines = s.defines;
        for (const auto& k : m.keywords()) defines.push_back(k);
        std::string key = s.name;
        for (const auto& d : defines) key += "|" + d;
        return GetProgram(key, s.vertexFile, s.fragmentFile, defines, true);
    }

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

    GLuint Texture(const ImagePtr& img, GLuint fallback) {
        if (!img || img->empty()) return fallback;
        if (img->rgba.size() < static_cast<size_t>(img->width) * static_cast<size_t>(img->height) * 4) {
            if (warned.insert("img:" + img->name).second)
                log::Warning("Image '{}' has fewer bytes than {}x{} RGBA; drawn as plain white", img->name,
                             img->width, img->height);
            return fallback;
        }
        GpuTexture& t = textures[img.get()];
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

    GpuMesh* Mesh(const MeshPtr& mesh) {
        GpuMesh& g = meshes[mesh.get()];
        const bool stale = g.source.expired() || g.source.lock() != mesh;
        if (!stale && g.version == mesh->version) return &g;
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ebo);
        }
        const MeshData& m = *mesh;
        const size_t n = m.positions.size();
        std::vector<float> v(n * 12);
        for (size_t i = 0; i < n; ++i) {
            float* o = &v[i * 12];
            const Vec3 p = m.positions[i];
            const Vec3 nn = i < m.normals.size() ? m.normals[i] : Vec3(0, 1, 0);
            const Vec2 uv = i < m.uvs.size() ? m.uvs[i] : Vec2(0);
            const Color c = i < m.colors.size() ? m.colors[i] : Color::White();
            const float vals[12] = {p.x, p.y, p.z, nn.x, nn.y, nn.z, uv.x, uv.y, c.r, c.g, c.b, c.a};
            std::memcpy(o, vals, sizeof vals);
        }
        std::vector<uint32_t> idx;
        g.ranges.clear();
        for (const auto& sub : m.submeshes) {
            const uint32_t first = static_cast<uint32_t>(idx.size());
            for (uint32_t i : sub)
                if (i < n) idx.push_back(i);  // an index past the vertices is bad data: skip it
            g.ranges.push_back({first, static_cast<uint32_t>(idx.size()) - first});
        }
        if (idx.size() != m.AllIndices().size() && warned.insert("mesh:" + m.name).second)
            log::Warning("Mesh '{}' has triangle indices past its {} vertices; those are skipped", m.name, n);
        g.totalIndices = static_cast<uint32_t>(idx.size());
        glBindVertexArray(g.vao);
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(),
                     GL_DYNAMIC_DRAW);
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ebo);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx.size() * sizeof(uint32_t)),
                     idx.data(), GL_DYNAMIC_DRAW);
        const GLsizei stride = 12 * sizeof(float);
        const GLint sizes[4] = {3, 3, 2, 4};
        size_t offset = 0;
        for (GLuint a = 0; a < 4; ++a) {
            glEnableVertexAttribArray(a);
            glVertexAttribPointer(a, sizes[a], GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offset));
            offset += static_cast<size_t>(sizes[a]) * sizeof(float);
        }
        glBindVertexArray(0);
        g.source = mesh;
        g.version = mesh->version;
        return &g;
    }

    GpuTarget* Target(const RenderTexturePtr& rt) {
        GpuTarget& t = targets[rt.get()];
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
            FreeTarget(t);
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            return nullptr;
        }
        t.source = rt;
        t.width = w;
        t.height = h;
        return &t;
    }

    static void FreeTarget(GpuTarget& t) {
        if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
        if (t.color) glDeleteTextures(1, &t.color);
        if (t.depth) glDeleteRenderbuffers(1, &t.depth);
        t = GpuTarget{};
    }

    void EnsureShadowMap(int size) {
        if (shadowTex && shadowSize == size) return;
        if (shadowTex) glDeleteTextures(1, &shadowTex);
        if (!shadowFbo) glGenFramebuffers(1, &shadowFbo);
        glGenTextures(1, &shadowTex);
        glBindTexture(GL_TEXTURE_2D, shadowTex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                     nullptr);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex, 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        shadowSize = size;
    }

    void Sweep() {
        for (auto it = meshes.begin(); it != meshes.end();)
            if (it->second.source.expired()) {
                glDeleteVertexArrays(1, &it->second.vao);
                glDeleteBuffers(1, &it->second.vbo);
                glDeleteBuffers(1, &it->second.ebo);
                it = meshes.erase(it);
            } else {
                ++it;
            }
        for (auto it = textures.begin(); it != textures.end();)
            if (it->second.source.expired()) {
                glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        for (auto it = targets.begin(); it != targets.end();)
            if (it->second.source.expired()) {
                FreeTarget(it->second);
                it = targets.erase(it);
            } else {
                ++it;
            }
    }

    void FreeAll() {
        for (auto& [k, p] : programs) glDeleteProgram(p->id);
        programs.clear();
        for (auto& [k, m] : meshes) {
            glDeleteVertexArrays(1, &m.vao);
            glDeleteBuffers(1, &m.vbo);
            glDeleteBuffers(1, &m.ebo);
        }
        meshes.clear();
        for (auto& [k, t] : textures) glDeleteTextures(1, &t.id);
        textures.clear();
        for (auto& [k, t] : targets) FreeTarget(t);
        targets.clear();
        GLuint texs[3] = {whiteTex, clearTex, shadowTex};
        glDeleteTextures(3, texs);
        if (shadowFbo) glDeleteFramebuffers(1, &shadowFbo);
        GLuint vaos[2] = {emptyVao, overlayVao};
        glDeleteVertexArrays(2, vaos);
        GLuint bufs[2] = {overlayVbo, overlayEbo};
        glDeleteBuffers(2, bufs);
    }
};

Renderer::Renderer(Engine& engine)
    : engine_(engine), shaderDir_(std::string(SLOWSHOT_ASSETS_DIR) + "/shaders") {}

Renderer::~Renderer() {
    // The context may already be gone at exit; leaking GL names then is harmless, touching GL is not.
    if (gl_) gl_.release();  // NOLINT(bugprone-unused-return-value)
}

bool Renderer::hasGraphics() const {
    return gl_ != nullptr;
}

bool Renderer::InitGraphics() {
    if (gl_) return true;
    if (!SDL_GL_GetCurrentContext()) {
        log::Error("Renderer: no current OpenGL context; staying in null mode (nothing is drawn)");
        return false;
    }
    const int version = epoxy_gl_version();
    if (version < 33) {
        log::Error("Renderer: OpenGL {}.{} is older than the 3.3 the game needs; nothing is drawn",
                   version / 10, version % 10);
        return false;
    }
    gl_ = std::make_unique<Gl>();
    gl_->shaderDir = shaderDir_;
    const uint8_t white[4] = {255, 255, 255, 255}, clear[4] = {0, 0, 0, 0};
    gl_->whiteTex = gl_->MakeTexture(1, 1, white, false, true);
    gl_->clearTex = gl_->MakeTexture(1, 1, clear, false, true);
    glGenVertexArrays(1, &gl_->emptyVao);
    glGenVertexArrays(1, &gl_->overlayVao);
    glGenBuffers(1, &gl_->overlayVbo);
    glGenBuffers(1, &gl_->overlayEbo);
    glBindVertexArray(gl_->overlayVao);
    glBindBuffer(GL_ARRAY_BUFFER, gl_->overlayVbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->overlayEbo);
    static_assert(sizeof(Vertex2D) == 8 * sizeof(float), "Vertex2D is uploaded as 8 packed floats");
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D), reinterpret_cast<void*>(0));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(2 * sizeof(float)));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex2D),
                          reinterpret_cast<void*>(4 * sizeof(float)));
    glBindVertexArray(0);
    log::Info("Renderer: {} / {}", reinterpret_cast<const char*>(glGetString(GL_RENDERER)),
              reinterpret_cast<const char*>(glGetString(GL_VERSION)));
    return true;
}

void Renderer::ShutdownGraphics() {
    if (!gl_) return;
    gl_->FreeAll();
    gl_.reset();
}

void Renderer::SetDrawableSize(int width, int height) {
    width_ = std::max(1, width);
    height_ = std::max(1, height);
    Screen::SetSize(width_, height_);
}

std::vector<DrawItem> Renderer::CollectVisible(const Camera& camera) const {
    std::vector<DrawItem> items;
    const CameraView view{camera.transform().position(), camera.transform().forward(),
                          camera.transform().up()};
    for (RenderComponent* r : engine_.world().FindObjectsOfType<RenderComponent>()) {
        if (!r->enabled() || !camera.cullingMask.Contains(r->gameObject().layer())) continue;
        const Bounds b = r->worldBounds();
        if (!camera.IntersectsFrustum(b.center, b.extents + Vec3(1e-3f))) continue;
        r->CollectDraws(view, items);
    }
    // Stable: the passes of one renderer keep their list order (the outline's mask before its fill).
    const Vec3 eye = view.position, fwd = view.forward;
    auto depthOf = [&](const DrawItem& d) { return glm::dot(Vec3(d.model[3]) - eye, fwd); };
    std::stable_sort(items.begin(), items.end(), [&](const DrawItem& a, const DrawItem& b) {
        const int qa = a.material->renderQueue(), qb = b.material->renderQueue();
        if (qa != qb) return qa < qb;
        if (IsTransparentQueue(qa)) return depthOf(a) > depthOf(b);
        if (a.material->shader() != b.material->shader()) return a.material->shader() < b.material->shader();
        return depthOf(a) < depthOf(b);
    });
    return items;
}

void Renderer::Render() {
    if (!gl_ || !drawing_) return;
    const auto start = std::chrono::steady_clock::now();
    stats_ = {};
    ++gl_->frames;
    if (gl_->frames % 120 == 0) gl_->Sweep();
    // This engine's cameras (not the process's current engine's), by depth then creation order.
    std::vector<Camera*> cams;
    for (Camera* c : engine_.world().FindObjectsOfType<Camera>())
        if (c->enabled()) cams.push_back(c);
    std::stable_sort(cams.begin(), cams.end(),
                     [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
    for (Camera* c : cams)
        if (c->targetTexture && c->isActiveAndEnabled()) RenderCamera(*c);
    bool any = false;
    for (Camera* c : cams)
        if (!c->targetTexture && c->isActiveAndEnabled()) {
            RenderCamera(*c);
            any = true;
        }
    if (!any) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width_, height_);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    }

    // The overlay: straight alpha, no depth, scissor for clip rects.
    std::vector<const DrawList2D*> lists;
    if (overlaySource_)
        if (const DrawList2D* l = overlaySource_()) lists.push_back(l);
    for (const auto& l : submitted_) lists.push_back(&l);
    if (!lists.empty()) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width_, height_);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_STENCIL_TEST);
        glDepthMask(GL_FALSE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        Program* p = gl_->GetProgram("overlay2d", "overlay2d.vert", "overlay2d.frag", {}, false);
        glUseProgram(p->id);
        glUniform2f(p->Loc("_ScreenSize"), static_cast<float>(width_), static_cast<float>(height_));
        glBindVertexArray(gl_->overlayVao);
        glActiveTexture(GL_TEXTURE0);
        for (const DrawList2D* l : lists) {
            if (l->vertices.empty() || l->indices.empty()) continue;
            glBindBuffer(GL_ARRAY_BUFFER, gl_->overlayVbo);
            glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(l->vertices.size() * sizeof(Vertex2D)),
                         l->vertices.data(), GL_STREAM_DRAW);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gl_->overlayEbo);
            glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                         static_cast<GLsizeiptr>(l->indices.size() * sizeof(uint32_t)), l->indices.data(),
                         GL_STREAM_DRAW);
            for (const DrawCommand2D& cmd : l->commands) {
                if (cmd.indexCount == 0) continue;
                if (static_cast<size_t>(cmd.indexOffset) + cmd.indexCount > l->indices.size()) {
                    if (gl_->warned.insert("overlay-range").second)
                        log::Warning("Overlay command reads indices {}..{} of {}; skipped", cmd.indexOffset,
                                     cmd.indexOffset + cmd.indexCount, l->indices.size());
                    continue;
                }
                if (cmd.clip) {
                    glEnable(GL_SCISSOR_TEST);
                    const auto& c = *cmd.clip;
                    glScissor(static_cast<GLint>(c.x),
                              static_cast<GLint>(static_cast<float>(height_) - c.y - c.height),
                              static_cast<GLsizei>(std::max(0.0f, c.width)),
                              static_cast<GLsizei>(std::max(0.0f, c.height)));
                } else {
                    glDisable(GL_SCISSOR_TEST);
                }
                glBindTexture(GL_TEXTURE_2D, gl_->Texture(cmd.texture, gl_->whiteTex));
                glDrawElements(
                    GL_TRIANGLES, static_cast<GLsizei>(cmd.indexCount), GL_UNSIGNED_INT,
                    reinterpret_cast<void*>(static_cast<size_t>(cmd.indexOffset) * sizeof(uint32_t)));
                ++stats_.drawCalls;
            }
        }
        glDisable(GL_SCISSOR_TEST);
        glBindVertexArray(0);
    }
    if (afterOverlay_) afterOverlay_();
    stats_.renderMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void Renderer::EndFrame() {
    // Submitted overlays live for one frame, drawn or not (headless frames draw nothing).
    submitted_.clear();
}

void Renderer::RenderCamera(Camera& camera) {
    if (!gl_) return;
    Gl& g = *gl_;
    ++stats_.cameras;
    GpuTarget* target = camera.targetTexture ? g.Target(camera.targetTexture) : nullptr;
    if (camera.targetTexture && !target) return;
    const int fullW = target ? target->width : width_, fullH = target ? target->height : height_;
    const std::vector<DrawItem> items = CollectVisible(camera);
    const Time& time = engine_.time();
    const float t = static_cast<float>(time.time());

    // Shadow pass: an orthographic box along the light around the camera's focus, snapped to whole texels so
    // the shadow edges do not crawl as the camera moves.
    Light* light = nullptr;
    for (Light* l : engine_.world().FindObjectsOfType<Light>())
        if (l->enabled()) {
            light = l;
            break;
        }
    const Vec3 lightDir = light ? light->direction() : glm::normalize(Vec3(0.4f, -1.0f, 0.3f));
    const Vec3 lightColor =
        light ? Vec3(light->color.r, light->color.g, light->color.b) * light->intensity : Vec3(0.9f);
    g.shadowsOn = false;
    if (light && light->shadows && settings_.shadowMapSize > 0) {
        const int size = std::clamp(settings_.shadowMapSize, 256, 4096);
        g.EnsureShadowMap(size);
        const float radius = settings_.shadowDistance * 0.5f;
        Vec3 focus = camera.transform().position() + camera.transform().forward() * radius;
        const Vec3 up = std::abs(lightDir.y) > 0.99f ? kForward : kUp;
        Mat4 lightView = glm::lookAtRH(Vec3(0.0f), lightDir, up);
        Vec3 fl = Vec3(lightView * Vec4(focus, 1.0f));
        const float texel = 2.0f * radius / static_cast<float>(size);
        fl.x = std::floor(fl.x / texel) * texel;
        fl.y = std::floor(fl.y / texel) * texel;
        const Mat4 lightProj = glm::ortho(fl.x - radius, fl.x + radius, fl.y - radius, fl.y + radius,
                                          -fl.z - radius * 3.0f, -fl.z + radius * 3.0f);
        const Mat4 lightVP = lightProj * lightView;
        const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
        g.shadowMatrix = glm::translate(Mat4(1.0f), Vec3(0, 0, -light->shadowBias)) * bias * lightVP;
        glBindFramebuffer(GL_FRAMEBUFFER, g.shadowFbo);
        glViewport(0, 0, size, size);
        glDepthMask(GL_TRUE);
        glClear(GL_DEPTH_BUFFER_BIT);
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LEQUAL);
        glDisable(GL_BLEND);
        glDisable(GL_STENCIL_TEST);
        glEnable(GL_CULL_FACE);
        glCullFace(GL_BACK);
        glFrontFace(GL_CW);
        glEnable(GL_POLYGON_OFFSET_FILL);
        glPolygonOffset(1.5f, 2.0f);
        Program* sp = g.GetProgram("shadow", "shadow.vert", "shadow.frag", {}, false);
        glUseProgram(sp->id);
        glUniformMatrix4fv(sp->Loc("_MatrixVP"), 1, GL_FALSE, glm::value_ptr(lightVP));
        // Casters come from every renderer, not only those the camera sees: an off-screen wall still shades.
        std::vector<DrawItem> casters;
        const CameraView view{camera.transform().position(), camera.transform().forward(),
                              camera.transform().up()};
        for (RenderComponent* r : engine_.world().FindObjectsOfType<RenderComponent>())
            if (r->enabled() && r->castShadows && camera.cullingMask.Contains(r->gameObject().layer()))
                r->CollectDraws(view, casters);
        for (const DrawItem& d : casters) {
            if (!d.castShadows || IsTransparentQueue(d.material->renderQueue())) continue;
            GpuMesh* m = g.Mesh(d.mesh);
            glUniformMatrix4fv(sp->Loc("_ObjectToWorld"), 1, GL_FALSE, glm::value_ptr(d.model));
            glBindVertexArray(m->vao);
            const auto range = d.submesh >= 0 && static_cast<size_t>(d.submesh) < m->ranges.size()
                                   ? m->ranges[static_cast<size_t>(d.submesh)]
                                   : std::pair<uint32_t, uint32_t>{0, m->totalIndices};
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.second), GL_UNSIGNED_INT,
                           reinterpret_cast<void*>(static_cast<size_t>(range.first) * sizeof(uint32_t)));
            ++stats_.drawCalls;
            ++stats_.shadowCasters;
            if (flushEveryDrawCalls > 0 && ++g.drawsSinceFlush >= flushEveryDrawCalls) {
                glFlush();
                g.drawsSinceFlush = 0;
            }
        }
        glDisable(GL_POLYGON_OFFSET_FILL);
        g.shadowsOn = true;
    }

    glBindFramebuffer(GL_FRAMEBUFFER, target ? target->fbo : 0);
    const GLint vx = static_cast<GLint>(camera.rect.x * static_cast<float>(fullW));
    const GLint vy = static_cast<GLint>(camera.rect.y * static_cast<float>(fullH));
    const GLsizei vw = std::max(1, static_cast<int>(camera.rect.width * static_cast<float>(fullW) + 0.5f));
    const GLsizei vh = std::max(1, static_cast<int>(camera.rect.height * static_cast<float>(fullH) + 0.5f));
    glViewport(vx, vy, vw, vh);
    glEnable(GL_SCISSOR_TEST);
    glScissor(vx, vy, vw, vh);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearStencil(0);
    const Mat4 view = camera.worldToCameraMatrix();
    const Mat4 proj = camera.projectionMatrix();
    const Mat4 vp = proj * view;
    const Vec3 eye = camera.transform().position();
    switch (camera.clearFlags) {
        case ClearFlags::SolidColor: {
            const Color& c = camera.backgroundColor;
            glClearColor(c.r, c.g, c.b, c.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        }
        case ClearFlags::Skybox: {
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            glDisable(GL_DEPTH_TEST);
            glDisable(GL_BLEND);
            glDisable(GL_CULL_FACE);
            glDisable(GL_STENCIL_TEST);
            Program* p = g.GetProgram("sky", "sky.vert", "sky.frag", {}, false);
            glUseProgram(p->id);
            const Mat4 inv = glm::inverse(vp);
            glUniformMatrix4fv(p->Loc("_InverseVP"), 1, GL_FALSE, glm::value_ptr(inv));
            glUniform3fv(p->Loc("_WorldSpaceCameraPos"), 1, glm::value_ptr(eye));
            const auto rgb = [](const Color& c) { return Vec3(c.r, c.g, c.b); };
            glUniform3fv(p->Loc("_SkyTop"), 1, glm::value_ptr(rgb(settings_.skyTop)));
            glUniform3fv(p->Loc("_SkyHorizon"), 1, glm::value_ptr(rgb(settings_.skyHorizon)));
            glUniform3fv(p->Loc("_SkyGround"), 1, glm::value_ptr(rgb(settings_.fogColor)));
            glUniform3fv(p->Loc("_LightDir"), 1, glm::value_ptr(lightDir));
            glUniform3fv(p->Loc("_LightColor"), 1, glm::value_ptr(lightColor));
            glBindVertexArray(g.emptyVao);
            glDrawArrays(GL_TRIANGLES, 0, 3);
            ++stats_.drawCalls;
            break;
        }
        case ClearFlags::DepthOnly:
            glClear(GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
            break;
        case ClearFlags::Nothing:
            break;
    }

    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CW);  // the engine's front faces wind clockwise on screen
    glActiveTexture(GL_TEXTURE7);
    glBindTexture(GL_TEXTURE_2D, g.shadowTex);
    Program* current = nullptr;
    for (const DrawItem& d : items) {
        const Material& mat = *d.material;
        const Shader& s = *mat.shader();
        Program* p = g.ProgramFor(mat);
        if (p != current) {
            glUseProgram(p->id);
            current = p;
            glUniformMatrix4fv(p->Loc("_MatrixVP"), 1, GL_FALSE, glm::value_ptr(vp));
            glUniform3fv(p->Loc("_WorldSpaceCameraPos"), 1, glm::value_ptr(eye));
            glUniform4f(p->Loc("_Time"), t / 20.0f, t, t * 2.0f, t * 3.0f);
            glUniform3fv(p->Loc("_LightDir"), 1, glm::value_ptr(lightDir));
            glUniform3fv(p->Loc("_LightColor"), 1, glm::value_ptr(lightColor));
            const Color& sky = settings_.ambientSky;
            const Color& ground = settings_.ambientGround;
            glUniform3f(p->Loc("_AmbientSky"), sky.r, sky.g, sky.b);
            glUniform3f(p->Loc("_AmbientGround"), ground.r, ground.g, ground.b);
            SetColorUniform(*p, "_FogColor", settings_.fogColor);
            glUniform3f(p->Loc("_FogParams"), settings_.fogStart, settings_.fogEnd,
                        settings_.fog ? 1.0f : 0.0f);
            glUniformMatrix4fv(p->Loc("_ShadowMatrix"), 1, GL_FALSE, glm::value_ptr(g.shadowMatrix));
            glUniform1f(p->Loc("_ShadowStrength"),
                        light ? std::clamp(light->shadowStrength, 0.0f, 1.0f) : 0.0f);
            glUniform1f(p->Loc("_ShadowsOn"), g.shadowsOn ? 1.0f : 0.0f);
        }
        // Per-draw state from the shader.
        glColorMask(s.colorWrite, s.colorWrite, s.colorWrite, s.colorWrite);
        glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
        glDepthFunc(s.depthTest == DepthTest::LessEqual ? GL_LEQUAL
                    : s.depthTest == DepthTest::Always  ? GL_ALWAYS
                                                        : GL_GREATER);
        if (s.cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(s.cull == CullMode::Back ? GL_BACK : GL_FRONT);
        }
        switch (s.blend) {
            case BlendMode::Opaque:
                glDisable(GL_BLEND);
                break;
            case BlendMode::Alpha:
                glEnable(GL_BLEND);
                glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
            case BlendMode::Additive:
                glEnable(GL_BLEND);
                glBlendFunc(GL_SRC_ALPHA, GL_ONE);
                break;
            case BlendMode::Premultiplied:
                glEnable(GL_BLEND);
                glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
                break;
        }
        switch (s.stencil) {
            case StencilOp::None:
                glDisable(GL_STENCIL_TEST);
                break;
            case StencilOp::WriteOne:
                glEnable(GL_STENCIL_TEST);
                glStencilFunc(GL_ALWAYS, 1, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
                break;
            case StencilOp::NotEqualOne:
                glEnable(GL_STENCIL_TEST);
                glStencilFunc(GL_NOTEQUAL, 1, 0xFF);
                glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
                break;
        }
        // Per-object uniforms, then neutral defaults, then the material's values, then the property block's.
        glUniformMatrix4fv(p->Loc("_ObjectToWorld"), 1, GL_FALSE, glm::value_ptr(d.model));
        const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(d.model)));
        glUniformMatrix3fv(p->Loc("_NormalMatrix"), 1, GL_FALSE, glm::value_ptr(normalMatrix));
        glUniform1f(p->Loc("_ReceiveShadows"), d.receiveShadows ? 1.0f : 0.0f);
        SetColorUniform(*p, "_Color", Color::White());
        SetColorUniform(*p, "_EmissionColor", Color::Clear());
        glUniform4f(p->Loc("_MainTex_ST"), 1, 1, 0, 0);
        glUniform1f(p->Loc("_Grayscale"), 0.0f);
        glUniform1f(p->Loc("_Burn"), 1.0f);
        glUniform1f(p->Loc("_OutlineWidth"), 0.0f);
        glUniform1f(p->Loc("_Look"), 0.0f);
        SetColorUniform(*p, "_DeepColor", Color::Clear());
        GLuint mainTex = g.whiteTex, decalTex = g.clearTex;
        auto apply = [&](const PropertySet& props) {
            for (const auto& [name, c] : props.colors) SetColorUniform(*p, name.c_str(), c);
            for (const auto& [name, f] : props.floats)
                if (GLint l = p->Loc(name); l >= 0) glUniform1f(l, f);
            for (const auto& [name, v] : props.vectors)
                if (GLint l = p->Loc(name); l >= 0) glUniform4f(l, v.x, v.y, v.z, v.w);
            for (const auto& [name, img] : props.textures) {
                if (name == "_MainTex")
                    mainTex = g.Texture(img, g.whiteTex);
                else if (name == "_DecalColorMap")
                    decalTex = g.Texture(img, g.clearTex);
            }
        };
        apply(mat.properties());
        if (d.block) apply(d.block->properties());
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, mainTex);
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, decalTex);

        GpuMesh* m = g.Mesh(d.mesh);
        const auto range = d.submesh >= 0 && static_cast<size_t>(d.submesh) < m->ranges.size()
                               ? m->ranges[static_cast<size_t>(d.submesh)]
                               : std::pair<uint32_t, uint32_t>{0, m->totalIndices};
        if (range.second == 0) continue;
        glBindVertexArray(m->vao);
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(range.second), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(range.first) * sizeof(uint32_t)));
        ++stats_.drawCalls;
        stats_.triangles += static_cast<int>(range.second / 3);
        if (flushEveryDrawCalls > 0 && ++g.drawsSinceFlush >= flushEveryDrawCalls) {
            glFlush();
            g.drawsSinceFlush = 0;
        }
    }
    glBindVertexArray(0);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);

    if (camera.targetTexture) {
        RenderTexture& rt = *camera.targetTexture;
        ++rt.renderCount;
        if (rt.readBack) {
            if (!rt.image) rt.image = std::make_shared<Image>();
            Image& img = *rt.image;
            img.width = target->width;
            img.height = target->height;
            img.rgba.resize(static_cast<size_t>(img.width) * static_cast<size_t>(img.height) * 4);
            std::vector<uint8_t> rows(img.rgba.size());
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            glReadPixels(0, 0, img.width, img.height, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
            const size_t stride = static_cast<size_t>(img.width) * 4;
            for (int y = 0; y < img.height; ++y)
                std::memcpy(&img.rgba[static_cast<size_t>(y) * stride],
                            &rows[static_cast<size_t>(img.height - 1 - y) * stride], stride);
            img.MarkChanged();
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
}

void Renderer::Finish() const {
    if (gl_) glFinish();
}

Image Renderer::ReadPixels() const {
    Image img;
    if (!gl_ || width_ <= 0 || height_ <= 0) return img;
    img.name = "Frame";
    img.width = width_;
    img.height = height_;
    img.rgba.resize(static_cast<size_t>(width_) * static_cast<size_t>(height_) * 4);
    std::vector<uint8_t> rows(img.rgba.size());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width_, height_, GL_RGBA, GL_UNSIGNED_BYTE, rows.data());
    const size_t stride = static_cast<size_t>(width_) * 4;
    for (int y = 0; y < height_; ++y)
        std::memcpy(&img.rgba[static_cast<size_t>(y) * stride],
                    &rows[static_cast<size_t>(height_ - 1 - y) * stride], stride);
    // The frame is opaque whatever alpha blending left in the buffer.
    for (size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    img.MarkChanged();
    return img;
}

bool Renderer::Screenshot(const std::string& path) const {
    if (!gl_) {
        log::Error("Screenshot {}: there is no graphics context (null renderer); no file written", path);
        return false;
    }
    return SavePng(ReadPixels(), path);
}

}  // namespace eng
