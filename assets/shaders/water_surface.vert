// A level's water surface: the plane rises and falls in two crossing waves _WaterHeight high, drifting along
// the flow (_MoveDirection, on the horizontal plane); the normal follows the slope. The plane's own texture
// coordinates are kept for the border at its edges.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;

uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
uniform mat4 _ShadowMatrix;
uniform vec4 _Time;
uniform float _WaterHeight;
uniform vec4 _MoveDirection;

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec2 vUvRaw;
out vec4 vColor;
out vec4 vShadowPos;

void main() {
    vec4 world = _ObjectToWorld * vec4(aPosition, 1.0);
    float a = max(_WaterHeight, 0.0);
    vec2 flow = _MoveDirection.xz;
    vec2 q = world.xz - flow * _Time.y;
    float p1 = q.x * 1.9 + _Time.y * 1.1;
    float p2 = (q.y * 0.8 + q.x * 0.35) * 2.6 + _Time.y * 1.6;
    world.y += a * (sin(p1) + 0.5 * sin(p2));
    float dx = a * (1.9 * cos(p1) + 0.5 * cos(p2) * 0.35 * 2.6);
    float dz = a * (0.5 * cos(p2) * 0.8 * 2.6);
    vNormal = normalize(vec3(-dx, 1.0, -dz));
    vWorldPos = world.xyz;
    vUv = aUv;
    vUvRaw = aUv;
    vColor = aColor;
    vShadowPos = _ShadowMatrix * world;
    gl_Position = _MatrixVP * world;
}
