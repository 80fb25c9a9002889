// X-ray: seen through walls, an additive glow strongest at the silhouette (Fresnel) with a faint core.
uniform vec4 _Color;
uniform float _Power;

void main() {
    vec3 n = SurfaceNormal();
    vec3 v = normalize(_WorldSpaceCameraPos - vWorldPos);
    float fresnel = pow(1.0 - abs(dot(n, v)), _Power > 0.0 ? _Power : 2.0);
    float glow = 0.18 + 0.82 * fresnel;
    fragColor = vec4(_Color.rgb * glow * _Color.a, 1.0);
}
