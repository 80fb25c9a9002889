// The outline's fill pass: the hull pushed out along the normals by _OutlineWidth (world units), drawn only
// where the mask pass did not mark the silhouette.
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
    vec3 n = normalize(_NormalMatrix * aNormal);
    vec4 world = _ObjectToWorld * vec4(aPosition, 1.0);
    world.xyz += n * (_OutlineWidth > 0.0 ? _OutlineWidth : 0.04);
    vWorldPos = world.xyz;
    vNormal = n;
    vUv = aUv;
    vUvRaw = aUv;
    vColor = vec4(1.0);
    vShadowPos = vec4(0.0);
    gl_Position = _MatrixVP * world;
}
