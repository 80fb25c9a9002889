// Water: the plane's vertices rise and fall in two crossing sine waves; the normal follows the slope.
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
layout(location = 3) in vec4 aColor;

uniform mat4 _ObjectToWorld;
uniform mat4 _MatrixVP;
uniform mat4 _ShadowMatrix;
uniform vec4 _Time;
uniform float _WaveHeight;
uniform float _WaveLength;

out vec3 vWorldPos;
out vec3 vNormal;
out vec2 vUv;
out vec2 vUvRaw;
out vec4 vColor;
out vec4 vShadowPos;

void main() {
    vec4 world = _ObjectToWorld * vec4(aPosition, 1.0);
    float a = _WaveHeight > 0.0 ? _WaveHeight : 0.08;
    float k = 6.2831853 / (_WaveLength > 0.0 ? _WaveLength : 3.0);
    float t = _Time.y;
    float p1 = world.x * k + t * 1.3;
    float p2 = (world.z * 0.8 + world.x * 0.3) * k * 1.4 + t * 1.7;
    world.y += a * (sin(p1) + 0.6 * sin(p2));
    float dx = a * (k * cos(p1) + 0.6 * cos(p2) * 0.3 * k * 1.4);
    float dz = a * (0.6 * cos(p2) * 0.8 * k * 1.4);
    vNormal = normalize(vec3(-dx, 1.0, -dz));
    vWorldPos = world.xyz;
    vUv = aUv;
    vUvRaw = aUv;
    vColor = aColor;
    vShadowPos = _ShadowMatrix * world;
    gl_Position = _MatrixVP * world;
}
