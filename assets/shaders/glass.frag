// Transparent glass: a tinted body whose opacity and reflection grow towards grazing angles, with a sharp
// highlight from the key light.
uniform vec4 _Color;
uniform float _Glossiness;

void main() {
    vec3 n = SurfaceNormal();
    vec3 v = normalize(_WorldSpaceCameraPos - vWorldPos);
    float fresnel = pow(1.0 - clamp(abs(dot(n, v)), 0.0, 1.0), 3.0);
    vec3 h = normalize(-_LightDir + v);
    float specular = pow(max(dot(n, h), 0.0), 32.0 + 96.0 * clamp(_Glossiness, 0.0, 1.0));
    vec3 body = _Color.rgb * (Ambient(n) + _LightColor * 0.5);
    vec3 reflection = mix(_AmbientSky, vec3(1.0), 0.35);
    vec3 c = mix(body, reflection, fresnel) + specular * _LightColor;
    float a = clamp(_Color.a + fresnel * 0.55 + specular, 0.0, 1.0);
    fragColor = vec4(ApplyFog(ApplyGrayscale(c)), a);
}
