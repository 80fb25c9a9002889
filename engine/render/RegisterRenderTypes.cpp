/*
 * Tells the type registry how template data fills cameras, lights and the components that draw.
 * Members holding plain values are bound by member pointer. A mesh, material, texture or particle
 * preset goes through a pair of functions instead: one makes the object from its description, the
 * other hands the result to the component. The making is done by the RenderData and
 * ParticlePresets functions, while the key names and the wiring live here. Enums and records are
 * registered ahead of the fields made of them, and a component ahead of the extra keys bound to
 * it, so keep that order when adding a type.
 */
#include "engine/render/RegisterRenderTypes.h"

#include <cassert>
#include <typeindex>

#include "engine/assets/Assets.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MaterialFields.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticlePresets.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/RenderData.h"

namespace eng {

namespace {

// T has to offer SetSharedMaterials and SetPropertyBlock, as RenderComponent does, and is
// registered by Renderer<T> before this adds its keys.
template <class T>
void BindMaterials(TypeRegistry& r) {
    BindBuiltField<T, std::vector<MaterialDesc>>(
        r, "materials",
        [](const std::vector<MaterialDesc>& v, ParseContext& ctx, const std::string&) {
            std::vector<MaterialPtr> out;
            // The order of the data is kept because slot i draws sub-mesh i: the third description
            // becomes the material of sub-mesh 2.
            for (auto& d : v) out.push_back(BuildMaterial(d, AssetsRootOf(ctx)));
            return out;
        },
        [](T& c, const std::vector<MaterialPtr>& m) { c.SetSharedMaterials(m); });
    // This key and "materials" both replace the whole list, so they do not add up. A template
    // giving three "materials" and one "material" ends with three or one, depending on which is
    // applied last.
    BindBuiltField<T, MaterialDesc>(
        r, "material",
        [](const MaterialDesc& d, ParseContext& ctx, const std::string&) {
            // If the context yields an empty root, BuildMaterial falls back to the root of the
            // current asset service.
            return BuildMaterial(d, AssetsRootOf(ctx));
        },
        [](T& c, const MaterialPtr& m) { c.SetSharedMaterials({m}); });
    // The first function passes the description through unchanged, so the block is made in the
    // setter, anew for each component it is applied to. Calling BuildPropertyBlock in the first
    // function would hand one block to several renderers, and a later change to it would show on
    // all of them.
    BindBuiltField<T, PropertyBlockDesc>(
        r, "propertyBlock", [](const PropertyBlockDesc& d, ParseContext&, const std::string&) { return d; },
        // One block per renderer: blocks are the per-object override, and code may change them later.
        [](T& c, const PropertyBlockDesc& d) { c.SetPropertyBlock(BuildPropertyBlock(d)); });
}

// Registers a drawing component with the fields common to the renderers and returns its binder, so
// that the caller can chain the fields particular to T.
template <class T>
FieldBinder<T> Renderer(TypeRegistry& r, const char* name) {
    auto b = r.Component<T>(name);
    b.Field("castShadows", &T::castShadows)
        .Field("receiveShadows", &T::receiveShadows)
        .Field("sortingOrder", &T::sortingOrder);
    return b;
}

void RegisterParticleSettings(TypeRegistry& r) {
    // These strings are the spellings that data uses. Renaming one breaks the templates that
    // contain it, while renaming the enumerator alone does not.
    r.Enum<ParticleShape>({{"Sphere", ParticleShape::Sphere},
                           {"Hemisphere", ParticleShape::Hemisphere},
                           {"Cone", ParticleShape::Cone},
                           {"Box", ParticleShape::Box}});
    r.Enum<SimulationSpace>({{"World", SimulationSpace::World}, {"Local", SimulationSpace::Local}});
    r.Enum<ParticleLook>({{"SoftDisc", ParticleLook::SoftDisc},
                          {"Square", ParticleLook::Square},
                          {"Streak", ParticleLook::Streak},
                          {"Feather", ParticleLook::Feather}});
    r.Record<MinMax>("MinMax").Field("min", &MinMax::min).Field("max", &MinMax::max);
    r.Record<ParticleBurst>("ParticleBurst")
        .Field("time", &ParticleBurst::time)
        .Field("count", &ParticleBurst::count);
    // BindParticleSettings compiles the "settings" object through this record, so a new
    // ParticleSettings member needs a line here before data can set it.
    r.Record<ParticleSettings>("ParticleSettings")
        .Field("duration", &ParticleSettings::duration)
        .Field("looping", &ParticleSettings::looping)
        .Field("playOnAwake", &ParticleSettings::playOnAwake)
        .Field("startDelay", &ParticleSettings::startDelay)
        .Field("startLifetime", &ParticleSettings::startLifetime)
        .Field("startSpeed", &ParticleSettings::startSpeed)
        .Field("startSize", &ParticleSettings::startSize)
        .Field("startRotation", &ParticleSettings::startRotation)
        .Field("rotationSpeed", &ParticleSettings::rotationSpeed)
        .Field("startColorA", &ParticleSettings::startColorA)
        .Field("startColorB", &ParticleSettings::startColorB)
        .Field("gravityModifier", &ParticleSettings::gravityModifier)
        .Field("drag", &ParticleSettings::drag)
        .Field("rateOverTime", &ParticleSettings::rateOverTime)
        .Field("bursts", &ParticleSettings::bursts)
        .Field("shape", &ParticleSettings::shape)
        .Field("radius", &ParticleSettings::radius)
        .Field("coneAngle", &ParticleSettings::coneAngle)
        .Field("boxSize", &ParticleSettings::boxSize)
        .Field("colorOverLifetime", &ParticleSettings::colorOverLifetime)
        .Field("sizeOverLifetime", &ParticleSettings::sizeOverLifetime)
        .Field("simulationSpace", &ParticleSettings::simulationSpace)
        .Field("maxParticles", &ParticleSettings::maxParticles)
        .Field("additive", &ParticleSettings::additive)
        .Field("look", &ParticleSettings::look)
        .Field("streakLength", &ParticleSettings::streakLength)
        .Field("useUnscaledTime", &ParticleSettings::useUnscaledTime);
}

// "settings": the named preset (or the defaults) with the members the data names changed. Only the keys
// present are applied, so a level can loop a preset without restating it.
void BindParticleSettings(TypeRegistry& r) {
    // The lookup hands back a const entry, and the cast is what allows a hand-written compile
    // function to be added to it. The usual binding does not fit here because the result depends
    // on a preset and on which keys are present.
    auto* info = const_cast<ComponentType*>(r.FindComponent(std::type_index(typeid(ParticleSystem))));
    assert(info && "ParticleSystem is registered first");
    info->fields["settings"].compile = [](const Json& j, ParseContext& ctx,
                                          const std::string& path) -> ObjectSetter {
        // An empty setter is returned after the error, so there is nothing to apply and the rest
        // of the template can still be compiled.
        if (!j.is_object()) {
            ctx.Error(path, "expected a ParticleSettings object, got " + assets_detail::Describe(j) +
                                "; the system keeps its settings");
            return {};
        }
        // Starts from the defaults, which stay in place when "preset" is absent or not accepted.
        ParticleSettings s;
        if (auto p = j.find("preset"); p != j.end()) {
            // The string test comes first because get<std::string>() throws on any other JSON
            // type. With "preset": 5 the error is reported at the path ending in /preset, and the
            // remaining keys are still applied, on top of the defaults.
            if (!p->is_string() || !ParticlePresets::Exists(p->get<std::string>())) {
                ctx.Error(path + "/preset", "no particle preset " + assets_detail::Describe(*p) +
                                                "; the default settings are used");
            } else {
                s = ParticlePresets::Get(p->get<std::string>());
            }
        }
        // Looked up when a template is compiled, not when this function runs, so the record has to
        // be registered before the first template with "settings" is compiled.
        const RecordType* rec = ctx.registry().FindRecord(typeid(ParticleSettings));
        assert(rec && "RegisterParticleSettings ran");
        // The setters run here on the local copy, after the preset was loaded into it, so keys in
        // the data win. With a preset whose looping is false and the data "looping": true, only
        // looping changes and the preset's other values remain. "preset" is passed separately
        // because it was read above and is not a member of the record.
        for (auto& set : rec->CompileFields(j, ctx, path, {"preset"})) set(&s, ApplyContext{});
        // Captures the finished settings by value because the setter outlives this call. The JSON
        // is not read again when it is applied. The cast from void* holds because the setter is
        // stored under ParticleSystem's own entry.
        return [s](void* object, const ApplyContext&) { static_cast<ParticleSystem*>(object)->Configure(s); };
    };
}

}  // namespace

// Adding a renderer type takes two calls, Renderer<T> for the common flags and then
// BindMaterials<T> for the material keys.
void RegisterRenderTypes(TypeRegistry& r) {
    r.Enum<ClearFlags>({{"Skybox", ClearFlags::Skybox},
                        {"SolidColor", ClearFlags::SolidColor},
                        {"DepthOnly", ClearFlags::DepthOnly},
                        {"Nothing", ClearFlags::Nothing}});
    r.Record<Rect>("Rect")
        .Field("x", &Rect::x)
        .Field("y", &Rect::y)
        .Field("width", &Rect::width)
        .Field("height", &Rect::height);
    r.Component<Camera>("Camera")
        .Field("orthographic", &Camera::orthographic)
        .Field("fieldOfView", &Camera::fieldOfView)
        .Field("orthographicSize", &Camera::orthographicSize)
        .Field("nearClipPlane", &Camera::nearClipPlane)
        .Field("farClipPlane", &Camera::farClipPlane)
        .Field("rect", &Camera::rect)
        .Field("clearFlags", &Camera::clearFlags)
        .Field("backgroundColor", &Camera::backgroundColor)
        .Field("cullingMask", &Camera::cullingMask)
        .Field("depth", &Camera::depth);
    r.Component<Light>("Light")
        .Field("color", &Light::color)
        .Field("intensity", &Light::intensity)
        .Field("shadows", &Light::shadows)
        .Field("shadowStrength", &Light::shadowStrength)
        .Field("shadowBias", &Light::shadowBias);

    // Designers write the primitives in lower case; the capitalised names read like the other enums.
    r.Enum<PrimitiveType>({{"cube", PrimitiveType::Cube},
                           {"sphere", PrimitiveType::Sphere},
                           {"capsule", PrimitiveType::Capsule},
                           {"cylinder", PrimitiveType::Cylinder},
                           {"plane", PrimitiveType::Plane},
                           {"quad", PrimitiveType::Quad},
                           {"Cube", PrimitiveType::Cube},
                           {"Sphere", PrimitiveType::Sphere},
                           {"Capsule", PrimitiveType::Capsule},
                           {"Cylinder", PrimitiveType::Cylinder},
                           {"Plane", PrimitiveType::Plane},
                           {"Quad", PrimitiveType::Quad}});
    // One record serves all the shapes, so a key that the chosen shape does not use, such as
    // "radius" on a cube, is accepted and leaves the geometry as it is.
    r.Record<PrimitiveDesc>("PrimitiveDesc")
        .Field("primitive", &PrimitiveDesc::primitive)
        .Field("size", &PrimitiveDesc::size)
        .Field("radius", &PrimitiveDesc::radius)
        .Field("height", &PrimitiveDesc::height)
        .Field("segments", &PrimitiveDesc::segments)
        .Field("rings", &PrimitiveDesc::rings)
        .Field("subdivisions", &PrimitiveDesc::subdivisions);
    // A new MaterialDesc member has to be added in three places: here, in the cache key of
    // BuildMaterial, and where BuildMaterial sets it on the material. Left out of the key, two
    // descriptions differing only in that member would share one material.
    r.Record<MaterialDesc>("MaterialDesc")
        .Field("name", &MaterialDesc::name)
        .Field("shader", &MaterialDesc::shader)
        .Field("color", &MaterialDesc::color)
        .Field("texture", &MaterialDesc::texture)
        .Field("textureScale", &MaterialDesc::textureScale)
        .Field("textureOffset", &MaterialDesc::textureOffset)
        .Field("floats", &MaterialDesc::floats)
        .Field("colors", &MaterialDesc::colors)
        .Field("vectors", &MaterialDesc::vectors)
        .Field("textures", &MaterialDesc::textures)
        .Field("keywords", &MaterialDesc::keywords)
        .Field("renderQueue", &MaterialDesc::renderQueue);
    r.Record<PropertyBlockDesc>("PropertyBlockDesc")
        .Field("floats", &PropertyBlockDesc::floats)
        .Field("colors", &PropertyBlockDesc::colors)
        .Field("vectors", &PropertyBlockDesc::vectors);

    // Registered without plain fields because its one key, "mesh", is a description that has to be
    // turned into a mesh first.
    r.Component<MeshFilter>("MeshFilter");
    // BuildPrimitive returns a shared mesh and the setter stores the pointer, so filters with the
    // same description point at the same MeshData.
    BindBuiltField<MeshFilter, PrimitiveDesc>(
        r, "mesh",
        [](const PrimitiveDesc& d, ParseContext&, const std::string&) { return BuildPrimitive(d); },
        [](MeshFilter& f, const MeshPtr& m) { f.mesh = m; });

    Renderer<MeshRenderer>(r, "MeshRenderer");
    BindMaterials<MeshRenderer>(r);
    Renderer<SkinnedMeshRenderer>(r, "SkinnedMeshRenderer");
    BindMaterials<SkinnedMeshRenderer>(r);

    Renderer<LineRenderer>(r, "LineRenderer")
        .Field("useWorldSpace", &LineRenderer::useWorldSpace)
        .Field("loop", &LineRenderer::loop)
        .Field("widthCurve", &LineRenderer::widthCurve)
        .Field("widthMultiplier", &LineRenderer::widthMultiplier)
        .Field("colorGradient", &LineRenderer::colorGradient);
    BindMaterials<LineRenderer>(r);
    // The points need no building and pass straight through. They are bound this way so that they
    // reach the line through SetPositions instead of a member pointer.
    BindBuiltField<LineRenderer, std::vector<Vec3>>(
        r, "positions", [](const std::vector<Vec3>& p, ParseContext&, const std::string&) { return p; },
        [](LineRenderer& l, const std::vector<Vec3>& p) { l.SetPositions(p); });

    Renderer<TrailRenderer>(r, "TrailRenderer")
        .Field("time", &TrailRenderer::time)
        .Field("minVertexDistance", &TrailRenderer::minVertexDistance)
        .Field("widthCurve", &TrailRenderer::widthCurve)
        .Field("widthMultiplier", &TrailRenderer::widthMultiplier)
        .Field("colorGradient", &TrailRenderer::colorGradient)
        .Field("emitting", &TrailRenderer::emitting);
    BindMaterials<TrailRenderer>(r);

    Renderer<Billboard>(r, "Billboard")
        .Field("size", &Billboard::size)
        .Field("color", &Billboard::color)
        .Field("lockUpAxis", &Billboard::lockUpAxis);
    BindMaterials<Billboard>(r);
    BindBuiltField<Billboard, std::string>(
        r, "texture",
        [](const std::string& key, ParseContext& ctx, const std::string&) {
            return LoadTexture(key, AssetsRootOf(ctx));
        },
        // The billboard's own copy of its material: the texture is this billboard's.
        [](Billboard& b, const ImagePtr& tex) {
            // When the load failed, the billboard keeps the texture its material already has, and
            // material() is not called, so no copy is made for nothing.
            if (tex) b.material()->SetMainTexture(tex);
        });

    RegisterParticleSettings(r);
    // The particle system's material follows its settings (Configure), so it takes no "materials".
    r.Component<ParticleSystem>("ParticleSystem").Field("sortingOrder", &ParticleSystem::sortingOrder);
    // This key and "settings" each hand Configure a complete ParticleSettings, so they do not
    // merge. To change single members of a preset, data names it inside "settings".
    BindBuiltField<ParticleSystem, std::string>(
        r, "preset",
        [](const std::string& name, ParseContext& ctx, const std::string& path) {
            if (ParticlePresets::Exists(name)) return ParticlePresets::Get(name);
            // An unknown name here takes the registered fallback preset, unlike an unknown
            // "preset" inside "settings", which takes the defaults. An empty fallback name means
            // that none is set, and the message then speaks of the default settings.
            const std::string& fallback = ParticlePresets::FallbackName();
            ctx.Error(path, "no particle preset \"" + name + "\"; " +
                                (fallback.empty() ? std::string("the default settings are used")
                                                  : "the fallback preset \"" + fallback + "\" is used"));
            return ParticlePresets::Fallback();
        },
        [](ParticleSystem& p, const ParticleSettings& s) { p.Configure(s); });
    // Has to follow the registration of ParticleSystem above, since it looks that entry up and
    // adds to it.
    BindParticleSettings(r);
}

}  // namespace eng
