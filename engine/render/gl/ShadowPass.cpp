/*
 * Renders scene depth from the main light into a square depth texture and keeps the matrix that
 * looks it up. Render sizes the map first, fits an orthographic box around a point ahead of the
 * camera, then draws the opaque casters with a plain or a skinned program. The texture and matrix
 * belong together: both describe the last Render, so shaders should read them only after it. The
 * framebuffer is reused across map sizes until Free.
 */
#include "engine/render/gl/ShadowPass.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/render/Camera.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

namespace eng::gpu {
namespace {

// The light's view and projection for a map of `size` texels around the camera's focus (see the header).
Mat4 LightViewProjection(const Camera& camera, const Vec3& lightDir, float radius, int size) {
    // Render passes half the shadow distance as radius: for a distance of 40 the focus lies 20
    // ahead and the box is 40 wide.
    const Vec3 focus = camera.transform().position() + camera.transform().forward() * radius;
    // A light that is nearly vertical would be parallel to kUp, and lookAt cannot build its axes
    // from two parallel vectors.
    const Vec3 up = std::abs(lightDir.y) > 0.99f ? kForward : kUp;
    // The eye stays at the origin, not at the camera, so the texel grid used for snapping moves
    // only when the light turns.
    const Mat4 lightView = glm::lookAtRH(Vec3(0.0f), lightDir, up);
    Vec3 fl = Vec3(lightView * Vec4(focus, 1.0f));
    const float texel = 2.0f * radius / static_cast<float>(size);
    // With radius 32 and size 1024 a texel is 0.0625, so x = 1.30 snaps down to 1.25.
    fl.x = std::floor(fl.x / texel) * texel;
    fl.y = std::floor(fl.y / texel) * texel;
    // A right-handed view looks down negative z, so the focus is -fl.z ahead. For fl.z = -10 and
    // radius 20 the planes are -50 and 70; an orthographic near plane may be negative.
    const Mat4 lightProj = glm::ortho(fl.x - radius, fl.x + radius, fl.y - radius, fl.y + radius,
                                      -fl.z - radius * 3.0f, -fl.z + radius * 3.0f);
    return lightProj * lightView;
}

void UseDepthOnlyState(int size) {
    glViewport(0, 0, size, size);
    // Comes before the clear, because glClear leaves depth untouched while depth writes are masked
    // off.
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
}

}  // namespace

void ShadowPass::Render(const Camera& camera, const Light& light, const RenderSettings& settings,
                        World& world, GpuCache& cache, FlushCadence& flush, int flushEvery,
                        RenderStats& stats) {
    const int size = std::clamp(settings.shadowMapSize, 256, 4096);
    EnsureMap(size);
    const Mat4 lightVP = LightViewProjection(camera, light.direction(), settings.shadowDistance * 0.5f, size);
    // Maps clip coordinates from -1..1 to 0..1: -1 becomes 0 and 1 stays 1.
    const Mat4 bias = glm::translate(Mat4(1.0f), Vec3(0.5f)) * glm::scale(Mat4(1.0f), Vec3(0.5f));
    // The light's bias is applied last, in 0..1 depth: with 0.005, a depth of 0.5 is compared as
    // 0.495. Casters are drawn with lightVP, without it.
    matrix_ = glm::translate(Mat4(1.0f), Vec3(0, 0, -light.shadowBias)) * bias * lightVP;

    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    UseDepthOnlyState(size);
    // The plain caster program and its skinned variant, each told the light's matrix when first used.
    Program* programs[2] = {nullptr, nullptr};
    int inUse = -1;
    // Neighbouring casters of one variant share a program switch; each change of variant binds
    // again and uploads the matrix again.
    auto use = [&](bool skinned) -> Program* {
        const int i = skinned ? 1 : 0;
        if (inUse == i) return programs[i];
        programs[i] = cache.UseOwnProgram("shadow", skinned);
        glUniformMatrix4fv(programs[i]->Loc("_MatrixVP"), 1, GL_FALSE, glm::value_ptr(lightVP));
        inUse = i;
        return programs[i];
    };
    std::vector<DrawItem> casters;
    const CameraView view{camera.transform().position(), camera.transform().forward(),
                          camera.transform().up(), true};
    for (RenderComponent* r : world.FindObjectsOfType<RenderComponent>())
        if (r->enabled() && r->castShadows && camera.cullingMask.Contains(r->gameObject().layer()))
            r->CollectDraws(view, casters);
    cache.PackSkins(casters);
    for (const DrawItem& d : casters) {
        // The flag is tested per item too, as a renderer that casts may still collect items that
        // do not.
        if (!d.castShadows || RenderQueue::IsTransparent(d.material->renderQueue())) continue;
        Program* sp = use(d.skin != nullptr);
        if (d.skin) cache.UseSkin(d.skin);
        GpuMesh* m = cache.Mesh(d.mesh);
        glUniformMatrix4fv(sp->Loc("_ObjectToWorld"), 1, GL_FALSE, glm::value_ptr(d.model));
        DrawRange(*m, RangeOf(*m, d.submesh));
        ++stats.drawCalls;
        ++stats.shadowCasters;
        flush.AfterDraw(flushEvery);
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void ShadowPass::EnsureMap(int size) {
    // Runs on each Render, so an unchanged size must cost nothing; a new size replaces only the
    // texture.
    if (texture_ && size_ == size) return;
    if (texture_) glDeleteTextures(1, &texture_);
    if (!fbo_) glGenFramebuffers(1, &fbo_);
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_FLOAT,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Sampling returns the result of a depth comparison, which linear filtering then blends,
    // instead of a raw depth.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, texture_, 0);
    // The framebuffer has depth only, so colour drawing and reading are turned off.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    size_ = size;
}

void ShadowPass::Free() {
    if (texture_) glDeleteTextures(1, &texture_);
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    // Zeroed names let a later Render create everything afresh.
    texture_ = fbo_ = 0;
    size_ = 0;
}

}  // namespace eng::gpu
