// The outline's fill pass: the hull pushed out along the normals by _OutlineWidth (world units), drawn only
// where the mask pass did not mark the silhouette. SKINNED: posed by the bones first (skinning.glsl).
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;

uniform mat4 _ObjectToWorld;
uniform mat3 _NormalMatrix;
uniform mat4 _MatrixVP;
uniform float _OutlineWidth;

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec2 vUvRaw;
out vec4 vColor;
out vec4 vShadowPos;

void main() {
    vec3 position = aPosition, normal = aNormal;
#ifdef SKINNED
    mat4 skin = SkinMatrix();
    position = (skin * vec4(aPosition, 1.0)).xyz;
    normal = SkinNormal(skin, aNormal);
#endif
    vec3 n = normalize(_NormalMatrix * normal);
    vec4 world = _ObjectToWorld * vec4(position, 1.0);
    world.xyz += n * (_OutlineWidth > 0.0 ? _OutlineWidth : 0.04);
    vWorldPos = world.xyz;
    vNormal = n;
    vUv = aUv;
    vUvRaw = aUv;
    vColor = vec4(1.0);
    vShadowPos = vec4(0.0);
    gl_Position = _MatrixVP * world;
}
