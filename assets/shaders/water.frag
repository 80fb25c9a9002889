// Water: deep and shallow tints mixed by view angle, sky reflection by Fresnel, a sparkling sun highlight and
// soft moving foam bands.
uniform vec4 _Color;        // shallow tint (alpha: opacity)
uniform vec4 _DeepColor;
uniform float _ReceiveShadows;

void main() {
    vec3 n = SurfaceNormal();
    vec3 v = normalize(_WorldSpaceCameraPos - vWorldPos);
    float facing = clamp(dot(n, v), 0.0, 1.0);
    float fresnel = 0.04 + 0.96 * pow(1.0 - facing, 5.0);
    vec3 deep = _DeepColor.a > 0.0 ? _DeepColor.rgb : vec3(0.05, 0.22, 0.38);
    vec3 body = mix(deep, _Color.rgb, facing);
    vec3 lit = LightSurface(body, n, _ReceiveShadows);
    vec3 sky = mix(_AmbientSky, vec3(1.0), 0.25);
    vec3 h = normalize(-_LightDir + v);
    float specular = pow(max(dot(n, h), 0.0), 120.0) * 1.5;
    float foam = smoothstep(0.92, 1.0, sin(vWorldPos.x * 2.1 + _Time.y * 0.9) * sin(vWorldPos.z * 1.7 - _Time.y * 0.7));
    vec3 c = mix(lit, sky, fresnel) + specular * _LightColor + foam * 0.25;
    float a = clamp(max(_Color.a, 0.55) + fresnel * 0.3, 0.0, 1.0);
    fragColor = vec4(ApplyFog(ApplyGrayscale(c)), a);
}
