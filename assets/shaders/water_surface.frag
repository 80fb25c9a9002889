// A level's water surface, every look value set by the level's water settings (one property block for every
// plane): the body colour _WaterColor, its ripple texture _WaterTex tiled by _Tiling and made visible by
// _IntersectionsColor, both scrolled along the flow (_MoveDirection) and wobbled by the distortion texture
// _DistTex (tiled by _DistTiling); the colour turns to _farColor over _farColorDistance from the camera;
// shallow views (_WaterDeep, _WaterDepth) are clearer down to _WaterMinAlpha; a _BorderWidth band of
// _BorderColor foam runs along the plane's edges.
uniform vec4 _WaterColor;
uniform vec4 _IntersectionsColor;
uniform vec4 _farColor;
uniform float _farColorDistance;
uniform vec4 _Tiling;
uniform vec4 _DistTiling;
uniform float _WaterDeep;
uniform float _WaterDepth;
uniform float _WaterMinAlpha;
uniform vec4 _BorderColor;
uniform float _BorderWidth;
uniform vec4 _MoveDirection;
uniform float _ReceiveShadows;
uniform sampler2D _WaterTex;
uniform sampler2D _DistTex;

void main() {
    vec3 n = SurfaceNormal();
    vec3 toCam = _WorldSpaceCameraPos - vWorldPos;
    vec3 v = normalize(toCam);
    vec2 flow = _MoveDirection.xz * _Time.y;
    vec2 distUv = vWorldPos.xz * _DistTiling.xy * 0.1 + flow * 0.05;
    vec2 wobble = (texture(_DistTex, distUv).rg - 0.5) * 0.15;
    vec2 waterUv = vWorldPos.xz * _Tiling.xy * 0.1 + flow * 0.1 + wobble;
    vec3 ripples = texture(_WaterTex, waterUv).rgb;

    float facing = clamp(dot(n, v), 0.0, 1.0);
    vec3 body = _WaterColor.rgb + ripples * _IntersectionsColor.rgb * _IntersectionsColor.a;
    float far = _farColorDistance > 0.0 ? clamp(length(toCam) / _farColorDistance, 0.0, 1.0) : 0.0;
    body = mix(body, _farColor.rgb, far * _farColor.a);
    vec3 lit = LightSurface(body, n, _ReceiveShadows);
    vec3 h = normalize(-_LightDir + v);
    float specular = pow(max(dot(n, h), 0.0), 90.0) * 1.2;
    vec3 c = lit + specular * _LightColor;

    float edge = min(min(vUv.x, 1.0 - vUv.x), min(vUv.y, 1.0 - vUv.y));
    float border = _BorderWidth > 0.0 ? 1.0 - smoothstep(0.0, _BorderWidth, edge + wobble.x * _BorderWidth) : 0.0;
    c = mix(c, _BorderColor.rgb, border * _BorderColor.a);

    float depth = clamp(_WaterDeep * (1.0 - facing) + _WaterDepth, 0.0, 1.0);
    float a = clamp(max(_WaterMinAlpha, _WaterColor.a * depth), 0.0, 1.0);
    a = max(a, border * _BorderColor.a);
    fragColor = vec4(ApplyFog(ApplyGrayscale(c)), a);
}
