// Lit surfaces: _Color x _MainTex x vertex colour, optionally a decal colour map painted over the main
// texture (DECAL_COLOR_MAP, alpha blends the decal in) or charred (BURNED, _Burn 0..1), then light, grayscale
// and fog. ALPHA_MASK cuts away what _AlphaTex marks transparent (a body under a garment that covers it).
uniform vec4 _Color;
uniform sampler2D _MainTex;
uniform sampler2D _DecalColorMap;
uniform float _Burn;
uniform float _ReceiveShadows;
uniform vec4 _EmissionColor;
#ifdef ALPHA_MASK
uniform sampler2D _AlphaTex;
#endif

void main() {
#ifdef ALPHA_MASK
    if (texture(_AlphaTex, vUv).a < 0.5) discard;
#endif
    vec4 albedo = _Color * texture(_MainTex, vUv) * vColor;
#ifdef DECAL_COLOR_MAP
    vec4 decal = texture(_DecalColorMap, vUvRaw);
    albedo.rgb = mix(albedo.rgb, decal.rgb, decal.a);
#endif
#ifdef BURNED
    // Charcoal with a faint ember glow in the cracks, driven by a cheap cellular pattern.
    float burn = clamp(_Burn, 0.0, 1.0);
    vec2 cell = fract(vWorldPos.xz * 3.1 + vWorldPos.y * 1.7) - 0.5;
    float crack = smoothstep(0.36, 0.5, max(abs(cell.x), abs(cell.y)));
    vec3 char = mix(vec3(0.07, 0.06, 0.055), vec3(0.16, 0.12, 0.1), crack);
    albedo.rgb = mix(albedo.rgb, char, burn);
#endif
    vec3 c = LightSurface(albedo.rgb, SurfaceNormal(), _ReceiveShadows);
#ifdef BURNED
    c += vec3(1.0, 0.35, 0.08) * crack * burn * (0.35 + 0.25 * sin(_Time.y * 3.0 + vWorldPos.x * 5.0));
#endif
    c += _EmissionColor.rgb;
    fragColor = vec4(ApplyFog(ApplyGrayscale(c)), albedo.a);
}
