// Lighting shared by the lit fragment shaders: one directional key light with a soft shadow map, hemisphere
// ambient, a stylised toon ramp with a rim, and distance fog.
in vec3 vWorldPos;
in vec3 vNormal;
in vec2 vUv;
in vec2 vUvRaw;
in vec4 vColor;
in vec4 vShadowPos;

uniform vec3 _WorldSpaceCameraPos;
uniform vec4 _Time;
uniform vec3 _LightDir;    // the direction the light travels
uniform vec3 _LightColor;  // colour times intensity
uniform vec3 _AmbientSky;
uniform vec3 _AmbientGround;
uniform vec4 _FogColor;
uniform vec3 _FogParams;   // start, end, on
uniform sampler2DShadow _ShadowMap;
uniform float _ShadowStrength;
uniform float _ShadowsOn;
uniform float _Grayscale;

out vec4 fragColor;

float ShadowFactor() {
    if (_ShadowsOn < 0.5) return 1.0;
    vec3 p = vShadowPos.xyz / vShadowPos.w;
    if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
    vec2 texel = 1.0 / vec2(textureSize(_ShadowMap, 0));
    float sum = 0.0;
    // Four bilinear PCF taps: soft edges at a low cost on a software rasteriser.
    sum += texture(_ShadowMap, vec3(p.xy + vec2(-0.5, -0.5) * texel * 1.5, p.z));
    sum += texture(_ShadowMap, vec3(p.xy + vec2(0.5, -0.5) * texel * 1.5, p.z));
    sum += texture(_ShadowMap, vec3(p.xy + vec2(-0.5, 0.5) * texel * 1.5, p.z));
    sum += texture(_ShadowMap, vec3(p.xy + vec2(0.5, 0.5) * texel * 1.5, p.z));
    return sum * 0.25;
}

vec3 Ambient(vec3 n) { return mix(_AmbientGround, _AmbientSky, n.y * 0.5 + 0.5); }

// Albedo lit by the key light (toon ramp blended with half-Lambert) and the ambient, with a soft rim.
vec3 LightSurface(vec3 albedo, vec3 n, float receiveShadows) {
    vec3 v = normalize(_WorldSpaceCameraPos - vWorldPos);
    float ndl = dot(n, -_LightDir);
    float halfLambert = ndl * 0.5 + 0.5;
    float toon = smoothstep(0.0, 0.18, ndl);
    float diffuse = mix(halfLambert * halfLambert, toon, 0.55);
    float shadow = mix(1.0, ShadowFactor(), receiveShadows);
    diffuse *= mix(1.0 - _ShadowStrength, 1.0, shadow);
    float rim = pow(1.0 - clamp(dot(n, v), 0.0, 1.0), 3.0) * 0.22 * (0.4 + 0.6 * shadow);
    return albedo * (Ambient(n) + _LightColor * diffuse) + rim * (_LightColor * 0.6 + _AmbientSky * 0.4);
}

// "_Grayscale" at 1 or below shows the own colours; 3 is fully grey (a dead body's tint), in between blends.
vec3 ApplyGrayscale(vec3 c) {
    float l = dot(c, vec3(0.299, 0.587, 0.114));
    return mix(c, vec3(l), clamp((_Grayscale - 1.0) * 0.5, 0.0, 1.0));
}

vec3 ApplyFog(vec3 c) {
    if (_FogParams.z < 0.5) return c;
    float d = length(_WorldSpaceCameraPos - vWorldPos);
    float f = clamp((d - _FogParams.x) / max(0.001, _FogParams.y - _FogParams.x), 0.0, 1.0);
    return mix(c, _FogColor.rgb, f * f * (3.0 - 2.0 * f));
}

vec3 SurfaceNormal() {
    vec3 n = normalize(vNormal);
    return gl_FrontFacing ? n : -n;
}
