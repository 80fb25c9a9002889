/*
 * Turns the plain descriptions of primitives, materials and property blocks into engine objects
 * and reads PNG textures. The mesh, texture and material builders share one pattern: spell the
 * input as a key, return the living object stored under it, or else build one and store a weak
 * pointer. BuildMaterial calls LoadTexture, so materials with different descriptions can still
 * share an image. The caches are function statics without a lock, which is why calls stay on one
 * thread.
 */
#include "engine/render/RenderData.h"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO_WARNINGS
#include <stb_image.h>

#include <algorithm>
#include <cstring>
#include <sstream>
#include <unordered_map>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"

namespace eng {

namespace {

// Caches hold weak pointers: an entry lives while a renderer holds it, and a later identical description
// rebuilds it. Keys spell every value of the description.
template <class T>
using WeakCache = std::unordered_map<std::string, std::weak_ptr<T>>;

// lock() gives null once the last holder has let go. The stale entry is then removed, and the
// caller builds the object again under the same key.
template <class T>
std::shared_ptr<T> FromCache(WeakCache<T>& cache, const std::string& key) {
    auto it = cache.find(key);
    if (it == cache.end()) return nullptr;
    auto p = it->second.lock();
    if (!p) cache.erase(it);
    return p;
}

// An explicit root wins, then that of the current asset service, then the folder fixed at build
// time, so textures can be found even with no service running.
std::filesystem::path RootOr(const std::filesystem::path& root) {
    if (!root.empty()) return root;
    if (Assets* a = Assets::TryCurrent()) return a->root();
    return SLOWSHOT_ASSETS_DIR;
}

// The separators keep neighbouring numbers apart: without them 1 then 23 and 12 then 3 would both
// read 123.
void Put(std::ostringstream& o, const Color& c) {
    o << c.r << ',' << c.g << ',' << c.b << ',' << c.a << ';';
}
void Put(std::ostringstream& o, const Vec4& v) {
    o << v.x << ',' << v.y << ',' << v.z << ',' << v.w << ';';
}

}  // namespace

MeshPtr BuildPrimitive(const PrimitiveDesc& d) {
    static WeakCache<MeshData> cache;
    // Clamped before the key is made, so that requests for 1 and 3 segments share one three-sided
    // mesh.
    const int segments = std::max(3, d.segments);
    const int rings = std::max(2, d.rings);
    std::ostringstream k;
    // Values the shape ignores are part of the key too, so two equal cubes with different radius
    // values are separate meshes.
    k << static_cast<int>(d.primitive) << '|' << d.size.x << ',' << d.size.y << ',' << d.size.z << '|'
      << d.radius << '|' << d.height << '|' << segments << '|' << rings << '|' << d.subdivisions;
    const std::string key = k.str();
    if (auto hit = FromCache(cache, key)) return hit;
    MeshPtr m;
    switch (d.primitive) {
        case PrimitiveType::Cube: m = Mesh::Box(d.size); break;
        case PrimitiveType::Sphere: m = Mesh::Sphere(d.radius, segments, rings); break;
        case PrimitiveType::Capsule: m = Mesh::Capsule(d.radius, d.height, segments, rings); break;
        case PrimitiveType::Cylinder: m = Mesh::Cylinder(d.radius, d.height, segments); break;
        case PrimitiveType::Plane: m = Mesh::Plane({d.size.x, d.size.z}, std::max(1, d.subdivisions)); break;
        case PrimitiveType::Quad: m = Mesh::Quad({d.size.x, d.size.y}); break;
    }
    cache[key] = m;
    return m;
}

ImagePtr LoadTexture(const std::string& key, const std::filesystem::path& assetsRoot) {
    static WeakCache<Image> cache;
    // Has to precede the next test, because front() on an empty string is undefined.
    if (key.empty()) return nullptr;
    // Two dots are refused anywhere in the key, even inside a name such as "wood..old".
    if (key.find("..") != std::string::npos || key.front() == '/' || key.find('\\') != std::string::npos) {
        log::Warning("texture \"{}\": keys stay inside the assets folder; drawing without the texture", key);
        return nullptr;
    }
    const std::filesystem::path file = RootOr(assetsRoot) / (key + ".png");
    // Normalising lets "a/./b" and "a/b" share one entry, and the root in the path keeps equal
    // keys under different roots apart.
    const std::string cacheKey = file.lexically_normal().string();
    if (auto hit = FromCache(cache, cacheKey)) return hit;
    int w = 0, h = 0, channels = 0;
    // Asking for 4 channels makes stb expand every file to RGBA, which the size computed below
    // relies on. `channels` receives the file's own count.
    stbi_uc* pixels = stbi_load(file.string().c_str(), &w, &h, &channels, 4);
    // A failure is not cached, so the next call tries the file again.
    if (!pixels) {
        log::Warning("texture \"{}\": cannot read {} ({}); drawing without the texture", key, file.string(),
                     stbi_failure_reason() ? stbi_failure_reason() : "unknown error");
        return nullptr;
    }
    auto img = std::make_shared<Image>();
    img->name = key;
    img->width = w;
    img->height = h;
    // The product is taken in size_t so that a large image does not overflow int. The pixels are
    // copied, which lets stb's buffer be freed right after.
    img->rgba.assign(pixels, pixels + static_cast<size_t>(w) * static_cast<size_t>(h) * 4);
    img->repeat = true;
    stbi_image_free(pixels);
    img->MarkChanged();
    cache[cacheKey] = img;
    return img;
}

MaterialPtr BuildMaterial(const MaterialDesc& d, const std::filesystem::path& assetsRoot) {
    static WeakCache<Material> cache;
    const std::filesystem::path root = RootOr(assetsRoot);
    // No shader named: the default one, by its name, so a description naming it shares the material.
    const std::string shader = d.shader.empty() ? Shader::Default()->name : d.shader;
    // The maps iterate in name order, so the order of properties in the data does not matter.
    // Keywords are a list, and the same ones in another order make a second material.
    std::ostringstream k;
    k << root.string() << '|' << d.name << '|' << shader << '|';
    Put(k, d.color);
    k << d.texture << '|' << d.textureScale.x << ',' << d.textureScale.y << ',' << d.textureOffset.x << ','
      << d.textureOffset.y << '|';
    for (auto& [n, v] : d.floats) k << n << '=' << v << ';';
    k << '|';
    // The comma operator joins both writes into the single statement of the loop body.
    for (auto& [n, v] : d.colors) k << n << '=', Put(k, v);
    k << '|';
    for (auto& [n, v] : d.vectors) k << n << '=', Put(k, v);
    k << '|';
    for (auto& [n, v] : d.textures) k << n << '=' << v << ';';
    k << '|';
    for (auto& w : d.keywords) k << w << ';';
    k << '|' << d.renderQueue;
    const std::string key = k.str();
    if (auto hit = FromCache(cache, key)) return hit;

    auto m = std::make_shared<Material>(Shader::Find(shader));
    m->name = d.name.empty() ? shader : d.name;
    m->SetColor(d.color);
    if (!d.texture.empty()) {
        if (ImagePtr tex = LoadTexture(d.texture, root)) m->SetMainTexture(std::move(tex));
        // Scale and offset are set even if the file failed to load, but not when no texture is
        // named.
        m->SetTextureScale("_MainTex", d.textureScale);
        m->SetTextureOffset("_MainTex", d.textureOffset);
    }
    for (auto& [n, v] : d.floats) m->SetFloat(n, v);
    for (auto& [n, v] : d.colors) m->SetColor(n, v);
    for (auto& [n, v] : d.vectors) m->SetVector(n, v);
    // Runs after the main texture is set, so a "_MainTex" entry here replaces it if its file
    // loads.
    for (auto& [n, v] : d.textures)
        if (ImagePtr tex = LoadTexture(v, root)) m->SetTexture(n, std::move(tex));
    for (auto& w : d.keywords) m->EnableKeyword(w);
    // Zero is a real queue value, and any negative number keeps the shader's own.
    if (d.renderQueue >= 0) m->SetRenderQueue(d.renderQueue);
    cache[key] = m;
    return m;
}

// Not cached, unlike the builders above: each call returns a new block that its renderer may
// change alone.
MaterialPropertyBlockPtr BuildPropertyBlock(const PropertyBlockDesc& d) {
    auto b = std::make_shared<MaterialPropertyBlock>();
    for (auto& [n, v] : d.floats) b->SetFloat(n, v);
    for (auto& [n, v] : d.colors) b->SetColor(n, v);
    for (auto& [n, v] : d.vectors) b->SetVector(n, v);
    return b;
}

}  // namespace eng
