// The shared vertex stage: world-space position and normal, texture coordinates with _MainTex_ST, vertex
// colour, and the light-space position for the shadow map. SKINNED: posed by the bones first (skinning.glsl).
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;

uniform mat4 _ObjectToWorld;
uniform mat3 _NormalMatrix;
uniform mat4 _MatrixVP;
uniform mat4 _ShadowMatrix;
uniform vec4 _MainTex_ST;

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
    vec4 world = _ObjectToWorld * vec4(position, 1.0);
    vWorldPos = world.xyz;
    vNormal = normalize(_NormalMatrix * normal);
    // Mesh UV (0, 0) is the bottom-left of a picture; Image rows (and so texture rows) run top-down.
    vec2 st = aUv * _MainTex_ST.xy + _MainTex_ST.zw;
    vUv = vec2(st.x, 1.0 - st.y);
    vUvRaw = vec2(aUv.x, 1.0 - aUv.y);
    vColor = aColor;
    vShadowPos = _ShadowMatrix * world;
    gl_Position = _MatrixVP * world;
}
